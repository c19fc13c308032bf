// Printing a table of text: a heading, the header row and the rows, over as many pages
// as they need. Cells are plain text.
#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <vector>

namespace veltrx::ui {

// False when the printer could not be started.
bool printTable(QPrinter& printer, const QString& heading, const QStringList& headers,
                const std::vector<QStringList>& rows);

}  // namespace veltrx::ui
