#include "gui/html/html_view.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QToolTip>

#include "core/util/script_fonts.h"
#include "gui/html/html_text.h"
#include "gui/html/screen_theme.h"

namespace qm::gui {

QColor SettingsColor(uint32_t value) {
  value = ScreenColorMap().Map(value);
  if ((value & 0xFF000000u) == 0) return PlainColor(value);
  const QPalette pal = QApplication::palette();
  switch (value & 0xFF) {
    case 4: return pal.color(QPalette::Window);
    case 7: return pal.color(QPalette::WindowText);
    case 8: return pal.color(QPalette::Text);
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);
    case 16: return pal.color(QPalette::Dark);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    default: return pal.color(QPalette::Base);
  }
}

TDisplayDocument::TDisplayDocument(QObject* parent) : QTextDocument(parent) {}

QVariant TDisplayDocument::ProgramResource(const QUrl& name) {
  QString path;
  if (name.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0) {
    path = QLatin1Char(':') + name.path();
  } else if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/"))) {
    path = name.path();
  } else {
    return {};
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QVariant TDisplayDocument::Refused() {
  // An empty picture rather than nothing: given no image, the text layout
  // would try to read the name as a file by itself. As a style sheet it
  // reads as empty.
  static const QImage blank = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
  }();
  return blank;
}

QVariant TDisplayDocument::Resolve(const QUrl& name) {
  const QVariant own = ProgramResource(name);
  return own.isValid() ? own : Refused();
}

QVariant TDisplayDocument::loadResource(int /*type*/, const QUrl& name) { return Resolve(name); }

namespace {

// The number of live THtmlView::TLayoutHold objects.
int layout_holds = 0;

// A page loading in parts: about what the first load takes before it is
// measured against the screen, and what each later step appends. A step of
// this size is parsed and laid out in a few milliseconds, well inside a
// frame, and few enough steps keep the per-append overhead small.
constexpr size_t kFirstPartBytes = 6000;
constexpr size_t kStepBytes = 12000;

// How a page names an anchor.
std::string AnchorMarkup(const std::string& name) { return "name=\"" + name + "\""; }

}  // namespace

THtmlView::TLayoutHold::TLayoutHold() { ++layout_holds; }

THtmlView::TLayoutHold::~TLayoutHold() { --layout_holds; }

THtmlView::THtmlView(QWidget* parent) : QTextBrowser(parent) {
  setDocument(new TDisplayDocument(this));
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setUndoRedoEnabled(false);
  viewport()->setMouseTracking(true);
  // A scroll bar that comes and goes makes every load lay the document out
  // twice (with and without it); long chapters are laid out once this way.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  hint_timer_.setSingleShot(true);
  connect(&hint_timer_, &QTimer::timeout, this, &THtmlView::ShowPendingHint);
  load_timer_.setInterval(0);
  connect(&load_timer_, &QTimer::timeout, this, &THtmlView::LoadStep);
}

void THtmlView::SetDefaults(const std::string& face, int size_points, const QColor& background,
                            const QColor& text) {
  // Each change lays the shown document out again, so only what differs is
  // set: the views set their defaults before every page they show.
  QFont f(AnsiToDisplay(face));
  if (size_points > 0) f.setPointSize(size_points);
  if (!(document()->defaultFont() == f)) document()->setDefaultFont(f);
  style_sheet_ = QStringLiteral("body { color: %1; background-color: %2; }")
                     .arg(text.name(), background.name());
  if (document()->defaultStyleSheet() != style_sheet_) document()->setDefaultStyleSheet(style_sheet_);
  QPalette pal = palette();
  // A selected verse label reads in the theme's selection colours.
  const TThemeColors& theme = ThemeColors(ScreenTheme());
  const QColor highlight = PlainColor(theme.SelectedBackground);
  const QColor highlighted_text = PlainColor(theme.SelectedText);
  if (pal.color(QPalette::Base) != background || pal.color(QPalette::Text) != text ||
      pal.color(QPalette::Highlight) != highlight || pal.color(QPalette::HighlightedText) != highlighted_text) {
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Highlight, highlight);
    pal.setColor(QPalette::HighlightedText, highlighted_text);
    setPalette(pal);
  }
}

void THtmlView::LoadHtml(std::string_view html, const std::vector<int32_t>& part_starts, const std::string& through) {
  CancelLoading();
  source_.assign(html);
  part_starts_ = part_starts;
  size_t first_begin = 0;
  size_t first_end = PartEndAtOrAfter(kFirstPartBytes);
  if (!through.empty() && !part_starts_.empty()) {
    const size_t at = source_.find(AnchorMarkup(through));
    if (at != std::string::npos) {
      first_end = std::max(first_end, PartEndAtOrAfter(at + kFirstPartBytes));
      // Far down the page: the parts above come later, inserted above.
      if (at > kFirstPartBytes) first_begin = PartStartAtOrBefore(at - kFirstPartBytes);
    }
  }
  const QString body = PartsBody(first_begin, first_end);
  if (document()->defaultStyleSheet() != style_sheet_) document()->setDefaultStyleSheet(style_sheet_);
  if (layout_holds > 0 && !isVisible() && !layout_held_) {
    // A document without a page size is not laid out; showing the view
    // gives it one (see ReleaseLayout).
    layout_held_ = true;
    document()->setPageSize(QSizeF(0, 0));
  }
  setHtml(body);
  loaded_begin_ = first_begin;
  loaded_end_ = first_end;
  RebuildAnchors();
  pending_scroll_ = -1;
  if (!Loading()) {
    CancelLoading();
    return;
  }
  // The first screenful now; the rest once the event loop runs (a hidden
  // view starts when it is shown).
  LoadThroughY(viewport()->height());
  if (Loading() && isVisible()) load_timer_.start();
}

void THtmlView::CancelLoading() {
  load_timer_.stop();
  source_.clear();
  part_starts_.clear();
  loaded_begin_ = 0;
  loaded_end_ = 0;
}

size_t THtmlView::PartEndAtOrAfter(size_t at) const {
  const auto it = std::lower_bound(part_starts_.begin(), part_starts_.end(), at,
                                   [](int32_t start, size_t offset) { return static_cast<size_t>(start) < offset; });
  return it == part_starts_.end() ? source_.size() : std::min(static_cast<size_t>(*it), source_.size());
}

QString THtmlView::PartsBody(size_t begin, size_t end) const {
  QString body = QStringLiteral("<body>");
  body += PrepareHtmlForDisplay(std::string_view(source_).substr(begin, end - begin), InstalledScriptFonts(),
                                &ScreenColorMap());
  body += QStringLiteral("</body>");
  return body;
}

size_t THtmlView::PartStartAtOrBefore(size_t at) const {
  const auto it = std::upper_bound(part_starts_.begin(), part_starts_.end(), at,
                                   [](size_t offset, int32_t start) { return offset < static_cast<size_t>(start); });
  return it == part_starts_.begin() ? 0 : std::min(static_cast<size_t>(*(it - 1)), source_.size());
}

void THtmlView::PrependParts(size_t begin) {
  if (begin >= loaded_begin_) return;
  const QString body = PartsBody(begin, loaded_begin_);
  QTextDocument* doc = document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  // What is on screen stays still: a place on the top line of the view is
  // followed through the insertion, and the view scrolls down by exactly
  // what its line moved.
  const bool track = isVisible() && !layout_held_;
  QTextCursor still(doc);
  int still_y = 0;
  if (track) {
    still = cursorForPosition(QPoint(0, 0));
    still_y = PositionY(still.position());
  }
  const int before = doc->characterCount();
  {
    const QSignalBlocker quiet(layout);
    QTextCursor c(doc);
    const QTextBlock first = doc->begin();
    QTextCursor second(first.next());
    // Every part starts a block. A document that opens with a table opens
    // with the empty block before it, which takes the inserted parts'
    // first block (and their last, after a table, stays before it); before
    // text a new block does.
    if (!(first.length() == 1 && first.next().isValid() && second.currentTable() != nullptr)) {
      c.insertBlock(first.blockFormat(), first.charFormat());
      c.setPosition(0);
    }
    c.insertHtml(body);
  }
  const int added = doc->characterCount() - before;
  for (auto it = anchors_.begin(); it != anchors_.end(); ++it) it.value() += added;
  if (pending_scroll_ >= 0) pending_scroll_ += added;
  QHash<QString, int> above;
  CollectAnchors(doc->begin(), &above, added);
  for (auto it = above.constBegin(); it != above.constEnd(); ++it) anchors_.insert(it.key(), it.value());
  loaded_begin_ = begin;
  if (!layout_held_) Q_EMIT layout->documentSizeChanged(layout->documentSize());
  if (track) {
    const int moved = PositionY(still.position()) - still_y;
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() + moved > bar->maximum()) bar->setMaximum(bar->value() + moved);
    keep_pixels_ = true;
    bar->setValue(bar->value() + moved);
    keep_pixels_ = false;
  }
  if (!Loading()) CancelLoading();
}

void THtmlView::scrollContentsBy(int dx, int dy) {
  // Text inserted above moved by as much as the view: the pixels shown are
  // still right.
  if (keep_pixels_) return;
  QTextBrowser::scrollContentsBy(dx, dy);
}

void THtmlView::AppendParts(size_t end) {
  if (end <= loaded_end_) return;
  const QString body = PartsBody(loaded_end_, end);
  QTextDocument* doc = document();
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  const qreal shown_bottom = ScrollPos() + viewport()->height();
  const bool below_view = layout_held_ || layout->documentSize().height() >= shown_bottom;
  QTextCursor c(doc);
  c.movePosition(QTextCursor::End);
  const int from = c.position();
  {
    // The layout reports the grown document as a change of everything,
    // which would repaint the whole view at every step; what is appended
    // below the view changes only the scroll range.
    const QSignalBlocker quiet(layout);
    // Every part starts a block. After a table the document ends in an
    // empty block that takes the part's first one; after text a new block
    // does.
    if (c.block().length() > 1) c.insertBlock();
    c.insertHtml(body);
  }
  if (!layout_held_) Q_EMIT layout->documentSizeChanged(layout->documentSize());
  if (!below_view) viewport()->update();
  loaded_end_ = end;
  CollectAnchors(doc->findBlock(from), &anchors_);
  if (!Loading()) CancelLoading();
}

void THtmlView::LoadStep() {
  if (!Loading() || !isVisible()) {
    load_timer_.stop();
    return;
  }
  if (loaded_begin_ > 0) {
    PrependParts(PartStartAtOrBefore(loaded_begin_ > kStepBytes ? loaded_begin_ - kStepBytes : 0));
  } else {
    AppendParts(PartEndAtOrAfter(loaded_end_ + kStepBytes));
  }
}

void THtmlView::FinishLoading() {
  if (loaded_begin_ > 0) PrependParts(0);
  if (Loading()) AppendParts(source_.size());
}

void THtmlView::LoadThroughY(int y) {
  if (!Loading() || !isVisible() || layout_held_) return;
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  while (loaded_end_ < source_.size() && layout->documentSize().height() < y) {
    AppendParts(PartEndAtOrAfter(loaded_end_ + kStepBytes));
  }
}

bool THtmlView::LoadThroughAnchor(const QString& name) {
  if (!Loading()) return false;
  const std::string markup = AnchorMarkup(DisplayToAnsi(name));
  if (loaded_begin_ > 0) {
    const size_t above = source_.find(markup);
    if (above < loaded_begin_) {
      PrependParts(0);
      return true;
    }
  }
  const size_t at = source_.find(markup, loaded_end_);
  if (at == std::string::npos) return false;
  AppendParts(PartEndAtOrAfter(at + 1));
  return true;
}

void THtmlView::ShowTextNow(std::string_view text) {
  CancelLoading();
  anchors_.clear();
  setPlainText(AnsiToDisplay(text));
  if (isVisible()) viewport()->repaint();
}

std::string THtmlView::PlainText() const {
  const_cast<THtmlView*>(this)->FinishLoading();
  return DisplayToAnsi(document()->toPlainText());
}

void THtmlView::RebuildAnchors() {
  anchors_.clear();
  CollectAnchors(document()->begin(), &anchors_);
}

void THtmlView::CollectAnchors(QTextBlock from, QHash<QString, int>* into, int end) const {
  for (QTextBlock b = from; b.isValid() && (end < 0 || b.position() < end); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat fmt = frag.charFormat();
      if (!fmt.isAnchor()) continue;
      const QStringList names = fmt.anchorNames();
      for (const QString& n : names) {
        if (!into->contains(n)) into->insert(n, frag.position());
      }
    }
  }
}

int THtmlView::AnchorPosition(const std::string& name) const {
  const QString key = AnsiToDisplay(name);
  auto it = anchors_.constFind(key);
  if (it == anchors_.constEnd() && const_cast<THtmlView*>(this)->LoadThroughAnchor(key)) it = anchors_.constFind(key);
  return it == anchors_.constEnd() ? -1 : it.value();
}

int THtmlView::PositionY(int position) const {
  if (position < 0 || position >= document()->characterCount()) return -1;
  const_cast<THtmlView*>(this)->ReleaseLayout();
  QTextCursor c(document());
  c.setPosition(position);
  return cursorRect(c).top() + verticalScrollBar()->value();
}

bool THtmlView::ScrollToAnchorName(const std::string& name) {
  const int pos = AnchorPosition(name);
  if (pos < 0) return false;
  if (!isVisible()) {
    pending_scroll_ = pos;
    return true;
  }
  SetScrollPos(PositionY(pos));
  return true;
}

void THtmlView::ApplyPendingScroll() {
  if (pending_scroll_ < 0 || !isVisible()) return;
  const int pos = pending_scroll_;
  pending_scroll_ = -1;
  SetScrollPos(PositionY(pos));
}

void THtmlView::ReleaseLayout() {
  if (!layout_held_) return;
  layout_held_ = false;
  // A first show's resize lays the document out at the viewport's width;
  // when that already happened there is nothing left to do.
  if (!document()->pageSize().isNull()) return;
  QResizeEvent first(viewport()->size(), QSize(-1, -1));
  QTextBrowser::resizeEvent(&first);
}

void THtmlView::showEvent(QShowEvent* e) {
  // Before the base class scrolls to an anchor it kept for this moment.
  ReleaseLayout();
  QTextBrowser::showEvent(e);
  if (pending_scroll_ >= 0) QTimer::singleShot(0, this, &THtmlView::ApplyPendingScroll);
  if (Loading()) load_timer_.start();
}

int THtmlView::ScrollPos() const { return verticalScrollBar()->value(); }

void THtmlView::SetScrollPos(int y) {
  // The document is laid out from the top while it is shown, and the scroll
  // range follows that layout a moment later: a position below what the
  // range allows yet is laid out down to a screenful past it, and the range
  // is widened to reach it at once (up to the true end once the whole
  // document is laid out).
  LoadThroughY(y + viewport()->height());
  QScrollBar* bar = verticalScrollBar();
  if (y > bar->maximum()) {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    layout->hitTest(QPointF(0, y + viewport()->height()), Qt::FuzzyHit);
    int reach = y;
    if (LaidOutWhole()) {
      reach = std::min(y, qRound(layout->documentSize().height()) - viewport()->height());
    }
    bar->setMaximum(std::max(bar->maximum(), reach));
  }
  bar->setValue(y);
}

bool THtmlView::LaidOutWhole() const {
  if (Loading()) return false;
  const QTextBlock last = document()->lastBlock();
  return last.layout() != nullptr && last.layout()->lineCount() > 0;
}

int THtmlView::ClientHeight() const { return viewport()->height(); }

void THtmlView::SetSelection(int start, int length) {
  QTextCursor c(document());
  const int last = document()->characterCount() - 1;
  start = std::clamp(start, 0, std::max(last, 0));
  c.setPosition(start);
  c.setPosition(std::clamp(start + length, 0, std::max(last, 0)), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

std::string THtmlView::SelectedText() const { return DisplayToAnsi(textCursor().selectedText()); }

bool THtmlView::HasSelection() const { return textCursor().hasSelection(); }

int THtmlView::CaretPosition() const { return textCursor().position(); }

int THtmlView::CaretY() const {
  const_cast<THtmlView*>(this)->ReleaseLayout();
  return cursorRect().top() + verticalScrollBar()->value();
}

void THtmlView::CopySelection() {
  if (textCursor().hasSelection()) copy();
}

void THtmlView::SetHint(const std::string& text, int pause_ms, int hide_ms) {
  hint_timer_.stop();
  if (text != hint_ || text.empty()) QToolTip::hideText();
  hint_ = text;
  hint_hide_ms_ = hide_ms;
  if (text.empty()) return;
  hint_timer_.start(pause_ms);
}

void THtmlView::ShowPendingHint() {
  // Blank hints are never shown.
  if (hint_.find_first_not_of(" \t\r\n") == std::string::npos) return;
  // Hebrew and Greek font runs become their letters; other control codes
  // that reached the text (markers of stored resource text) are not shown.
  QString plain;
  for (QChar ch : QString::fromStdString(ScriptRunsToUtf8(hint_))) {
    if (ch.unicode() >= 0x20 || ch == QLatin1Char('\n')) plain += ch;
  }
  const QFontMetrics fm(QToolTip::font());
  bool wide = false;
  for (const QString& line : plain.split(QLatin1Char('\n'))) {
    if (fm.horizontalAdvance(line) > kHintWrapWidth) {
      wide = true;
      break;
    }
  }
  QString html = plain.toHtmlEscaped();
  html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  if (wide) {
    html = QStringLiteral("<table width=%1><tr><td>%2</td></tr></table>").arg(kHintWrapWidth).arg(html);
  } else {
    html = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(html);
  }
  QToolTip::showText(QCursor::pos(), html, viewport(), QRect(), hint_hide_ms_);
}

void THtmlView::UpdateHover(const QPoint& viewport_pos) {
  const std::string link = DisplayToAnsiLossless(anchorAt(viewport_pos));
  if (link == hovered_) return;
  hovered_ = link;
  Q_EMIT LinkHovered(hovered_);
}

void THtmlView::mouseMoveEvent(QMouseEvent* e) {
  UpdateHover(e->position().toPoint());
  Q_EMIT MouseMoved();
  QTextBrowser::mouseMoveEvent(e);
}

void THtmlView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    pressed_link_ = DisplayToAnsiLossless(anchorAt(e->position().toPoint()));
  }
  QTextBrowser::mousePressEvent(e);
}

void THtmlView::mouseReleaseEvent(QMouseEvent* e) {
  QTextBrowser::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton) return;
  const std::string link = DisplayToAnsiLossless(anchorAt(e->position().toPoint()));
  const std::string pressed = pressed_link_;
  pressed_link_.clear();
  if (!link.empty() && link == pressed) Q_EMIT LinkClicked(link);
}

void THtmlView::mouseDoubleClickEvent(QMouseEvent* e) {
  QTextBrowser::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton) Q_EMIT DoubleClicked(SelectedText());
}

void THtmlView::contextMenuEvent(QContextMenuEvent* e) {
  const QPoint pos = e->pos();
  const std::string link = DisplayToAnsiLossless(anchorAt(pos));
  QTextCursor at = cursorForPosition(pos);
  QTextCursor word = at;
  word.select(QTextCursor::WordUnderCursor);
  const std::string selection = SelectedText();
  Q_EMIT RightClicked(link, DisplayToAnsi(word.selectedText()), selection, at.position(), e->globalPos());
  e->accept();
}

void THtmlView::keyPressEvent(QKeyEvent* e) {
  // Select all takes in the whole page, not only what has loaded so far.
  if (e == QKeySequence::SelectAll) FinishLoading();
  QTextBrowser::keyPressEvent(e);
}

QVariant THtmlView::loadResource(int /*type*/, const QUrl& name) { return TDisplayDocument::Resolve(name); }

bool THtmlView::viewportEvent(QEvent* e) {
  // The mouse leaving the text area leaves any link it was over.
  if (e->type() == QEvent::Leave && !hovered_.empty()) {
    hovered_.clear();
    Q_EMIT LinkHovered(hovered_);
  }
  return QTextBrowser::viewportEvent(e);
}

}  // namespace qm::gui
