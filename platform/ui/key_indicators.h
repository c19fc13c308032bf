// The keyboard's lock states in a status bar, as permanent panes "CAPS", "NUM" and "SCRL"
// whose text is dark while the lock is on and greyed while it is off (read from the X
// server's indicators).
#pragma once

#include <QObject>
#include <QTimer>

#include <array>

class QLabel;
class QStatusBar;

namespace veltrx::ui {

class KeyIndicators : public QObject {
  public:
    explicit KeyIndicators(QStatusBar* bar);
    void refresh();

  private:
    std::array<QLabel*, 3> panes_{};
    QTimer timer_;
};

}  // namespace veltrx::ui
