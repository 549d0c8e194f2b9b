/*
 * Gathers the icon file from every size folder under the ":/icons" resource into one icon.
 */
#include "gui/widgets/app_icon.h"

#include <QDir>

namespace qm::gui {

QIcon AppIcon() {
  QIcon icon;
  const QDir sizes(QStringLiteral(":/icons"));
  for (const QString& size : sizes.entryList(QDir::Dirs)) {
    icon.addFile(sizes.filePath(size + QStringLiteral("/apps/quillmere.png")));
  }
  return icon;
}

}  // namespace qm::gui
