// TQtSettingsStore: the settings store of the desktop program, kept with
// QSettings in an INI file: by default the user's "Quillmere 4.ini" in the
// user's configuration folder (~/.config on Linux), or a file given by path
// (tests, --settings).
//
// A store key ("Software\Quillmere 4") is a QSettings group, its "\" written
// as "/". Kinds as the file keeps them: integers as decimal numbers,
// strings as UTF-8 text (converted from and to Windows-1252), binary blocks
// as @ByteArray values. The INI format does not tell an integer from a
// string of digits, so ReadInteger accepts a text that is a whole decimal
// number and ReadString any text value; binary blocks are told apart
// exactly.
//
// Writes reach the file at CloseKey (or destruction). OpenKeyForWrite fails
// when the file cannot be written.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "core/shell/settings_store.h"

class QSettings;

namespace qm::gui {

class TQtSettingsStore : public TSettingsStore {
 public:
  TQtSettingsStore();                            // the user's store
  explicit TQtSettingsStore(const QString& ini_file);
  ~TQtSettingsStore() override;
  TQtSettingsStore(const TQtSettingsStore&) = delete;
  TQtSettingsStore& operator=(const TQtSettingsStore&) = delete;

  // The file the values live in.
  QString FileName() const;

  // The main window's geometry, kept beside the settings key (group
  // "Window"): the settings proper hold only whether it was maximised.
  QByteArray LoadGeometry() const;
  void SaveGeometry(const QByteArray& geometry);

  bool OpenKeyForRead(const std::string& key) override;
  bool OpenKeyForWrite(const std::string& key) override;
  void CloseKey() override;
  std::optional<uint32_t> ReadInteger(const std::string& name) override;
  std::optional<std::string> ReadString(const std::string& name) override;
  std::optional<std::string> ReadBinary(const std::string& name) override;
  void WriteInteger(const std::string& name, uint32_t value) override;
  void WriteString(const std::string& name, const std::string& value) override;
  void WriteBinary(const std::string& name, const std::string& bytes) override;

 private:
  QString Path(const std::string& name) const;

  std::unique_ptr<QSettings> settings_;
  QString group_;
  bool open_ = false;
  bool writing_ = false;
};

}  // namespace qm::gui
