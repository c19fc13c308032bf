/*
 * Keeps at most one topology request open and steers it with window timers that share the counter
 * ticks_. The first-request timer or the minute count sends a request, the poll timer fetches its
 * result, and finishRequest goes back to counting minutes. An accepted reply becomes a second
 * table that takes over the old one's state; once it is swapped in, the menus, views, panes, host
 * control and statistics follow. request_ is -1 while no request is open.
 */
#include "nodeview/mgmt_doc.h"

#include <cstring>
#include <ctime>

#include "platform/core/diagnostics.h"
#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/timers.h"
#include "services/devices/device_store.h"
#include "services/devices/karbel.h"
#include "services/nodes/hesperal.h"
#include "services/nodes/wernold.h"
#include "services/statistics/jaspile.h"
#include "services/statistics/rundel.h"

namespace veltrx::nodeview {
namespace {

using nodes::stTOPO_REPLY;
using nodes::stTOPO_REQUEST;

constexpr const char* kSource = "mvmdoc";
constexpr const char* kDefaults = "Defaults";
constexpr const char* kCaption = "MIRVEL";

IniFile mirvelIni() {
    return IniFile::load(homeFile("MIRVEL.INI"));
}
IniFile rmonIni() {
    return IniFile::load(homeFile("rmon.ini"));
}
IniFile veltrxIni() {
    return IniFile::load(homeFile("VELTRX.INI"));
}

void box(const char* text) {
    messageBox(0, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
}

std::uint32_t now() {
    return static_cast<std::uint32_t>(std::time(nullptr));
}

}  // namespace

// The host is kept by reference and asked for its window here and again on closing, so it must
// outlive the document.
CMvMgmtDoc::CMvMgmtDoc(DocumentHost& host) : host_(host) {
    IniFile ini = mirvelIni();
    validationRate_ = static_cast<int>(ini.getInt(kDefaults, "ValidationRate(in Mins)", 720));
    waitingMinutes_ = static_cast<int>(ini.getInt(kDefaults, "Waiting for Topology(in Mins)", 15));
    pollingTime_ = static_cast<int>(ini.getInt(kDefaults, "GlobalPollingTime(in secs)", 20));
    requestBlock_ = OwnedBlock::tracked(GHND, sizeof(stTOPO_REQUEST), kSource, __LINE__);
    families_ = lOpenFamilySet(host.frameWindow());
    collections_ = lOpenCollectionSet(host.frameWindow());
}

CMvMgmtDoc::~CMvMgmtDoc() {
    vCloseMgmtDoc();
}

bool CMvMgmtDoc::OnNewDocument(std::string_view commandLine) {
    auto d = bParseViewCmdLine(commandLine);
    if (!d) return false;
    device_ = *d;
    host_.setTitle(device_.label);
    vSetValidationTimer(true);
    return true;
}

// Stops the timers whether or not they run and clears the flags with them. statisticsTimer_ has to
// follow its timer, because bInstallNodeTable starts no statistics while the flag is set.
void CMvMgmtDoc::killTimers() {
    HWND w = host_.frameWindow();
    for (unsigned id : {kMinuteTimer, kFirstRequestTimer, kPollTimer, kStatisticsTimer})
        PASKOVENKILLTIMER(w, id);
    statisticsTimer_ = false;
    validationTimer_ = false;
}

void CMvMgmtDoc::vSetValidationTimer(bool first) {
    HWND w = host_.frameWindow();
    if (first)
        PASKOVENSETTIMER(w, kFirstRequestTimer, kFirstRequestMs);
    else
        PASKOVENSETTIMER(w, kMinuteTimer, kMinuteMs);
    validationTimer_ = true;
}

HGLOBAL CMvMgmtDoc::hBuildTopoRequest() {
    if (!requestBlock_)
        requestBlock_ = OwnedBlock::tracked(GHND, sizeof(stTOPO_REQUEST), kSource, __LINE__);
    BlockLock b(requestBlock_);
    auto* r = b.record<stTOPO_REQUEST>();
    if (!r) return kNoBlock;
    // The block is reused, so without this a field not set below would keep what the last request
    // left there.
    b.bytes().zero(0, b.size());
    r->address = device_.address;
    r->timeout = static_cast<std::uint16_t>(device_.timeout);
    if (!r->community.assign(device_.readCommunity)) {
        box("The read community does not fit the topology request.");
        return kNoBlock;
    }
    return requestBlock_.get();
}

// The members change only after the start has succeeded, so a failed try leaves the document
// without an open request.
bool CMvMgmtDoc::bSendTopologyRequest(int kind) {
    if (request_ != -1) return false;
    HGLOBAL block = hBuildTopoRequest();
    if (block == kNoBlock) return false;
    int h = iStartTopologyRequest(2, kind & 0xFF, device_.timeout, block);
    if (h < 0) return false;
    request_ = h;
    state_ = nodes::kTopoPending;
    topologyTime_ = now();
    return true;
}

// Once a request is open, the minute timer stops and ticks_ counts half-second polls instead of
// minutes, hence the reset to 0. When nothing was sent, the timers and the count stay as they are.
bool CMvMgmtDoc::bStartTopologyRequest(int kind) {
    if (bSendTopologyRequest(kind)) {
        killTimers();
        ticks_ = 0;
        PASKOVENSETTIMER(host_.frameWindow(), kPollTimer, kPollMs);
        host_.setStatusText(kTextInProgress);
    }
    return true;
}

bool CMvMgmtDoc::validateNow() {
    if (request_ != -1) {
        box("MV-007 : Transaction in progress, please wait...");
        return false;
    }
    return bStartTopologyRequest(2);
}

// Shared by the answered, failed and timed-out request. It does not touch the statistics timer,
// which bInstallNodeTable may have started a moment earlier in the same poll.
void CMvMgmtDoc::finishRequest() {
    vSetValidationTimer(false);
    host_.setStatusText(kTextEmpty);
    ticks_ = 0;
    request_ = -1;
}

// Returns 1 to be polled again and 0 when the request is over. A request may answer twice: a
// cached result is installed and gives 1, and the fresh one that follows is installed and gives 0.
int CMvMgmtDoc::iPollTopology() {
    if (request_ == -1) return 0;
    // After a cached answer the result is not fetched again before it is fresh; otherwise the same
    // data could be installed at every half-second poll.
    if (state_ == nodes::kTopoCached) {
        if (cGetTopologyState(request_) != nodes::kTopoFresh) return 1;
    }
    int state = 0;
    HGLOBAL reply = iGetTopologyResult(request_, &state);
    switch (state) {
        case nodes::kTopoFinished:
        case nodes::kTopoFresh:
            // Cleared before the install, so that the views rebuilt by it see requestOpen() false.
            request_ = -1;
            state_ = state;
            bInstallNodeTable(reply);
            return 0;
        case nodes::kTopoCached:
            state_ = state;
            host_.setStatusText(kTextFromCache);
            bInstallNodeTable(reply, true);
            return 1;
        case nodes::kTopoFailed:
            state_ = state;
            request_ = -1;
            box("MV-003 : Cannot get Topology data.");
            return 0;
        default:
            return 1;
    }
}

void CMvMgmtDoc::iOnDocTimer(unsigned id) {
    HWND w = host_.frameWindow();
    switch (id) {
        case kFirstRequestTimer:
            killTimers();
            bStartTopologyRequest(1);
            break;
        case kPollTimer:
            // All of the document's timers: statistics of a cached answer wait for the
            // fresh one that is still polled for.
            killTimers();
            // Two polls a second make 120 a minute, so the default of 15 minutes gives up at poll
            // 1800. The request is ended by its handle before finishRequest overwrites it with -1.
            if (++ticks_ >= waitingMinutes_ * 120) {
                vEndTopologyRequest(request_);
                finishRequest();
            } else if (iPollTopology() == 1) {
                PASKOVENSETTIMER(w, kPollTimer, kPollMs);
            } else {
                finishRequest();
            }
            break;
        case kMinuteTimer:
            // One tick a minute: the default rate of 720 re-validates after twelve hours. The
            // count restarts even if the request cannot be sent, so the next try comes a full
            // period later.
            if (++ticks_ >= validationRate_) {
                ticks_ = 0;
                bStartTopologyRequest(2);
            }
            break;
        case kStatisticsTimer:
            // One expiry is one round. startStatistics may set the timer again, so timer and flag
            // are cleared before the call.
            PASKOVENKILLTIMER(w, kStatisticsTimer);
            statisticsTimer_ = false;
            startStatistics();
            break;
        default:
            break;
    }
}

void CMvMgmtDoc::startStatistics() {
    if (!table_) return;
    IniFile ini = mirvelIni();
    StatisticsContext c;
    c.window = host_.frameWindow();
    // hostControl leaves the RMON agent it found in rmonAgent_, or a null address when it found
    // none, in which case the device itself is asked.
    c.agent = bIsNetAddressNull(&rmonAgent_) ? device_.address : rmonAgent_;
    c.families = families_;
    c.collections = collections_;
    c.pollingSeconds = pollingTime_;
    c.pollInactive = ini.getInt(kDefaults, "PollInactiveNodes", 0) == 1;
    c.rmonSequence = [](const NETADDRESS& a) {
        return static_cast<int>(rmonIni().getInt("HostControl", formatAddress(a) + ".Index", 1));
    };
    if (iStartStatistics(c, *table_) == 0) return;
    if (ini.getInt(kDefaults, "Fml and Poll", 1) == 1) {
        PASKOVENSETTIMER(host_.frameWindow(), kStatisticsTimer, kStatisticsMs);
        statisticsTimer_ = true;
    } else {
        table_->statisticsToStart = false;  // what has not started by now never will
    }
}

// Takes the reply over: it is freed even when no table comes out, so the caller must not use the
// handle afterwards.
std::unique_ptr<CMvNodeTable> CMvMgmtDoc::pBuildNodeTable(HGLOBAL reply) {
    std::unique_ptr<CMvNodeTable> table = readNodeTable(reply);
    // The reply and its pages are the document's, whatever became of them.
    nodes::vFreeTopoReply(reply);
    if (!table) return nullptr;
    table->vLinkNodesToHubs();
    if (table->segmentType == static_cast<std::uint16_t>(nodes::SegmentType::Ethernet))
        table->vMarkSharedPorts();
    return table;
}

// The head and the page sizes are checked first; only a sound reply gets a table and has its pages
// locked and read.
std::unique_ptr<CMvNodeTable> CMvMgmtDoc::readNodeTable(HGLOBAL reply) {
    std::unique_ptr<CMvNodeTable> table;
    {
        BlockLock head(reply);
        const stTOPO_REPLY* r = head.record<stTOPO_REPLY>();
        if (!r) return nullptr;
        std::size_t pageSlots = (head.size() - sizeof(stTOPO_REPLY)) / 2;
        // The page handles follow the head; a slot beyond the block reads as no page.
        auto pageHandle = [&head](std::size_t p) {
            return toBlock(head.view().le16(sizeof(stTOPO_REPLY) + 2 * p).value_or(0));
        };
        int count = r->count;
        int n = r->addressCount;
        std::size_t size = nodes::topoRecordSize(static_cast<std::size_t>(n));
        std::uint32_t firstPage = pageHandle(0) != kNoBlock ? GlobalSize(pageHandle(0)) : 0;
        // The first page sets the measure for the others, in whole records. With records of 100
        // bytes, a page of 4096 holds 40, and 90 records need (90 + 39) / 40 = 3 pages. A missing
        // first page gives 0, which is refused below.
        std::size_t perPage = firstPage / size;
        std::size_t pages = perPage ? (static_cast<std::size_t>(count) + perPage - 1) / perPage : 0;
        // Refused whole, and the old table stays: a reply without records, with more than
        // 40 pages or 5 addresses a record, or with pages too small for its count.
        bool sound = count > 0 && n >= 0 && n <= static_cast<int>(kMostAddresses) && perPage > 0 &&
                     pages <= static_cast<std::size_t>(kMostPages) && pages <= pageSlots;
        // The last page may be shorter: with 40 a page and 90 records, page 2 needs 90 - 80 = 10
        // records. p * perPage stays below count because pages was rounded up from it, so the
        // subtraction cannot wrap.
        for (std::size_t p = 0; sound && p < pages; ++p) {
            std::size_t want =
                std::min(perPage, static_cast<std::size_t>(count) - p * perPage) * size;
            sound = pageHandle(p) != kNoBlock && GlobalSize(pageHandle(p)) >= want;
        }
        if (sound) {
            table = std::make_unique<CMvNodeTable>();
            if (table->iAllocNodePages(r->segmentType, r->speedCode, count, n) != 0) {
                table.reset();
            } else {
                // Written after the checks and the allocation, so a reply that fails either leaves
                // the values that belong to the table still on show.
                ringNumber_ = r->ringNumber;
                byte4_ = r->segmentByte;
                speedCode_ = r->speedCode;
                segmentType_ = r->segmentType;
                topologyTime_ = r->timeStamp + nodes::kTopoEpochShift;
                byte24_ = r->interfaceByte;
                interface_ = r->interfaceIndex;
                byte25_ = r->slotByte;
                addressCount_ = static_cast<std::uint16_t>(n);
                for (std::size_t p = 0; table && p < pages; ++p) {
                    BlockLock page(pageHandle(p));
                    if (!page) {
                        table.reset();
                        break;
                    }
                    std::size_t first = p * perPage;
                    std::size_t here = std::min(perPage, static_cast<std::size_t>(count) - first);
                    for (std::size_t k = 0; k < here; ++k) {
                        int i = static_cast<int>(first + k);
                        auto rec = page.view().sub(k * size, size);
                        const auto* topo = rec ? rec->record<nodes::stTOPO_RECORD>(0) : nullptr;
                        if (!topo || table->iClearNodeRecord(i) != 0 ||
                            table->iPutTopoRecord(i, rec->span()) != 0)
                            break;
                        if (topo->nodeKind == nodes::kKindAgent) ++table->nmmCount;
                        if (topo->activity == nodes::kActive) ++table->activeCount;
                    }
                }
            }
        }
    }
    return table;
}

bool CMvMgmtDoc::bInstallNodeTable(HGLOBAL reply, bool cached) {
    if (reply == kNoBlock) return false;
    std::unique_ptr<CMvNodeTable> fresh = pBuildNodeTable(reply);
    if (!fresh) {
        box("MV-002 : Not enough memory.");
        return false;
    }
    auto views = host_.views();
    // Tested after the build because pBuildNodeTable also frees the reply. With no view to show
    // it, the new table is dropped and the old one stays.
    if (views.empty()) return true;
    IniFile ini = mirvelIni();
    if (table_)
        CMvNodeTable::vTakeOverState(*table_, *fresh,
                                     ini.getInt(kDefaults, "PollInactiveNodes", 0) == 1);
    // Held to the end of the function, so anything in the views that still points into the old
    // table stays valid while they rebuild.
    std::unique_ptr<CMvNodeTable> old = std::move(table_);
    table_ = std::move(fresh);
    // The order counts: the menus read the table's hubFamily and so come after the classifying,
    // and the views can reach table() and toolMenus() through the document and so come after both.
    vClassifyHubModules(collections_, device_.address, byte4_, *table_);
    menus_ = std::make_unique<CMvToolMenu>();
    menus_->bBuildToolMenus(segmentType_, table_->hubFamily, ini, veltrxIni());
    for (ViewOperations* v : views) v->iRebuildView();
    for (int pane : {kPaneLastValidate, kPaneNmms, kPaneActive, kPaneNodes})
        host_.refreshPane(pane);
    // Has to follow the menus, since hostControl(true) does nothing while menus_ is empty. It also
    // settles rmonAgent_ before the statistics timer can expire.
    hostControl(true);
    // With statistics off no collection starts, and the nodes show their states. A cached
    // answer starts no statistics: the fresh one that is still polled for does.
    bool statistics = ini.getInt(kDefaults, "Fml and Poll", 1) == 1;
    if (!statistics && !statisticsTimer_) table_->statisticsToStart = false;
    if (!cached && !statisticsTimer_ && statistics) {
        PASKOVENSETTIMER(host_.frameWindow(), kStatisticsTimer, kStatisticsMs);
        statisticsTimer_ = true;
        if (resetTime_ == 0) {
            resetTime_ = now();
            host_.refreshPane(kPaneLastReset);
        }
    }
    old.reset();
    return true;
}

// The general setting decides first: YES launches, NO leaves it to the agent's own entry, and
// anything else launches nothing. With ActivateAll at NO, an agent's .Start entry of "yes" still
// launches HOSTCTLON.
void CMvMgmtDoc::hostControl(bool on) {
    if (!menus_ && on) return;
    IniFile rmon = rmonIni();
    std::string all = toUpper(
        rmon.getString("HostControl", on ? "ActivateAll" : "DeActivateAll", "YES").substr(0, 20));
    if (all.empty()) return;
    rmonAgent_ = device_.address;
    // rmonAgent_ goes in as the device's address and may come back as another agent's. This runs
    // before the YES test, so startStatistics has the agent even when nothing is launched.
    if (iSelectServiceAgent(segmentType_, "RmonHostCntl", &rmonAgent_, &rmonA_, &rmonB_,
                            &rmonInterface_) < 0) {
        vClearNetAddress(&rmonAgent_);
        rmonA_ = rmonB_ = 0;
        rmonInterface_ = 0;
        return;
    }
    if (all == "NO")
        all = toUpper(rmon.getString("HostControl",
                                     formatAddress(rmonAgent_) + (on ? ".Start" : ".Stop"), "NO"));
    if (all != "YES") return;
    std::string line =
        veltrxIni().getString("Command Line", on ? "HOSTCTLON" : "HOSTCTLOFF").substr(0, 150);
    // Switching off is part of closing, so a missing line is then reported to the debug output and
    // no box holds up the close.
    if (line.empty()) {
        if (on)
            box("Unknown CmdLine. Please check your VELTRX.INI.");
        else
            debugOutput("Unknow cmdline.\n");
        return;
    }
    LaunchValues v;
    char community[kMaxCommunity + 1] = {};
    std::int16_t timeout = 10;
    v.address = rmonAgent_;
    v.name = device_.name;
    if (bGetAccessParams(&rmonAgent_, 0, kWriteAccess, community, &timeout))
        v.writeCommunity = community;
    if (bGetAccessParams(&rmonAgent_, 0, kReadAccess, community, &timeout))
        v.readCommunity = community;
    v.timeout = timeout;
    // b as slot and port; a is the third number, after the time-out and the interface.
    // b as slot and port, as a byte that names no other interface; the whole index as
    // the interface number.
    v.slot = v.port = nodes::interfaceByteOf(rmonInterface_);
    v.interfaceNumber = rmonInterface_;
    v.qNumber = rmonA_;
    v.segmentType = segmentType_;
    iLaunchTemplate(line, v);
}

void CMvMgmtDoc::onSamples(unsigned message, int id, std::uint16_t event) {
    if (!table_ || id == -1) return;
    const auto& m = vRegisterCollectionMessages();
    std::optional<int> node;
    if (message == m.color)
        node = iOnColorSamples(id, event, *table_);
    else if (message == m.frameProto)
        node = iOnTrafficSamples(id, event, *table_);
    else if (message == m.rmonHost)
        node = iOnRmonHostSamples(id, event, *table_);
    if (!node) return;
    for (ViewOperations* v : host_.views()) v->vInvalidateNode(*node);
}

// The three kinds accepted here end in changeTarget even when no node matched, unless the store
// cannot be opened. The device's title follows kDeviceRecordChanged alone.
void CMvMgmtDoc::iOnDbChange(unsigned kind, std::uint32_t key) {
    if (kind != kDeviceRecordChanged && kind != 5 && kind != 6) return;
    DeviceStore store(DeviceStore::homeStorePath());
    if (!store.ok()) return;
    auto record = store.findByKey(key);
    if (kind == kDeviceRecordChanged && record &&
        bIsSameNetAddress(&record->address, &device_.address)) {
        device_.label = record->name;
        host_.setTitle(device_.label);
    }
    // A node's record: its address and name follow the database at once.
    if (table_ && record) {
        int i = table_->lFindNodeByRecordKey(key);
        // A record made after the last read (the describe dialog makes one for a station
        // the database did not know) belongs to the node at its address.
        if (i == -1 && !bIsNetAddressNull(&record->address)) {
            i = table_->iFindNodeByAddress(record->address);
            if (i != -1) table_->iSetRecordKey(i, key);
        }
        if (i != -1) {
            table_->iSetAddress(i, record->address);
            table_->iSetName(i, record->name);
            for (ViewOperations* v : host_.views()) v->vInvalidateNode(i);
        }
    }
    host_.changeTarget();
}

// Starts the period anew. With a request open no timer is set here; finishRequest does it later.
// Unlike the polling time, the rate is not saved.
void CMvMgmtDoc::setValidationRate(int minutes) {
    validationRate_ = minutes;
    ticks_ = 0;
    if (request_ == -1) {
        PASKOVENKILLTIMER(host_.frameWindow(), kMinuteTimer);
        vSetValidationTimer(false);
    }
}

void CMvMgmtDoc::setPollingTime(int seconds) {
    pollingTime_ = seconds;
    IniFile::update(homeFile("MIRVEL.INI"), [&](IniFile& ini) {
        ini.set(kDefaults, "GlobalPollingTime(in secs)", strprintf("%d", seconds));
    });
    if (table_) vSetPollingTime(seconds, *table_);
}

void CMvMgmtDoc::resetCounters() {
    resetTime_ = now();
    if (table_) vResetCounters(*table_);
}

// May run before the destructor runs it again; the first test then ends the second run. Host
// control is switched off while menus_ still shows that a table was installed, and the table goes
// before the sets its statistics were started with.
void CMvMgmtDoc::vCloseMgmtDoc() {
    if (!requestBlock_ && !table_ && !families_) return;  // closed before
    if (request_ != -1) vEndTopologyRequest(request_);
    request_ = -1;
    killTimers();
    if (menus_) hostControl(false);
    table_.reset();
    menus_.reset();
    requestBlock_.reset();
    if (collections_) vCloseCollectionSet(collections_);
    if (families_) vCloseFamilySet(families_);
    collections_ = families_ = 0;
}

}  // namespace veltrx::nodeview
