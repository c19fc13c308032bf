// The requests of the pop-ups: a group pop-up (a table of a group's values), an activity
// pop-up (their rates) and a recorder (their rates over time), as the node view and the
// statistic panel write them. Texts are cut to their fields; a community must fit whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/core/netaddress.h"

namespace veltrx::popups {

using veltrx::FixedText;
using veltrx::LeInt16;
using veltrx::LeUint16;
using veltrx::LeUint32;

struct stRECT16 {
    LeInt16 left, top, right, bottom;
};
static_assert(sizeof(stRECT16) == 8 && alignof(stRECT16) == 1);

struct stGROUP_POPUP {
    LeUint16 window;  // +0: the main frame (or the panel)
    stRECT16 chart;   // +2: a panel cell's chart rectangle
    NETADDRESS address;
    std::uint8_t zero21[27];
    FixedText<60> label;  // +48
    FixedText<27> group;  // +108
    LeUint16 show;        // +135
    std::uint8_t zero137[12];
    LeUint16 segmentType;  // +149
    LeUint16 zero151;
    LeUint16 kindCode;       // +153
    LeUint16 interface;      // +155: with interfaceHigh, the whole interface index
    LeUint16 interfaceHigh;  // +157
    std::uint8_t slot;       // +159
    std::uint8_t port;
    std::uint8_t mac[6];  // +161
    std::uint8_t zero167[23];
    std::uint8_t interfaceLess1;  // +190 (a chart cell)
    std::uint8_t zero191[7];
    std::uint8_t interfaceByte2;  // +198
    std::uint8_t zero199[2];
    std::uint8_t interface201;
    std::uint8_t interfaceByte2b;
    std::uint8_t segmentByte;  // +203
    std::uint8_t interface204;
    std::uint8_t zero205[2];
    LeInt16 identify;         // +207
    LeUint16 timeout;         // +209
    FixedText<52> community;  // +211
    LeUint16 distribution;    // +263 (a chart cell: its group number)
    LeUint16 cellFlag;        // +265 (a chart cell: 1)
    // +267: a chart cell of a service agent, whose +155 stays 0: the agent's whole
    // interface index beside its byte at +201.
    LeUint32 serviceInterface;
    LeUint16 zero271;
};
static_assert(sizeof(stGROUP_POPUP) == 273 && alignof(stGROUP_POPUP) == 1);
static_assert(offsetof(stGROUP_POPUP, serviceInterface) == 267);
static_assert(offsetof(stGROUP_POPUP, label) == 48 && offsetof(stGROUP_POPUP, show) == 135 &&
              offsetof(stGROUP_POPUP, segmentType) == 149 && offsetof(stGROUP_POPUP, slot) == 159 &&
              offsetof(stGROUP_POPUP, interfaceLess1) == 190 &&
              offsetof(stGROUP_POPUP, interfaceByte2) == 198 &&
              offsetof(stGROUP_POPUP, identify) == 207 &&
              offsetof(stGROUP_POPUP, community) == 211 &&
              offsetof(stGROUP_POPUP, distribution) == 263);

struct stRECORDER_POPUP {
    LeUint16 window;
    stRECT16 chart;
    NETADDRESS address;  // +10
    std::uint8_t zero21[27];
    FixedText<72> label;   // +48
    LeUint16 segmentType;  // +120
    LeUint16 zero122;
    LeUint16 kindCode;       // +124
    LeUint16 interface;      // +126: with interfaceHigh, the whole interface index
    LeUint16 interfaceHigh;  // +128
    std::uint8_t slot;       // +130
    std::uint8_t port;
    std::uint8_t mac[6];  // +132
    std::uint8_t zero138[31];
    std::uint8_t interfaceByte2;  // +169
    std::uint8_t zero170[2];
    std::uint8_t interface172;
    std::uint8_t interfaceByte2b;
    std::uint8_t segmentByte;  // +174
    std::uint8_t interface175;
    std::uint8_t zero176[2];
    LeUint16 group;  // +178
    std::uint8_t zero180[6];
    LeUint16 timeout;         // +186
    FixedText<26> community;  // +188
    LeUint16 cellFlag;        // +214
    std::uint8_t zero216[4];
    LeUint16 zero220;
};
static_assert(sizeof(stRECORDER_POPUP) == 222 && alignof(stRECORDER_POPUP) == 1);
static_assert(offsetof(stRECORDER_POPUP, segmentType) == 120 &&
              offsetof(stRECORDER_POPUP, slot) == 130 &&
              offsetof(stRECORDER_POPUP, interfaceByte2) == 169 &&
              offsetof(stRECORDER_POPUP, group) == 178 &&
              offsetof(stRECORDER_POPUP, community) == 188 &&
              offsetof(stRECORDER_POPUP, cellFlag) == 214);

struct stACTIVITY_POPUP {
    LeUint16 window;
    NETADDRESS address;  // +2
    std::uint8_t zero13[27];
    FixedText<72> label;   // +40
    LeUint16 segmentType;  // +112
    LeUint16 zero114;
    LeUint16 kindCode;       // +116
    LeUint16 interface;      // +118: with interfaceHigh, the whole interface index
    LeUint16 interfaceHigh;  // +120
    std::uint8_t slot;       // +122
    std::uint8_t port;
    std::uint8_t mac[6];  // +124
    std::uint8_t zero130[31];
    std::uint8_t interfaceByte2;  // +161
    std::uint8_t zero162[2];
    std::uint8_t interface164;
    std::uint8_t interfaceByte2b;
    std::uint8_t segmentByte;  // +166
    std::uint8_t interface167;
    std::uint8_t zero168[2];
    LeUint16 group;  // +170
    std::uint8_t zero172[2];
    LeUint16 timeout;         // +174
    FixedText<26> community;  // +176
};
static_assert(sizeof(stACTIVITY_POPUP) == 202 && alignof(stACTIVITY_POPUP) == 1);
static_assert(offsetof(stACTIVITY_POPUP, label) == 40 && offsetof(stACTIVITY_POPUP, slot) == 122 &&
              offsetof(stACTIVITY_POPUP, interfaceByte2) == 161 &&
              offsetof(stACTIVITY_POPUP, group) == 170 &&
              offsetof(stACTIVITY_POPUP, community) == 176);

// A descriptor's interface index is 32-bit over its interface word and the word after it;
// the interface bytes further on hold it only when it is below 256, and 0 otherwise.
template <typename D>
void putInterface(D& d, std::uint32_t index) {
    d.interface = static_cast<std::uint16_t>(index);
    d.interfaceHigh = static_cast<std::uint16_t>(index >> 16);
}
template <typename D>
std::uint32_t interfaceOf(const D& d) {
    return d.interface.get() | static_cast<std::uint32_t>(d.interfaceHigh.get()) << 16;
}

// The texts of a request: the label is cut to its field; false when the community does not
// fit whole (the request must then not be sent).
template <typename D>
bool bPutRequestTexts(D& d, std::string_view label, std::string_view community) {
    d.label.assign(label);
    return d.community.assign(community);
}

}  // namespace veltrx::popups
