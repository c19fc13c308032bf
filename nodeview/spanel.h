// CMvSPanel: the statistic panel: a row of cells for the monitor target, each drawn by a
// cell library that MIRVEL.INI [Statistic Panel] names and the panel loads by name and
// drives through seven entry points; the panel draws the cells' title bars, toggle
// buttons and time-outs, scrolls them sideways, and reopens them when the target changes.
#pragma once

#include <QScrollBar>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "nodeview/control_bar.h"
#include "nodeview/target.h"
#include "platform/core/library.h"
#include "platform/ui/message_window.h"
#include "services/popups/popup_records.h"

namespace veltrx::nodeview {

// The entry points of a cell library, in their order.
using CellOpen = std::int16_t (*)(const void* descriptor);
using CellTitleClick = void (*)(std::int16_t cell, std::int16_t one);
using CellClose = void (*)(std::int16_t cell);
using CellMove = void (*)(std::int16_t cell, std::int16_t zero, const popups::stRECT16* rect);
using CellPaint = void (*)(std::int16_t cell, std::int16_t zero);
using CellDetach = void (*)(std::uint16_t window);
using CellToggle = void (*)(std::int16_t cell, std::int32_t state);
constexpr std::int16_t kCellTimedOut = -96;

// A cell definition of [Statistic Panel]; nullopt for one with fewer than 8 fields.
struct CellDefinition {
    std::string title, toggle0, toggle1, entriesKey, segmentGroup, hubGroup, stationGroup;
    int group = 0;
    bool keep = false;
    std::string service;
    bool recorder() const;
};
std::optional<CellDefinition> parseCellDefinition(std::string_view value);

struct CellTarget {
    NETADDRESS address{};
    std::uint8_t slot = 0, port = 0, hubSlot = 0, interfaceByte2 = 0, segmentByte = 0;
    std::uint32_t interfaceIndex = 1;  // whole; the descriptors' bytes: interfaceByteOf
    std::uint16_t word = 0;
    std::array<std::uint8_t, 6> mac{};
    int kindCode = 0;
    int objectKind = 0;
};

class CMvStatisCell {
  public:
    CMvStatisCell() = default;
    ~CMvStatisCell();
    CMvStatisCell(const CMvStatisCell&) = delete;
    CMvStatisCell& operator=(const CMvStatisCell&) = delete;

    // Loads the library and its entry points; false when either fails.
    bool bInitCell(const CellDefinition& d, const std::vector<std::string>& entries,
                   const QRect& cell);
    bool bOpenCell(const CellTarget& t, int segmentType, HWND panel);
    void vUnloadCell();
    void vMoveCell(const QRect& chartInPanel);
    bool bIsCellShown() const;
    QRect vClickCell(QPoint p);
    void paintCell();

    CellDefinition def;
    QRect title, chart, toggle;
    int toggleState = 0;
    std::int16_t handle = 0;

  private:
    Library library_;
    CellOpen open_ = nullptr;
    CellTitleClick titleClick_ = nullptr;
    CellClose close_ = nullptr;
    CellMove move_ = nullptr;
    CellPaint paint_ = nullptr;
    CellDetach detach_ = nullptr;
    CellToggle toggle_ = nullptr;
    HWND owner_ = kNoWindow;
};

class CMvSPanel : public CMvControlBar {
  public:
    explicit CMvSPanel(QWidget* parent);
    ~CMvSPanel() override;
    void vSetPanelTarget(const CMvObject& target, int segmentType);
    int cellCount() const { return static_cast<int>(cells_.size()); }
    const CMvStatisCell& cell(int k) const { return *cells_[static_cast<std::size_t>(k)]; }
    int cellWidth() const { return cellWidth_; }
    const CellTarget& target() const { return target_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    bool bBuildCells(int segmentType);
    void vLayoutPanel();
    void moveCells();
    QRect cellRect(int k) const;

    QScrollBar* scroll_;
    std::vector<std::unique_ptr<CMvStatisCell>> cells_;
    CellTarget target_;
    int cellWidth_ = 160, cellHeight_ = 160;
    bool busy_ = false;
    bool built_ = false;
};

}  // namespace veltrx::nodeview
