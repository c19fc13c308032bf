// A toolbar that draws its own tips: a small box under the button the pointer rests on
// (or at the pointer), on the toolbar's parent window. Each program gives the texts by
// slot (separators count as slots), the colours, whether a tip waits before it shows, and
// whether a key or an inactive window holds the tips back.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ini.h"

namespace veltrx::ui {

struct TipSettings {
    bool enabled = true;
    std::vector<QString> texts;  // by slot; an empty text shows no tip
    QColor text{0, 0, 0};        // text and frame
    QColor background{255, 255, 0};
    int delayMs = 0;         // before the first tip of a visit shows
    int followDelayMs = 0;   // before each later tip of the visit shows
    bool hideOnKey = false;  // a key starts the visit over: the next tip waits again
    // The tip at the pointer, half a pointer's height lower, in place of under the button.
    bool atPointer = false;
    // Tips only while the toolbar's window (or one of its children) has the focus.
    bool onlyWhenActive = false;
};

// The tip texts of keys "0" to count - 1 of an INI section, each cut to at most limit
// bytes; a missing key gives an empty text.
std::vector<QString> tipTexts(const IniFile& ini, std::string_view section, int count,
                              std::size_t limit = std::string::npos);

class CTipsToolBar : public QToolBar {
  public:
    explicit CTipsToolBar(QWidget* parent);
    void setTips(TipSettings settings);
    const TipSettings& tips() const { return settings_; }

    // The slot under a point of the toolbar, -1 for none.
    int slotAt(QPoint toolbarPoint) const;
    // The tip now shown, empty for none (for tests and accessibility).
    QString shownTip() const;
    void hideTip();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void actionEvent(QActionEvent* event) override;

  private:
    void pointerAt(QPoint globalPoint);
    void resetTip();
    void showTip(int slot);
    void pressed();
    TipSettings settings_;
    QPointer<QLabel> tip_;
    QTimer delay_;
    int slot_ = -1;
    QPoint pointer_;        // where the pointer last moved, on the screen
    bool visited_ = false;  // a tip showed since the pointer came: later ones show at once
};

}  // namespace veltrx::ui
