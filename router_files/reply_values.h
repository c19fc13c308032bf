// The values of a reply block of the agent server, read through the varbind list that
// describes them: per row, each object's name, its display text (with the enumeration
// label where it has one) and, for numbers, the value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messaging/handles.h"

namespace veltrx::dravole {

struct ReplyValue {
    std::string name;
    std::string text;
    std::optional<std::uint32_t> number;  // integers as their 32-bit unsigned value
};
using ReplyRow = std::vector<ReplyValue>;

struct ReplyValues {
    bool readable = false;  // the block and its list could be read
    std::vector<ReplyRow> rows;

    // The first value of that object in a row; null for none.
    static const ReplyValue* find(const ReplyRow& row, std::string_view name);
    const ReplyValue* first(std::string_view name) const;
};

// walk: the block holds a row count and rows; otherwise one row. The block stays.
ReplyValues readReply(veltrx::HGLOBAL block, bool walk);

// Status words of the agent server that a caller tells apart.
bool isNoAnswer(std::uint16_t status);
// A walk that filled its result area: it goes on from its last row.
bool isAreaFull(std::uint16_t status);
// A walk that ran past the agent's last object: what it holds is complete.
bool isEndOfView(std::uint16_t status);

}  // namespace veltrx::dravole
