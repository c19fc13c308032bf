// The node context menu (the tool menus of the document for the object's kind and hub
// family) and the node command dispatch: describe, pop-ups, device commands from launch
// templates, and the configured tool commands.
#pragma once

#include <QPoint>

#include <functional>
#include <string>

#include "nodeview/target.h"
#include "nodeview/view_host.h"

class QWidget;

namespace veltrx::nodeview {

// Shows the menu at a global point; its commands go to onCommand. False when the document
// has no such menu.
bool vShowNodeMenu(QWidget* view, ViewHost& host, int hubFamily, int objectKind, QPoint global,
                   const std::function<void(int)>& onCommand);
// Runs a node command for the target; false when the command is not one of them.
bool bOnNodeCommand(int command, ViewHost& host, const CMvObject& target);

// "Group 3 Port 2" by the formatter, or the plain form.
std::string slotPortLabel(std::uint16_t formatter, unsigned slot, unsigned port);

}  // namespace veltrx::nodeview
