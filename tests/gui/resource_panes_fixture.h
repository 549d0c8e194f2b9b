// Shared by the book pane, commentary pane and editor tests: a program
// folder with commentaries, books and devotionals built at test time with
// the core writers, and the panes wired together as the main window wires
// them, over a pane host that records the panes' requests and carries them
// out as the main window does, and prompts that the tests script.
#pragma once

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/modules/book_writer.h"
#include "core/modules/commentary_writer.h"
#include "core/refs/verse_sets.h"
#include "core/shell/bookmarks.h"
#include "core/shell/clock.h"
#include "core/shell/message_sink.h"
#include "core/shell/module_registry.h"
#include "core/shell/settings.h"
#include "gui/dialogs/editor_window.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/book_pane.h"
#include "gui/panes/commentary_pane.h"
#include "gui/panes/frame_resource_view.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/verse_list_pane.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/user_prompts.h"
#include "support/gui_fixture.h"
#include "support/test_support.h"

namespace qm::gui::testing {

using qm::testing::TempDir;

// A verse-link list (control codes included) of single verses.
inline std::string VerseLinks(const std::vector<int>& verses) {
  TVerseRangeList ranges;
  for (int v : verses) ranges.push_back({v, v});
  return "\x05" + VerseRangesToText(ranges) + "\x08";
}

// The fixture folder: the GUI fixture's Bibles, Strong's data and lexicons,
// plus
//   Commentaries/CMT.qmc  "Test Commentary" (read-only): John 3:16 with a
//                         verse-link list (Romans 5:8, John 3:17) and a web
//                         link; Genesis 1:1; Psalm 119:1 listing 120 verses
//   Commentaries/SME.qmc  the devotional commentary: readings for 1 January
//   devotion.dys          1 and 2 January, morning and evening
//   Books/TOP.qmk         "Topics": "Grace" and "Love" both link to John 3:16
//   User/MYC.qmc, User/MYB.qmk  an empty user commentary and user book
class ResourceFolder {
 public:
  static const ResourceFolder& Get() {
    static ResourceFolder folder;
    return folder;
  }
  const std::string& path() const { return dir_.path(); }

  // Verse indexes of the fixture's Bible.
  static constexpr int kGen1v1 = 1;
  static constexpr int kJohn3v16 = 26137;
  static constexpr int kJohn3v17 = 26138;
  static constexpr int kRom5v8 = 28056;
  static constexpr int kPsalm119v1 = 15900;
  static constexpr int kJanuary1Morning = 23146;  // Matthew 1:1
  static constexpr int kJanuary1Evening = 23147;
  static constexpr int kJanuary2Morning = 23148;

  // Copies the folder into dir (a fresh TempDir).
  void CopyTo(const std::string& dir) const {
    std::filesystem::copy(path(), dir, std::filesystem::copy_options::recursive);
  }

 private:
  ResourceFolder() {
    const std::string dir = dir_.path();
    qm::testing::BuildProgramFolder(dir);
    TQMBibleModule kjv(dir + "/Bibles/KJV.qmb");
    EXPECT_EQ(kjv.GetVerseIndex(43, 3, 16), kJohn3v16);
    EXPECT_EQ(kjv.GetVerseIndex(45, 5, 8), kRom5v8);
    EXPECT_EQ(kjv.GetVerseIndex(19, 119, 1), kPsalm119v1);
    EXPECT_EQ(kjv.GetVerseIndex(40, 1, 1), kJanuary1Morning);
    std::filesystem::create_directories(dir + "/Commentaries");

    CommentaryModuleBuilder cmt({"Test Commentary", "CMT", "STD"}, &kjv);
    cmt.SetComment(kJohn3v16 - 1, "God's love. See " + VerseLinks({kRom5v8, kJohn3v17}) +
                                      " and <a href=\"http://example.org/love\">the web</a>.");
    cmt.SetComment(kGen1v1 - 1, "The beginning.");
    std::vector<int> many;
    for (int k = 0; k < 120; ++k) many.push_back(kJohn3v16 + k);
    cmt.SetComment(kPsalm119v1 - 1, "Many: " + VerseLinks(many));
    cmt.WriteFile(dir + "/Commentaries/CMT.qmc");

    CommentaryModuleBuilder sme({"Morning and Evening", "SME", "STD"}, &kjv);
    sme.SetComment(kJanuary1Morning - 1, "<b>01/01/AM</b> Morning reading of the first day.");
    sme.SetComment(kJanuary1Evening - 1, "<b>01/01/PM</b> Evening reading of the first day.");
    sme.SetComment(kJanuary2Morning - 1, "<b>01/02/AM</b> Morning reading of the second day.");
    sme.WriteFile(dir + "/Commentaries/SME.qmc");
    qm::testing::WriteFileBytes(dir + "/devotion.dys",
                                "01/01/AM/5A6A first morning\r\n01/01/PM/5A6B first evening\r\n"
                                "01/02/AM/5A6C second morning\r\n01/02/PM/5A6D second evening\r\n");

    BookModuleInfo topics;
    topics.title = "Topics";
    topics.abbreviation = "TOP";
    topics.identifier = "TOPICS";
    BookModuleBuilder top(topics);
    top.AddEntry("Grace", "Grace abounds: " + VerseLinks({kJohn3v16, kRom5v8}));
    top.AddEntry("Love", "God is love: " + VerseLinks({kJohn3v16}));
    top.AddEntry("Zeal", "");
    top.WriteFile(dir + "/Books/TOP.qmk");

    EXPECT_TRUE(CreateUserCommentary("My Commentary", "MYC", dir + "/User/"));
    EXPECT_TRUE(CreateUserBook("My Book", "MYB", dir + "/User/"));
  }

  TempDir dir_;
};

// Records every request and hands it to the pane whose work it is, as the
// main window does; the panes are set once they exist.
class FakeHost : public TPaneHost {
 public:
  struct TVerseMove {
    int verse;
    bool mark;
    bool operator==(const TVerseMove&) const = default;
  };
  struct TPlace {  // a book entry or a comment asked for
    int module;    // the book's position in Books; the commentary's in Commentaries (-1: the active one)
    int position;  // the entry; the verse position
    bool operator==(const TPlace&) const = default;
  };

  explicit FakeHost(TSettings& settings, const TModuleRegistry& registry)
      : bookmarks(settings.Bookmarks), registry_(registry) {}
  void ShowPane(TPane pane) override { shown.push_back(pane); }
  void MaximizePane(TPane pane) override { maximized.push_back(pane); }
  bool CanMaximizePane(TPane) const override { return true; }
  const TQMBibleModule* CurrentBible() const override { return bible->CurrentBible(); }
  int CurrentVerse() const override { return bible->CurrentVerse(); }
  void GoToVerse(int verse, bool mark) override {
    verse_moves.push_back({verse, mark});
    bible->ShowVerse(verse);
    if (mark) bible->Frame()->GoToVerse(verse);
  }
  void ShowVerseList(const TVerseList& verses, const std::string& description) override {
    verse_lists.push_back(verses);
    verse_list->ShowVerseList(verses, {}, description, false);
  }
  void ShowBookEntry(const TQMDictionaryModule* book, int entry, int highlight_verse) override {
    int j = 0;
    while (j < static_cast<int>(registry_.Books.size()) && registry_.Books[static_cast<size_t>(j)].get() != book) ++j;
    book_entries.push_back({j, entry});
    books->ShowBookEntry(book, entry, highlight_verse);
  }
  TBookmarkPlaces BookmarkPlaces() const override {
    TBookmarkPlaces places;
    bible->AddBookmarkPlace(&places);
    commentaries->AddBookmarkPlace(&places);
    books->AddBookmarkPlace(&places);
    return places;
  }
  void SetQuickJumpText(const std::string& text) override { quick_jump = text; }
  void SearchBibleFor(const std::string& text, const TQMBibleModule* preset) override {
    searches.push_back(text);
    search_bibles.push_back(preset);
  }
  TBookmarkModel* Bookmarks() override { return &bookmarks; }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  void CopyText(const std::string& text) override { copied = text; }
  void OpenTopicGuide(const std::string& text) override { topics.push_back(text); }
  void ShowCommentary(int j, int position, const std::string& select) override {
    comments.push_back({j, position});
    if (j < 0) commentaries->ShowCommentHere(position);
    else commentaries->ShowComment(j, position, false);
    if (!select.empty()) commentaries->FindText(select);
  }
  bool CanOpenEditor() const override { return editor != nullptr && !editor->isVisible(); }
  void EditResource(TQMDictionaryModule* book, int entry) override { editor->EditResource(book, entry); }
  void EditResource(TQMCommentaryModule* commentary, int position) override {
    editor->EditResource(commentary, position);
  }

  // The panes and the editor the requests reach.
  TFrameBibleView* bible = nullptr;
  TFrameVerseListView* verse_list = nullptr;
  TFrameDictView* books = nullptr;
  TFrameCommentView* commentaries = nullptr;
  TEditorForm* editor = nullptr;

  TBookmarkModel bookmarks;
  std::vector<TPane> shown;
  std::vector<TPane> maximized;
  std::vector<TVerseMove> verse_moves;
  std::vector<TVerseList> verse_lists;
  std::vector<TPlace> book_entries;
  std::vector<TPlace> comments;
  std::string quick_jump;
  std::vector<std::string> searches;
  std::vector<const TQMBibleModule*> search_bibles;
  std::string copied;
  std::vector<std::string> topics;
  std::vector<std::string> status;

 private:
  const TModuleRegistry& registry_;
};

// Answers questions from queues; an empty queue answers No / cancels.
class ScriptedPrompts : public TUserPrompts {
 public:
  TAnswer Ask(QWidget*, const std::string& text, bool, bool with_cancel) override {
    questions.push_back(text);
    if (answers.empty()) return with_cancel ? TAnswer::kCancel : TAnswer::kNo;
    const TAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  bool InputText(QWidget*, const std::string& caption, const std::string& prompt, std::string* value) override {
    input_captions.push_back(caption + " | " + prompt + " | " + *value);
    if (inputs.empty()) return false;
    *value = inputs.front();
    inputs.pop_front();
    return true;
  }
  int ChooseItem(QWidget*, const std::string& caption, const std::vector<std::string>& items) override {
    choice_captions.push_back(caption);
    choice_items.push_back(items);
    if (choices.empty()) return -1;
    const int c = choices.front();
    choices.pop_front();
    return c;
  }

  std::deque<TAnswer> answers;
  std::deque<std::string> inputs;
  std::deque<int> choices;
  std::vector<std::string> questions;
  std::vector<std::string> input_captions;
  std::vector<std::string> choice_captions;
  std::vector<std::vector<std::string>> choice_items;
};

// The four panes and the editor over a loaded registry, linked as the main
// window links them.
class Panes {
 public:
  explicit Panes(const std::string& folder, TSettings initial = TSettings())
      : settings(std::move(initial)), host(settings, registry) {
    EXPECT_TRUE(registry.Load(folder, sink));
    ApplyLinkExclusions(settings, registry);
    bible = new TFrameBibleView(settings, registry, host, clock, &window);
    verse_list = new TFrameVerseListView(settings, registry, host, &window);
    books = new TFrameDictView(settings, registry, host, &window);
    commentaries = new TFrameCommentView(settings, registry, host, &window);
    editor = std::make_unique<TEditorForm>(settings, registry);
    host.bible = bible;
    host.verse_list = verse_list;
    host.books = books;
    host.commentaries = commentaries;
    host.editor = editor.get();
    QObject::connect(editor.get(), &TEditorForm::OpenChanged, books, [this] {
      books->UpdateActions();
      commentaries->UpdateActions();
    });
    auto* layout = new QHBoxLayout(&window);
    for (QWidget* w : {static_cast<QWidget*>(verse_list), static_cast<QWidget*>(books),
                       static_cast<QWidget*>(bible), static_cast<QWidget*>(commentaries)}) {
      layout->addWidget(w);
    }
    bible->SetUp();
    verse_list->SetUp();
    books->SetBooks();
    commentaries->SetCommentaries();
    bible->ShowVerse(ResourceFolder::kJohn3v16);
    window.resize(1200, 600);
  }
  ~Panes() { editor.reset(); }

  int CommentaryTab(const std::string& abbrev) const {
    for (size_t i = 0; i < registry.Commentaries.size(); ++i) {
      if (registry.Commentaries[i]->GetAbbreviation() == abbrev) return static_cast<int>(i);
    }
    return -1;
  }
  TQMDictionaryModule* Book(const std::string& abbrev) const { return registry.FindBook(abbrev); }
  TQMCommentaryModule* Commentary(const std::string& abbrev) const { return registry.FindCommentary(abbrev); }

  TSettings settings;
  TModuleRegistry registry;
  TMessageList sink;
  TFixedClock clock{TLocalDate{2024, 1, 1}};
  FakeHost host;
  QWidget window;
  TFrameBibleView* bible;
  TFrameVerseListView* verse_list;
  TFrameDictView* books;
  TFrameCommentView* commentaries;
  std::unique_ptr<TEditorForm> editor;
};

// A fresh copy of the fixture folder per test, messages and prompts
// recorded.
class PanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResourceFolder::Get().CopyTo(folder_.path() + "/prog");
    SetMessageHook([this](const std::string& text) { messages_.push_back(text); });
    SetPrompts(&prompts_);
  }
  void TearDown() override {
    panes_.reset();
    SetPrompts(nullptr);
    SetMessageHook(nullptr);
  }
  std::string Folder() const { return folder_.path() + "/prog/"; }
  Panes& Start(TSettings settings = TSettings()) {
    panes_.reset();
    panes_ = std::make_unique<Panes>(Folder(), std::move(settings));
    return *panes_;
  }

  TempDir folder_;
  std::vector<std::string> messages_;
  ScriptedPrompts prompts_;
  std::unique_ptr<Panes> panes_;
};

}  // namespace qm::gui::testing
