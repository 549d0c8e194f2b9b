/*
 * Shows one book entry or comment in an HTML view and answers its hover, click and right-click.
 * ShowResource renders through a renderer made on first use, once the registry has its reference
 * Bible. It then gives links the pane's colour, loads the page and scrolls to the highlighted
 * verse. Clear and ShowFailure drop the page, so GetReferencedVerses returns nothing and right
 * clicks are ignored. Clicks are sent by lower-cased scheme to the pane host, the EditLinkClicked
 * signal, or the OnEntryLink and OpenUrl callbacks. Verse links resolve against the Bible pane's
 * Bible, or the reference Bible when it has none.
 */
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
#include "gui/panes/pane_host.h"

namespace qm::gui {

TFrameResourceView::TFrameResourceView(const TSettings& settings, const TModuleRegistry& registry, TPaneHost& host,
                                       QWidget* parent)
    : QWidget(parent), settings_(settings), registry_(registry), view_(new THtmlView(this)), host_(host) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Focus given to the frame goes to the display.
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
  // Kept as a colour name such as "#0000ff" and written into every link by ShowResource.
  link_color_ = DisplayToAnsi(SettingsColor(view.LinkColor).name());
}

void TFrameResourceView::ShowResource(std::string_view text, std::string_view title, int highlight,
                                      const std::vector<std::string>& link_list) {
  if (registry_.ReferenceBible == nullptr) return;
  // The renderer is made once, with the reference Bible of that moment, and reused for every later
  // page.
  if (!renderer_) renderer_ = std::make_unique<TResourceViewRenderer>(settings_, registry_.ReferenceBible);
  view_->SetHint("");
  view_->ShowTextNow("Loading...");
  // Copied on every call, so the owner's latest header link applies.
  renderer_->HeaderLink = HeaderLink;
  page_ = renderer_->ShowResource(text, title, highlight, link_list);
  // Links take the pane's link colour; a colour set inside a link (the
  // highlighted verse) still wins.
  std::string shown = page_;
  // page_ keeps the page unstyled; only this copy is changed. Only the exact spelling "<a href="
  // is matched. With the default colour, a link becomes <a style="color:#0000ff" href=...>.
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
  // Clear runs first so has_page_ is false: a failure message gets no right-click menu and reports
  // no referenced verses.
  view_->ShowTextNow(text);
}

std::vector<int> TFrameResourceView::GetReferencedVerses() const {
  if (!renderer_ || !has_page_) return {};
  return renderer_->GetReferencedVerses();
}

const TQMBibleModule* TFrameResourceView::BiblePaneBible() const {
  const TQMBibleModule* bible = host_.CurrentBible();
  // May still return null when neither exists; the vr and vrl branches check for that.
  return bible != nullptr ? bible : registry_.ReferenceBible;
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
    // A target that does not split into scheme and data is handled only as "#name"; anything else
    // is ignored.
    if (!target.empty() && target[0] == '#') view_->ScrollToAnchorName(target.substr(1));
    return;
  }
  // Schemes are compared in lower case, so "VR:" acts like "vr:".
  const std::string scheme = AnsiLowerCase(t.Scheme);
  int32_t n = 0;
  if (scheme == "editd" || scheme == "editc") {
    Q_EMIT EditLinkClicked();
  } else if (scheme == "stgsrch") {
    host_.SearchBibleFor(std::string(t.Data), registry_.StrongsBible);
  } else if (scheme == "h" || scheme == "g") {
    const TQMDictionaryModule* lexicon = scheme == "h" ? registry_.HebrewLexicon : registry_.GreekLexicon;
    // Link numbers count from 1 and lexicon entries from 0: h:430 shows entry 429. With the
    // lexicon absent, nothing happens.
    if (lexicon != nullptr && ParseLinkInt(t.Data, &n)) host_.ShowBookEntry(lexicon, n - 1, 0);
  } else if (scheme == "cen") {
    if (OnEntryLink && ParseLinkInt(t.Data, &n)) OnEntryLink(n);
  } else if (scheme == "vr") {
    const TQMBibleModule* bible = BiblePaneBible();
    if (bible == nullptr) return;
    // The item is bounded by the Bible's verse count; a result of 0 or less means no verse, and
    // the click does nothing.
    const int verse = VerseLinkItemStart(t.Data, bible->VerseCount());
    if (verse > 0) host_.GoToVerse(verse, true);
  } else if (scheme == "vrl") {
    const TQMBibleModule* bible = BiblePaneBible();
    if (bible == nullptr) return;
    host_.ShowVerseList(ExpandVerseLinkList(t.Data, bible->VerseCount()), kReferencesTitle);
  } else if (scheme == "http" || scheme == "https") {
    // The whole target, scheme included, is passed on.
    if (OpenUrl) OpenUrl(target);
  }
}

void TFrameResourceView::OnRightClick(const std::string& link, const std::string& word,
                                      const std::string& selection, int, const QPoint& global_pos) {
  // Without a handler or a page (an empty display or a failure message), right clicks are dropped.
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
  // The cursor goes back to the top on each call, so repeated calls find the same first match.
  QTextCursor start(view_->document());
  view_->setTextCursor(start);
  return view_->find(AnsiToDisplay(text));
}

}  // namespace qm::gui
