// The records of the topology server that cross a process or a file: the request that
// the server window hands a handler window, the tables that agents answer with, the
// handler's work records (also the .SEG work file's records), and the two map responses
// that the client reads. Every layout is asserted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"
#include "platform/messaging/handles.h"

namespace veltrx::topo {

inline bool sameAddress(const NETADDRESS& a, const NETADDRESS& b) {
    return bIsSameNetAddress(&a, &b) != 0;
}
inline bool isNull(const NETADDRESS& a) {
    return bIsNetAddressNull(&a) != 0;
}
inline bool isValid(const NETADDRESS& a) {
    return bIsNetAddressValid(&a) != 0;
}

// Messages of the server and its handler windows.
constexpr UINT WM_TH_STEP = 1088;     // wParam = step code
constexpr UINT WM_TH_REQUEST = 1091;  // lParam = stAPPREQUEST
constexpr UINT WM_REP_LIST = 1092;    // wParam = discovery window, lParam = list block
constexpr UINT WM_TH_REPLY = 0x8011;  // lParam = response or failed request

constexpr std::uint16_t TH_REQ_SEGMAP = 0x8026;
constexpr std::uint16_t TH_REQ_FNMAP = 0x802A;

enum StepCode : std::uint16_t {
    TH_STEP_GET_ALL_NMM_TABLE = 0x8041,
    TH_STEP_GET_ALL_BRIDGE_TABLE = 0x8043,
    TH_STEP_COMPLETE_TOPOLOGY = 0x8044,
    TH_STEP_SEND_NMM_TABLES = 0x8047,
    TH_STEP_SEND_BRIDGE_TABLES = 0x8049,
};

// Error ids reported to the client (status byte of a failed request, reply list status).
enum TopoError : std::int16_t {
    TOPO_OK = 0,
    TOPO_ERR_BAD_REP_NMM = 202,
    TOPO_ERR_BAD_SYSOBJID = 203,
    TOPO_ERR_NO_TOPOLOGY = 204,
    TOPO_ERR_READ_WORK_FILE = 206,
    TOPO_ERR_CREATE_WORK_FILE = 207,
    TOPO_ERR_POST_MESSAGE = 214,
    TOPO_ERR_INIT = 215,
    TOPO_ERR_BAD_NMM_TABLE = 217,
    TOPO_ERR_TABLE_OVERFLOW = 219,
    TOPO_ERR_NMM_NO_RESPONSE = 220,
    TOPO_ERR_INTERNAL = 222,
};
// The string-table text of an error id, empty when it has none.
const char* topoErrorText(int id);

// Services asked of the translator.
enum Service : std::uint16_t {
    SVC_BEXIL_MS_BRIDGE_TABLE = 4330,
    SVC_BEXIL_MS_RESERVED = 4331,  // never asked; its parameters are those of 4330
    SVC_BEXIL_AGENT_TABLE = 4336,
    SVC_BEXIL_ATTACHMENT_INFO = 4337,
    SVC_BEXIL_MACADDR = 4338,
    SVC_BEXIL_MS_NMM_TABLE = 4339,
    SVC_MS_BEXIL_MACADDR = 4343,
    SVC_BEXIL_SRC_MACADDR_TABLE = 4344,
    SVC_IGNORED_4349 = 4349,
    SVC_BEXIL_CHASSIS_SERIAL_TYPE = 4351,
    SVC_BEXIL_CHASSIS_SERIAL = 4352,
    SVC_NMM_TABLE = 4354,
    SVC_BEXIL_NMM_TABLE = 4355,
    SVC_BEXIL_BRIDGE_TABLE = 4356,
    SVC_BRIDGE_TABLE = 4357,
    SVC_SYS_OBJECT_ID = 4417,
};

constexpr std::size_t kHeaderSize = 288;  // the long translator header
constexpr std::size_t kCommunitySize = 80;
constexpr std::size_t kMaxCommunityText = 25;

// The request of the server window to a handler window (299 bytes).
struct stAPPREQUEST {
    std::uint8_t format;  // 0: the 288-byte header form
    LeUint16 hwndServer;
    LeUint16 clientId;
    LeUint16 requestCode;
    std::uint8_t unused7[10];
    LeUint16 word17;  // 1
    LeUint16 word19;  // 1
    LeUint16 word21;  // 0
    std::uint8_t status;
    std::uint8_t unused24;
    LeUint16 timeout;
    std::uint8_t unused27[6];
    LeUint16 responseSize;  // in a response: its size (low word)
    NETADDRESS agent;
    LeUint16 paramSize;
    char community[kCommunitySize];
    std::uint8_t unused128[92];
    NETADDRESS repNMM;
    NETADDRESS target;
    NETADDRESS third;
    std::uint8_t unused253[29];
    LeUint16 responseCode;
    std::uint8_t unused284[4];
    NETADDRESS knownSegment;  // the list of known segment names; the server's ends at once
};
static_assert(sizeof(stAPPREQUEST) == 299 && alignof(stAPPREQUEST) == 1);
static_assert(offsetof(stAPPREQUEST, status) == 23 && offsetof(stAPPREQUEST, community) == 48 &&
              offsetof(stAPPREQUEST, repNMM) == 220 && offsetof(stAPPREQUEST, target) == 231 &&
              offsetof(stAPPREQUEST, responseCode) == 282 &&
              offsetof(stAPPREQUEST, knownSegment) == kHeaderSize);

// The head that both responses share after the 288-byte header.
struct stMAPHEAD {
    LeUint32 creationTime;
    LeUint16 format;  // 2
    std::uint8_t reserved;
    std::uint8_t count;  // bridges (FN map) or entries (segment map)
};
static_assert(sizeof(stMAPHEAD) == 8 && alignof(stMAPHEAD) == 1);
constexpr std::size_t kMapHeadOffset = kHeaderSize;
constexpr std::size_t kMapBodyOffset = kHeaderSize + sizeof(stMAPHEAD);  // 296

// One entry of an NMM table (plain form).
struct stNMMTABLE {
    std::uint8_t bySlot;
    std::uint8_t byPort;
    NETADDRESS lpNMMIPAddress;
    std::uint8_t mac[6];
    std::uint8_t byChassisType;
    std::uint8_t byBackplaneType;
    std::uint8_t byLocalSegment;
    std::uint8_t byNumberOfNMMSeen;
    std::uint8_t bySlotType;
    std::uint8_t byNumNMMLinks;
    std::uint8_t byNMMStatus;
};
static_assert(sizeof(stNMMTABLE) == 26 && alignof(stNMMTABLE) == 1);
constexpr std::size_t kNMMTableCountOffset = 314;
constexpr std::size_t kNMMTableEntriesOffset = 316;
constexpr std::size_t kBexilNMMEntriesOffset = 327;
constexpr std::size_t kBexilNMMEntrySize = 37;

// One entry of a bridge table (plain form).
struct stTH_LOCBRIDGETABLE {
    NETADDRESS lpBridgeIPAddress;
    LeUint16 wBridgeNumber;
    std::uint8_t byBridgeMacAddr[6];
    std::uint8_t byBridgeType;
    std::uint8_t byBridgeStatus;  // 3 = standby
    std::uint8_t byHeardSlotNumber;
    std::uint8_t byHeardPortNumber;
    std::uint8_t byHeardSlotModTyp;
    std::uint8_t byHelloPortNumber;
    std::uint8_t byHelloPortType;
    std::uint8_t byHelloPortStatus;
    std::uint8_t byCompMacAddress1[6];
    std::uint8_t byCompMacAddress2[6];
};
static_assert(sizeof(stTH_LOCBRIDGETABLE) == 39 && alignof(stTH_LOCBRIDGETABLE) == 1);
constexpr std::size_t kBridgeCountOffset = 310;
constexpr std::size_t kBridgeEntriesOffset = 312;
constexpr std::uint8_t kBridgeStandby = 3;

// The topology record of one NMM; also the record of the .SEG work file.
struct stTH_NMM_TOPDATA {
    NETADDRESS lpIPAddress;
    std::uint8_t MacAddress[6];
    std::uint8_t byNMMIndex;
    NETADDRESS lpParentIPAddress;
    std::uint8_t ParentMacAddress[6];
    std::uint8_t byLevel;
    std::uint8_t byOwnSlot;
    std::uint8_t byOwnPort;
    std::uint8_t byOwnSlotType;
    std::uint8_t byParentSlot;
    std::uint8_t byParentPort;
    std::uint8_t byParentSlotType;
    std::uint8_t AutoSegmentNumber;
    std::uint8_t AutoParentSegNumb;
    std::uint8_t ChassisType;
    std::uint8_t BackplaneType;
    std::uint8_t NumChildNMM;
    LeUint16 wFirstAncestor;
    LeUint16 wCurrentAncestor;
    std::uint8_t reserved;
};
static_assert(sizeof(stTH_NMM_TOPDATA) == 52 && alignof(stTH_NMM_TOPDATA) == 1);
static_assert(offsetof(stTH_NMM_TOPDATA, byLevel) == 35 &&
              offsetof(stTH_NMM_TOPDATA, AutoSegmentNumber) == 42 &&
              offsetof(stTH_NMM_TOPDATA, wFirstAncestor) == 47);

// One entry of the ID table, sorted by address.
struct stTH_NMM_IDTABLE {
    NETADDRESS lpIPAddress;
    std::uint8_t byNMMIndex;
    std::uint8_t byHasSentNMMTable;  // flag 1
    std::uint8_t byHasNTTimedOut;    // flag 4
    std::uint8_t HaveCheckedStatus;  // flag 3
    std::uint8_t HasSentBridgeTabl;  // flag 2
    std::uint8_t HasBTTimedOut;      // flag 5
    std::uint8_t IsBexil;            // flag 6
    std::uint8_t MultiSegment;       // flag 7
};
static_assert(sizeof(stTH_NMM_IDTABLE) == 19 && alignof(stTH_NMM_IDTABLE) == 1);

struct stTH_NMM_LINKLIST {
    NETADDRESS lpIPAddress;
    std::uint8_t byOwnSlot;
    std::uint8_t byOwnPort;
    NETADDRESS lpParentIPAddress;
    std::uint8_t byParentSlot;
    std::uint8_t byParentPort;
    std::uint8_t byLinkIndex;
    std::uint8_t byPrevLinkIndex;
    std::uint8_t byNextLinkIndex;
    std::uint8_t byDelLevel;
    std::uint8_t byHasBoxParent;
    std::uint8_t byAutoSegNum;
};
static_assert(sizeof(stTH_NMM_LINKLIST) == 32 && alignof(stTH_NMM_LINKLIST) == 1);

constexpr std::size_t kHubLevels = 31;
struct stTH_LINKHEAD {
    struct Level {
        std::uint8_t count;
        std::uint8_t first;
    } level[kHubLevels];
};
static_assert(sizeof(stTH_LINKHEAD) == 62 && alignof(stTH_LINKHEAD) == 1);

struct stTH_SEGMENTTABLE {
    std::uint8_t AutoSegmentNumber;
    NETADDRESS SegConnectNMM;
    std::uint8_t SegConnectSlot;
    std::uint8_t SegConnectPort;
    std::uint8_t SegConnectModType;
    std::uint8_t SegmentTempIP;
    std::uint8_t MultiDropPort;
};
static_assert(sizeof(stTH_SEGMENTTABLE) == 17 && alignof(stTH_SEGMENTTABLE) == 1);

struct stTH_LINKSIDE {
    std::uint8_t SegmentNumber;
    NETADDRESS BridgeIP;
    std::uint8_t BridgePhysicalAdr[6];
    std::uint8_t BridgeType;
    std::uint8_t BridgeStatus;
    NETADDRESS lpConnectNMM;
    std::uint8_t ConnectSlot;
    std::uint8_t ConnectPort;
    std::uint8_t ConnectMod;
    std::uint8_t BrPortNumber;
    std::uint8_t BrPortType;
    std::uint8_t BrPortStatus;
};
static_assert(sizeof(stTH_LINKSIDE) == 37 && alignof(stTH_LINKSIDE) == 1);

struct stTH_SEGMENTLINK {
    stTH_LINKSIDE a;
    stTH_LINKSIDE b;
    std::uint8_t MultiDropPort;
    std::uint8_t ExtendedLink;
};
static_assert(sizeof(stTH_SEGMENTLINK) == 76 && alignof(stTH_SEGMENTLINK) == 1);

struct stTHNMMANCESTOR {
    NETADDRESS lpIPAddress;
    std::uint8_t bySlot;
    std::uint8_t byPort;
    std::uint8_t bySlotType;
    LeUint16 wNextAncestor;
};
static_assert(sizeof(stTHNMMANCESTOR) == 16 && alignof(stTHNMMANCESTOR) == 1);

// The flat-network map: bridge records of 21 bytes plus 31 per port.
struct stFNBRIDGEHEAD {
    std::uint8_t byBridgeNumber;
    NETADDRESS lpIPAddress;
    std::uint8_t mac[6];
    std::uint8_t byBridgeType;
    std::uint8_t byBridgeStatus;
    std::uint8_t byBridgePortCount;
};
static_assert(sizeof(stFNBRIDGEHEAD) == 21 && alignof(stFNBRIDGEHEAD) == 1);

struct stFNBRIDGEPORT {
    std::uint8_t byPortNumber;
    std::uint8_t byPortType;
    std::uint8_t byPortStatus;
    NETADDRESS lpPortSegmentIP;
    std::uint8_t reserved[3];
    NETADDRESS lpIntConnIPAddr;
    std::uint8_t byIntConnSlot;
    std::uint8_t byIntConnPort;
    std::uint8_t byIntConnModType;
};
static_assert(sizeof(stFNBRIDGEPORT) == 31 && alignof(stFNBRIDGEPORT) == 1);

// A work record of the FN map builder: one bridge with exactly two ports (83 bytes).
struct stFNWORKRECORD {
    stFNBRIDGEHEAD head;
    stFNBRIDGEPORT port[2];
};
static_assert(sizeof(stFNWORKRECORD) == 83 && alignof(stFNWORKRECORD) == 1);

// One entry of a segment map response.
struct stSEGMAPENTRY {
    std::uint8_t Level;
    std::uint8_t mac[6];
    NETADDRESS NetAddr;
    LeUint32 SrcIndx;
    std::uint8_t OwnSlot;
    std::uint8_t OwnPort;
    std::uint8_t OwnSlotType;
    std::uint8_t parentMac[6];
    NETADDRESS ParentIPAddress;
    std::uint8_t ParentSlot;
    std::uint8_t ParentPort;
    std::uint8_t ParentSlotType;
    std::uint8_t NMMStatus;
    std::uint8_t ChassisType;
    std::uint8_t BackplaneType;
    std::uint8_t DeviceType;  // 1 = box
    std::uint8_t DelLevel;
    LeUint16 oid[40];
};
static_assert(sizeof(stSEGMAPENTRY) == 130 && alignof(stSEGMAPENTRY) == 1);
static_assert(offsetof(stSEGMAPENTRY, ParentIPAddress) == 31 &&
              offsetof(stSEGMAPENTRY, DeviceType) == 48 && offsetof(stSEGMAPENTRY, oid) == 50);
constexpr std::size_t kSegMapStartSize = 426;

// The reply list handed to the client: status and count, then count 16-bit handles.
struct stTOPOREPLYLIST {
    LeInt16 status;
    LeUint16 count;
};
static_assert(sizeof(stTOPOREPLYLIST) == 4 && alignof(stTOPOREPLYLIST) == 1);
constexpr std::size_t kReplyHandlesOffset = sizeof(stTOPOREPLYLIST);  // 16-bit handles follow

}  // namespace veltrx::topo
