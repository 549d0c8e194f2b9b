// The windows of the copy, export and print commands: the formatting dialog
// (TDLGVerseFormat), the verse chooser (TDLGExportVerses), the entry range
// dialog (TBookRangeDlg), and TExportUi, which runs the core's commands
// (core/export/export_commands.h) with these dialogs, the save and print
// dialogs and a hidden print document.
//
// The dialogs are created once and kept for the run. The main window owns
// one TExportUi and connects its actions to the slots; what TExportUi needs
// of the main window (status bar, clipboard, verse list, the Bible pane's
// Bible) comes in through TExportUiHooks. The settings, the registry and the
// parent window must outlive it.
//
// Printing: the HTML is laid out for the printer's page (the printable area
// inside its margins, at least 15 mm on every side, at the printer's
// resolution, less a header band with the title of what is printed and a
// footer band with "Page N of M"), so the page count the print dialog
// offers is the count that prints.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/export/export_commands.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTextDocument;

namespace qm {
class TModuleRegistry;
struct TSettings;
}  // namespace qm

namespace qm::gui {

// "Verse Export Formatting": style A..F and three options, with an example
// (John 1:1-13 of the reference Bible, plain text) refreshed at every click.
class TDLGVerseFormat : public QDialog {
  Q_OBJECT

 public:
  // reference may be null (no example then); strongs may be null.
  TDLGVerseFormat(const TSettings& settings, const TQMBibleModule* reference, const TQMStrongsDataModule* strongs,
                  QWidget* parent = nullptr);

  // Loads a working copy of the options into the controls.
  void SetOptions(const TVerseFormatOptions& options);
  // The working copy.
  const TVerseFormatOptions& Options() const { return working_; }
  // The example's text (Windows-1252).
  std::string ExampleText() const;

  QButtonGroup* RGStyle;
  QCheckBox* CheckBoxBrackets;
  QCheckBox* CheckBoxFootnotes;
  QCheckBox* CheckBoxVersionTag;
  QPlainTextEdit* Memo;

 private:
  void ControlsChanged();
  void RefreshExample();

  TVerseFormatter formatter_;
  const TQMBibleModule* reference_;
  TVerseFormatOptions working_;
  bool loading_ = false;
};

// The verse chooser: a reference text, the Bible whose text is used, and the
// formatting button.
class TDLGExportVerses : public QDialog {
  Q_OBJECT

 public:
  TDLGExportVerses(TSettings& settings, const TModuleRegistry& registry, TDLGVerseFormat& format_dialog,
                   QWidget* parent = nullptr);

  // Before showing: empties the result, selects the Bible (null: keep), and
  // for Display hides the Bible choice, the formatting button and Help.
  // Two or more parallel versions (the Bible pane's) add the last choice
  // "In parallel: <abbreviations>", selected.
  void Prepare(const std::string& caption, const TQMBibleModule* preselect, bool display_only,
               const std::vector<const TQMBibleModule*>& parallel = {});
  // After the dialog closed: the parsed ranges (empty unless OK) and the
  // chosen Bible.
  const TVerseRangeList& Ranges() const { return ranges_; }
  const TQMBibleModule* SelectedBible() const;
  // The parallel versions when that choice is selected, else empty.
  std::vector<const TQMBibleModule*> SelectedParallel() const;

  // OK: parses the text against the reference Bible and closes.
  void accept() override;

  QLineEdit* EditVerseList;
  QComboBox* ComboBoxVersion;
  QPushButton* ButtonOk;
  QLabel* LabelVersion;
  QPushButton* ButtonFormat;
  QPushButton* ButtonHelp;

 private:
  void ConfigureFormat();

  TSettings& settings_;
  const TModuleRegistry& registry_;
  TDLGVerseFormat& format_dialog_;
  TVerseRangeList ranges_;
  std::vector<const TQMBibleModule*> parallel_;  // offered as the last choice when not empty
};

// Two lists of a book's entry titles: "Copy From:" and "Through:".
class TBookRangeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TBookRangeDlg(QWidget* parent = nullptr);

  // Fills both lists with the book's titles and selects the first entry.
  void Fill(const TQMDictionaryModule& book);
  int From() const;
  int Through() const;

  QLabel* LabelFrom;
  QComboBox* CBFrom;
  QComboBox* CBThrough;
};

struct TExportUiHooks {
  std::function<void(const std::string&)> set_status;  // shows and paints at once; "" clears
  std::function<void(const std::string&)> copy_text;   // plain Windows-1252 text to the clipboard
  std::function<void(const TVerseList&, const std::string&)> show_verse_list;  // verse list pane
  std::function<const TQMBibleModule*()> bible_pane_bible;  // preselected in the chooser; may be empty
  // The versions the Bible pane shows (offered in parallel); may be empty.
  std::function<std::vector<const TQMBibleModule*>()> bible_pane_versions;
};

class TExportUi : public QObject, public TExportHost {
  Q_OBJECT

 public:
  // REQUIRES: registry.ReferenceBible is set.
  TExportUi(TSettings& settings, const TModuleRegistry& registry, QWidget* window, TExportUiHooks hooks);
  ~TExportUi() override;
  TExportUi(const TExportUi&) = delete;
  TExportUi& operator=(const TExportUi&) = delete;

  TExportCommands& Commands() { return *commands_; }
  TDLGVerseFormat* FormatDialog() const { return format_dialog_; }
  TDLGExportVerses* VerseDialog() const { return verse_dialog_; }
  TBookRangeDlg* BookRangeDialog() const { return book_range_dialog_; }
  // The printer shared by printing, printer setup and preview.
  QPrinter* Printer() const { return printer_.get(); }
  // The laid-out print document while a job is loaded (null otherwise).
  QTextDocument* PrintDocument() const { return print_doc_.get(); }

  // Tests replace the modal print and save dialogs: the function gets the
  // page count and fills the choice (return false = cancel) / the path and
  // the HTML flag.
  std::function<bool(int pages, TPrintChoice* choice)> print_dialog_override;
  std::function<bool(std::string* path, bool* html)> save_dialog_override;
  std::function<bool(const std::string& caption, const std::string& prompt, std::string* text)> input_override;

  // TExportHost
  void SetStatus(const std::string& text) override;
  void CopyToClipboard(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  TChosenVerses ChooseVerses(const std::string& caption, bool display_only) override;
  bool ChooseExportFile(std::string* path, bool* html) override;
  bool AskText(const std::string& caption, const std::string& prompt, std::string* text) override;
  bool ChooseEntryRange(const std::string& caption, const TQMDictionaryModule& book, int* first,
                        int* last) override;
  int LoadPrintJob(const std::string& title, const std::string& html) override;
  bool ConfirmPrint(int pages, TPrintChoice* choice) override;
  void PrintPages(int from, int to) override;
  void ClearPrintJob() override;
  void ShowVerseList(const TVerseList& verses, const std::string& description) override;

 public Q_SLOTS:
  void CopyVerses();      // ActionCopyVerses
  void ExportVerses();    // ActionExportVerses
  void PrintVerses();     // ActionPrintVerses
  void DisplayVerses();   // ActionPopVerseList
  void ConfigureFormat(); // ActionConfigureFormat
  void PrintSetup();      // ActionPrintSetup
  // Print preview of chosen verses (caption "Print Verse(s)").
  void PreviewVerses();
  // The comment and entry range commands of the active commentary / book;
  // null does nothing.
  void CopyCommentRange(const qm::TQMCommentaryModule* commentary);   // ActionCopyCommentRange
  void PrintCommentRange(const qm::TQMCommentaryModule* commentary);  // ActionPrintCommentary
  void CopyBookRange(const qm::TQMDictionaryModule* book);            // ActionCopyBookRange
  void PrintBookRange(const qm::TQMDictionaryModule* book);           // ActionPrintDict

 private:
  TSettings& settings_;
  const TModuleRegistry& registry_;
  QWidget* window_;
  TExportUiHooks hooks_;
  TDLGVerseFormat* format_dialog_;
  TDLGExportVerses* verse_dialog_;
  TBookRangeDlg* book_range_dialog_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QTextDocument> print_doc_;
  QString print_title_;
  std::unique_ptr<TExportCommands> commands_;
};

// The save dialog of the export command: filters "Text Files (*.txt)",
// "HTML Files (*.htm *.html)" and "All Files (*)", the HTML filter chosen,
// in the documents folder; a name typed without an extension gets the
// extension of the filter chosen (".txt", ".html", none for All Files).
std::unique_ptr<QFileDialog> MakeExportSaveDialog(QWidget* parent);
// The extension of a filter of that dialog by index, empty for All Files.
QString ExportSuffixForFilter(int filter);
// The accepted dialog's file (with the filter's extension when it has none)
// and whether the HTML filter was chosen. False when no file was chosen.
bool ReadExportSaveDialog(const QFileDialog& dialog, std::string* path, bool* html);

// Smallest page margin of printed text, in millimetres.
inline constexpr double kMinPrintMarginMm = 15.0;

// Raises every margin of the printer's page layout below the minimum to it.
void EnsurePrintMargins(QPrinter& printer);

// Lays HTML of the program's dialect out for the printer's pages (margins
// raised by EnsurePrintMargins, header and footer bands left free). Fonts
// are the application's default.
std::unique_ptr<QTextDocument> LayOutForPrinter(const std::string& html, QPrinter& printer);

// "Page N of M".
QString PrintFooterText(int page, int pages);

// Prints pages from..to (clamped to the document) of a document laid out by
// LayOutForPrinter, each under a header with the title and over a footer
// with PrintFooterText.
void PrintLaidOut(QTextDocument& doc, QPrinter& printer, const QString& title, int from, int to);

}  // namespace qm::gui
