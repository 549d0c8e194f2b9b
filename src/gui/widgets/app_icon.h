// The application icon, built from the PNG sizes compiled into the program
// (":/icons/<n>x<n>/apps/quillmere.png"), so windows and dialogs show it
// wherever the program runs from. The installed theme icon "quillmere" is
// the same picture.
#pragma once

#include <QIcon>

namespace qm::gui {

// Every compiled-in size of the icon; never null.
QIcon AppIcon();

}  // namespace qm::gui
