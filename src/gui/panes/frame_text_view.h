// TFrameTextView: the Bible text frame of the Bible pane and the verse list
// pane. It owns one THtmlView and the core's TTextViewRenderer, renders the
// requests its pane builds (PaneRenderRequest) and keeps the last request
// and result, scrolls to and selects verses, and handles the links, hints,
// right clicks and double clicks of the Bible text in every version shown:
//
//   h:n / g:n   hover: the Strong's hint; click: LexiconEntryRequested
//               with the lexicon and entry n - 1 (nothing without lexicon)
//   lp:v        click: VerseLinkClicked(v, select) where select is true in
//               a frame that is not the Bible pane's own (the Bible pane's
//               frame then selects the label)
//   pn:p        click: the page starting at list position p, rendered here
//   lc:j,p      hover: the commentary's title; click: CommentaryLinkClicked
//   ec:j,p      hover: "Edit <title> on this verse"; click: EditLinkClicked
//   ld:j,v      hover: the book's referring entries; click: BookLinkClicked
// Hints of other links are empty; leaving a link clears the hint.
//
// Below the display sits the find bar (gui/widgets/find_bar.h): Ctrl+F
// anywhere in the frame opens it, Escape closes it.
//
// Loading: long pages load in parts (THtmlView): the renderer marks where
// the page may be cut, the one-version column view gets the label column
// width of its widest label so that its row tables line up, and a chapter
// entered at a late verse loads through that verse first.
//
// Positions: a verse's place on screen is the position of its anchor
// ("#" + verse index), which is where the renderer's SourcePos points.
//
// Reading position: the verse last scrolled to stays the top verse while the
// text is laid out again (window or pane resized, pane shown again): after
// each resize of the display the frame scrolls back to it. Once the user
// scrolls elsewhere, the verse then at the top is kept instead.
//
// The modules and the settings are not owned and outlive the frame.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/modules/book_module.h"
#include "core/render/text_view_renderer.h"
#include "core/shell/settings.h"

class QTimer;

namespace qm {
class TModuleRegistry;
}

namespace qm::gui {

class TFindBar;
class THtmlView;

// What a right click in the frame reports to the owning pane.
struct TVerseRightClick {
  std::string link;       // target of the link under the mouse, or ""
  std::string word;       // the word under the mouse
  std::string selection;  // the selected text
  int verse = 0;          // the verse under the caret
  QPoint global_pos;
};

class TFrameTextView : public QWidget {
  Q_OBJECT

 public:
  TFrameTextView(const TSettings& settings, QWidget* parent = nullptr);
  TFrameTextView(const TFrameTextView&) = delete;
  TFrameTextView& operator=(const TFrameTextView&) = delete;

  const TTextViewRenderer& Renderer() const { return renderer_; }
  THtmlView* View() const { return view_; }
  // Find in the shown page (Ctrl+F inside the frame, Escape closes it).
  TFindBar* FindBar() const { return find_bar_; }

  // Hands the request's view settings to the display as defaults, shows
  // "Loading...", builds the document and loads it. Returns the number of
  // verses shown. A request without a Bible changes nothing and returns 0.
  // top_verse: the verse the caller scrolls to next, which the display then
  // loads along with the first screenful (0: the top of the page).
  int Render(TRenderRequest request, int top_verse = 0);
  // Renders the last request again from list position first_shown.
  int RenderPage(int first_shown);
  // Only the display's defaults (a redraw without a list).
  void ApplyBackground(const TPropertiesBibleView& view);

  // The last request rendered and its result.
  const TRenderRequest& Request() const { return request_; }
  const TRenderResult& Result() const { return result_; }
  const std::string& Document() const { return result_.Html; }

  void ScrollToVerseAnchor(int verse);
  // Selects the verse's label and scrolls it into view when it is not.
  void GoToVerse(int verse);
  // The verse kept at the top (the verse last scrolled to, while the user
  // has not scrolled away); otherwise the first verse of the list whose
  // start lies at or below the top of the visible area, or -1.
  int TopVisibleVerse() const;
  // The verse under a display position, by the right-click rule; 0 when the
  // list is empty.
  int VerseAtPosition(int display_position) const;

  // Set by the owner.
  const TQMDictionaryModule* GreekLexicon = nullptr;
  const TQMDictionaryModule* HebrewLexicon = nullptr;
  const TQMDictionaryModule* LookupBook = nullptr;
  std::function<void(const TVerseRightClick&)> OnVerseRightClick;
  // After RenderPage loaded another page of a paged list ("pn:" links).
  std::function<void()> OnPageShown;

  // The hint shown for a link target (empty for none), as the hover sets it.
  std::string HintFor(const std::string& target) const;

 Q_SIGNALS:
  void VerseLinkClicked(int verse, bool select_label);
  void LexiconEntryRequested(const qm::TQMDictionaryModule* lexicon, int entry);
  void CommentaryLinkClicked(int commentary, int position);
  void EditLinkClicked(int commentary, int position);
  void BookLinkClicked(int book, int verse);
  void LookupRequested(const qm::TQMDictionaryModule* book, int entry);

 private:
  void LoadDocument(int top_verse);
  // The label column width of the request in the display's bold font
  // (TRenderRequest::LabelColumnWidth), 0 when its layout has none.
  int LabelColumnWidth() const;
  void OnHover(const std::string& target);
  void OnClick(const std::string& target);
  void OnRightClick(const std::string& link, const std::string& word, const std::string& selection, int caret,
                    const QPoint& global_pos);
  void OnDoubleClick(const std::string& word);
  int VerseStart(int verse) const;
  int ScrolledTopVerse() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnScrolled();
  void RestorePinnedVerse();
  // Whether the verse is the first one of the shown page.
  bool IsFirstShown(int verse) const;
  // Scrolls to the verse's anchor, or to the top for the first verse shown.
  void ScrollToAnchorOf(int verse);

  const TSettings& settings_;
  TTextViewRenderer renderer_;
  TRenderRequest request_;
  TRenderResult result_;
  THtmlView* view_;
  TFindBar* find_bar_;
  int pending_goto_ = 0;
  int pinned_verse_ = 0;       // verse kept at the top; 0: none
  bool pin_stale_ = false;     // scrolled by the user since it was pinned
  int own_scrolls_ = 0;        // inside a load or a scroll of our own
  bool relayout_ = false;      // resized; the verse is put back shortly
  QTimer* restore_timer_;
};

// The one place a render request is made from a pane's state: the pane's
// versions (primary first) and display record, with the registry's Strong's
// data, commentaries, books, user commentaries and paragraph map.
TRenderRequest PaneRenderRequest(const TModuleRegistry& registry, const TPropertiesBibleView& view,
                                 std::vector<const TQMBibleModule*> bibles);

}  // namespace qm::gui
