// TDlgPrefs: the preferences dialog ("Quillmere Preferences"). It edits the
// user-visible settings: font, size and colours of the four panes and the
// search highlight colour; the Bible the search dialog preselects; the verse
// hyperlinking style; the start-up verse; and which books and commentaries
// take part in the verse links of the Bible panes (their ShowLinks flags).
//
// The fonts page is built from one table of the four panes' font, size and
// colour settings (caption, setting, box, role); every colour box offers as
// "Default" the value of a default-constructed TSettings. A colour left at
// its default follows the theme; the page says so.
//
// The controls are the working copy: a showing loads them from the settings
// and the modules, "Set All" and the check-list buttons change only the
// controls, and only OK or "&Apply" stores what differs. Apply returns the
// panes whose settings changed (TPrefsRedraw) and hands them to the redraw
// handler when there is any; the handler redraws them in the order verse
// list, Bible pane, book pane, commentary pane. Cancel after an Apply keeps
// what was applied. Changed ShowLinks flags reach ExcludeFromLinking at
// close (CaptureLinkExclusions).
//
// Made once and kept for the run: the page last used stays active between
// showings ("Misc. Options" the first time); the contents are reloaded at
// every showing.
//
// TPreferencesCommand owns the command "Preferences..." (ActionPrefs) and
// the dialog, over the main window's settings and modules.
#pragma once

#include <QDialog>
#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qm {
class TModuleRegistry;
class TQMCommentaryModule;
class TQMDictionaryModule;
struct TSettings;
}  // namespace qm

namespace qm::gui {

class TColorBox;
class TFontNameBox;
class TFontSizeBox;
class TRadioGroup;
struct TFontGroup;

// The panes an Apply must redraw. book and commentary are set only when such
// a module is loaded.
struct TPrefsRedraw {
  bool verse_list = false;
  bool bible = false;
  bool book = false;
  bool commentary = false;

  bool Any() const { return verse_list || bible || book || commentary; }
  bool operator==(const TPrefsRedraw&) const = default;
};

class TDlgPrefs : public QDialog {
  Q_OBJECT

 public:
  using TRedrawHandler = std::function<void(const TPrefsRedraw&)>;

  explicit TDlgPrefs(QWidget* parent = nullptr);
  TDlgPrefs(const TDlgPrefs&) = delete;
  TDlgPrefs& operator=(const TDlgPrefs&) = delete;

  // Called after an Apply (OK or "&Apply") that changed something a pane
  // shows.
  void SetRedrawHandler(TRedrawHandler handler) { redraw_ = std::move(handler); }

  // The command: loads the controls and shows the dialog modally. True when
  // it was closed with OK.
  bool Execute(TSettings& settings, TModuleRegistry& registry);

  // A showing's first step: every control from settings, the check list
  // from the registry's books and commentaries. The dialog refers to both
  // until the next Load.
  void Load(TSettings& settings, TModuleRegistry& registry);

  // OK's and "&Apply"'s work: stores every control that differs from its
  // setting, calls the redraw handler when a pane must be redrawn, and
  // returns the panes. REQUIRES: Load was called.
  TPrefsRedraw Apply();

  // "Set All" of each group: its font, size, background and text colour go
  // to the other three groups; the Verse List and Bible groups exchange
  // their other link colours, the Book and Commentary groups their link
  // colour.
  void SetAllFromVerseList();
  void SetAllFromBible();
  void SetAllFromComment();
  void SetAllFromBook();

  // "Check All" / "Uncheck All".
  void CheckAllLinks(bool checked);

  // The help topic of the active page.
  const char* HelpTopic() const;

  // Pages and buttons.
  QTabWidget* PageControl;
  QWidget* TabSheetFonts;
  QWidget* TabSheetSearch;
  QWidget* TabSheetMisc;
  QWidget* TabSheetLinks;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;
  QPushButton* ButtonApply;

  // " Verse List ".
  TFontNameBox* FontVerseList;
  TFontSizeBox* SizeVerseList;
  TColorBox* ColorVLText;
  TColorBox* ColorVLBackground;
  TColorBox* ColorVLCommentLink;
  TColorBox* ColorVLBook;
  TColorBox* ColorVLFootnotes;
  TColorBox* ColorVLStrongs;
  TColorBox* ColorVLKey;
  QPushButton* BtnVLSetAll;
  // " Bible ".
  TFontNameBox* FontBible;
  TFontSizeBox* SizeBible;
  TColorBox* ColorBibleText;
  TColorBox* ColorBibleBackground;
  TColorBox* ColorBibleCommentLink;
  TColorBox* ColorBibleBook;
  TColorBox* ColorBibleFootnotes;
  TColorBox* ColorBibleStrongs;
  QPushButton* BtnBibleSetAll;
  // " Commentary ".
  TFontNameBox* FontComment;
  TFontSizeBox* SizeComment;
  TColorBox* ColorCommentText;
  TColorBox* ColorCommentBackground;
  TColorBox* ColorCommentLink;
  QPushButton* BtnCommentSetAll;
  // " Book ".
  TFontNameBox* FontBook;
  TFontSizeBox* SizeBook;
  TColorBox* ColorBookText;
  TColorBox* ColorBookBackground;
  TColorBox* ColorBookLink;
  QPushButton* BtnBookSetAll;

  TRadioGroup* BSrgSearchBible;
  TRadioGroup* RGVerseLinking;
  TRadioGroup* RGStartup;

  // One line per loaded book and commentary, sorted by title; the line's
  // module is LinkModule(row).
  QListWidget* CheckListBoxLinks;
  QPushButton* ButtonLinksAll;
  QPushButton* ButtonLinksNone;

  struct TLinkLine {
    TQMDictionaryModule* book = nullptr;  // one of the two is set
    TQMCommentaryModule* commentary = nullptr;
  };
  const TLinkLine& LinkModule(int row) const;

 private:
  QWidget* BuildFontsPage();
  void SetAllFrom(const TFontGroup& group);
  QWidget* BuildSearchPage();
  QWidget* BuildMiscPage();
  QWidget* BuildLinksPage();
  void UpdateHelpButton();

  TSettings* settings_ = nullptr;
  TModuleRegistry* registry_ = nullptr;
  std::vector<TLinkLine> link_lines_;  // indexed by the item's data
  TRedrawHandler redraw_;
};

class TPreferencesCommand : public QObject {
  Q_OBJECT

 public:
  // window: the dialog's parent (the main window); redraw: the redraw
  // handler of the dialog. settings and registry outlive the command.
  TPreferencesCommand(TSettings& settings, TModuleRegistry& registry, QWidget* window,
                      TDlgPrefs::TRedrawHandler redraw);

  // "Preferences...": shows the dialog modally.
  QAction* ActionPrefs;
  TDlgPrefs* Dialog() const { return dialog_; }

  // The command; true when the dialog was closed with OK.
  bool Execute();

 private:
  TSettings& settings_;
  TModuleRegistry& registry_;
  TDlgPrefs* dialog_;
};

}  // namespace qm::gui
