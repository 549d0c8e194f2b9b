// Drives the real widgets the way a user does, for the tests that run the
// whole main window: answering the modal windows a command opens, and
// clicking the links of an HTML view.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace qm::gui {
class THtmlView;
}

namespace qm::testing {

// Runs fn while a timer hands the active modal widget, every few
// milliseconds, to the next step; a step returns true once it has dealt with
// the widget (closed it). Returns how many steps were done when fn returned.
int WithModalSteps(const std::function<void()>& fn, std::vector<std::function<bool(QWidget*)>> steps);

// The display position of the first link whose target starts with prefix,
// or -1.
int LinkPosition(gui::THtmlView* view, const QString& prefix);

// Clicks the first link whose target starts with prefix. REQUIRES: the link
// is scrolled into view. False when the view has no such link.
bool ClickLink(gui::THtmlView* view, const QString& prefix);

}  // namespace qm::testing
