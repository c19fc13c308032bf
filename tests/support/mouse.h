// Clicks as the mouse makes them: press and release (and a double click's second press)
// sent to the widget under the pointer, so that the views' own mouse handling runs.
#pragma once

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace veltrx::testing {

inline void sendButton(QWidget* w, QEvent::Type type, QPoint at) {
    bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void clickAt(QWidget* w, QPoint at) {
    sendButton(w, QEvent::MouseButtonPress, at);
    sendButton(w, QEvent::MouseButtonRelease, at);
}

inline void doubleClickAt(QWidget* w, QPoint at) {
    clickAt(w, at);
    sendButton(w, QEvent::MouseButtonDblClick, at);
    sendButton(w, QEvent::MouseButtonRelease, at);
}

// The middle of a cell, in the view's viewport.
inline QPoint cellCentre(QTableView* v, int row, int column) {
    return v->visualRect(v->model()->index(row, column)).center();
}

inline void clickCell(QTableView* v, int row, int column) {
    clickAt(v->viewport(), cellCentre(v, row, column));
}

// The middle of a row's number, in the row numbers' viewport.
inline QPoint rowNumberCentre(QTableView* v, int row) {
    QHeaderView* numbers = v->verticalHeader();
    return {numbers->width() / 2,
            numbers->sectionViewportPosition(row) + numbers->sectionSize(row) / 2};
}

inline void clickRowNumber(QTableView* v, int row) {
    clickAt(v->verticalHeader()->viewport(), rowNumberCentre(v, row));
}

inline void doubleClickRowNumber(QTableView* v, int row) {
    doubleClickAt(v->verticalHeader()->viewport(), rowNumberCentre(v, row));
}

}  // namespace veltrx::testing
