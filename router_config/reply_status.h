// What a reply of the agent server says about a set: read from its translator request
// block (the translator's status and the agent's error index) and the value of its first
// object as the block holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/messaging/handles.h"

namespace veltrx::tolv {

enum class ReplyKind {
    Answered,      // the agent took the set
    AgentError,    // status 0 with an error index: the answer names an object in error
    NoAnswer,      // status 3: the time-out ran out
    NotSupported,  // status 52: noSuchName, the agent lacks the object
    OtherError,    // any other status: the agent's other errors, or a failed request
};

ReplyKind classifyReply(std::uint8_t translatorStatus, std::uint8_t errorIndex);

struct SetReply {
    ReplyKind kind = ReplyKind::OtherError;
    std::optional<std::string> firstValue;  // the raw bytes of a text value
};

// nullopt when the block cannot be read; the block stays with the caller.
std::optional<SetReply> readSetReply(HGLOBAL block);

}  // namespace veltrx::tolv
