#include "platform/ui/grid_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

namespace veltrx::ui {

GridView::GridView(GridModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(model);
    setObjectName("grid");
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    setStyleSheet(QString("QTableView { gridline-color: %1; }").arg(model->gridColor().name()));
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &GridView::headerDoubleClicked);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& p) {
                int column = horizontalHeader()->logicalIndexAt(p);
                emit headerRightClicked(column, horizontalHeader()->mapToGlobal(p));
            });
    applyColumns();
}

void GridView::applyColumns() {
    for (int c = 0; c < model_->columns(); ++c) setColumnHidden(c, model_->isHidden(c));
    setStyleSheet(QString("QTableView { gridline-color: %1; }").arg(model_->gridColor().name()));
}

void GridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && clickToggles_) {
        QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) model_->toggleSelected(index.row());
    }
    QTableView::mousePressEvent(event);
}

bool GridView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    // A cell cut short by its column shows its whole text when the pointer rests on it.
    auto* help = static_cast<QHelpEvent*>(event);
    QModelIndex index = indexAt(help->pos());
    QString text = index.isValid() ? model_->cellText(index.row(), index.column()) : QString();
    QFont font = model_->data(index, Qt::FontRole).value<QFont>();
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 2;
    if (!text.isEmpty() &&
        QFontMetrics(font).horizontalAdvance(text) + padding > visualRect(index).width())
        // Device text is never markup: escaped, inside a paragraph that keeps its blanks.
        QToolTip::showText(help->globalPos(),
                           "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>",
                           viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid()) emit rowRightClicked(index.row(), event->globalPos());
}

}  // namespace veltrx::ui
