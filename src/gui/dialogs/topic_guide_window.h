// TTopicGuideForm: the modeless "Topic Guide" window. A topic or a complete
// verse reference is looked up over every open Bible, commentary and book
// (core/search/topic_guide.h); the results form a tree, and selecting a
// result opens it through the open_result hook (the main window moves the
// Bible, commentary or book pane).
//
// Created once by the main window and shown on demand; the last results stay
// while it is hidden. The settings and the registry must outlive it; the
// module lists must not change while results are shown (they never do
// during a run).
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "core/search/topic_guide.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {
class TModuleRegistry;
struct TSettings;
}  // namespace qm

namespace qm::gui {

class TTopicGuideForm : public QDialog {
  Q_OBJECT

 public:
  TTopicGuideForm(const TSettings& settings, const TModuleRegistry& registry, QWidget* parent = nullptr);

  // Carries out a result's action (Bible, commentary or book pane).
  std::function<void(const TTopicAction&)> open_result;

  // "Search": the look-up of the edit box's text.
  void Search();
  // The context menus' topic guide items: shows the window, fills in the
  // text and presses "Search".
  void SearchFor(const std::string& text);

  const TTopicGuideResult& Result() const { return result_; }
  QString StatusText() const;

  QLineEdit* EditTopic;
  QPushButton* ButtonLookup;
  QPushButton* ButtonHelp;
  QPushButton* ButtonDone;
  QTreeWidget* TreeView;
  QStatusBar* StatusBar;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SetStatus(const std::string& text);
  void FillTree();
  void TreeViewChange(QTreeWidgetItem* item);

  const TSettings& settings_;
  const TModuleRegistry& registry_;
  TTopicGuideResult result_;
  bool busy_ = false;
  bool placed_ = false;
};

}  // namespace qm::gui
