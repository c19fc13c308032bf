// CMvMgmtDoc: the one document of the node view. It turns the command line into the
// device it shows, asks WERNOLD for the nodes of that device's segment and polls for the
// answer, installs each answer as a new node table, re-validates at its rate, starts the
// statistics in stages, switches RMON host control and follows device database changes.
// Its timers run on the frame's window; the frame hands it their expiries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nodeview/node_table.h"
#include "nodeview/statistics.h"
#include "nodeview/tool_menu.h"
#include "nodeview/view_command_line.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/handles.h"

namespace veltrx::nodeview {

enum DocTimer : unsigned {
    kMinuteTimer = 1001,
    kFirstRequestTimer = 1002,
    kPollTimer = 1003,
    kStatisticsTimer = 1004,
};
constexpr unsigned kPollMs = 500;
constexpr unsigned kMinuteMs = 60000;
constexpr unsigned kFirstRequestMs = 1500;
constexpr unsigned kStatisticsMs = 5000;

// String ids of the status texts and panes.
enum StatusText : int {
    kTextInProgress = 59397,  // "MV-007 : Transaction in progress, please wait..."
    kTextEmpty = 59403,
    kTextFromCache = 59406,  // "Data from Cache"
    kPaneNodes = 32930,
    kPaneActive = 32931,
    kPaneLastReset = 32932,
    kPaneLastValidate = 32933,
    kPaneInitialize = 32934,
    kPaneNmms = 32935,
};

// The operations through which the document drives the current view.
class ViewOperations {
  public:
    virtual ~ViewOperations() = default;
    virtual void vInvalidateNodeStat(int node) = 0;
    virtual void vInvalidateNodeSymbol(int node) = 0;
    virtual void vInvalidateNode(int node) = 0;
    virtual void vLoadViewSettings() = 0;
    virtual int iRebuildView() = 0;
    virtual void vFreeViewObjects() = 0;
    virtual bool bBuildViewObjects(CMvNodeTable& table) = 0;
    virtual void vSelectStatistic(int command) = 0;
    virtual void vSortObjects() = 0;
};

// What the document needs of its frame.
class DocumentHost {
  public:
    virtual ~DocumentHost() = default;
    virtual HWND frameWindow() const = 0;
    virtual std::vector<ViewOperations*> views() = 0;
    virtual void setStatusText(int textId) = 0;
    virtual void refreshPane(int paneId) = 0;
    virtual void changeTarget() = 0;  // QVRX_MV_CHANGETARGET, posted
    virtual void setTitle(const std::string& title) = 0;
};

class CMvMgmtDoc {
  public:
    explicit CMvMgmtDoc(DocumentHost& host);
    ~CMvMgmtDoc();
    CMvMgmtDoc(const CMvMgmtDoc&) = delete;
    CMvMgmtDoc& operator=(const CMvMgmtDoc&) = delete;

    // The command line; false when it is refused.
    bool OnNewDocument(std::string_view commandLine);
    void iOnDocTimer(unsigned timerId);
    void iOnDbChange(unsigned kind, std::uint32_t key);
    // Statistics samples: the views redraw the node.
    void onSamples(unsigned message, int collectionId, std::uint16_t event);
    // "Validate the node lists now...": false with MV-007 while a request is open.
    bool validateNow();
    void setValidationRate(int minutes);
    void setPollingTime(int seconds);
    void resetCounters();
    void vCloseMgmtDoc();

    // A cached answer (one that a fresh answer follows) starts no statistics.
    bool bInstallNodeTable(HGLOBAL reply, bool cached = false);
    std::unique_ptr<CMvNodeTable> pBuildNodeTable(HGLOBAL reply);
    bool bStartTopologyRequest(int kind);

    CMvNodeTable* table() { return table_.get(); }
    const CMvNodeTable* table() const { return table_.get(); }
    const CMvToolMenu* toolMenus() const { return menus_.get(); }
    const ViewDevice& device() const { return device_; }
    std::uint16_t segmentType() const { return segmentType_; }
    std::uint16_t ringNumber() const { return ringNumber_; }
    std::uint8_t ringSpeedCode() const { return speedCode_; }
    std::uint8_t replyByte4() const { return byte4_; }
    std::uint8_t replyByte24() const { return byte24_; }
    // The device's interface on the segment, of which the reply's byte at 24 is the byte.
    std::uint32_t replyInterface() const { return interface_; }
    std::uint8_t replyByte25() const { return byte25_; }
    std::uint32_t topologyTime() const { return topologyTime_; }
    std::uint32_t resetTime() const { return resetTime_; }
    int validationRate() const { return validationRate_; }
    int pollingTime() const { return pollingTime_; }
    bool requestOpen() const { return request_ != -1; }
    // The statistics-start timer (1004) runs.
    bool statisticsPending() const { return statisticsTimer_; }
    long collectionSet() const { return collections_; }

  private:
    // The table of a reply's head and pages, none when the reply is refused; the reply
    // stays as it was.
    std::unique_ptr<CMvNodeTable> readNodeTable(HGLOBAL reply);
    // The request block filled for the device; kNoBlock when it cannot be had.
    HGLOBAL hBuildTopoRequest();
    bool bSendTopologyRequest(int kind);
    int iPollTopology();
    void finishRequest();
    void vSetValidationTimer(bool first);
    void killTimers();
    void hostControl(bool on);
    void startStatistics();

    DocumentHost& host_;
    std::unique_ptr<CMvNodeTable> table_;
    std::unique_ptr<CMvToolMenu> menus_;
    ViewDevice device_;
    std::uint16_t segmentType_ = 0;
    int validationRate_ = 720;
    int waitingMinutes_ = 15;
    int pollingTime_ = 20;
    int state_ = 3;
    int ticks_ = 0;
    OwnedBlock requestBlock_;
    int request_ = -1;
    long families_ = 0, collections_ = 0;
    std::uint16_t ringNumber_ = 0;
    std::uint8_t speedCode_ = 0, byte4_ = 0, byte24_ = 1, byte25_ = 0;
    std::uint32_t interface_ = 1;
    std::uint16_t addressCount_ = 1;
    NETADDRESS rmonAgent_{};
    std::uint16_t rmonA_ = 0, rmonB_ = 0;
    std::uint32_t rmonInterface_ = 0;  // the whole index beside b
    std::uint32_t topologyTime_ = 0;
    std::uint32_t resetTime_ = 0;
    bool statisticsTimer_ = false;
    bool validationTimer_ = false;
};

}  // namespace veltrx::nodeview
