// Which table a pop-up shows, from TBLPOPUP.INI: a group section maps a device type and
// software version to a table section; the table section names the grid's columns and
// the request groups whose objects are walked. A TBLDESC block is built from it for each
// pop-up: the tag's head, both groups, and one TBLCOLUMN a column.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/core/bytes.h"
#include "platform/messaging/blocks.h"
#include "platform/messaging/handles.h"
#include "services/mib/records.h"

namespace veltrx::kestova {

constexpr std::size_t kCommunityField = 26;
constexpr std::size_t kNameField = 40;  // labels, object names, section and group names
constexpr std::size_t kGroupField = 400;
constexpr std::size_t kColumnLineLimit = 79;
constexpr std::size_t kGroupLineLimit = 119;
constexpr std::size_t kMostColumns = 50;  // the "N/A" row of 200 bytes

// The head of a pop-up's tag, byte for byte the start of its TBLDESC.
struct TAGHEAD {
    LeUint16 wRequest;
    NETADDRESS naDevice;
    FixedText<kCommunityField> szReadCommunity;
    FixedText<kCommunityField> szWriteCommunity;
    LeInt16 nTimeout;
    FixedText<kNameField> szGroup;
    FixedText<kNameField> szTitle;
    INSTANCEBLOCK ibStart;  // A: start instance of both walks
    INSTANCEBLOCK ibEnd;    // B: end instance of both walks
};
static_assert(sizeof(TAGHEAD) == 251 && alignof(TAGHEAD) == 1);

struct TBLCOLUMN {
    FixedText<kNameField> szLabel;
    FixedText<kNameField> szObject;
};
static_assert(sizeof(TBLCOLUMN) == 80 && alignof(TBLCOLUMN) == 1);

struct TBLDESC {
    TAGHEAD head;
    FixedText<kGroupField> szGroup1;  // names separated by newlines
    FixedText<kGroupField> szGroup2;
    LeUint16 wGroup1Count;
    LeUint16 wGroup2Count;
    LeUint16 wColumns;
    // followed by wColumns TBLCOLUMN
};
static_assert(sizeof(TBLDESC) == 1057 && alignof(TBLDESC) == 1);
static_assert(offsetof(TBLDESC, szGroup1) == 251 && offsetof(TBLDESC, wGroup1Count) == 1051);

constexpr std::uint32_t descSize(std::size_t columns) {
    return static_cast<std::uint32_t>(sizeof(TBLDESC) + sizeof(TBLCOLUMN) * columns);
}

// A locked description block read whole: its head and the columns it counts; empty when
// the block cannot hold them.
struct TableDescView {
    const TBLDESC* desc = nullptr;
    std::span<const TBLCOLUMN> columns;
    explicit operator bool() const { return desc != nullptr; }
};
TableDescView readTableDesc(ByteView block);

// An entry that the fields cannot hold: its section and key, for the message.
struct TooLong {
    std::string section;
    std::string key;
};

// The path of TBLPOPUP.INI in the program's module directory (the bare name when that
// cannot be had), kept program-wide for the lookups below.
void vMakeIniPath(const char* fileName = "TBLPOPUP.INI");
const std::filesystem::path& tblPopupPath();

// The table section of a device type and version: its length (0 none) and out the name.
// A name longer than the field is refused (tooLong set).
std::int16_t iLookupTableSection(const std::string& group, const std::string& deviceType,
                                 const std::string& version, std::string& section,
                                 TooLong* tooLong = nullptr);
// The description block of a table section (none: not usable, tooLong set when an entry
// did not fit its field).
OwnedBlock hBuildTableDesc(const std::string& section, const TAGHEAD& head,
                           TooLong* tooLong = nullptr);
// "TotalGrps", with both groups (untouched when it is 0); -1 when a group does not fit.
std::int16_t iReadRequestGroups(const std::string& section, std::string& group1,
                                std::string& group2, TooLong* tooLong = nullptr);
std::int16_t iCountObjectNames(const char* text);

}  // namespace veltrx::kestova
