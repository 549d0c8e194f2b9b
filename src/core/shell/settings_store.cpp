/*
 * Keeps every key and value in nested std::maps and tracks one open key with its mode. Reads go
 * through Lookup, which needs some key open and the stored kind to match. Writes go through
 * Writable, which needs the key opened for writing; otherwise they are dropped without notice.
 * Each Open call first closes the previous key, so a failed open leaves no key open.
 */
#include "core/shell/settings_store.h"

namespace qm {

bool TMemorySettingsStore::OpenKeyForRead(const std::string& key) {
  CloseKey();
  if (!HasKey(key)) return false;
  open_key_ = key;
  is_open_ = true;
  return true;
}

bool TMemorySettingsStore::OpenKeyForWrite(const std::string& key) {
  CloseKey();
  if (refuse_writes_) return false;
  // Creates the key even when nothing is written to it, so HasKey and a later OpenKeyForRead find
  // it.
  keys_[key];
  open_key_ = key;
  is_open_ = open_for_write_ = true;
  return true;
}

void TMemorySettingsStore::CloseKey() {
  open_key_.clear();
  is_open_ = open_for_write_ = false;
}

const TMemorySettingsStore::Key* TMemorySettingsStore::GetKey(const std::string& key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : &it->second;
}

const TMemorySettingsStore::Value* TMemorySettingsStore::GetValue(const std::string& key,
                                                                  const std::string& name) const {
  const Key* k = GetKey(key);
  if (k == nullptr) return nullptr;
  auto it = k->find(name);
  return it == k->end() ? nullptr : &it->second;
}

const TMemorySettingsStore::Value* TMemorySettingsStore::Lookup(const std::string& name, TStoreKind kind) const {
  if (!is_open_) return nullptr;
  const Value* v = GetValue(open_key_, name);
  // A value of another kind reads as missing: ReadInteger on a stored string returns nullopt.
  return v != nullptr && v->kind == kind ? v : nullptr;
}

std::optional<uint32_t> TMemorySettingsStore::ReadInteger(const std::string& name) {
  const Value* v = Lookup(name, TStoreKind::kInteger);
  if (v == nullptr) return std::nullopt;
  return v->integer;
}

std::optional<std::string> TMemorySettingsStore::ReadString(const std::string& name) {
  const Value* v = Lookup(name, TStoreKind::kString);
  if (v == nullptr) return std::nullopt;
  return v->bytes;
}

std::optional<std::string> TMemorySettingsStore::ReadBinary(const std::string& name) {
  const Value* v = Lookup(name, TStoreKind::kBinary);
  if (v == nullptr) return std::nullopt;
  return v->bytes;
}

TMemorySettingsStore::Key* TMemorySettingsStore::Writable() {
  if (!is_open_ || !open_for_write_) return nullptr;
  // OpenKeyForWrite already created this key, so operator[] here only finds it.
  return &keys_[open_key_];
}

void TMemorySettingsStore::WriteInteger(const std::string& name, uint32_t value) {
  // Overwrites the old value whatever its kind; the field the kind does not use is left zero or
  // empty.
  if (Key* k = Writable()) (*k)[name] = Value{TStoreKind::kInteger, value, {}};
}

void TMemorySettingsStore::WriteString(const std::string& name, const std::string& value) {
  if (Key* k = Writable()) (*k)[name] = Value{TStoreKind::kString, 0, value};
}

void TMemorySettingsStore::WriteBinary(const std::string& name, const std::string& bytes) {
  if (Key* k = Writable()) (*k)[name] = Value{TStoreKind::kBinary, 0, bytes};
}

}  // namespace qm
