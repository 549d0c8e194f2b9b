// TSettingsStore: the per-user configuration store the settings live in, as
// a small typed interface so that the settings logic builds and tests
// without any platform store.
//
// The store holds named keys; each key holds named values of three kinds:
// 32-bit integers, strings and binary blocks. Booleans are integers written
// as 0 or 1 and read as true when non-zero. A read returns nullopt when the
// value is missing OR stored as another kind; callers keep their default
// then. One key is open at a time; reads and writes go to the open key.
//
// TMemorySettingsStore keeps everything in memory (tests, the command-line
// program); the desktop program supplies its own implementation.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace qm {

// The one key every setting lives under (no sub-keys).
inline constexpr const char* kSettingsKey = "Software\\Quillmere 4";

enum class TStoreKind { kInteger, kString, kBinary };

class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;

  // Opens an existing key for reading. False when it does not exist or cannot
  // be read.
  virtual bool OpenKeyForRead(const std::string& key) = 0;
  // Opens a key for writing, creating it when missing. False on failure.
  virtual bool OpenKeyForWrite(const std::string& key) = 0;
  virtual void CloseKey() = 0;

  // REQUIRES: a key is open.
  virtual std::optional<uint32_t> ReadInteger(const std::string& name) = 0;
  virtual std::optional<std::string> ReadString(const std::string& name) = 0;
  virtual std::optional<std::string> ReadBinary(const std::string& name) = 0;

  // REQUIRES: a key is open for writing. A write replaces the earlier value of
  // that name, whatever its kind.
  virtual void WriteInteger(const std::string& name, uint32_t value) = 0;
  virtual void WriteString(const std::string& name, const std::string& value) = 0;
  virtual void WriteBinary(const std::string& name, const std::string& bytes) = 0;

  std::optional<bool> ReadBool(const std::string& name) {
    auto v = ReadInteger(name);
    if (!v) return std::nullopt;
    return *v != 0;
  }
  void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1u : 0u); }
};

class TMemorySettingsStore : public TSettingsStore {
 public:
  struct Value {
    TStoreKind kind = TStoreKind::kInteger;
    uint32_t integer = 0;
    std::string bytes;  // string text or binary block
    bool operator==(const Value&) const = default;
  };
  using Key = std::map<std::string, Value>;

  TMemorySettingsStore() = default;
  TMemorySettingsStore(const TMemorySettingsStore&) = delete;
  TMemorySettingsStore& operator=(const TMemorySettingsStore&) = delete;

  bool OpenKeyForRead(const std::string& key) override;
  bool OpenKeyForWrite(const std::string& key) override;
  void CloseKey() override;
  std::optional<uint32_t> ReadInteger(const std::string& name) override;
  std::optional<std::string> ReadString(const std::string& name) override;
  std::optional<std::string> ReadBinary(const std::string& name) override;
  void WriteInteger(const std::string& name, uint32_t value) override;
  void WriteString(const std::string& name, const std::string& value) override;
  void WriteBinary(const std::string& name, const std::string& bytes) override;

  // Direct access for tests and tools, independent of the open key.
  bool HasKey(const std::string& key) const { return keys_.count(key) != 0; }
  const Key* GetKey(const std::string& key) const;
  const Value* GetValue(const std::string& key, const std::string& name) const;
  void SetValue(const std::string& key, const std::string& name, Value v) { keys_[key][name] = std::move(v); }

  // Makes OpenKeyForWrite fail, as a store the user may not write to does.
  void set_refuse_writes(bool refuse) { refuse_writes_ = refuse; }

 private:
  const Value* Lookup(const std::string& name, TStoreKind kind) const;
  Key* Writable();

  std::map<std::string, Key> keys_;
  std::string open_key_;
  bool is_open_ = false;
  bool open_for_write_ = false;
  bool refuse_writes_ = false;
};

}  // namespace qm
