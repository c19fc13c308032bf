// The walks of a Node Security pop-up into its grid: request group 1 makes one row a
// table row, request group 2 adds values to the rows whose first column holds its key.
// A full result area is asked again from where it stopped; the status of the last reply,
// the time of the last update and the widest text of each column are kept for the dialog.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "node_security/table_desc.h"
#include "platform/messaging/handles.h"
#include "platform/ui/grid_model.h"

class CAgentSrv;
struct stOBJECTDESC;

namespace veltrx::kestova {

constexpr const char* kTableReplyMessage = "TblDlg Validate";
constexpr const char* kNotAvailable = "N/A";

enum class AddressKind { None, Ip, Ipx };

class CTableWalk {
  public:
    // What the dialog does around a reply (each may be empty).
    struct Hooks {
        std::function<void(bool)> enableValidate;
        std::function<void()> redrawStrip;
        std::function<void(bool)> setRedraw;  // off while a reply is entered
        std::function<void()> rowsShown;      // fit, measure, shrink, repaint
    };

    CTableWalk(ui::GridModel& grid, CAgentSrv& agent, HGLOBAL desc, HWND replyWindow, Hooks hooks);

    // The columns of the description, and the registered reply message.
    void vSetUpColumns();
    UINT replyMessage() const { return replyMessage_; }
    // Starts the group-1 walk (and forgets the rows' ownership: the first reply replaces
    // them); 0 when it was sent, else the builder's result.
    int iStartWalk();

    LRESULT OnTableReply(std::uint16_t status, std::uint16_t requestId, HGLOBAL reply);

    // Grid operations; rows count from 1 as the dialog shows them.
    void vAppendRow(const std::string& tabSeparated);
    void vDeleteRows(int first, int last);
    long lFindRowByKey(const char* text);
    void vSelectRow(long row);

    bool gotData() const { return gotData_; }
    void clearGotData() { gotData_ = false; }
    std::uint16_t lastStatus() const { return lastStatus_; }
    void setLastStatus(std::uint16_t s) { lastStatus_ = s; }
    std::time_t lastUpdate() const { return lastUpdate_; }
    void stampUpdate() { lastUpdate_ = std::time(nullptr); }
    void forgetWalks() { group1Id_ = group2Id_ = 0; }
    bool running() const { return group1Id_ || group2Id_; }
    long selectedRow() const { return selectedRow_; }
    // The longest text of each column (the header's included), for fitting its width.
    const std::vector<std::string>& widest() const { return widest_; }

  private:
    bool bFillRow(std::int32_t link, const void* list, ByteView row,
                  std::span<const TBLCOLUMN> columns, const std::string& naRow, bool group1);
    bool enterRows(HGLOBAL reply, bool group1, bool overflow, bool ranOffTheEnd,
                   std::string& group2Names, int& group2Count);
    void setCell(int column, int row, const std::string& text, bool integerStyle);
    int sendRange(const TBLDESC& desc, const char* names, int count, std::uint16_t* id);
    void fail(HGLOBAL reply);

    ui::GridModel& grid_;
    CAgentSrv& agent_;
    HGLOBAL desc_;
    HWND replyWindow_;
    Hooks hooks_;
    UINT replyMessage_ = 0;
    bool gotData_ = false;
    std::uint16_t group1Id_ = 0, group2Id_ = 0;
    long selectedRow_ = 0;
    std::uint16_t lastStatus_ = 0;
    std::time_t lastUpdate_ = std::time(nullptr);
    std::size_t group1Rows_ = 0, group2Rows_ = 0;  // rows of the running walks so far
    int currentRow_ = 0;                           // 1-based, 0 none
    std::vector<std::string> widest_;
    void widen(int column, const std::string& text);
    // Column-1 texts to their first row, rebuilt when rows came or went.
    std::unordered_map<std::string, long> keys_;
    bool keysStale_ = true;
};

// The text of a value in a cell: the rules of the table for IP addresses and for network
// addresses after their address type. std::nullopt: the value text stands.
std::optional<std::string> addressCellText(const stOBJECTDESC& desc, ByteView value,
                                           AddressKind kind);

}  // namespace veltrx::kestova
