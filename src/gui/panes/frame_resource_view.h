// TFrameResourceView: the entry frame of the book pane and the commentary
// pane. It renders one book entry or comment with the core's
// TResourceViewRenderer, hands the page to its THtmlView and acts on the
// page's links:
//
//   editd:n / editc:p  click: EditLinkClicked (the owning pane runs its
//                      edit command)
//   stgsrch:H430       click: the Bible search over the Strong's-links Bible
//   h:n / g:n          click: the book pane shows lexicon entry n - 1
//   cen:n / cen:$hex   click: OnEntryLink(n)
//   vr:item            hover: the verses' text; click: the Bible pane goes
//                      to the item's first verse and marks it
//   vrl:list           hover: the list's verses; click: every verse of the
//                      list in the verse list pane, titled "References"
//   http...            hover: the address; click: OpenUrl (the desktop's
//                      default handler)
//   #name              click: scrolls to the anchor
// Hover texts of vr/vrl use the Bible pane's current Bible.
//
// The frame reaches the other panes only through requests to the pane host.
// Modules, settings and the host are not owned and outlive the frame.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/resource_renderer.h"
#include "core/shell/settings.h"

namespace qm {
class TModuleRegistry;
class TQMCommentaryModule;
class TQMDictionaryModule;
}  // namespace qm

namespace qm::gui {

class THtmlView;
class TPaneHost;

// What a right click in the frame reports to the owning pane.
struct TResourceRightClick {
  std::string link;       // target of the link under the mouse, or ""
  std::string word;       // the word under the mouse
  std::string selection;  // the selected text
  QPoint global_pos;
};

class TFrameResourceView : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kReferencesTitle = "References";

  TFrameResourceView(const TSettings& settings, const TModuleRegistry& registry, TPaneHost& host,
                     QWidget* parent = nullptr);
  ~TFrameResourceView() override;
  TFrameResourceView(const TFrameResourceView&) = delete;
  TFrameResourceView& operator=(const TFrameResourceView&) = delete;

  // Default font, size and colours of the display (the pane's record).
  void SetDefaults(const TPropertiesResourceView& view);

  // Set by the owning pane before each ShowResource.
  std::string HeaderLink;

  // Renders and shows one entry or comment (see TResourceViewRenderer), then
  // scrolls to the highlighted verse when highlight is not 0. Does nothing
  // until the registry has its reference Bible.
  void ShowResource(std::string_view text, std::string_view title, int highlight,
                    const std::vector<std::string>& link_list);
  // An empty display.
  void Clear();
  // A message (a damaged module's) shown as plain text in place of the entry.
  void ShowFailure(const std::string& text);
  bool HasPage() const { return has_page_; }
  // The page as loaded (Windows-1252 HTML), for tests.
  const std::string& Page() const { return page_; }

  // Verse indexes the page refers to, ascending.
  std::vector<int> GetReferencedVerses() const;

  // The module whose text is shown; the owning pane sets it after each
  // display (one of the two, the other null).
  void SetCurrentModule(const TQMDictionaryModule* book) {
    current_book_ = book;
    current_commentary_ = nullptr;
  }
  void SetCurrentModule(const TQMCommentaryModule* commentary) {
    current_commentary_ = commentary;
    current_book_ = nullptr;
  }
  const TQMDictionaryModule* CurrentBook() const { return current_book_; }
  const TQMCommentaryModule* CurrentCommentary() const { return current_commentary_; }

  THtmlView* View() const { return view_; }

  std::function<void(int position)> OnEntryLink;
  std::function<void(const TResourceRightClick&)> OnResourceRightClick;
  // Opens a web address; by default with the desktop's handler.
  std::function<void(const std::string& address)> OpenUrl;

  // What a click on the link does (the display's click handler calls it).
  void FollowLink(const std::string& target);
  // The hint for a link target, as hovering sets it ("" for none).
  std::string HintFor(const std::string& target) const;
  // Finds text (ignoring case) from the top of the page, selects it and
  // scrolls it into view. False when absent.
  bool FindText(const std::string& text);

 Q_SIGNALS:
  // "editd:" or "editc:" was clicked.
  void EditLinkClicked();

 private:
  void OnHover(const std::string& target);
  void OnRightClick(const std::string& link, const std::string& word, const std::string& selection, int caret,
                    const QPoint& global_pos);
  const TQMBibleModule* BiblePaneBible() const;

  const TSettings& settings_;
  const TModuleRegistry& registry_;
  std::unique_ptr<TResourceViewRenderer> renderer_;
  THtmlView* view_;
  TPaneHost& host_;
  const TQMDictionaryModule* current_book_ = nullptr;
  const TQMCommentaryModule* current_commentary_ = nullptr;
  std::string page_;
  std::string link_color_ = "#0000ff";
  bool has_page_ = false;
};

}  // namespace qm::gui
