// The MIB catalogue: one plain file (MIBCAT.TSV in the home) that maps object names to
// their identifier, value type, size, index and labels, per agent profile, and names the
// device families and agent profiles with what identifies them. The MIB service, the
// request data service, the identification service and the lab all read it, so that no
// identifier is written twice. The format is described in docs/mib-catalogue.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objectid.h"

namespace veltrx::mib {

// How an object travels, as the catalogue names it.
enum class ObjectType : std::uint8_t {
    Integer,
    DisplayString,
    Octets,
    IpAddress,
    MacAddress,
    ObjectIdentifier,
    Counter,
    Gauge,
    TimeTicks,
};
std::optional<ObjectType> parseObjectType(std::string_view text);

// One component of an instance, and where it lies in an instance block.
enum class IndexKind : std::uint8_t {
    Integer,  // 32-bit little-endian at 0
    Slot,     // byte at 4
    Port,     // byte at 5
    Mac,      // 6 bytes at 6
    Address,  // NETADDRESS at 12: its 4 (IP) or 10 (IPX) value bytes
};
std::optional<IndexKind> parseIndexKind(std::string_view text);
const char* indexKindName(IndexKind kind);

struct Label {
    std::int32_t value = 0;
    std::string name;
};

struct MibObject {
    std::string name;
    ObjectId oid;
    ObjectType type = ObjectType::Integer;
    std::uint16_t size = 0;               // the largest value in bytes (text without its NUL)
    std::vector<IndexKind> index;         // empty: a scalar (instance .0)
    std::vector<Label> labels;            // enumerations
    std::vector<std::uint32_t> profiles;  // empty: every profile
    bool writable = false;

    bool scalar() const { return index.empty(); }
    bool inProfile(std::uint32_t profile) const;
    const Label* label(std::int32_t value) const;
    const Label* label(std::string_view name) const;
};

struct DeviceFamily {
    std::int32_t id = 0;
    std::string name;
    std::string key;  // the family's short name, also accepted where the name is
};

struct AgentProfile {
    std::uint32_t id = 0;
    std::int32_t family = 0;
    std::string version;  // software version text
    std::uint32_t code = 0;
    ObjectId sysObjectId;   // identifies the profile: a prefix of the agent's sysObjectID
    std::string descrText;  // and, when not empty, a text that its sysDescr contains
};

class Catalogue {
  public:
    // An error text "FILE:LINE: reason" for the first wrong line.
    static Catalogue load(const std::filesystem::path& path, std::string* error);
    static Catalogue parse(std::string_view text, std::string_view fileName, std::string* error);
    // The catalogue of the home, loaded once per home and process (empty when it cannot
    // be read; the reason then goes to the debug output).
    static const Catalogue& home();

    // The object of that name (any case) for a profile; profile 0 takes the first.
    const MibObject* find(std::string_view name, std::uint32_t profile = 0) const;
    const MibObject* findByOid(std::span<const std::uint32_t> oid) const;
    const DeviceFamily* family(std::string_view name) const;
    const DeviceFamily* family(std::int32_t id) const;
    const AgentProfile* profile(std::uint32_t id) const;
    const AgentProfile* profile(std::int32_t family, std::string_view version) const;
    // The profile whose sysObjectID prefix (the longest) and text match; nullptr when none.
    const AgentProfile* identify(std::span<const std::uint32_t> sysObjectId,
                                 std::string_view sysDescr) const;
    // The profile that a device gets when it answers but matches none.
    const AgentProfile* genericProfile() const;

    const std::vector<MibObject>& objects() const { return objects_; }
    const std::vector<AgentProfile>& profiles() const { return profiles_; }

  private:
    std::vector<MibObject> objects_;
    std::vector<DeviceFamily> families_;
    std::vector<AgentProfile> profiles_;
    std::uint32_t generic_ = 0;
};

// The catalogue's file in the home.
std::filesystem::path cataloguePath();
constexpr const char* kCatalogueFile = "MIBCAT.TSV";

}  // namespace veltrx::mib
