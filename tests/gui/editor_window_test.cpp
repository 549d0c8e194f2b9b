// The editor window over the fixture folder: a comment written in a new
// user commentary shows in its pane, in the Bible pane's links and at the
// next start; failing saves keep the text and the file; the close question.
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <filesystem>
#include <random>

#include "core/render/editable_text.h"
#include "gui/html/html_view.h"
#include "resource_panes_fixture.h"

namespace qm::gui {
namespace {

using testing::PanesTest;
using testing::ResourceFolder;
using TAnswer = TUserPrompts::TAnswer;

class EditorWindowTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    Start();
  }
  TEditorForm* Editor() const { return panes_->editor.get(); }
  std::string MemoText() const { return Editor()->Memo()->toPlainText().toStdString(); }
  void Type(const QString& text) {
    Editor()->Memo()->moveCursor(QTextCursor::End);
    Editor()->Memo()->insertPlainText(text);
  }
  std::string CommentaryFile() const { return Folder() + "User/MYC.qmc"; }

  const int john_ = ResourceFolder::kJohn3v16;
};

TEST_F(EditorWindowTest, SavedCommentShowsInItsPaneTheBibleLinksAndAtTheNextStart) {
  TFrameCommentView* pane = panes_->commentaries;
  pane->ShowComment(panes_->CommentaryTab("MYC"), john_ - 1, false);
  ASSERT_NE(pane->Frame()->View()->PlainText().find("Edit this comment"), std::string::npos);
  pane->Frame()->FollowLink("editc:" + std::to_string(john_ - 1));
  ASSERT_TRUE(Editor()->isVisible());
  EXPECT_EQ(Editor()->windowTitle(), QStringLiteral("Editing MYC on John 3:16 - Quillmere 4"));
  EXPECT_EQ(MemoText(), "");
  EXPECT_FALSE(Editor()->ActionSave->isEnabled());
  pane->UpdateActions();
  EXPECT_FALSE(pane->ActionEditComment->isEnabled());

  // A second edit is refused while one is open.
  Editor()->EditResource(panes_->Commentary("MYC"), 0);
  EXPECT_EQ(messages_, (std::vector<std::string>{TEditorForm::kAlreadyEditingMessage}));
  EXPECT_EQ(Editor()->EditedPosition(), john_ - 1);

  Type(QStringLiteral("First paragraph, see #Romans 5:8|.\n\nSecond # paragraph."));
  EXPECT_TRUE(Editor()->ActionSave->isEnabled());
  Editor()->ActionSave->trigger();
  EXPECT_FALSE(Editor()->isVisible());
  const std::string stored = panes_->Commentary("MYC")->GetComment(john_ - 1);
  EXPECT_EQ(stored, "First paragraph, see " + testing::VerseLinks({ResourceFolder::kRom5v8}) +
                        ".\r<p>\nSecond # paragraph.");
  // The pane shows the comment, without the edit header.
  const std::string shown = pane->Frame()->View()->PlainText();
  EXPECT_NE(shown.find("First paragraph, see Romans 5:8."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Edit this comment"), std::string::npos);
  EXPECT_EQ(pane->ComboBox()->count(), 1);
  // The Bible pane links the verse to the commentary.
  panes_->bible->ShowVerse(john_);
  const int myc = panes_->CommentaryTab("MYC");
  EXPECT_NE(panes_->bible->Frame()->Document().find("lc:" + std::to_string(myc) + "," +
                                                               std::to_string(john_ - 1)),
            std::string::npos);

  // The next start finds it, and the editor reads it back.
  Start();
  EXPECT_EQ(panes_->Commentary("MYC")->CommentedVerses(), (std::vector<std::string>{"John 3:16"}));
  Editor()->EditResource(panes_->Commentary("MYC"), john_ - 1);
  EXPECT_EQ(MemoText(), "First paragraph, see #Romans 5:8|.\n\nSecond # paragraph.");
  EXPECT_FALSE(Editor()->ActionSave->isEnabled());
}

TEST_F(EditorWindowTest, AFailedSaveKeepsTheTextAndTheFile) {
  // A comment that compresses to more than 65535 bytes.
  std::mt19937 random(7);
  QString too_long;
  for (int i = 0; i < 120000; ++i) too_long += QChar(static_cast<char16_t>('!' + random() % 90));
  struct Case {
    const char* name;
    const char* commentary;
    QString text;
    bool block_new_file;  // a folder where the new file must go
    const char* message_start;
  } cases[] = {
      {"too_long", "MYC", too_long, false, "Unable to save changes.\n\n"},
      {"file_system", "MYC", QStringLiteral("A short comment."), true, "Unable to save changes.\n\n"},
      {"read_only", "CMT", QStringLiteral("A short comment."), false, TEditorForm::kSaveFailedMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    messages_.clear();
    TQMCommentaryModule* commentary = panes_->Commentary(c.commentary);
    const std::string file = commentary->FileName();
    const std::string before = qm::testing::ReadFileBytes(file);
    if (c.block_new_file) std::filesystem::create_directory(file + ".new");
    Editor()->EditResource(commentary, john_ - 1);
    Type(c.text);
    const QString typed = Editor()->Memo()->toPlainText();
    EXPECT_FALSE(Editor()->Save());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind(c.message_start, 0), 0u) << messages_[0];
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->Memo()->toPlainText(), typed);
    EXPECT_TRUE(Editor()->Memo()->document()->isModified());
    EXPECT_EQ(qm::testing::ReadFileBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    // Closing asks; Cancel keeps the window and the text.
    prompts_.answers = {TAnswer::kCancel};
    EXPECT_FALSE(Editor()->close());
    EXPECT_EQ(prompts_.questions.back(), TEditorForm::kSaveQuestion);
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->Memo()->toPlainText(), typed);
    // Yes tries to save again; failing, the window stays.
    prompts_.answers = {TAnswer::kYes};
    EXPECT_FALSE(Editor()->close());
    EXPECT_TRUE(Editor()->isVisible());
    if (c.block_new_file) std::filesystem::remove(file + ".new");
    // No closes without saving.
    prompts_.answers = {TAnswer::kNo};
    EXPECT_TRUE(Editor()->close());
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_EQ(qm::testing::ReadFileBytes(file), before);
  }
}

TEST_F(EditorWindowTest, CloseQuestionSavesOnYesAndCancelLeavesSaveOpen) {
  TQMCommentaryModule* myc = panes_->Commentary("MYC");
  Editor()->EditResource(myc, john_ - 1);
  Type(QStringLiteral("Kept."));
  prompts_.answers = {TAnswer::kYes};
  EXPECT_TRUE(Editor()->close());
  EXPECT_EQ(myc->GetComment(john_ - 1), "Kept.");
  EXPECT_TRUE(std::filesystem::exists(CommentaryFile() + ".bak"));

  // After Cancel on the question, Save keeps the window open (empty) until
  // the next edit starts.
  Editor()->EditResource(myc, john_ - 1);
  EXPECT_EQ(MemoText(), "Kept.");
  Type(QStringLiteral(" More."));
  prompts_.answers = {TAnswer::kCancel};
  EXPECT_FALSE(Editor()->close());
  ASSERT_TRUE(Editor()->Save());
  EXPECT_TRUE(Editor()->isVisible());
  EXPECT_EQ(MemoText(), "");
  EXPECT_EQ(myc->GetComment(john_ - 1), "Kept. More.");
  EXPECT_TRUE(Editor()->close());  // nothing changed: no question
  // An empty text removes the comment.
  Editor()->EditResource(myc, john_ - 1);
  Editor()->Memo()->selectAll();
  Editor()->Memo()->insertPlainText(QStringLiteral("  \n "));
  ASSERT_TRUE(Editor()->Save());
  EXPECT_FALSE(myc->HasComment(john_ - 1));
  EXPECT_TRUE(myc->CommentedVerses().empty());
}

TEST_F(EditorWindowTest, EditableFormOfStoredText) {
  // Loading tidies repeated empty lines and indents below the second line.
  TQMDictionaryModule* book = panes_->Book("MYB");
  ASSERT_TRUE(book->AddEntry("Notes"));
  ASSERT_TRUE(book->SaveEntry(0, "  One<p><p><p>  Two " + testing::VerseLinks({john_, ResourceFolder::kJohn3v17}) +
                                     " end"));
  Editor()->EditResource(book, 0);
  EXPECT_EQ(MemoText(), "  One\n\nTwo #John 3:16,17| end");
  EXPECT_EQ(Editor()->windowTitle(), QStringLiteral("Editing Notes in MYB - Quillmere 4"));
  ASSERT_FALSE(Editor()->Memo()->document()->isModified());
  Type(QStringLiteral("!"));
  ASSERT_TRUE(Editor()->Save());
  // The book pane shows the saved entry.
  EXPECT_EQ(panes_->books->CurrentBook(), book);
  EXPECT_EQ(panes_->books->CurrentEntry(), 0);
  EXPECT_EQ(book->GetVerseLinks(john_ - 1), (TEntryIndex{0}));
  EXPECT_NE(panes_->books->Frame()->View()->PlainText().find("Two John 3:16-17 end!"), std::string::npos);

  // Control codes other than verse-link lists survive the text box.
  const std::string codes = "Greek \x02logoV\x08, Strong's \x03" "430\x08, comment \x0E\xA1\x65.";
  ASSERT_TRUE(book->SaveEntry(0, codes));
  Editor()->EditResource(book, 0);
  Type(QStringLiteral(" More."));
  ASSERT_TRUE(Editor()->Save());
  EXPECT_EQ(book->GetEntryText(0), codes + " More.");
}

TEST_F(EditorWindowTest, LettersMarkupAndRefusedCharactersRoundTrip) {
  TQMCommentaryModule* myc = panes_->Commentary("MYC");
  TFrameCommentView* pane = panes_->commentaries;
  const std::string file = CommentaryFile();
  auto document_text = [pane] { return pane->Frame()->View()->document()->toPlainText(); };

  // Greek and Hebrew become the font runs; "<" that opens no kept tag is
  // text; "<b>" stays markup.
  Editor()->EditResource(myc, john_ - 1);
  Type(QStringLiteral("Caf\u00E9 na\u00EFve \u2014 & 5 < 6 <b>bold?</b> Greek: \u1F00\u03B3\u03AC\u03C0\u03B7 "
                      "Hebrew: \u05E9\u05DC\u05D5\u05DD."));
  ASSERT_TRUE(Editor()->Save());
  EXPECT_EQ(myc->GetComment(john_ - 1), "Caf\xE9 na\xEFve \x97 & 5 &lt; 6 <b>bold?</b> Greek: \x02" "a\x90ga\x81ph\x08 "
                                        "Hebrew: \x01\xF9\xEC\xE5\xED\x08.");
  // The pane shows the letters, the "<" and the bold word.
  const QString shown = document_text();
  EXPECT_TRUE(shown.contains(QStringLiteral("Caf\u00E9 na\u00EFve \u2014 & 5 < 6 bold? Greek: \u1F00\u03B3\u03AC\u03C0\u03B7 "
                                            "Hebrew: \u05E9\u05DC\u05D5\u05DD.")))
      << shown.toStdString();
  QTextCursor bold = pane->Frame()->View()->document()->find(QStringLiteral("bold?"));
  ASSERT_FALSE(bold.isNull());
  EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
  // Reopened, the editor shows what was typed, Greek accents and
  // breathings included.
  Editor()->EditResource(myc, john_ - 1);
  EXPECT_EQ(Editor()->Memo()->toPlainText(),
            QStringLiteral("Caf\u00E9 na\u00EFve \u2014 & 5 < 6 <b>bold?</b> Greek: \u1F00\u03B3\u03AC\u03C0\u03B7 "
                           "Hebrew: \u05E9\u05DC\u05D5\u05DD."));
  EXPECT_TRUE(Editor()->close());

  // Text copied from a pane that shows Greek pastes as Greek.
  pane->Frame()->View()->selectAll();
  pane->Frame()->View()->CopySelection();
  Editor()->EditResource(myc, ResourceFolder::kRom5v8 - 1);
  Editor()->ActionPaste->trigger();
  ASSERT_TRUE(Editor()->Save());
  EXPECT_NE(myc->GetComment(ResourceFolder::kRom5v8 - 1).find("Greek: \x02" "a\x90ga\x81ph\x08 Hebrew: \x01\xF9\xEC\xE5\xED\x08."),
            std::string::npos);

  // A character neither Windows-1252 nor Greek or Hebrew is refused with
  // its name: nothing saved, the text stays.
  const std::string before = qm::testing::ReadFileBytes(file);
  messages_.clear();
  Editor()->EditResource(myc, john_ - 1);
  Type(QStringLiteral("\nRussian \u0436."));
  const QString typed = Editor()->Memo()->toPlainText();
  EXPECT_FALSE(Editor()->Save());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("The character U+0436 in line 2, column 9 cannot be saved", 0), 0u) << messages_[0];
  EXPECT_TRUE(Editor()->isVisible());
  EXPECT_EQ(Editor()->Memo()->toPlainText(), typed);
  EXPECT_EQ(Editor()->Memo()->textCursor().selectedText(), QStringLiteral("\u0436"));
  EXPECT_EQ(qm::testing::ReadFileBytes(file), before);
  prompts_.answers = {TAnswer::kNo};
  EXPECT_TRUE(Editor()->close());
}

}  // namespace
}  // namespace qm::gui
