/*
 * Builds a text document in memory, a heading above a bordered table, and lets Qt split it into
 * pages on the printer. Header row and data rows share one table, so data row r sits in table row
 * r + 1.
 */
#include "platform/ui/table_print.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace veltrx::ui {

bool printTable(QPrinter& printer, const QString& heading, const QStringList& headers,
                const std::vector<QStringList>& rows) {
    QTextDocument doc;
    QFont font("Arial");
    font.setPointSize(8);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(heading, bold);
    cursor.insertBlock();
    QTextTableFormat format;
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setHeaderRowCount(1);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    int columns = static_cast<int>(headers.size());
    if (columns == 0) return false;
    QTextTable* table = cursor.insertTable(static_cast<int>(rows.size()) + 1, columns, format);
    for (int c = 0; c < columns; ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(headers[c], bold);
    // A row shorter than the headers leaves its last cells empty, and cells past the last header
    // are dropped.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns && c < rows[r].size(); ++c)
            table->cellAt(static_cast<int>(r) + 1, c).firstCursorPosition().insertText(rows[r][c]);
    // QTextDocument::print returns nothing, so a painter is started first to learn whether the
    // printer works.
    QPainter probe;
    if (!probe.begin(&printer)) return false;
    probe.end();
    doc.print(&printer);
    return true;
}

}  // namespace veltrx::ui
