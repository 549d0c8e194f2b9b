#include "gui/panes/frame_text_view.h"

#include <exception>

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/render/link_hints.h"
#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/shell/module_registry.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/widgets/find_bar.h"

namespace qm::gui {

namespace {

// The cell padding of the renderer's tables, in pixels.
constexpr int kCellPadding = 2;

}  // namespace

TFrameTextView::TFrameTextView(const TSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), renderer_(settings), view_(new THtmlView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  find_bar_ = new TFindBar(view_, this);
  find_bar_->Install(this);
  find_bar_->BeforeSearch = [this] { view_->FinishLoading(); };
  layout->addWidget(find_bar_);
  setFocusProxy(view_);
  connect(view_, &THtmlView::LinkHovered, this, &TFrameTextView::OnHover);
  connect(view_, &THtmlView::LinkClicked, this, &TFrameTextView::OnClick);
  connect(view_, &THtmlView::MouseMoved, this, [this] {
    if (view_->Hint().empty()) view_->SetHint("");
  });
  connect(view_, &THtmlView::RightClicked, this, &TFrameTextView::OnRightClick);
  connect(view_, &THtmlView::DoubleClicked, this, &TFrameTextView::OnDoubleClick);
  // The top verse through relayouts: the display's resize is seen before it
  // lays the text out again, and the verse is put back once it has.
  restore_timer_ = new QTimer(this);
  restore_timer_->setSingleShot(true);
  restore_timer_->setInterval(0);
  connect(restore_timer_, &QTimer::timeout, this, &TFrameTextView::RestorePinnedVerse);
  view_->viewport()->installEventFilter(this);
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFrameTextView::OnScrolled);
}

bool TFrameTextView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Resize) {
    if (pin_stale_) {
      // Still the old layout: the verse the user scrolled to.
      const int top = ScrolledTopVerse();
      pinned_verse_ = top > 0 ? top : 0;
      pin_stale_ = false;
    }
    if (pinned_verse_ > 0) {
      relayout_ = true;
      restore_timer_->start();
    }
  } else if (watched == view_->viewport() && event->type() == QEvent::Show && pinned_verse_ > 0 && !pin_stale_) {
    // Shown again at the size it had: put the verse back all the same.
    relayout_ = true;
    restore_timer_->start();
  }
  return QWidget::eventFilter(watched, event);
}

void TFrameTextView::OnScrolled() {
  if (own_scrolls_ > 0 || relayout_) return;
  // A scroll the display makes by itself to the pinned verse (one put off
  // until the view was shown) keeps the pin; anything else is the user's.
  if (pinned_verse_ > 0) {
    const int start = VerseStart(pinned_verse_);
    const int target = IsFirstShown(pinned_verse_) ? 0 : view_->PositionY(start);
    if (start >= 0 && view_->ScrollPos() == std::min(target, view_->verticalScrollBar()->maximum())) {
      return;
    }
  }
  pin_stale_ = true;
}

void TFrameTextView::RestorePinnedVerse() {
  relayout_ = false;
  if (pinned_verse_ <= 0 || pin_stale_) return;
  ++own_scrolls_;
  ScrollToAnchorOf(pinned_verse_);
  --own_scrolls_;
}

bool TFrameTextView::IsFirstShown(int verse) const {
  const TVerseList& list = request_.Verses;
  for (int i = std::max(result_.FirstShown, 0); i <= result_.LastShown && i < static_cast<int>(list.size()); ++i) {
    if (list[static_cast<size_t>(i)] != kVerseListGap) return list[static_cast<size_t>(i)] == verse;
  }
  return false;
}

void TFrameTextView::ScrollToAnchorOf(int verse) {
  // The first verse shows from the top of the document, so that what stands
  // above it (the versions' header row, the page navigation) stays in view.
  if (IsFirstShown(verse)) view_->SetScrollPos(0);
  else view_->ScrollToAnchorName(TTextViewRenderer::VerseAnchor(verse));
}

void TFrameTextView::ApplyBackground(const TPropertiesBibleView& v) {
  view_->SetDefaults(v.MainFont, v.MainSize, SettingsColor(v.BackgroundColor), SettingsColor(v.TextColor));
}

int TFrameTextView::Render(TRenderRequest request, int top_verse) {
  if (request.Bible() == nullptr) return 0;
  request_ = std::move(request);
  ++own_scrolls_;
  // The placeholder first: new fonts and colours then lay out one line, not
  // the page being replaced.
  view_->ShowTextNow("Loading...");
  ApplyBackground(request_.View);
  request_.LabelColumnWidth = LabelColumnWidth();
  try {
    result_ = renderer_.Render(request_);
  } catch (const std::exception& e) {
    // A damaged module section met on first use: its message stands where
    // the text would, and the pane stays usable for other places and Bibles.
    result_ = TRenderResult{};
    view_->ShowTextNow(e.what());
    --own_scrolls_;
    return 0;
  }
  LoadDocument(top_verse);
  --own_scrolls_;
  return result_.Count;
}

int TFrameTextView::RenderPage(int first_shown) {
  TRenderRequest request = request_;
  request.FirstShown = first_shown;
  const int count = Render(std::move(request));
  if (OnPageShown) OnPageShown();
  return count;
}

void TFrameTextView::LoadDocument(int top_verse) {
  // A new document starts at its top.
  pinned_verse_ = 0;
  pin_stale_ = false;
  view_->SetHint("");
  view_->LoadHtml(result_.Html, result_.PartStarts,
                  top_verse > 0 ? TTextViewRenderer::VerseAnchor(top_verse) : std::string());
}

int TFrameTextView::LabelColumnWidth() const {
  // Only the one-version column layout sets its label column: its rows are
  // tables of their own, which the display loads in parts.
  const TPropertiesBibleView& view = request_.View;
  if (!view.ColumnMode || view.ParaMode || request_.ShownVersions().size() != 1) return 0;
  const TQMBibleModule& bible = *request_.Bible();
  QFont bold = view_->document()->defaultFont();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int widest = 0;
  const int first = request_.Paged ? std::max(request_.FirstShown, 0) : 0;
  const int last = std::min<int>(static_cast<int>(request_.Verses.size()) - 1,
                                 request_.Paged ? first + renderer_.PageSize() - 1 : INT32_MAX);
  for (int i = first; i <= last; ++i) {
    const uint16_t v = request_.Verses[static_cast<size_t>(i)];
    if (v == kVerseListGap) continue;
    QString label = AnsiToDisplay(TTextViewRenderer::VerseLabel(bible, v));
    label.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    widest = std::max(widest, metrics.horizontalAdvance(label));
  }
  // The cell's padding on both sides and a pixel for rounding.
  return widest + 2 * kCellPadding + 1;
}

int TFrameTextView::VerseStart(int verse) const {
  return view_->AnchorPosition(TTextViewRenderer::VerseAnchor(verse));
}

void TFrameTextView::ScrollToVerseAnchor(int verse) {
  ++own_scrolls_;
  ScrollToAnchorOf(verse);
  --own_scrolls_;
  pinned_verse_ = verse;
  pin_stale_ = false;
}

void TFrameTextView::GoToVerse(int verse) {
  const int start = VerseStart(verse);
  if (start < 0) return;
  const TVersePosition* position = result_.PositionOf(verse);
  const int length = position ? position->LabelLength : 0;
  view_->SetSelection(start, length);
  if (!view_->isVisible()) {
    // Positions on screen are only known once laid out at the final size.
    view_->ScrollToAnchorName(TTextViewRenderer::VerseAnchor(verse));
    return;
  }
  const int y = view_->CaretY();
  const int top = view_->ScrollPos();
  const int height = view_->ClientHeight();
  if (y >= top && y <= top + height - 20) return;
  view_->SetScrollPos(y - height / 2);
}

int TFrameTextView::TopVisibleVerse() const {
  if (pinned_verse_ > 0 && !pin_stale_) return pinned_verse_;
  return ScrolledTopVerse();
}

int TFrameTextView::ScrolledTopVerse() const {
  const int top = view_->ScrollPos();
  const TVerseList& list = request_.Verses;
  const int first = std::max(result_.FirstShown, 0);
  const int last = result_.LastShown;
  for (int i = first; i <= last && i < static_cast<int>(list.size()); ++i) {
    const int v = list[static_cast<size_t>(i)];
    if (v == kVerseListGap) continue;
    const int start = VerseStart(v);
    if (start < 0) continue;
    const int y = view_->PositionY(start);
    if (y >= 0 && y >= top) return v;
  }
  return -1;
}

int TFrameTextView::VerseAtPosition(int display_position) const {
  const TVerseList& list = request_.Verses;
  if (list.empty()) return 0;
  const int first = std::clamp(result_.FirstShown, 0, static_cast<int>(list.size()) - 1);
  const int last = std::clamp(result_.LastShown, first, static_cast<int>(list.size()) - 1);
  int i = first;
  for (; i <= last; ++i) {
    const int v = list[static_cast<size_t>(i)];
    if (v == kVerseListGap) continue;
    const int start = VerseStart(v);
    if (start > display_position) break;
  }
  i = std::max(i - 1, first);
  while (i > 0 && list[static_cast<size_t>(i)] == kVerseListGap) --i;
  // A page that starts with gap lines: the first verse after them.
  while (i < last && list[static_cast<size_t>(i)] == kVerseListGap) ++i;
  const int v = list[static_cast<size_t>(i)];
  return v == kVerseListGap ? 0 : v;
}

std::string TFrameTextView::HintFor(const std::string& target) const {
  TBibleHintSources sources;
  sources.StrongsData = request_.Sources.StrongsData;
  sources.HebrewLexicon = HebrewLexicon;
  sources.GreekLexicon = GreekLexicon;
  sources.Commentaries = request_.Sources.Commentaries;
  sources.Books = request_.Sources.Books;
  sources.EditableCommentaries = request_.Sources.EditableCommentaries;
  return BibleLinkHint(target, sources);
}

void TFrameTextView::OnHover(const std::string& target) {
  if (target.empty()) {
    view_->SetHint("");
    return;
  }
  TLinkTarget t;
  if (!SplitLinkTarget(target, &t)) return;
  view_->SetHint(HintFor(target), THtmlView::kLinkHintPauseMs, THtmlView::kLinkHintHideMs);
}

void TFrameTextView::OnClick(const std::string& target) {
  TLinkTarget t;
  if (!SplitLinkTarget(target, &t)) return;
  int32_t a = 0, b = 0;
  if (t.Scheme == "h" || t.Scheme == "g") {
    const TQMDictionaryModule* lexicon = t.Scheme == "h" ? HebrewLexicon : GreekLexicon;
    if (lexicon != nullptr && ParseLinkInt(t.Data, &a)) Q_EMIT LexiconEntryRequested(lexicon, a - 1);
  } else if (t.Scheme == "lp") {
    if (ParseLinkInt(t.Data, &a)) Q_EMIT VerseLinkClicked(a, !request_.ShowNextChapterLink);
  } else if (t.Scheme == "pn") {
    if (ParseLinkInt(t.Data, &a)) RenderPage(a);
  } else if (t.Scheme == "lc") {
    if (ParseLinkIntPair(t.Data, &a, &b)) Q_EMIT CommentaryLinkClicked(a, b);
  } else if (t.Scheme == "ec") {
    if (ParseLinkIntPair(t.Data, &a, &b)) Q_EMIT EditLinkClicked(a, b);
  } else if (t.Scheme == "ld") {
    if (ParseLinkIntPair(t.Data, &a, &b)) Q_EMIT BookLinkClicked(a, b);
  }
}

void TFrameTextView::OnRightClick(const std::string& link, const std::string& word, const std::string& selection,
                                  int caret, const QPoint& global_pos) {
  if (!OnVerseRightClick || request_.Verses.empty()) return;
  TVerseRightClick click;
  click.link = link;
  click.word = word;
  click.selection = selection;
  click.verse = VerseAtPosition(caret);
  click.global_pos = global_pos;
  if (click.verse > 0) OnVerseRightClick(click);
}

void TFrameTextView::OnDoubleClick(const std::string& word) {
  if (!settings_.PopupKJBC || LookupBook == nullptr) return;
  const std::string w(Trim(word));
  if (w.empty()) return;
  const int k = LookupBook->IndexOfTitle(w);
  if (k >= 0) Q_EMIT LookupRequested(LookupBook, k);
}

TRenderRequest PaneRenderRequest(const TModuleRegistry& registry, const TPropertiesBibleView& view,
                                 std::vector<const TQMBibleModule*> bibles) {
  TRenderRequest request;
  request.Bibles = std::move(bibles);
  request.View = view;
  request.Sources.StrongsData = registry.StrongsData.get();
  request.Sources.Commentaries = &registry.Commentaries;
  request.Sources.Books = &registry.Books;
  request.Sources.EditableCommentaries = &registry.EditableCommentaries;
  request.Sources.ParagraphMap = registry.ParagraphMap;
  return request;
}

}  // namespace qm::gui
