// The report list of the report manager, apart from its widgets: the report list block
// read from the service, one grid row a report, the refresh of live states, the single
// selection, the sort by a header, the Find Report search and the enabling of the report
// commands. Rows go by the report id in their DBID cell, so a sort never mixes them up.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/messaging/blocks.h"
#include "platform/messaging/handles.h"
#include "platform/ui/grid_model.h"
#include "services/collections/records.h"

namespace veltrx::zeda {

// The commands of the report manager, by their established numbers.
enum Command : int {
    kCreateNew = 200,
    kStopCollection = 201,
    kDisplayReport = 202,
    kDeleteReport = 203,
    kViewParams = 204,
    kDeleteAll = 206,
    kListEntries = 207,  // the status-bar pane
    kUpdateStatus = 208,
    kCreateFromCopy = 209,
    kPauseCollection = 210,
    kResumeCollection = 211,
    kSaveAs = 57604,
    kFindReport = 57636,
    kAbout = 57664,
    kExit = 57665,
    kHelpIndex = 57666,
    kUsingHelp = 57667,
    kContextHelp = 57668,
    kHelp = 57669,
};

// The grid's columns: the six shown, then the hidden ones that identify and sort rows.
enum Column : int {
    kDescriptionColumn = 0,
    kDeviceColumn,
    kTargetColumn,
    kStartColumn,
    kEndColumn,
    kStatusColumn,
    kIdColumn,         // "DBID": the report id as "%lu"
    kStartTimeColumn,  // the times as numbers, so that Start and End sort by time
    kEndTimeColumn,
    kColumnCount,
};
constexpr int kRowHeaderColumn = -1;  // the row numbers left of the cells
constexpr int kHeaderRow = -1;

// "MM/DD/YY HH:MM:SS" in local time, the year in two digits; "" for a time the calendar
// refuses.
std::string vFormatDateTime(std::int64_t seconds);
// The hourglass while the list is read, and back.
void vBeginWaitCapture();
void vEndWaitCapture();
// The Status text of a status value.
const char* statusText(std::uint16_t status);

class CZedaView {
  public:
    explicit CZedaView(ui::GridModel& grid);
    ~CZedaView();
    CZedaView(const CZedaView&) = delete;
    CZedaView& operator=(const CZedaView&) = delete;

    // Status-bar panes: pane 0 the messages, pane 1 the entries. An empty text clears.
    std::function<void(int pane, const QString& text)> onStatus;
    // The grid's current position moved (a find), for the view to follow.
    std::function<void(int row)> onCurrentRow;

    void vFillReportGrid();
    void vRedrawGrid();
    // Reads the list again: on success the new block replaces the held one, with live
    // states; the grid is then built again. False (list and grid kept) on failure.
    bool reread();
    // Unlocks and frees the held block.
    void freeList();

    // A click on a cell (row kHeaderRow: the header).
    void OnGridClick(int row);
    // A double-click (column kRowHeaderColumn: the row header; row kHeaderRow: a header).
    void OnGridDblClick(int column, int row);
    bool bSortGridByColumn(int column);
    bool bFindNextReport(bool down, bool wholeWord, bool matchCase, const QString& text);
    // Whether a report command is enabled now.
    bool OnUpdateReportCmd(int command) const;

    int rows() const { return grid_.rows(); }
    int selectedRow() const { return selected_; }
    int sortColumn() const { return sortColumn_; }
    void setCurrentRow(int row) { current_ = row; }

    // The report of the selected row, as the list block holds it.
    std::optional<collections::stJOBENTRY> selectedReport() const;
    // Every report of the held list, in list order.
    std::vector<collections::stJOBENTRY> reports() const;
    // A new status for one report: its block entry and its Status cell.
    void setStatus(std::uint32_t id, std::uint16_t status);
    // A report's end time, in the list and its End cell, after a command changed it.
    void setEnd(std::uint32_t id, std::int32_t end);

  private:
    // One field of a report's block entry, and the cells that show it.
    void changeEntry(std::uint32_t id, const std::function<void(collections::stJOBENTRY&)>& change,
                     std::initializer_list<std::pair<int, QString>> cells);
    int entryCount() const;
    // Report i in the held block, null beyond the list.
    collections::stJOBENTRY* entryRecord(int i) const;
    std::optional<collections::stJOBENTRY> entry(int i) const;
    std::optional<int> entryOfId(std::uint32_t id) const;
    void takeBlock(OwnedBlock block);
    void refreshStates();
    void vSetGridHeader();
    // A row in the cells' look, its texts still empty.
    static ui::GridRow vFormatGridRow();
    void vFillGridRow(int i);
    void vHighlightRow(int row);
    void vUnhighlightRow(int row);
    void select(int row);
    void status(int pane, const QString& text);

    ui::GridModel& grid_;
    int selected_ = -1;
    int findPos_ = -1;
    int current_ = 0;
    int sortColumn_ = -1;
    // The report list block, locked while it is held (the lock goes first).
    OwnedBlock block_;
    std::optional<BlockLock> lock_;
};

}  // namespace veltrx::zeda
