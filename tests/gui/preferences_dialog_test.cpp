// The preferences dialog over the fixture folder's books and commentaries:
// what each change stores and which panes it redraws, "Set All", Cancel
// after Apply, values the controls do not list, and persistence through the
// settings store and the next start.
#include "gui/dialogs/preferences_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "core/util/ansi.h"
#include "gui/app/qt_settings_store.h"
#include "gui/html/html_text.h"
#include "gui/widgets/color_box.h"
#include "gui/widgets/font_box.h"
#include "gui/widgets/radio_group.h"
#include "resource_panes_fixture.h"

namespace qm::gui {
namespace {

using testing::ResourceFolder;

// Fixture over one registry, loaded once from the fixture folder and shared by every test, while
// each test gets its own settings, dialog and redraw record. Since the shared registry's link
// flags can be changed through the dialog, SetUp re-applies the exclusions of default settings, so
// each test starts with every module linked.
class PreferencesTest : public ::testing::Test {
 protected:
  // Loaded once for the whole suite; every test reads these books and commentaries.
  static void SetUpTestSuite() {
    registry_ = new TModuleRegistry;
    TMessageList sink;
    ASSERT_TRUE(registry_->Load(ResourceFolder::Get().path(), sink));
  }
  static void TearDownTestSuite() {
    delete registry_;
    registry_ = nullptr;
  }

  void SetUp() override {
    // Resets the shared registry's link flags from freshly made settings; without it a module
    // unchecked by an earlier test would stay unlinked here.
    ApplyLinkExclusions(settings, *registry_);  // every module linked
    // Keeps each redraw the dialog reports, in order, so tests can compare the whole sequence.
    dlg.SetRedrawHandler([this](const TPrefsRedraw& r) { redraws.push_back(r); });
  }

  // Runs the dialog with `script` pressing its buttons once it is shown.
  bool RunDialog(const std::function<void()>& script) {
    // A zero-delay timer fires only once Execute is running its own event loop, so the script
    // finds the dialog up; RunDialog returns what Execute returns, which the tests below expect to
    // be false after Cancel.
    QTimer::singleShot(0, &dlg, script);
    return dlg.Execute(settings, *registry_);
  }

  // The check-list row of the module titled title, -1 when absent.
  int LinkRow(const std::string& title) const {
    // Linear scan comparing each row's text, turned back to ANSI, with the title; the first match
    // wins.
    for (int row = 0; row < dlg.CheckListBoxLinks->count(); ++row) {
      if (DisplayToAnsi(dlg.CheckListBoxLinks->item(row)->text()) == title) return row;
    }
    return -1;
  }

  static TModuleRegistry* registry_;
  TSettings settings;
  TDlgPrefs dlg;
  std::vector<TPrefsRedraw> redraws;
};

TModuleRegistry* PreferencesTest::registry_ = nullptr;

// One change on the controls, the panes it must redraw and what it stores.
struct ApplyCase {
  // Label used in SCOPED_TRACE to tell the cases apart.
  const char* name;
  std::function<void(TDlgPrefs&)> change;
  TPrefsRedraw redraw;
  // Predicate over the settings after Apply; it can also check that neighbouring values stayed at
  // their defaults.
  std::function<bool(const TSettings&)> stored;
};

TEST_F(PreferencesTest, ApplyStoresEachChangeAndRedrawsOnlyItsPanes) {
  const TColor kOdd = 0x00123456;  // no listed colour: the custom item
  // Every case starts from a default-made TSettings loaded into the dialog, so each expected
  // redraw covers only that case's change.
  const ApplyCase cases[] = {
      {"nothing changed", [](TDlgPrefs&) {}, {}, [](const TSettings& s) { return s == TSettings{}; }},
      {"key highlight", [&](TDlgPrefs& d) { d.ColorVLKey->SetColor(kOdd); }, {.verse_list = true},
       [&](const TSettings& s) { return s.KeyHiLightColor == kOdd && s.VerseListView == DefaultVerseListView(); }},
      {"verse list size", [](TDlgPrefs& d) { d.SizeVerseList->SetFontSize(14); }, {.verse_list = true},
       [](const TSettings& s) { return s.VerseListView.MainSize == 14 && s.BibleView.MainSize == 10; }},
      {"Bible background", [](TDlgPrefs& d) { d.ColorBibleBackground->SetColor(0x00FFFFFF); }, {.bible = true},
       [](const TSettings& s) { return s.BibleView.BackgroundColor == 0x00FFFFFF; }},
      {"Bible Strong's link", [](TDlgPrefs& d) { d.ColorBibleStrongs->SetColor(0x000000FF); }, {.bible = true},
       [](const TSettings& s) {
         // The verse list's Strong's colour must keep its default 0x00008000, so a Bible box
         // writes only the Bible view.
         return s.BibleView.StrongsLinkColor == 0x000000FF && s.VerseListView.StrongsLinkColor == 0x00008000;
       }},
      {"book link", [](TDlgPrefs& d) { d.ColorBookLink->SetColor(0x00008000); }, {.book = true},
       [](const TSettings& s) { return s.DictView.LinkColor == 0x00008000 && s.CommentView.LinkColor == 0x00FF0000; }},
      {"commentary font", [](TDlgPrefs& d) { d.FontComment->SetFontName("Quillmere Test Face"); },
       {.commentary = true}, [](const TSettings& s) { return s.CommentView.MainFont == "Quillmere Test Face"; }},
      {"hyperlinking style", [](TDlgPrefs& d) { d.RGVerseLinking->Item(0)->click(); },
       {.book = true, .commentary = true}, [](const TSettings& s) { return s.LinkMultipleVerses; }},
      {"search default and start-up verse",
       [](TDlgPrefs& d) {
         d.BSrgSearchBible->Item(1)->click();
         d.RGStartup->Item(1)->click();
       },
       {}, [](const TSettings& s) { return s.SearchBibleDefault == 1 && s.StartupVerse == 1; }},
  };
  // For each case: reset settings, load, change the controls, and check Apply's redraw flags, the
  // stored values and what the handler heard.
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings = TSettings{};
    redraws.clear();
    dlg.Load(settings, *registry_);
    c.change(dlg);
    EXPECT_EQ(dlg.Apply(), c.redraw);
    EXPECT_TRUE(c.stored(settings));
    // The handler hears of a redraw only when there is one.
    EXPECT_EQ(redraws, c.redraw.Any() ? std::vector<TPrefsRedraw>{c.redraw} : std::vector<TPrefsRedraw>{});
    // A second Apply finds nothing left to store.
    EXPECT_EQ(dlg.Apply(), TPrefsRedraw{});
  }
}

// Values outside what the boxes list: an unknown face, sizes 25 and 4, an unlisted colour, a
// system colour, search default 7 and start-up -1. Load must show them as they are, and Apply must
// write none of them back.
TEST_F(PreferencesTest, SettingsTheBoxesDoNotListComeBackUnchanged) {
  settings.BibleView.MainFont = "No Such Face";
  settings.BibleView.MainSize = 25;
  settings.VerseListView.MainSize = 4;
  settings.DictView.LinkColor = 0x00ABCDEF;
  settings.CommentView.TextColor = 0x80000010;  // another system colour
  settings.SearchBibleDefault = 7;
  settings.StartupVerse = -1;
  // Snapshot for comparing the whole record after Apply.
  const TSettings before = settings;
  dlg.Load(settings, *registry_);
  EXPECT_EQ(dlg.FontBible->FontName(), "No Such Face");
  EXPECT_EQ(dlg.SizeBible->FontSize(), 25);
  EXPECT_EQ(dlg.ColorBookLink->Color(), 0x00ABCDEFu);
  // Nothing differs from what was loaded, so no pane is flagged.
  EXPECT_EQ(dlg.Apply(), TPrefsRedraw{});
  EXPECT_EQ(settings, before);
  EXPECT_TRUE(redraws.empty());
}

// Every colour box's "Default" is the value of a settings record as made:
// colours changed everywhere, then "Default" chosen in every box, give back
// the made record's colours (and a redraw of all four panes).
TEST_F(PreferencesTest, DefaultInEveryColourBoxRestoresTheSettingsDefaults) {
  // Gives each colour a distinct value, counting up from 0x00010101: 2 Bible-style views with 6
  // colours each, plus 2 resource views with 3, plus the key highlight, make 19, the number of
  // boxes checked below.
  TColor next = 0x00010101;
  for (TPropertiesBibleView* v : {&settings.BibleView, &settings.VerseListView}) {
    for (TColor* c : {&v->BackgroundColor, &v->TextColor, &v->FootnotesColor, &v->StrongsLinkColor,
                      &v->CommentLinkColor, &v->DictLinkColor}) {
      *c = next++;
    }
  }
  for (TPropertiesResourceView* v : {&settings.DictView, &settings.CommentView}) {
    for (TColor* c : {&v->BackgroundColor, &v->TextColor, &v->LinkColor}) *c = next++;
  }
  settings.KeyHiLightColor = next++;
  dlg.Load(settings, *registry_);
  // findChildren also reaches boxes nested deeper in the page, so every colour box on the fonts
  // page is collected.
  const QList<TColorBox*> boxes = dlg.TabSheetFonts->findChildren<TColorBox*>();
  ASSERT_EQ(boxes.size(), 19);
  // Index 0 is the "Default" item, as ColorBoxTest shows.
  for (TColorBox* box : boxes) box->setCurrentIndex(0);
  const TPrefsRedraw redraw = dlg.Apply();
  // Colours changed in every view flag all four panes.
  EXPECT_EQ(redraw, (TPrefsRedraw{true, true, true, true}));

  // A default-made record is the reference for what "Default" must restore.
  const TSettings made;
  // Pointers to members let one loop check both Bible-style views.
  for (auto view : {&TSettings::BibleView, &TSettings::VerseListView}) {
    const TPropertiesBibleView& v = settings.*view;
    const TPropertiesBibleView& d = made.*view;
    EXPECT_EQ(v.BackgroundColor, d.BackgroundColor);
    EXPECT_EQ(v.TextColor, d.TextColor);
    EXPECT_EQ(v.FootnotesColor, d.FootnotesColor);
    EXPECT_EQ(v.StrongsLinkColor, d.StrongsLinkColor);
    EXPECT_EQ(v.CommentLinkColor, d.CommentLinkColor);
    EXPECT_EQ(v.DictLinkColor, d.DictLinkColor);
  }
  for (auto view : {&TSettings::DictView, &TSettings::CommentView}) {
    EXPECT_EQ((settings.*view).BackgroundColor, (made.*view).BackgroundColor);
    EXPECT_EQ((settings.*view).TextColor, (made.*view).TextColor);
    EXPECT_EQ((settings.*view).LinkColor, (made.*view).LinkColor);
  }
  EXPECT_EQ(settings.KeyHiLightColor, made.KeyHiLightColor);
}

TEST_F(PreferencesTest, SetAllCopiesTheGroupAndCancelKeepsTheSettings) {
  settings.BibleView.MainFont = "Bible Face";
  settings.BibleView.MainSize = 16;
  settings.BibleView.BackgroundColor = 0x00C0C0C0;
  settings.BibleView.FootnotesColor = 0x00000080;
  settings.BibleView.StrongsLinkColor = 0x00808080;
  settings.DictView.LinkColor = 0x00800000;
  // Kept to prove that Cancel discards everything Set All put into the boxes.
  const TSettings before = settings;

  const bool ok = RunDialog([this] {
    // Set All on the Bible group copies its values into the other groups' boxes on screen only;
    // nothing is stored until Apply or OK.
    dlg.BtnBibleSetAll->click();
    // Font, size, background and text go everywhere; the link colours only
    // to the verse list.
    for (TFontNameBox* box : {dlg.FontVerseList, dlg.FontComment, dlg.FontBook}) EXPECT_EQ(box->FontName(), "Bible Face");
    for (TFontSizeBox* box : {dlg.SizeVerseList, dlg.SizeComment, dlg.SizeBook}) EXPECT_EQ(box->FontSize(), 16);
    EXPECT_EQ(dlg.ColorBookBackground->Color(), 0x00C0C0C0u);
    EXPECT_EQ(dlg.ColorVLFootnotes->Color(), 0x00000080u);
    EXPECT_EQ(dlg.ColorVLStrongs->Color(), 0x00808080u);
    // The commentary link box keeps its default 0x00FF0000, because the Bible group's link colours
    // go only to the verse list.
    EXPECT_EQ(dlg.ColorCommentLink->Color(), 0x00FF0000u);
    EXPECT_EQ(dlg.ColorVLKey->Color(), 0x000000FFu);

    // The Book group's Set All spreads its link colour, 0x00800000, to the commentary link box.
    dlg.BtnBookSetAll->click();
    EXPECT_EQ(dlg.ColorCommentLink->Color(), 0x00800000u);
    EXPECT_EQ(dlg.ColorVLFootnotes->Color(), 0x00000080u);  // the Book group has no such colour
    dlg.CancelBtn->click();
  });
  // Cancel makes Execute return false and leaves the settings and the redraw record untouched.
  EXPECT_FALSE(ok);
  EXPECT_EQ(settings, before);
  EXPECT_TRUE(redraws.empty());
}

TEST_F(PreferencesTest, ApplyThenCancelKeepsWhatWasApplied) {
  const bool ok = RunDialog([this] {
    // Applied while open: stored at once and reported as one verse-list redraw.
    dlg.SizeVerseList->SetFontSize(12);
    dlg.ButtonApply->click();
    EXPECT_TRUE(dlg.isVisible());  // Apply stays open
    // Changed after Apply and then cancelled, so the Bible size stays at its default of 10.
    dlg.SizeBible->SetFontSize(18);
    dlg.CancelBtn->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(settings.VerseListView.MainSize, 12);
  EXPECT_EQ(settings.BibleView.MainSize, 10);
  // Only the Apply inside the dialog reported a redraw; Cancel added none.
  EXPECT_EQ(redraws, (std::vector<TPrefsRedraw>{{.verse_list = true}}));
}

TEST_F(PreferencesTest, CheckListHoldsEveryResourceSortedByTitle) {
  dlg.Load(settings, *registry_);
  // The list holds one row per book and per commentary.
  const size_t modules = registry_->Books.size() + registry_->Commentaries.size();
  ASSERT_EQ(static_cast<size_t>(dlg.CheckListBoxLinks->count()), modules);
  // Adjacent rows compared pairwise; a result of 0 lets equal titles stand side by side.
  for (int row = 1; row < dlg.CheckListBoxLinks->count(); ++row) {
    EXPECT_LE(AnsiCompareText(DisplayToAnsi(dlg.CheckListBoxLinks->item(row - 1)->text()),
                              DisplayToAnsi(dlg.CheckListBoxLinks->item(row)->text())),
              0);
  }
  const int cmt = LinkRow("Test Commentary");
  const int top = LinkRow("Topics");
  ASSERT_GE(cmt, 0);
  ASSERT_GE(top, 0);
  // LinkModule maps a row back to its module, filling the commentary or the book member to match
  // its kind.
  EXPECT_EQ(dlg.LinkModule(cmt).commentary, registry_->FindCommentary("CMT"));
  EXPECT_EQ(dlg.LinkModule(top).book, registry_->FindBook("TOP"));
  EXPECT_TRUE(dlg.TabSheetLinks->isEnabled());

  // Uncheck All then Check All leaves every flag as it was: nothing to redraw.
  dlg.ButtonLinksNone->click();
  for (int row = 0; row < dlg.CheckListBoxLinks->count(); ++row) {
    EXPECT_EQ(dlg.CheckListBoxLinks->item(row)->checkState(), Qt::Unchecked);
  }
  // Checking all again restores every flag as loaded, so Apply finds no change.
  dlg.ButtonLinksAll->click();
  EXPECT_EQ(dlg.Apply(), TPrefsRedraw{});

  // Without books and commentaries the page is disabled.
  TModuleRegistry empty;
  // With an empty registry the link page has no rows and is disabled.
  dlg.Load(settings, empty);
  EXPECT_EQ(dlg.CheckListBoxLinks->count(), 0);
  EXPECT_FALSE(dlg.TabSheetLinks->isEnabled());
  // The Book size box writes DictView.MainSize, yet with no book or commentary loaded neither this
  // change nor the linking style flags a pane.
  dlg.SizeBook->SetFontSize(11);
  dlg.RGVerseLinking->Item(0)->click();
  EXPECT_EQ(dlg.Apply(), TPrefsRedraw{});  // no book or commentary pane to redraw
  EXPECT_EQ(settings.DictView.MainSize, 11);
}

TEST_F(PreferencesTest, OkPersistsThroughTheStoreAndTheNextStart) {
  qm::testing::TempDir dir;
  // The settings file lives in a temporary folder, away from the user's real settings.
  const QString ini = QString::fromStdString(dir.File("prefs.conf"));

  // Through the command the main window installs.
  QWidget window;
  // The command owns the dialog and passes each redraw on to the handler.
  TPreferencesCommand command(settings, *registry_, &window, [this](const TPrefsRedraw& r) { redraws.push_back(r); });
  TDlgPrefs& d = *command.Dialog();
  bool ok = false;
  // Queued before the trigger, so it runs once the dialog opened by the action is up.
  QTimer::singleShot(0, &d, [&] {
    d.FontBible->SetFontName("Gentium");
    d.ColorCommentBackground->SetColor(0x00E0FFFF);
    d.RGStartup->Item(1)->click();
    for (int row = 0; row < d.CheckListBoxLinks->count(); ++row) {
      if (d.LinkModule(row).commentary == registry_->FindCommentary("CMT")) {
        d.CheckListBoxLinks->item(row)->setCheckState(Qt::Unchecked);
      }
    }
    d.OKBtn->click();
    ok = d.result() == QDialog::Accepted;
  });
  // Triggering the action runs the dialog; the queued script presses OK from inside it.
  command.ActionPrefs->trigger();
  EXPECT_TRUE(ok);
  ASSERT_EQ(redraws.size(), 1u);
  // OK reports the three changes together as one redraw; the start-up verse flags no pane.
  EXPECT_EQ(redraws[0], (TPrefsRedraw{.verse_list = true, .bible = true, .commentary = true}));
  // OK turns the unchecked commentary's link flag off in the registry itself.
  EXPECT_FALSE(registry_->FindCommentary("CMT")->ShowLinks());

  // Close: the link exclusions are captured, then everything is saved.
  CaptureLinkExclusions(settings, *registry_);
  EXPECT_TRUE(settings.ExcludeFromLinking.Contains("CMT"));
  {
    // Each store lives only inside its own block, so the saving store is gone before the reading
    // store opens the same file.
    TQtSettingsStore store(ini);
    TMessageList sink;
    ASSERT_TRUE(SaveSettings(settings, store, &sink));
  }

  // Next start: the settings come back and the commentary is not linked.
  TSettings next;
  {
    TQtSettingsStore store(ini);
    LoadSettings(next, store);
  }
  EXPECT_EQ(next.BibleView.MainFont, "Gentium");
  EXPECT_EQ(next.CommentView.BackgroundColor, 0x00E0FFFFu);
  EXPECT_EQ(next.StartupVerse, 1);
  EXPECT_EQ(next.ExcludeFromLinking.items(), std::vector<std::string>{"CMT"});
  // A registry loaded afresh starts with every module linked until the saved exclusions are
  // applied.
  TModuleRegistry restarted;
  TMessageList sink;
  ASSERT_TRUE(restarted.Load(ResourceFolder::Get().path(), sink));
  ApplyLinkExclusions(next, restarted);
  EXPECT_FALSE(restarted.FindCommentary("CMT")->ShowLinks());
  EXPECT_TRUE(restarted.FindBook("TOP")->ShowLinks());
  // The reused dialog, loaded from the restarted state, shows the saved font and the unchecked
  // row.
  dlg.Load(next, restarted);
  EXPECT_EQ(dlg.CheckListBoxLinks->item(LinkRow("Test Commentary"))->checkState(), Qt::Unchecked);
  EXPECT_EQ(dlg.FontBible->FontName(), "Gentium");
}

TEST_F(PreferencesTest, PageAndHelpTopic) {
  EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.TabSheetMisc);  // the first showing
  // Each page must give its own help topic, and the Help button stays shown on all of them.
  const std::pair<QWidget*, std::string> pages[] = {{dlg.TabSheetMisc, "Zuvirudo190"},
                                                    {dlg.TabSheetFonts, "Zuvirudo170"},
                                                    {dlg.TabSheetLinks, "Zuvirudo200"},
                                                    {dlg.TabSheetSearch, "Zuvirudo180"}};
  for (const auto& [page, topic] : pages) {
    dlg.PageControl->setCurrentWidget(page);
    ASSERT_NE(dlg.HelpTopic(), nullptr);
    EXPECT_EQ(dlg.HelpTopic(), topic);
    EXPECT_FALSE(dlg.HelpBtn->isHidden());
  }
  // The page last used stays active at the next showing.
  RunDialog([this] { dlg.CancelBtn->click(); });
  EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.TabSheetSearch);
}

TEST(ColorBoxTest, DefaultListedAndCustomColours) {
  TColorBox box;
  // A colour equal to the default selects the "Default" item at index 0.
  box.SetDefaultColor(0x00808000);
  box.SetColor(0x00808000);
  EXPECT_EQ(box.currentIndex(), 0);  // "Default"
  EXPECT_EQ(box.Color(), 0x00808000u);
  // A system colour is shown under its own name.
  box.SetColor(0x80000008);
  EXPECT_EQ(box.currentText(), QStringLiteral("Window Text"));

  // "Custom...": the dialog's colour, or the previous one when cancelled.
  std::vector<TColor> picked;
  QObject::connect(&box, &TColorBox::ColorPicked, [&](uint32_t c) { picked.push_back(c); });
  uint32_t answer = 0x00345678;
  bool accept = true;
  // Hook called in place of the colour dialog with the box's current colour; the first call sees
  // 0x80000008, and the cancelled second call sees 0x00345678, the colour picked by the first.
  box.custom_dialog = [&](uint32_t current, uint32_t* chosen) {
    EXPECT_EQ(current, accept ? 0x80000008u : 0x00345678u);
    *chosen = answer;
    return accept;
  };
  // The last item is "Custom..."; setCurrentIndex alone does not emit activated, so the signal is
  // emitted by hand as a user's choice would emit it.
  const int command = box.count() - 1;
  box.setCurrentIndex(command);
  Q_EMIT box.activated(command);
  EXPECT_EQ(box.Color(), 0x00345678u);
  // The picked colour takes the custom item just before "Custom...".
  EXPECT_EQ(box.currentIndex(), box.count() - 2);  // the custom item, before "Custom..."
  accept = false;
  // Cancelled this time: the colour stays 0x00345678, and ColorPicked was emitted only for the
  // accepted pick.
  box.setCurrentIndex(box.count() - 1);
  Q_EMIT box.activated(box.count() - 1);
  EXPECT_EQ(box.Color(), 0x00345678u);
  EXPECT_EQ(picked, std::vector<TColor>{0x00345678});
}

}  // namespace
}  // namespace qm::gui
