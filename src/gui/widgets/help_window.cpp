/*
 * Help and About dialogs built on QTextBrowser with pages from the ":/help/" resources. A single
 * help window is kept in a guarded pointer: SharedHelpWindow makes it on first request and hands
 * back the same one until it is deleted. ShowPage loads a page, falling back to the contents page,
 * and SourceChanged keeps the window title in step with the page. The About box opens web links in
 * the desktop's handler and passes any other link to ShowHelpTopic.
 */
#include "gui/widgets/help_window.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/shell/help_topics.h"
#include "gui/widgets/messages.h"

namespace qm::gui {

namespace {

constexpr char kHelpRoot[] = "qrc:/help/";

QPointer<THelpWindow>& Shared() {
  // The QPointer becomes null once the window is deleted, for example with its parent, so a later
  // request makes a new one.
  static QPointer<THelpWindow> window;
  return window;
}

bool IsWebLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // Only these schemes leave the program; any other link is treated as a help page.
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

// The product picture of the About box: the splash window's colours.
QPixmap ProductPicture() {
  QPixmap pix(420, 72);
  pix.fill(QColor(0x2B, 0x3A, 0x55));
  QPainter p(&pix);
  p.setPen(Qt::white);
  QFont title = p.font();
  title.setPointSize(22);
  title.setBold(true);
  p.setFont(title);
  p.drawText(pix.rect(), Qt::AlignCenter, QStringLiteral("Quillmere 4"));
  return pix;
}

}  // namespace

QUrl HelpPageUrl(const std::string& file) { return QUrl(QLatin1String(kHelpRoot) + QString::fromStdString(file)); }

bool HelpPageExists(const std::string& file) {
  // An empty name is false without a lookup; this resource path and the qrc: URL of HelpPageUrl
  // name the same file.
  return !file.empty() && QFile::exists(QStringLiteral(":/help/") + QString::fromStdString(file));
}

// ---- THelpWindow

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Quillmere 4 Help"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  setMinimumSize(320, 240);
  resize(680, 600);
  // The help window never keeps the program running on its own.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  ButtonContents = new QPushButton(QStringLiteral("&Contents"), this);
  ButtonBack = new QPushButton(QStringLiteral("&Back"), this);
  ButtonForward = new QPushButton(QStringLiteral("&Forward"), this);
  ButtonClose = new QPushButton(QStringLiteral("Close"), this);
  // No button is auto-default, so Enter pressed inside the dialog does not press one of them.
  for (QPushButton* b : {ButtonContents, ButtonBack, ButtonForward, ButtonClose}) b->setAutoDefault(false);
  row->addWidget(ButtonContents);
  row->addWidget(ButtonBack);
  row->addWidget(ButtonForward);
  row->addStretch(1);
  row->addWidget(ButtonClose);
  layout->addLayout(row);
  Browser = new QTextBrowser(this);
  Browser->setOpenExternalLinks(true);
  // External links open in the desktop's handler; internal ones load in the browser and enter its
  // history.
  Browser->setOpenLinks(true);
  layout->addWidget(Browser, 1);

  connect(ButtonContents, &QPushButton::clicked, this, [this] { ShowPage(kHelpContentsFile); });
  connect(ButtonBack, &QPushButton::clicked, Browser, &QTextBrowser::backward);
  connect(ButtonForward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
  connect(Browser, &QTextBrowser::backwardAvailable, ButtonBack, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ButtonForward, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::sourceChanged, this, &THelpWindow::SourceChanged);
  ButtonBack->setEnabled(false);
  // Back and Forward start disabled and then follow the browser's history.
  ButtonForward->setEnabled(false);
}

void THelpWindow::ShowPage(const std::string& file) {
  const QUrl url = HelpPageUrl(HelpPageExists(file) ? file : std::string(kHelpContentsFile));
  // A page already shown is not loaded again but scrolled to its top; the title is refreshed in
  // both cases.
  if (Browser->source() == url) Browser->verticalScrollBar()->setValue(0);
  else Browser->setSource(url);
  SourceChanged();
}

std::string THelpWindow::CurrentPage() const {
  const QUrl url = Browser->source();
  if (url.isEmpty()) return {};
  // Only the file name is kept, e.g. "qrc:/help/topic.htm" gives "topic.htm"; empty before any
  // page is shown.
  return QFileInfo(url.path()).fileName().toStdString();
}

void THelpWindow::SourceChanged() {
  const QString product = QStringLiteral("Quillmere 4 Help");
  const QString title = Browser->documentTitle();
  // A page title that already starts with the product name is used as it is, any other is
  // appended, e.g. "Searching" gives "Quillmere 4 Help - Searching", and no title gives the
  // product name alone.
  if (title.isEmpty() || title.startsWith(product)) setWindowTitle(title.isEmpty() ? product : title);
  else setWindowTitle(product + QStringLiteral(" - ") + title);
}

// ---- TAboutBox

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Quillmere"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  resize(560, 520);
  auto* layout = new QVBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setPixmap(ProductPicture());
  picture->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture);
  Browser = new QTextBrowser(this);
  // With openLinks off every click comes to anchorClicked, so the box itself never leaves the
  // About page.
  Browser->setOpenLinks(false);
  Browser->setSource(HelpPageUrl(kAboutFile));
  layout->addWidget(Browser, 1);
  auto* row = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  row->addStretch(1);
  row->addWidget(OKBtn);
  layout->addLayout(row);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // Web links go to the desktop; any other link is passed to ShowHelpTopic by its base name,
    // e.g. "topic.htm" as "topic".
    if (IsWebLink(url)) {
      QDesktopServices::openUrl(url);
      return;
    }
    // A help page: over this (modal) box the help window is modal too.
    ShowHelpTopic(this, QFileInfo(url.path()).completeBaseName().toStdString());
  });
}

// ---- the shared window

THelpWindow* SharedHelpWindow(QWidget* parent) {
  QPointer<THelpWindow>& shared = Shared();
  if (shared.isNull()) {
    // The window is parented to the top-level widget above parent, not to parent itself, so it is
    // deleted with that window rather than with a dialog inside it; with no parent it has none.
    QWidget* root = parent;
    while (root != nullptr && root->parentWidget() != nullptr) root = root->parentWidget();
    shared = new THelpWindow(root);
  }
  return shared.data();
}

// Null when no window has been made or it has been deleted; never creates one.
THelpWindow* ExistingHelpWindow() { return Shared().data(); }

void CloseHelpWindow() {
  // close hides the window without deleting it, so SharedHelpWindow shows the same one again.
  if (THelpWindow* w = Shared().data()) w->close();
}

}  // namespace qm::gui
