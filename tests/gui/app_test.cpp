// The program's platform pieces: the QSettings store behind the settings
// and the single-instance guard.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include "core/shell/message_sink.h"
#include "core/shell/settings.h"
#include "gui/app/qt_settings_store.h"
#include "gui/app/single_instance.h"
#include "support/test_support.h"

namespace qm::gui {
namespace {

using qm::testing::TempDir;

TEST(QtSettingsStore, ValuesKeepTheirKindsAcrossStores) {
  TempDir dir;
  const QString file = QString::fromStdString(dir.File("q.conf"));
  const std::string binary("\x00\xff\x80 ,\"\r\n", 8);
  const std::string ansi = "Caf\xe9 \x93quoted\x94, with comma";
  {
    TQtSettingsStore store(file);
    EXPECT_FALSE(store.OpenKeyForRead(kSettingsKey)) << "a new store has no key";
    ASSERT_TRUE(store.OpenKeyForWrite(kSettingsKey));
    store.WriteInteger("Int", 0xFFFFFFFFu);
    store.WriteInteger("Small", 14);
    store.WriteString("Text", ansi);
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
    TQtSettingsStore store(QString::fromStdString(dir.File("s.conf") + "/inner.conf"));
    TMessageList sink;
    EXPECT_FALSE(SaveSettings(saved, store, &sink));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Error: Unable to write configuration to Registry.");
  }
}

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

}  // namespace
}  // namespace qm::gui
