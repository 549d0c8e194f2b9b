// The program's platform pieces: the QSettings store behind the settings
// and the single-instance guard.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/shell/message_sink.h"
#include "core/shell/settings.h"
#include "core/shell/settings_store.h"
#include "gui/app/qt_settings_store.h"
#include "gui/app/single_instance.h"
#include "support/test_support.h"

namespace qm::gui {
namespace {

using qm::testing::TempDir;

// The first store is closed at the end of its scope before a second store opens the same file, so
// each value must survive the file and not only one object's memory.
TEST(QtSettingsStore, ValuesKeepTheirKindsAcrossStores) {
  TempDir dir;
  const QString file = QString::fromStdString(dir.File("q.conf"));
  // Bytes a text settings file might split or quote on: a zero, high bytes, a comma, a quote and
  // line ends. The explicit length 8 keeps the leading zero byte from cutting the string short.
  const std::string binary("\x00\xff\x80 ,\"\r\n", 8);
  // Text with bytes above 127 and a comma, which must come back byte for byte, neither re-encoded
  // nor split as a list.
  const std::string ansi = "Caf\xe9 \x93quoted\x94, with comma";
  {
    TQtSettingsStore store(file);
    EXPECT_FALSE(store.OpenKeyForRead(kSettingsKey)) << "a new store has no key";
    ASSERT_TRUE(store.OpenKeyForWrite(kSettingsKey));
    // 0xFFFFFFFF checks that the full unsigned 32-bit range comes back, not clipped or negative.
    store.WriteInteger("Int", 0xFFFFFFFFu);
    store.WriteInteger("Small", 14);
    store.WriteString("Text", ansi);
    // A string made only of digits must still read back as a string, so a value's kind cannot be
    // guessed from its text.
    store.WriteString("Digits", "12");
    store.WriteBinary("Blob", binary);
    store.CloseKey();
  }
  TQtSettingsStore store(file);
  ASSERT_TRUE(store.OpenKeyForRead(kSettingsKey));
  EXPECT_EQ(store.ReadInteger("Int"), 0xFFFFFFFFu);
  EXPECT_EQ(store.ReadInteger("Small"), 14u);
  EXPECT_EQ(store.ReadString("Text"), ansi);
  EXPECT_EQ(store.ReadString("Digits"), "12");
  EXPECT_EQ(store.ReadBinary("Blob"), binary);
  // Another kind, or nothing, reads as missing.
  EXPECT_EQ(store.ReadInteger("Text"), std::nullopt);
  EXPECT_EQ(store.ReadBinary("Text"), std::nullopt);
  EXPECT_EQ(store.ReadString("Blob"), std::nullopt);
  EXPECT_EQ(store.ReadInteger("Blob"), std::nullopt);
  EXPECT_EQ(store.ReadInteger("Missing"), std::nullopt);
}

TEST(QtSettingsStore, WholeSettingsRoundTripAndAnUnwritableStoreIsReported) {
  TempDir dir;
  const QString file = QString::fromStdString(dir.File("s.conf"));
  TSettings saved;
  saved.BibleView.MainSize = 14;
  saved.BibleView.BackgroundColor = 0x00112233;
  saved.LeftTopPct = 0.3;
  saved.SearchKeyHistory = {"love one another", "grace"};
  // Items are compared as plain strings. Both lists end in a non-empty item, so the loss of a
  // trailing empty item on a save and load plays no part here.
  saved.ActiveResources = {"KJV", "MHCC", "26045", "Naves", "12"};
  saved.Bookmarks[3].BookmarkKind = kBookmarkPassage;
  saved.Bookmarks[3].Abbreviation = "KJV";
  saved.Bookmarks[3].Position = 26046;
  saved.Bookmarks[3].Caption = "Joh 1:1";
  {
    TQtSettingsStore store(file);
    TMessageList sink;
    ASSERT_TRUE(SaveSettings(saved, store, &sink));
    EXPECT_TRUE(sink.messages.empty());
  }
  TSettings loaded;
  {
    TQtSettingsStore store(file);
    LoadSettings(loaded, store);
  }
  EXPECT_EQ(loaded, saved);

  // A store that cannot be written (its folder is a plain file).
  {
    // inner.conf would sit under s.conf, which is the file just written, so its folder cannot
    // exist. SaveSettings must return false and put exactly one message in the sink.
    TQtSettingsStore store(QString::fromStdString(dir.File("s.conf") + "/inner.conf"));
    TMessageList sink;
    EXPECT_FALSE(SaveSettings(saved, store, &sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Error: Unable to write configuration to Registry.");
  }
}

// A settings file edited by hand: whatever a value holds, a setting its
// control cannot show comes back as the default and is saved as the default.
TEST(QtSettingsStore, HandEditedValuesFallBackToTheDefaultAndAreSavedAsIt) {
  TempDir dir;
  const QString file = QString::fromStdString(dir.File("hand.conf"));
  struct Case {
    const char* name;
    const char* text;
  };
  // Each case sets one value and leaves every other value absent, so the whole loaded TSettings
  // must equal the defaults.
  const Case cases[] = {
      {"BibleView MainSize", "1500"},        {"BibleView MainSize", "-1"},
      {"BibleView MainSize", "99999999999"}, {"BibleView MainSize", "abc"},
      {"BibleView MainSize", ""},            {"DictView MainSize", "4294967295"},
      {"CommentView MainSize", "5"},         {"Formatting VerseExportStyle", "-3"},
      {"StartupVerse", "7"},                 {"LastBibleVerse", "-1"},
      {"BibleView ItalicsMode", "300"},      {"SearchBibleDefault", "1e3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + c.text);
    // Removing the file each round keeps one case's value from reaching the next case.
    QFile::remove(file);
    {
      QSettings raw(file, QSettings::IniFormat);
      // The value is written through raw QSettings as text, the way a hand edit would be, under
      // the group path the store reads.
      raw.setValue(QStringLiteral("Software/Quillmere 4/") + QString::fromLatin1(c.name), QString::fromLatin1(c.text));
    }
    TSettings loaded;
    {
      TQtSettingsStore store(file);
      LoadSettings(loaded, store);
      EXPECT_EQ(loaded, TSettings{});
      // Saving to the same file must replace the hand-written text with the default.
      ASSERT_TRUE(SaveSettings(loaded, store, nullptr));
    }
    TQtSettingsStore store(file);
    ASSERT_TRUE(store.OpenKeyForRead(kSettingsKey));
    // The expected default comes from saving default settings to a memory store, so no default is
    // written out by hand here.
    TMemorySettingsStore defaults;
    ASSERT_TRUE(SaveSettings(TSettings{}, defaults, nullptr));
    // The saved value must now read as an integer and equal the default.
    EXPECT_EQ(store.ReadInteger(c.name), defaults.GetValue(kSettingsKey, c.name)->integer);
  }
}

// The name carries the test's process id, so runs in parallel do not meet. The second guard finds
// the first, and the first's OnActivate must fire exactly once.
TEST(SingleInstance, ASecondCopyAsksTheFirstToComeForward) {
  const QString name = QStringLiteral("qm-test-%1").arg(QCoreApplication::applicationPid());
  TSingleInstance first(name);
  int activated = 0;
  first.OnActivate = [&] { ++activated; };
  ASSERT_FALSE(first.AnotherInstanceRunning());
  TSingleInstance second(name);
  EXPECT_TRUE(second.AnotherInstanceRunning());
  QElapsedTimer t;
  t.start();
  while (activated == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(activated, 1);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // had_ records whether the variable was set at all, so an unset variable is unset again rather
  // than restored as empty. A null value unsets it for the scope.
  ScopedEnv(const char* name, const QByteArray* value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    if (value != nullptr) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// The counter is taken by reference, so a change made by a callback during processEvents is seen.
// The result is false after 5 s with no change.
bool WaitFor(const int& counter) {
  QElapsedTimer t;
  t.start();
  while (counter == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return counter != 0;
}

TEST(SingleInstance, TheGuardLivesInAFolderOnlyTheUserMayWrite) {
  TempDir dir;
  const QByteArray tmp = QByteArray::fromStdString(dir.path());
  const QByteArray open_folder = tmp + "/shared";
  // mkdir's mode is masked by the umask, so chmod sets 0777 afterwards to make the folder writable
  // by all.
  ASSERT_EQ(::mkdir(open_folder.constData(), 0777), 0);
  ASSERT_EQ(::chmod(open_folder.constData(), 0777), 0);
  // The expected private folder sits under TMPDIR and is named after the user id. TMPDIR points at
  // the test's temporary folder, so it is made there.
  const QByteArray own = tmp + "/quillmere-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
  ScopedEnv tmpdir("TMPDIR", &tmp);
  {
    // A runtime folder others may write to is passed over for a private
    // folder of our own, made with mode 0700.
    ScopedEnv runtime("XDG_RUNTIME_DIR", &open_folder);
    QString error;
    EXPECT_EQ(TSingleInstance::PrivateRuntimeFolder(&error), QString::fromLocal8Bit(own)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(own.constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the permission bits are compared; 0700 lets only the owner read, write or enter.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString name = TSingleInstance::DefaultName(QString::fromLocal8Bit(tmp), &error);
    // The default name is a socket path inside that private folder.
    EXPECT_TRUE(name.startsWith(QString::fromLocal8Bit(own) + QLatin1Char('/'))) << name.toStdString();
  }
  // A proper runtime folder is used as it is.
  const QByteArray private_runtime = tmp + "/runtime";
  ASSERT_EQ(::mkdir(private_runtime.constData(), 0700), 0);
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", &private_runtime);
    QString error;
    EXPECT_EQ(TSingleInstance::PrivateRuntimeFolder(&error), QString::fromLocal8Bit(private_runtime));
  }
  // What someone may have put at the private folder's name is refused, with
  // the path and the reason.
  ScopedEnv no_runtime("XDG_RUNTIME_DIR", nullptr);
  struct Case {
    const char* what;
    void (*make)(const QByteArray& at, const QByteArray& other);
    const char* reason;
  };
  // Each case puts something at the private folder's path: a link to the shared folder, a folder
  // writable by all, or a plain file. Each must be refused with the path and the reason text in
  // the error.
  const Case cases[] = {
      {"a link to a folder", [](const QByteArray& at, const QByteArray& other) { ASSERT_EQ(::symlink(other.constData(), at.constData()), 0); },
       "symbolic link"},
      {"a folder others may write",
       [](const QByteArray& at, const QByteArray&) {
         // As above, chmod after mkdir gets past the umask.
         ASSERT_EQ(::mkdir(at.constData(), 0700), 0);
         ASSERT_EQ(::chmod(at.constData(), 0777), 0);
       },
       "other users may write"},
      {"a plain file",
       [](const QByteArray& at, const QByteArray&) {
         QFile f(QString::fromLocal8Bit(at));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       },
       "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(own.constData());
    ::rmdir(own.constData());
    // The leftover of the previous case was removed just before: unlink takes a link or file, and
    // rmdir takes a folder. The call that does not match simply fails unchecked.
    c.make(own, open_folder);
    QString error;
    EXPECT_EQ(TSingleInstance::PrivateRuntimeFolder(&error), QString());
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(own))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    // A refused private folder also gives an empty default name, so no socket path is offered.
    EXPECT_EQ(TSingleInstance::DefaultName(QString::fromLocal8Bit(tmp), &error), QString());
  }
  ::unlink(own.constData());
}

// Names are per program folder. Two folders give different names, while one folder reached through
// a link or a trailing "/." gives the same name.
TEST(SingleInstance, EachProgramFolderRunsItsOwnCopyAndTheSameFolderHandsOver) {
  TempDir dir;
  const QByteArray runtime = QByteArray::fromStdString(dir.File("runtime"));
  ASSERT_EQ(::mkdir(runtime.constData(), 0700), 0);
  ScopedEnv env("XDG_RUNTIME_DIR", &runtime);
  const QString a = QString::fromStdString(dir.File("library-a"));
  const QString b = QString::fromStdString(dir.File("library-b"));
  ASSERT_TRUE(QDir().mkpath(a));
  ASSERT_TRUE(QDir().mkpath(b));
  ASSERT_TRUE(QFile::link(a, QString::fromStdString(dir.File("link-to-a"))));
  QString error;
  const QString name_a = TSingleInstance::DefaultName(a, &error);
  const QString name_b = TSingleInstance::DefaultName(b, &error);
  ASSERT_FALSE(name_a.isEmpty()) << error.toStdString();
  EXPECT_NE(name_a, name_b);
  // The same folder by another spelling is the same copy.
  EXPECT_EQ(TSingleInstance::DefaultName(QString::fromStdString(dir.File("link-to-a")), &error), name_a);
  EXPECT_EQ(TSingleInstance::DefaultName(a + QStringLiteral("/."), &error), name_a);

  TSingleInstance first_a(name_a);
  int activated_a = 0;
  first_a.OnActivate = [&] { ++activated_a; };
  ASSERT_FALSE(first_a.AnotherInstanceRunning());
  TSingleInstance first_b(name_b);
  int activated_b = 0;
  first_b.OnActivate = [&] { ++activated_b; };
  EXPECT_FALSE(first_b.AnotherInstanceRunning()) << "another program folder runs side by side";

  TSingleInstance second_a(name_a);
  EXPECT_TRUE(second_a.AnotherInstanceRunning());
  // Only a's first copy is asked to come forward; b's counter must stay 0.
  EXPECT_TRUE(WaitFor(activated_a));
  EXPECT_EQ(activated_b, 0);
}

TEST(SingleInstance, AForeignSocketNeverStopsStartUp) {
  TempDir dir;
  const QByteArray runtime = QByteArray::fromStdString(dir.File("runtime"));
  ASSERT_EQ(::mkdir(runtime.constData(), 0700), 0);
  ScopedEnv env("XDG_RUNTIME_DIR", &runtime);
  QString error;
  const QString name = TSingleInstance::DefaultName(QString::fromStdString(dir.path()), &error);
  ASSERT_FALSE(name.isEmpty()) << error.toStdString();

  // Someone listening at the name the guard once had, in the shared
  // temporary folder, is not asked anything.
  QLocalServer squatter;
  const QString old_name = QStringLiteral("Quillmere 4-%1").arg(static_cast<qulonglong>(::getuid()));
  // Clears any socket file left at that name so listen can succeed.
  QLocalServer::removeServer(old_name);
  ASSERT_TRUE(squatter.listen(old_name));
  int squatter_calls = 0;
  QObject::connect(&squatter, &QLocalServer::newConnection, [&] { ++squatter_calls; });

  // A socket at our own name whose owner is not the trusted user (played
  // here by trusting another uid): this copy starts all the same.
  TSingleInstance foreign(name);
  ASSERT_FALSE(foreign.AnotherInstanceRunning());
  TSingleInstance ours(name);
  // With an accepted uid that is not the test's own, the socket made by foreign counts as someone
  // else's. ours must then start as a first copy instead of handing over.
  ours.set_trusted_uid(::getuid() + 1);
  EXPECT_FALSE(ours.AnotherInstanceRunning()) << "started although the socket's owner is not trusted";
  // Events are processed so that any connection reaching squatter would be counted.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(squatter_calls, 0);

  // Our copy now holds the name; a foreign caller is not obeyed either.
  int ours_activated = 0;
  ours.OnActivate = [&] { ++ours_activated; };
  // The caller runs as the test's uid, which ours no longer accepts, so its activate line must be
  // ignored and the connection closed.
  QLocalSocket caller;
  caller.connectToServer(name);
  ASSERT_TRUE(caller.waitForConnected(2000));
  caller.write("activate\n");
  caller.waitForBytesWritten(500);
  QElapsedTimer t;
  t.start();
  // Loops until the server drops the caller or 5 s pass. waitForDisconnected in 10 ms slices lets
  // the socket notice the close.
  while (caller.state() == QLocalSocket::ConnectedState && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    caller.waitForDisconnected(10);
  }
  EXPECT_EQ(ours_activated, 0);
  EXPECT_NE(caller.state(), QLocalSocket::ConnectedState) << "the foreign caller was not turned away";
}

}  // namespace
}  // namespace qm::gui
