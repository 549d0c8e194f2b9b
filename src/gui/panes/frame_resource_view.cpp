#include "gui/panes/frame_resource_view.h"

#include <QDesktopServices>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "core/render/link_hints.h"
#include "core/render/link_target.h"
#include "core/render/text_ops.h"
#include "core/shell/module_registry.h"
#include "core/util/ansi.h"
#include "gui/html/html_text.h"
#include "gui/html/html_view.h"
#include "gui/panes/bible_pane.h"
#include "gui/panes/book_pane.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/verse_list_pane.h"

namespace qm::gui {

TFrameResourceView::TFrameResourceView(const TSettings& settings, const TModuleRegistry& registry, QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry), view_(new THtmlView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);
  OpenUrl = [](const std::string& address) {
    QDesktopServices::openUrl(QUrl::fromUserInput(AnsiToDisplay(address)));
  };
  connect(view_, &THtmlView::LinkHovered, this, &TFrameResourceView::OnHover);
  connect(view_, &THtmlView::LinkClicked, this, &TFrameResourceView::FollowLink);
  connect(view_, &THtmlView::MouseMoved, this, [this] {
    if (view_->Hint().empty()) view_->SetHint("");
  });
  connect(view_, &THtmlView::RightClicked, this, &TFrameResourceView::OnRightClick);
}

TFrameResourceView::~TFrameResourceView() = default;

void TFrameResourceView::SetDefaults(const TPropertiesResourceView& view) {
  view_->SetDefaults(view.MainFont, view.MainSize, SettingsColor(view.BackgroundColor),
                     SettingsColor(view.TextColor));
  link_color_ = DisplayToAnsi(SettingsColor(view.LinkColor).name());
}

void TFrameResourceView::ShowResource(std::string_view text, std::string_view title, int highlight,
                                      const std::vector<std::string>& link_list) {
  if (registry_.ReferenceBible == nullptr) return;
  if (!renderer_) renderer_ = std::make_unique<TResourceViewRenderer>(settings_, registry_.ReferenceBible);
  view_->SetHint("");
  view_->ShowTextNow("Loading...");
  renderer_->HeaderLink = HeaderLink;
  page_ = renderer_->ShowResource(text, title, highlight, link_list);
  // Links take the pane's link colour; a colour set inside a link (the
  // highlighted verse) still wins.
  std::string shown = page_;
  ReplaceAll(&shown, "<a href=", "<a style=\"color:" + link_color_ + "\" href=");
  view_->LoadHtml(shown);
  has_page_ = true;
  if (highlight != 0) {
    const std::string anchor = TResourceViewRenderer::HighlightAnchor(highlight);
    view_->ScrollToAnchorName(anchor.substr(1));  // the name without its "#"
  }
}

void TFrameResourceView::Clear() {
  view_->SetHint("");
  view_->LoadHtml("");
  page_.clear();
  has_page_ = false;
  if (renderer_) renderer_->ShowResource("", "", 0, {});  // no referenced verses
}

void TFrameResourceView::ShowFailure(const std::string& text) {
  Clear();
  view_->ShowTextNow(text);
}

std::vector<int> TFrameResourceView::GetReferencedVerses() const {
  if (!renderer_ || !has_page_) return {};
  return renderer_->GetReferencedVerses();
}

const TQMBibleModule* TFrameResourceView::BiblePaneBible() const {
  if (links_.bible_pane != nullptr && links_.bible_pane->CurrentBible() != nullptr) {
    return links_.bible_pane->CurrentBible();
  }
  return registry_.ReferenceBible;
}

std::string TFrameResourceView::HintFor(const std::string& target) const {
  return ResourceLinkHint(target, BiblePaneBible());
}

void TFrameResourceView::OnHover(const std::string& target) {
  if (target.empty()) {
    view_->SetHint("");
    return;
  }
  view_->SetHint(HintFor(target), THtmlView::kLinkHintPauseMs, THtmlView::kLinkHintHideMs);
}

void TFrameResourceView::FollowLink(const std::string& target) {
  TLinkTarget t;
  if (!SplitLinkTarget(target, &t)) {
    if (!target.empty() && target[0] == '#') view_->ScrollToAnchorName(target.substr(1));
    return;
  }
  const std::string scheme = AnsiLowerCase(t.Scheme);
  int32_t n = 0;
  if (scheme == "editd" || scheme == "editc") {
    Q_EMIT EditLinkClicked();
  } else if (scheme == "stgsrch") {
    if (links_.host != nullptr) links_.host->SearchBibleFor(std::string(t.Data), registry_.StrongsBible);
  } else if (scheme == "h" || scheme == "g") {
    const TQMDictionaryModule* lexicon = scheme == "h" ? registry_.HebrewLexicon : registry_.GreekLexicon;
    if (lexicon != nullptr && links_.book_pane != nullptr && ParseLinkInt(t.Data, &n)) {
      links_.book_pane->ShowBookEntry(lexicon, n - 1, 0);
    }
  } else if (scheme == "cen") {
    if (OnEntryLink && ParseLinkInt(t.Data, &n)) OnEntryLink(n);
  } else if (scheme == "vr") {
    const TQMBibleModule* bible = BiblePaneBible();
    if (links_.bible_pane == nullptr || bible == nullptr) return;
    const int verse = VerseLinkItemStart(t.Data, bible->VerseCount());
    if (verse > 0) {
      links_.bible_pane->ShowVerse(verse);
      links_.bible_pane->Frame()->GoToVerse(verse);
    }
  } else if (scheme == "vrl") {
    const TQMBibleModule* bible = BiblePaneBible();
    if (links_.verse_list_pane == nullptr || bible == nullptr) return;
    const TVerseList verses = ExpandVerseLinkList(t.Data, bible->VerseCount());
    links_.verse_list_pane->ShowVerseList(verses, {}, kReferencesTitle, false);
  } else if (scheme == "http" || scheme == "https") {
    if (OpenUrl) OpenUrl(target);
  }
}

void TFrameResourceView::OnRightClick(const std::string& link, const std::string& word,
                                      const std::string& selection, int, const QPoint& global_pos) {
  if (!OnResourceRightClick || !has_page_) return;
  TResourceRightClick click;
  click.link = link;
  click.word = word;
  click.selection = selection;
  click.global_pos = global_pos;
  OnResourceRightClick(click);
}

bool TFrameResourceView::FindText(const std::string& text) {
  if (text.empty()) return false;
  QTextCursor start(view_->document());
  view_->setTextCursor(start);
  return view_->find(AnsiToDisplay(text));
}

}  // namespace qm::gui
