/*
 * Checks that the named SVG exists first, because a QIcon made from a missing path is not null.
 */
#include "platform/ui/icons.h"

#include <QFile>

#include "platform/core/home.h"

namespace veltrx::ui {

QIcon suiteIcon(const QString& name) {
    QString path =
        QString::fromStdString((dataDirectory() / "icons").string()) + "/" + name + ".svg";
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace veltrx::ui
