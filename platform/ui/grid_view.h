// The grid on screen: shows a GridModel with its hidden columns hidden, the model's own
// row selection, and the clicks that callers act on.
#pragma once

#include <QTableView>

#include "platform/ui/grid_model.h"

namespace veltrx::ui {

class GridView : public QTableView {
    Q_OBJECT
  public:
    explicit GridView(GridModel* model, QWidget* parent = nullptr);
    GridModel* grid() const { return model_; }
    // Hides the model's hidden columns; call after the model's columns change.
    void applyColumns();
    // Whether a click toggles the row's selection (the default); a program that keeps a
    // selection of its own turns it off and acts on clicked().
    void setClickToggles(bool on) { clickToggles_ = on; }

  signals:
    void headerDoubleClicked(int column);
    void headerRightClicked(int column, QPoint globalPos);
    void rowRightClicked(int row, QPoint globalPos);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    GridModel* model_;
    bool clickToggles_ = true;
};

}  // namespace veltrx::ui
