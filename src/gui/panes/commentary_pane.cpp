/*
 * Runs the commentary pane. Tabs pick a module from registry_.Commentaries. The editable combo
 * lists its commented verses and also accepts a typed reference, and the frame shows the comment
 * at one verse position. Positions are zero-based verse indexes of registry_.ReferenceBible and
 * become references with +1. Tab changes, list picks, typed references, history jumps, Bible
 * following and save notices all end in ShowVerseTail, which sets comment_verse_ and shown_ and
 * redraws. History records a move only when a comment was on screen, and recording is turned off
 * for redraws and history jumps.
 */
#include "gui/panes/commentary_pane.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <cstdio>
#include <cstdlib>

#include "core/refs/reference_parser.h"
#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/shell/bookmarks.h"
#include "core/shell/module_registry.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/resource_pane_parts.h"
#include "gui/panes/verse_copy.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

// The combo is editable but never inserts typed text as an item; Enter in its line edit parses the
// text as a reference.
TFrameCommentView::TFrameCommentView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host,
                                     QWidget* parent)
    : TResourcePane(settings, registry, host, TPane::kCommentary, parent) {
  ActionTopicGuideCmt = MakePaneAction(this, "Open Topic Guide for verse");
  ActionTopicGuideCmt->setIconText(QStringLiteral("Topics"));
  ActionEditComment =
      MakePaneAction(this, "Edit Commentary", "Edit this commentary on this verse (user modules only)");
  ActionEditComment->setIconText(QStringLiteral("Edit"));
  ActionGoBible = MakePaneAction(this, "Go to This Verse in Bible View", "Go to this verse in Bible View");
  ActionGoBible->setIconText(QStringLiteral("Bible"));
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  InstallEnterHandler(combo_->lineEdit(), [this] { EnterReference(DisplayToAnsi(combo_->lineEdit()->text())); });
  FinishLayout({ActionTopicGuideCmt, ActionEditComment, ActionGoBible, ActionFollowBible},
               {ActionTopicGuideCmt, ActionGoBible}, {nullptr, ActionEditComment}, ActionEditComment);

  connect(ActionTopicGuideCmt, &QAction::triggered, this, &TFrameCommentView::TopicGuideForVerse);
  connect(ActionEditComment, &QAction::triggered, this, &TFrameCommentView::EditComment);
  connect(ActionGoBible, &QAction::triggered, this, &TFrameCommentView::GoBible);
}

// Yields -1 unless the tab index addresses an element of Commentaries, so callers may index with
// it after a sign check.
int TFrameCommentView::CurrentTab() const {
  const int i = tabs_->currentIndex();
  return i >= 0 && i < static_cast<int>(registry_.Commentaries.size()) ? i : -1;
}

const TQMCommentaryModule* TFrameCommentView::CurrentCommentary() const {
  const int i = CurrentTab();
  return i < 0 ? nullptr : registry_.Commentaries[static_cast<size_t>(i)].get();
}

int TFrameCommentView::TabOf(const TQMCommentaryModule* commentary) const {
  return IndexOfModule(registry_.Commentaries, commentary);
}

// VerseCaption takes the one-based index, hence position + 1. With no reference Bible every
// caption is empty.
std::string TFrameCommentView::Reference(int position) const {
  if (registry_.ReferenceBible == nullptr) return {};
  return VerseCaption(*registry_.ReferenceBible, position + 1, true);
}

// shown_ is the module the frame was last drawn from. The check asks that module, not the current
// tab's, whether it has a comment at the position.
bool TFrameCommentView::HasCommentOnShown() const {
  return shown_ != nullptr && comment_verse_ >= 0 && shown_->HasComment(comment_verse_);
}

// Full reset as on first load. It clears the history, the header link and shown_, selects the
// first tab and shows no verse.
void TFrameCommentView::SetCommentaries() {
  frame_->SetDefaults(settings_.CommentView);
  history_.recording = true;
  history_.Clear();
  frame_->HeaderLink.clear();
  FillTabs(registry_.Commentaries);
  if (tabs_->count() > 0) SelectTab(0);
  comment_verse_ = -1;
  shown_ = nullptr;
  frame_->Clear();
  LoadCombo();
  UpdateActions();
}

// When RefillTabsKeeping reports false, the pane is set up from scratch.
void TFrameCommentView::CommentariesChanged(const TQMCommentaryModule* previous) {
  if (!RefillTabsKeeping(registry_.Commentaries, previous)) SetCommentaries();
}

void TFrameCommentView::LoadCombo() {
  // A damaged verse list gives no items; showing a comment reports it.
  const TQMCommentaryModule* c = CurrentCommentary();
  LoadComboItems(c == nullptr ? TTitleListModel::Source()
                              : [c]() -> const std::vector<std::string>& { return c->CommentedVerses(); });
}

void TFrameCommentView::RecordHistory() {
  // Only verses that have a comment are worth returning to.
  history_.RecordMove(HasCommentOnShown() ? std::optional(ShownItem()) : std::nullopt);
}

// comment_verse_ is narrowed to the 16-bit field of THistoryItem.
TFrameCommentView::THistoryItem TFrameCommentView::ShownItem() const {
  return {shown_, static_cast<uint16_t>(comment_verse_)};
}

// With list_item given, the combo moves to that item and its text becomes the title. Otherwise the
// combo is matched to the reference text, and when no item matches (a verse without its own
// comment) the reference is written into the edit field. No commentary or a negative position
// clears the frame but still sets shown_.
void TFrameCommentView::ShowVerseTail(int position, int list_item) {
  comment_verse_ = position;
  const TQMCommentaryModule* c = CurrentCommentary();
  const std::string reference = position >= 0 ? Reference(position) : std::string();
  filling_ = true;
  if (list_item >= 0) {
    combo_->setCurrentIndex(list_item);
  } else {
    combo_->setCurrentIndex(c != nullptr && position >= 0 ? c->IndexOfCommentedVerse(reference) : -1);
    if (combo_->currentIndex() < 0) combo_->setEditText(AnsiToDisplay(reference));
  }
  filling_ = false;
  if (c == nullptr || position < 0) {
    frame_->Clear();
    shown_ = c;
    UpdateActions();
    return;
  }
  const bool has_comment = c->HasComment(position);
  // A writable commentary with no comment at this position gets an edit link in the header.
  frame_->HeaderLink = c->IsReadOnly() || has_comment ? std::string() : EditCommentHeaderLink(position);
  std::string text;
  try {
    text = c->GetComment(position);
  } catch (const std::exception& e) {
    text = std::string("[Non-fatal internal error: ") + e.what() + "]";
  }
  const std::string title = list_item >= 0 ? DisplayToAnsi(combo_->itemText(list_item)) : reference;
  try {
    frame_->ShowResource(text, title, 0, c->CommentedVerses());
  } catch (const std::exception& e) {
    frame_->ShowFailure(e.what());
  }
  frame_->SetCurrentModule(c);
  shown_ = c;
  UpdateActions();
}

// The tab is switched and the combo reloaded when the tab differs or force is set. Force reloads
// even the current tab, so a verse that has just been commented appears in the list.
void TFrameCommentView::ShowComment(int tab, int position, bool force) {
  if (tab < 0 || tab >= tabs_->count()) return;
  RecordHistory();
  if (force || tab != tabs_->currentIndex()) {
    frame_->Clear();
    SelectTab(tab);
    LoadCombo();
  }
  ShowVerseTail(position, -1);
}

void TFrameCommentView::ShowCommentHere(int position) {
  RecordHistory();
  ShowVerseTail(position, -1);
}

// Combo items are reference texts. The start of the first parsed range, which is one-based,
// becomes the position: a range starting at index 100 shows position 99. An item that does not
// parse does nothing, and history is recorded only once the move will happen.
void TFrameCommentView::ShowListItem(int index) {
  const TQMBibleModule* ref = registry_.ReferenceBible;
  if (ref == nullptr || index < 0 || index >= combo_->count()) return;
  int stop = 0;
  TVerseRangeList ranges;
  ParseVerseRefs(DisplayToAnsi(combo_->itemText(index)), *ref, stop, ranges);
  if (ranges.empty()) return;
  RecordHistory();
  ShowVerseTail(ranges.front().StartVerse - 1, index);
}

// Empty input or no reference Bible does nothing, and an unparsable reference shows a message. In
// every case the text is selected afterwards, ready to be typed over.
void TFrameCommentView::EnterReference(const std::string& typed) {
  const std::string text(Trim(typed));
  if (!text.empty() && registry_.ReferenceBible != nullptr) {
    int stop = 0;
    TVerseRangeList ranges;
    ParseVerseRefs(text, *registry_.ReferenceBible, stop, ranges);
    if (ranges.empty()) ShowInformation(this, "Unrecognized reference.");
    else ShowCommentHere(ranges.front().StartVerse - 1);
  }
  combo_->lineEdit()->selectAll();
}

// The new commentary shows the same verse position. RecordHistory runs while shown_ is still the
// previous module.
void TFrameCommentView::OnTabChanged(int) {
  if (filling_) return;
  frame_->Clear();
  LoadCombo();
  ShowCommentHere(comment_verse_);
}

// comment_verse_ is reset to -1 before the redraw, and the earlier recording flag is restored
// afterwards rather than forced on.
void TFrameCommentView::ApplyDisplaySettings() {
  frame_->SetDefaults(settings_.CommentView);
  const int position = comment_verse_;
  comment_verse_ = -1;
  // A redraw, not a move: the history stays as it is.
  const bool recording = history_.recording;
  history_.recording = false;
  ShowCommentHere(position);
  history_.recording = recording;
}

// ---- history

void TFrameCommentView::ShowHistoryItem(const THistoryItem& item) {
  // A commentary no longer in the list falls back to the first tab at the same position.
  int tab = TabOf(item.commentary);
  if (tab < 0) tab = 0;
  ShowComment(tab, item.position, false);
}

// The shown item goes to TPaneHistory only when it has a comment. Recording is off during the
// jump, so it adds no history.
void TFrameCommentView::GoBack(int i) {
  if (i < 0 || static_cast<size_t>(i) >= history_.back().size()) return;
  const THistoryItem target =
      history_.GoBack(static_cast<size_t>(i), HasCommentOnShown() ? std::optional(ShownItem()) : std::nullopt);
  history_.recording = false;
  ShowHistoryItem(target);
  history_.recording = true;
  UpdateActions();
}

// Same as GoBack, over the forward list.
void TFrameCommentView::GoForward(int i) {
  if (i < 0 || static_cast<size_t>(i) >= history_.forward().size()) return;
  const bool shown = shown_ != nullptr && comment_verse_ >= 0;
  const THistoryItem target =
      history_.GoForward(static_cast<size_t>(i), shown ? std::optional(ShownItem()) : std::nullopt);
  history_.recording = false;
  ShowHistoryItem(target);
  history_.recording = true;
  UpdateActions();
}

// Each label reads "abbreviation - book chapter:verse", taken through the reference Bible from
// position + 1. With no reference Bible the menu stays empty. snprintf cuts off a label longer
// than the buffer.
void TFrameCommentView::FillHistoryMenu(QMenu* menu, bool back) {
  menu->clear();
  const TQMBibleModule* ref = registry_.ReferenceBible;
  if (ref == nullptr) return;
  const auto& list = back ? history_.back() : history_.forward();
  for (size_t i = 0; i < list.size(); ++i) {
    int book = 0, chapter = 0, verse = 0;
    ref->GetVerseRef(list[i].position + 1, book, chapter, verse);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s - %s %d:%d", list[i].commentary->GetAbbreviation().c_str(),
                  ref->GetShortBookTitle(book).c_str(), chapter, verse);
    QAction* a = menu->addAction(AnsiToDisplay(buf));
    const int k = static_cast<int>(i);
    connect(a, &QAction::triggered, this, [this, k, back] { back ? GoBack(k) : GoForward(k); });
  }
}

// ---- commands

void TFrameCommentView::UpdateKindActions() {
  // The topic-guide label follows the shown verse and keeps its last text when there is none.
  // Editing needs a writable commentary, an editor the host can open, and a position; Go to Bible
  // needs only a position.
  const bool loaded = !registry_.Commentaries.empty();
  const TQMCommentaryModule* c = CurrentCommentary();
  ActionBack->setEnabled(!history_.back().empty());
  ActionForward->setEnabled(!history_.forward().empty());
  if (comment_verse_ >= 0) {
    const std::string ref = Reference(comment_verse_);
    ActionTopicGuideCmt->setText(AnsiToDisplay("Topic Guide for " + ref));
    SetHint(ActionTopicGuideCmt, "Open Topic Guide for " + ref);
  }
  const bool editor_hidden = host_.CanOpenEditor();
  ActionEditComment->setEnabled(loaded && editor_hidden && c != nullptr && !c->IsReadOnly() && comment_verse_ >= 0);
  ActionGoBible->setEnabled(comment_verse_ >= 0);
}

// The bookmark stores the commentary's abbreviation and the position, resolved through the
// reference Bible.
void TFrameCommentView::SetBookmark(int slot) {
  const TQMCommentaryModule* c = CurrentCommentary();
  TBookmarkModel* bookmarks = Bookmarks();
  if (c == nullptr || bookmarks == nullptr || comment_verse_ < 0 || registry_.ReferenceBible == nullptr) return;
  bookmarks->SetComment(slot, c->GetAbbreviation(), *registry_.ReferenceBible, comment_verse_);
  UpdateActions();
}

// places must not be null. focus is written only when the view has focus.
void TFrameCommentView::AddBookmarkPlace(TBookmarkPlaces* places) const {
  const TQMCommentaryModule* c = CurrentCommentary();
  places->has_commentary = c != nullptr && comment_verse_ >= 0;
  if (places->has_commentary) {
    places->commentary_abbrev = c->GetAbbreviation();
    places->commentary_position = comment_verse_;
  }
  if (frame_->View()->hasFocus()) places->focus = TBookmarkPlaces::kCommentaryFocus;
}

void TFrameCommentView::TopicGuideForVerse() {
  if (comment_verse_ >= 0) host_.OpenTopicGuide(Reference(comment_verse_));
}

// Indexing Commentaries is in range because CurrentTab returns only valid indexes or -1.
void TFrameCommentView::EditComment() {
  const int tab = CurrentTab();
  if (tab < 0 || comment_verse_ < 0) return;
  host_.EditResource(registry_.Commentaries[static_cast<size_t>(tab)].get(), comment_verse_);
  UpdateActions();
}

void TFrameCommentView::GoBible() {
  // The position is zero-based; GoToVerse is given position + 1.
  if (comment_verse_ >= 0) host_.GoToVerse(comment_verse_ + 1, false);
}

// ---- change notices

void TFrameCommentView::ModuleChanged(const TModuleChange& change) {
  // Notices without a commentary are ignored. For an added module the current tab's commentary is
  // passed on so it stays current.
  if (change.commentary == nullptr) return;
  if (change.what == TModuleChange::TWhat::kModuleAdded) {
    CommentariesChanged(ModuleOfTab<TQMCommentaryModule>(tabs_, tabs_->currentIndex()));
  } else if (change.what == TModuleChange::TWhat::kEntrySaved) {
    // The saved comment is shown where it was saved, even on another tab.
    const int tab = TabOf(change.commentary);
    if (tab >= 0) ShowComment(tab, change.position, true);
  }
}

// verse is one-based. The covering comment's position is used when there is one, else verse - 1.
// Nothing is redrawn when that position is already shown from the current commentary.
void TFrameCommentView::FollowVerse(int verse) {
  if (CurrentCommentary() == nullptr) return;
  const int covering = CoveringPosition(verse);
  const int position = covering >= 0 ? covering : verse - 1;
  if (position != comment_verse_ || shown_ != CurrentCommentary()) ShowCommentHere(position);
}

// Scans one-based verse indexes downward from verse to the chapter's first verse, testing position
// v - 1 each time. It returns -1 when nothing is loaded, verse is out of range or no comment is
// found. If only verse 3 of a chapter has a comment, verse 5 returns position 2.
int TFrameCommentView::CoveringPosition(int verse) const {
  const TQMCommentaryModule* c = CurrentCommentary();
  const TQMBibleModule* ref = registry_.ReferenceBible;
  if (c == nullptr || ref == nullptr || verse < 1 || verse > ref->VerseCount()) return -1;
  // A comment on a range of verses is filed under its first verse, the
  // others of the range have none: the nearest comment before the verse in
  // its chapter is the one that covers it.
  int book = 0, chapter = 0, number = 0;
  ref->GetVerseRef(verse, book, chapter, number);
  const int first = ref->GetVerseIndex(book, chapter, 1);
  // v >= 1 also ends the scan if GetVerseIndex gives a first index below 1.
  for (int v = verse; v >= first && v >= 1; --v) {
    if (c->HasComment(v - 1)) return v - 1;
  }
  return -1;
}

}  // namespace qm::gui
