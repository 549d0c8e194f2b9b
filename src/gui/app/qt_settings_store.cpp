/*
 * Implements TSettingsStore on top of a QSettings INI file. A caller opens a key with
 * OpenKeyForRead or OpenKeyForWrite, which sets group_ and the open flags; reads and writes then
 * address "group/name", and CloseKey flushes the writes. Each open first closes the previous key,
 * so only one key is open at a time. The geometry calls use their own "Window" group, need no open
 * key and sync at once.
 */
#include "gui/app/qt_settings_store.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

#include "core/util/ansi.h"

namespace qm::gui {

TQtSettingsStore::TQtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Quillmere 4"))) {}

TQtSettingsStore::TQtSettingsStore(const QString& ini_file)
    : settings_(std::make_unique<QSettings>(ini_file, QSettings::IniFormat)) {}

// Closing here flushes any writes still pending for an open write key.
TQtSettingsStore::~TQtSettingsStore() { CloseKey(); }

QString TQtSettingsStore::FileName() const { return settings_->fileName(); }

QByteArray TQtSettingsStore::LoadGeometry() const {
  return settings_->value(QStringLiteral("Window/Geometry")).toByteArray();
}

void TQtSettingsStore::SaveGeometry(const QByteArray& geometry) {
  settings_->setValue(QStringLiteral("Window/Geometry"), geometry);
  settings_->sync();
}

QString TQtSettingsStore::Path(const std::string& name) const {
  // Example: group "Software/Quillmere 4" and name "Font" give the path "Software/Quillmere
  // 4/Font", with the name converted from Windows-1252 to UTF-8.
  return group_ + QLatin1Char('/') + QString::fromStdString(Cp1252ToUtf8(name));
}

bool TQtSettingsStore::OpenKeyForRead(const std::string& key) {
  CloseKey();
  const QString group = QString::fromStdString(Cp1252ToUtf8(key)).replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Syncing first reloads the file, so the read sees the current contents and status() can report
  // an access error.
  settings_->sync();
  if (settings_->status() == QSettings::AccessError) return false;
  settings_->beginGroup(group);
  // A group with no keys counts as missing, so an empty section fails the open like an absent one.
  const bool exists = !settings_->allKeys().isEmpty();
  settings_->endGroup();
  if (!exists) return false;
  group_ = group;
  open_ = true;
  return true;
}

bool TQtSettingsStore::OpenKeyForWrite(const std::string& key) {
  CloseKey();
  // A write key is not checked for existence; only an unwritable file fails the open.
  if (!settings_->isWritable()) return false;
  group_ = QString::fromStdString(Cp1252ToUtf8(key)).replace(QLatin1Char('\\'), QLatin1Char('/'));
  open_ = writing_ = true;
  return true;
}

void TQtSettingsStore::CloseKey() {
  if (writing_) settings_->sync();
  group_.clear();
  open_ = writing_ = false;
}

std::optional<uint32_t> TQtSettingsStore::ReadInteger(const std::string& name) {
  if (!open_) return std::nullopt;
  const QVariant v = settings_->value(Path(name));
  if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return std::nullopt;
  bool ok = false;
  const qlonglong n = v.toString().trimmed().toLongLong(&ok, 10);
  // The text is trimmed and parsed as decimal, and values from INT32_MIN up to UINT32_MAX are
  // accepted. A negative value wraps on the cast, so "-1" becomes 4294967295, while "4294967296"
  // or "12a" gives nullopt.
  if (!ok || n < INT32_MIN || n > static_cast<qlonglong>(UINT32_MAX)) return std::nullopt;
  return static_cast<uint32_t>(n);
}

std::optional<std::string> TQtSettingsStore::ReadString(const std::string& name) {
  if (!open_) return std::nullopt;
  const QVariant v = settings_->value(Path(name));
  if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return std::nullopt;
  if (v.typeId() == QMetaType::QStringList) {
    // An unquoted text with commas reads back as a list; join it again.
    return Utf8ToCp1252(v.toStringList().join(QLatin1Char(',')).toStdString());
  }
  return Utf8ToCp1252(v.toString().toStdString());
}

std::optional<std::string> TQtSettingsStore::ReadBinary(const std::string& name) {
  if (!open_) return std::nullopt;
  const QVariant v = settings_->value(Path(name));
  // Only a value stored as @ByteArray counts as binary, so a plain text value returns nullopt
  // here.
  if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
  const QByteArray b = v.toByteArray();
  // The copy uses the explicit size, so zero bytes inside the block are kept.
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void TQtSettingsStore::WriteInteger(const std::string& name, uint32_t value) {
  // Without an open write key the value is dropped silently.
  if (!writing_) return;
  // The value is stored as unsigned 64-bit, so numbers above INT32_MAX are written as positive
  // decimals, which ReadInteger accepts.
  settings_->setValue(Path(name), QVariant::fromValue(static_cast<qulonglong>(value)));
}

void TQtSettingsStore::WriteString(const std::string& name, const std::string& value) {
  if (!writing_) return;
  settings_->setValue(Path(name), QString::fromStdString(Cp1252ToUtf8(value)));
}

void TQtSettingsStore::WriteBinary(const std::string& name, const std::string& bytes) {
  if (!writing_) return;
  // A QByteArray value is written in the @ByteArray form, the form ReadBinary recognises.
  settings_->setValue(Path(name), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace qm::gui
