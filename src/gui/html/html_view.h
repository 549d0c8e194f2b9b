// THtmlView: the one HTML display component of the program, an adapter over
// QTextBrowser that offers what the text frames need and nothing else.
//
// Content: LoadHtml takes a Windows-1252 fragment of the program's HTML
// dialect (see html_text.h for the conversions), wraps it in <body> and lays
// it out with the defaults of SetDefaults. The default colours go into the
// document's default style sheet so that they print as well as show. Page
// colours are shown through the screen theme (screen_theme.h).
//
// Loading in parts: a page given with the places where it may be cut
// (part starts, see TRenderResult::PartStarts) is loaded from its top
// through a screenful first and shown; the rest is appended at the end of
// the document in short steps from the event loop, so the view does not
// move. A page loaded for a place far down (`through`) loads first the
// parts from a screenful above that place through a screenful below it;
// the parts above are then inserted at the document's start in steps
// (before those below), each time scrolling down by exactly the height
// inserted so that what is on screen stays where it is. Whatever needs the
// whole page completes the load first: the plain text, a named anchor not
// loaded yet (loaded through it), a scroll past the loaded part (loaded
// through a screenful below it), select all, and FinishLoading for everyone
// else (find in page, tests). A new load or ShowTextNow drops what was
// still to come; appends never reach an undo stack.
//
// Positions: a "display position" is a character position of the laid-out
// document (QTextDocument positions). AnchorPosition gives the position of a
// named anchor (<a name="...">) as the first character it covers; the
// table is rebuilt at every load by walking the blocks and fragments.
//
// Events: link targets are reported raw, exactly as written in the href
// (taken from the character format under the mouse, never through QUrl, so
// link data of any byte survives). The widget never navigates by itself.
//   LinkHovered(target)  entering a link; "" when the mouse leaves it
//   LinkClicked(target)  a left click that pressed and released on one link
//   MouseMoved()         every mouse move over the text
//   RightClicked(...)    a context-menu request: the link and the word under
//                        the mouse, the selection and the caret position at
//                        the click point (the caret is moved there)
//   DoubleClicked(word)  after the widget selected the double-clicked word
//
// Hints: SetHint shows a tooltip after a pause and keeps it up for the given
// time; texts are plain (line feeds break lines) and wrap at 350 pixels.
//
// Resources: the shown text comes from modules and notes, so the view never
// loads anything a page names: its document is a TDisplayDocument, and the
// widget's own loader refuses as well.
#pragma once

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <string>
#include <string_view>
#include <vector>

namespace qm::gui {

// A text document for pages built from module and note text. An image,
// style sheet or any other resource a page names resolves only to the
// program's own resources ("qrc:" addresses and ":/" paths); every other
// name, local file or network address alike, is refused without being
// opened (it resolves to an empty picture), and the page shows without it. Every document that lays out such
// a page (screen or printer) is one of these.
class TDisplayDocument : public QTextDocument {
  Q_OBJECT

 public:
  explicit TDisplayDocument(QObject* parent = nullptr);

  // The content of a program resource, or a null QVariant for any other
  // name (nothing is opened then).
  static QVariant ProgramResource(const QUrl& name);
  // What a refused name resolves to: an empty 1x1 picture.
  static QVariant Refused();
  // ProgramResource, or Refused for any other name.
  static QVariant Resolve(const QUrl& name);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

class THtmlView : public QTextBrowser {
  Q_OBJECT

 public:
  // Application-wide hint timing of the text frames.
  static constexpr int kDefaultHintPauseMs = 500;
  static constexpr int kLinkHintPauseMs = 300;
  static constexpr int kLinkHintHideMs = 99999;
  static constexpr int kHintWrapWidth = 350;

  // While one of these lives, a view that loads a page while hidden lays it
  // out when it is first shown, at the width it shows at, instead of at once
  // at a width it will not keep (and then again when shown). For start-up,
  // whose windows are all shown right after they are filled. A position
  // asked of such a view (PositionY, CaretY) lays it out at once.
  class TLayoutHold {
   public:
    TLayoutHold();
    ~TLayoutHold();
    TLayoutHold(const TLayoutHold&) = delete;
    TLayoutHold& operator=(const TLayoutHold&) = delete;
  };

  explicit THtmlView(QWidget* parent = nullptr);
  THtmlView(const THtmlView&) = delete;
  THtmlView& operator=(const THtmlView&) = delete;

  // Defaults for the next load: font face and size in points, background and
  // text colour.
  void SetDefaults(const std::string& face, int size_points, const QColor& background, const QColor& text);

  // Replaces the document. Keeps the scroll position at the top.
  // part_starts: offsets in html, ascending, where a part that stands alone
  // begins; with any, the page loads in parts (see above), the first load
  // reaching a screenful past the named anchor `through` when given (the
  // place the page is about to be scrolled to).
  void LoadHtml(std::string_view html, const std::vector<int32_t>& part_starts = {},
                const std::string& through = "");
  // Loads at once whatever of the page is still to come.
  void FinishLoading();
  // Whether part of the page is still to come.
  bool Loading() const { return loaded_begin_ > 0 || loaded_end_ < source_.size(); }
  // Shows a short text at once (painted before returning), e.g. "Loading...".
  void ShowTextNow(std::string_view text);

  // The plain text of the document (Windows-1252), for tests and copy.
  std::string PlainText() const;

  // Display position of a named anchor, -1 when the document has none.
  int AnchorPosition(const std::string& name) const;
  // Scrolls so that the anchor is at the top. Before the widget is shown the
  // request is kept and carried out when it is. False when there is no such
  // anchor.
  bool ScrollToAnchorName(const std::string& name);
  // The y of a display position's line in document coordinates (comparable
  // with ScrollPos), or -1 for a position outside the document.
  int PositionY(int position) const;

  int ScrollPos() const;
  // Scrolls to document y, laying the document out as far as that needs.
  void SetScrollPos(int y);
  // Whether the whole document is laid out. A loaded page is laid out from
  // the top as far as showing it needs, and the rest in short steps while
  // it is shown; asking for a position or for the document's size lays out
  // up to there at once.
  // A page still loading is not laid out whole.
  bool LaidOutWhole() const;
  int ClientHeight() const;

  void SetSelection(int start, int length);
  std::string SelectedText() const;
  bool HasSelection() const;
  int CaretPosition() const;
  // Document y of the caret's line.
  int CaretY() const;
  void CopySelection();

  // The current link hint; "" hides any hint and cancels a pending one.
  void SetHint(const std::string& text, int pause_ms = kLinkHintPauseMs, int hide_ms = kLinkHintHideMs);
  const std::string& Hint() const { return hint_; }

  // The link target under the mouse at the last mouse event ("" for none).
  const std::string& HoveredLink() const { return hovered_; }

 Q_SIGNALS:
  void LinkHovered(const std::string& target);
  void LinkClicked(const std::string& target);
  void MouseMoved();
  void RightClicked(const std::string& link, const std::string& word, const std::string& selection,
                    int caret_position, const QPoint& global_pos);
  void DoubleClicked(const std::string& word);

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void RebuildAnchors();
  // Adds the anchors of the blocks from `from` on, up to the block at
  // display position `end` (-1: the document's end), to `into`.
  void CollectAnchors(QTextBlock from, QHash<QString, int>* into, int end = -1) const;
  // Drops the part of the page still to come.
  void CancelLoading();
  // Appends the page's parts up to byte offset end (a part start or the end).
  void AppendParts(size_t end);
  // Inserts the page's parts from byte offset begin (a part start or 0) up
  // to what the document holds, at its start, keeping the view still.
  void PrependParts(size_t begin);
  // The page's bytes [begin, end) as a display body.
  QString PartsBody(size_t begin, size_t end) const;
  // The part start at or after offset `at`, or the page's end.
  size_t PartEndAtOrAfter(size_t at) const;
  // The last part start at or before offset `at`, or 0 (the page's start).
  size_t PartStartAtOrBefore(size_t at) const;
  // One step of the load from the event loop.
  void LoadStep();
  // Loads parts until the laid-out document reaches y (document
  // coordinates) or the page is complete. Only while shown and laid out.
  void LoadThroughY(int y);
  // Loads through the part holding the named anchor; false when the rest of
  // the page has no such anchor.
  bool LoadThroughAnchor(const QString& name);
  void UpdateHover(const QPoint& viewport_pos);
  void ShowPendingHint();
  void ApplyPendingScroll();
  // Lays out a document whose layout a TLayoutHold held back.
  void ReleaseLayout();

  QString style_sheet_;
  QHash<QString, int> anchors_;
  std::string hovered_;
  std::string pressed_link_;
  std::string hint_;
  int hint_hide_ms_ = kLinkHintHideMs;
  QTimer hint_timer_;
  int pending_scroll_ = -1;  // document position to scroll to once shown
  bool layout_held_ = false;  // the document has no layout yet (TLayoutHold)
  // The page loading in parts: its HTML, where its parts start, and how much
  // of it the document holds (bytes [loaded_begin_, loaded_end_)); empty
  // once complete.
  std::string source_;
  std::vector<int32_t> part_starts_;
  size_t loaded_begin_ = 0;
  size_t loaded_end_ = 0;
  bool keep_pixels_ = false;  // a scroll that only follows inserted text
  QTimer load_timer_;
};

// A colour value of the settings (0x00BBGGRR; 0x80000000 + n a system colour)
// as the screen shows it: first through the screen theme's colour map
// (screen_theme.h); system colours 5 (window) and 8 (window text) resolve to
// the palette's base and text colours, others to the nearest palette role.
QColor SettingsColor(uint32_t value);

}  // namespace qm::gui
