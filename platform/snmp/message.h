// SNMP version 1 messages (RFC 1157): the requests that the suite sends, the responses
// and traps that it reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/core/objectid.h"
#include "platform/snmp/ber.h"

namespace veltrx::snmp {

enum class PduType : std::uint8_t {
    GetRequest = 0xA0,
    GetNextRequest = 0xA1,
    GetResponse = 0xA2,
    SetRequest = 0xA3,
    Trap = 0xA4,
};

enum class ErrorStatus : std::int32_t {
    NoError = 0,
    TooBig = 1,
    NoSuchName = 2,
    BadValue = 3,
    ReadOnly = 4,
    GenErr = 5,
};

enum class GenericTrap : std::int32_t {
    ColdStart = 0,
    WarmStart = 1,
    LinkDown = 2,
    LinkUp = 3,
    AuthenticationFailure = 4,
    EgpNeighborLoss = 5,
    EnterpriseSpecific = 6,
};

// A value as it travels: its tag and, by tag, a number, bytes or an identifier.
struct Value {
    std::uint8_t tag = tag::kNull;
    std::int64_t number = 0;          // INTEGER (signed), Counter, Gauge, TimeTicks
    std::vector<std::uint8_t> bytes;  // OCTET STRING, Opaque, IpAddress, and unknown tags
    ObjectId oid;                     // OBJECT IDENTIFIER

    static Value null() { return {}; }
    static Value integer(std::int32_t v) { return {tag::kInteger, v, {}, {}}; }
    static Value unsignedOf(std::uint8_t t, std::uint32_t v) { return {t, v, {}, {}}; }
    static Value octets(std::vector<std::uint8_t> b, std::uint8_t t = tag::kOctetString) {
        return {t, 0, std::move(b), {}};
    }
    static Value text(std::string_view s) {
        return octets(std::vector<std::uint8_t>(s.begin(), s.end()));
    }
    static Value ipAddress(std::array<std::uint8_t, 4> a) {
        return {tag::kIpAddress, 0, {a.begin(), a.end()}, {}};
    }
    static Value objectId(ObjectId id) { return {tag::kObjectId, 0, {}, std::move(id)}; }
    bool operator==(const Value&) const = default;
};

struct VarBind {
    ObjectId name;
    Value value;
    bool operator==(const VarBind&) const = default;
};

struct Pdu {
    PduType type = PduType::GetRequest;
    // Requests and responses.
    std::int32_t requestId = 0;
    std::int32_t errorStatus = 0;
    std::int32_t errorIndex = 0;
    // Traps.
    ObjectId enterprise;
    std::array<std::uint8_t, 4> agentAddress{};
    std::int32_t genericTrap = 0;
    std::int32_t specificTrap = 0;
    std::uint32_t timeStamp = 0;

    std::vector<VarBind> varbinds;
    bool operator==(const Pdu&) const = default;
};

struct Message {
    std::int32_t version = 0;  // 0 is SNMP version 1
    std::string community;     // bytes
    Pdu pdu;
    bool operator==(const Message&) const = default;
};

// The largest message the suite reads: the receive buffer of the request engine.
constexpr std::size_t kMaxMessageSize = 2048;

// nullopt when an identifier or value cannot be encoded.
std::optional<std::vector<std::uint8_t>> encode(const Message& message);

enum class DecodeError {
    None,
    NotAMessage,  // not one well-formed SEQUENCE, or trailing bytes
    BadVersion,   // not version 1
    BadPdu,       // unknown PDU type or a malformed field
    BadVarBind,   // a malformed variable binding
};
// Decodes one whole message; every length is checked against its parent.
std::optional<Message> decode(ByteView bytes, DecodeError* error = nullptr);
const char* describe(DecodeError error);

}  // namespace veltrx::snmp
