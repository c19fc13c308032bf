/*
 * Reads a tab-separated catalogue into families, agent profiles and objects, and answers lookups
 * on them. Parsing goes line by line through a Reader, which checks each line against what earlier
 * lines have already added, so families must come before their profiles and profiles before the
 * objects that list them. The first wrong line discards the whole catalogue. Lookups scan the
 * vectors in file order and return pointers into them, which stay good only as long as the
 * catalogue does.
 */
#include "services/mib/catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <memory>

#include "platform/core/diagnostics.h"
#include "platform/core/files.h"
#include "platform/core/home.h"
#include "platform/core/text.h"

namespace veltrx::mib {
namespace {

// Empty pieces are kept, so "a,,b" gives three parts and an empty text gives one empty part;
// callers may therefore read the first part without a check. The parts are views into the text
// given, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The whole text must be a number that fits T: "12x", an empty text and 70000 for a 16-bit T all
// give nullopt.
template <typename T>
std::optional<T> number(std::string_view text) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

struct TypeName {
    ObjectType type;
    const char* name;
};
constexpr std::array kTypeNames{
    TypeName{ObjectType::Integer, "integer"},       TypeName{ObjectType::DisplayString, "string"},
    TypeName{ObjectType::Octets, "octets"},         TypeName{ObjectType::IpAddress, "ipaddress"},
    TypeName{ObjectType::MacAddress, "macaddress"}, TypeName{ObjectType::ObjectIdentifier, "oid"},
    TypeName{ObjectType::Counter, "counter"},       TypeName{ObjectType::Gauge, "gauge"},
    TypeName{ObjectType::TimeTicks, "timeticks"},
};
struct IndexName {
    IndexKind kind;
    const char* name;
};
// Parsing and indexKindName share this table, so a name written by one is read back by the other.
constexpr std::array kIndexNames{
    IndexName{IndexKind::Integer, "integer"}, IndexName{IndexKind::Slot, "slot"},
    IndexName{IndexKind::Port, "port"},       IndexName{IndexKind::Mac, "mac"},
    IndexName{IndexKind::Address, "address"},
};

// The largest value of a type without a size of its own.
std::uint16_t defaultSize(ObjectType t) {
    switch (t) {
        case ObjectType::DisplayString:
        case ObjectType::Octets:
            return 255;
        case ObjectType::IpAddress:
            return 4;
        case ObjectType::MacAddress:
            return 6;
        case ObjectType::ObjectIdentifier:
            return 40;  // sub-ids
        // Integer, Counter, Gauge and TimeTicks come here, as 32-bit values.
        default:
            return 4;
    }
}

// Checks one line at a time and appends its record only after every check has passed. The error
// pointer may be null, in which case only the false result tells of the failure.
class Reader {
  public:
    Reader(std::string_view file, std::string* error) : file_(file), error_(error) {}

    // Always returns false, so that a check can record its reason and leave in one statement.
    bool fail(std::size_t line, const std::string& why) {
        if (error_)
            *error_ = strprintf("%s:%zu: %s", std::string(file_).c_str(), line, why.c_str());
        return false;
    }

    bool family(std::size_t line, const std::vector<std::string_view>& f, Catalogue& c,
                std::vector<DeviceFamily>& out) {
        (void)c;
        // The counts include the leading keyword, so three fields are a family without a key and
        // four are one with it.
        if (f.size() != 3 && f.size() != 4)
            return fail(line, "a family line has a name, an id and a key");
        auto id = number<std::int32_t>(f[2]);
        if (!id || *id <= 0) return fail(line, "the family id is not a positive number");
        out.push_back({*id, std::string(f[1]), f.size() == 4 ? std::string(f[3]) : std::string()});
        return true;
    }

    bool profile(std::size_t line, const std::vector<std::string_view>& f,
                 const std::vector<DeviceFamily>& families, std::vector<AgentProfile>& out,
                 std::uint32_t& generic) {
        if (f.size() != 7)
            return fail(line, "a profile line has id, family, version, code, sysObjectID, text");
        AgentProfile p;
        auto id = number<std::uint32_t>(f[1]);
        auto code = number<std::uint32_t>(f[4]);
        if (!id || *id == 0) return fail(line, "the profile id is not a positive number");
        if (!code) return fail(line, "the profile code is not a number");
        // Only the family's name is compared here, not its key, and the family line must already
        // have been read.
        auto fam = std::find_if(families.begin(), families.end(),
                                [&](const DeviceFamily& d) { return equalsNoCase(d.name, f[2]); });
        if (fam == families.end()) return fail(line, "unknown family " + std::string(f[2]));
        p.id = *id;
        p.family = fam->id;
        p.version = std::string(f[3]);
        p.code = *code;
        // A star marks the profile for devices that match no other: it keeps an empty sysObjectID
        // and its id is remembered in generic.
        if (f[5] == "*") {
            generic = p.id;
        } else {
            auto oid = parseObjectId(f[5]);
            if (!oid) return fail(line, "the sysObjectID is not an object identifier");
            p.sysObjectId = *oid;
        }
        // A dash leaves the text empty, and identify then goes by the sysObjectID alone.
        if (f[6] != "-") p.descrText = std::string(f[6]);
        // Ids must be unique because objects refer to profiles by id and a lookup by id stops at
        // the first match.
        for (const auto& q : out)
            if (q.id == p.id) return fail(line, "profile id given twice");
        out.push_back(std::move(p));
        return true;
    }

    bool object(std::size_t line, const std::vector<std::string_view>& f,
                const std::vector<AgentProfile>& profiles, std::vector<MibObject>& out) {
        if (f.size() != 9)
            return fail(line,
                        "an object line has name, oid, type, size, index, access, labels, "
                        "profiles");
        MibObject o;
        o.name = std::string(f[1]);
        if (o.name.empty()) return fail(line, "the object has no name");
        auto oid = parseObjectId(f[2]);
        if (!oid || oid->size() < 2)
            return fail(line, "the identifier is not an object identifier");
        o.oid = *oid;
        auto type = parseObjectType(f[3]);
        if (!type) return fail(line, "unknown type " + std::string(f[3]));
        o.type = *type;
        // A dash takes the size from the type; a size written out replaces it, even for types of
        // fixed length.
        if (f[4] == "-") {
            o.size = defaultSize(o.type);
        } else {
            auto size = number<std::uint16_t>(f[4]);
            if (!size || *size == 0 || *size > 1023) return fail(line, "the size is not 1 to 1023");
            o.size = *size;
        }
        // The order of the kinds is kept as written. An empty field is not a scalar: it splits
        // into one empty part, which is an unknown index.
        if (f[5] != "scalar") {
            for (auto part : split(f[5], ',')) {
                auto kind = parseIndexKind(part);
                if (!kind) return fail(line, "unknown index " + std::string(part));
                o.index.push_back(*kind);
            }
        }
        if (f[6] == "write")
            o.writable = true;
        else if (f[6] != "read")
            return fail(line, "the access is read or write");
        if (f[7] != "-") {
            for (auto part : split(f[7], ',')) {
                // For "up(1)" the bracket is at 2 and the length is 5, so the value is the 5 - 2 -
                // 2 = 1 character from position 3. An empty part has no bracket and is rejected
                // before back() is called on it, which needs at least one character.
                auto open = part.find('(');
                if (open == 0 || open == std::string_view::npos || part.back() != ')')
                    return fail(line, "a label is written name(value)");
                auto v = number<std::int32_t>(part.substr(open + 1, part.size() - open - 2));
                if (!v) return fail(line, "a label's value is not a number");
                o.labels.push_back({*v, std::string(part.substr(0, open))});
            }
        }
        // A star leaves the list empty, which inProfile takes as every profile. Listed ids must
        // belong to profile lines already read.
        if (f[8] != "*") {
            for (auto part : split(f[8], ',')) {
                auto id = number<std::uint32_t>(part);
                bool known = id && std::any_of(profiles.begin(), profiles.end(),
                                               [&](const AgentProfile& p) { return p.id == *id; });
                if (!known) return fail(line, "unknown profile " + std::string(part));
                o.profiles.push_back(*id);
            }
        }
        // One name may appear on several lines as long as no profile sees two of them: lists 1,2
        // and 3 can stand together, while 1,2 and 2,3 clash on 2. An empty list on either side
        // covers every profile and so clashes with any other line of that name.
        for (const auto& other : out) {
            if (!equalsNoCase(other.name, o.name)) continue;
            bool overlap = other.profiles.empty() || o.profiles.empty();
            for (auto p : o.profiles) overlap = overlap || other.inProfile(p);
            if (overlap) return fail(line, o.name + " is given twice for one profile");
        }
        out.push_back(std::move(o));
        return true;
    }

  private:
    std::string_view file_;
    std::string* error_;
};

}  // namespace

std::optional<ObjectType> parseObjectType(std::string_view text) {
    for (const auto& t : kTypeNames)
        if (equalsNoCase(text, t.name)) return t.type;
    return std::nullopt;
}
std::optional<IndexKind> parseIndexKind(std::string_view text) {
    for (const auto& k : kIndexNames)
        if (equalsNoCase(text, k.name)) return k.kind;
    return std::nullopt;
}
const char* indexKindName(IndexKind kind) {
    for (const auto& k : kIndexNames)
        if (k.kind == kind) return k.name;
    return "?";
}

// Profile 0 means that the caller has no particular profile, so it matches every object. No real
// profile has that id, since the reader rejects it.
bool MibObject::inProfile(std::uint32_t profile) const {
    return profiles.empty() || profile == 0 ||
           std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
}
// The pointer leads into this object's own labels; when a value occurs twice, the first is
// returned.
const Label* MibObject::label(std::int32_t value) const {
    for (const auto& l : labels)
        if (l.value == value) return &l;
    return nullptr;
}
const Label* MibObject::label(std::string_view name) const {
    for (const auto& l : labels)
        if (equalsNoCase(l.name, name)) return &l;
    return nullptr;
}

Catalogue Catalogue::parse(std::string_view text, std::string_view fileName, std::string* error) {
    Catalogue c;
    Reader reader(fileName, error);
    std::size_t lineNo = 0;
    for (auto rawLine : split(text, '\n')) {
        ++lineNo;
        // Files with CRLF line ends are accepted; without this the last field of each line would
        // end in a carriage return.
        if (!rawLine.empty() && rawLine.back() == '\r') rawLine.remove_suffix(1);
        // Skipped lines are still counted, so that the number in an error matches the file. A line
        // of blanks is not empty and fails as an unknown kind.
        if (rawLine.empty() || rawLine.front() == '#') continue;
        auto fields = split(rawLine, '\t');
        bool ok = false;
        if (fields[0] == "family")
            ok = reader.family(lineNo, fields, c, c.families_);
        else if (fields[0] == "profile")
            ok = reader.profile(lineNo, fields, c.families_, c.profiles_, c.generic_);
        else if (fields[0] == "object")
            ok = reader.object(lineNo, fields, c.profiles_, c.objects_);
        else
            ok = reader.fail(lineNo, "a line is a family, profile or object line");
        // What was read so far is dropped, so a caller gets either the complete catalogue or an
        // empty one.
        if (!ok) return Catalogue{};
    }
    // An empty error text is the sign of success that home() tests, so text left from an earlier
    // call must go.
    if (error) error->clear();
    return c;
}

Catalogue Catalogue::load(const std::filesystem::path& path, std::string* error) {
    auto text = readFileText(path);
    if (!text) {
        if (error) *error = path.string() + ": cannot be read";
        return {};
    }
    return parse(*text, path.string(), error);
}

std::filesystem::path cataloguePath() {
    return homeFile(kCatalogueFile);
}

// One catalogue for each home that this process has used, kept for the process's life,
// so that a reference handed out stays good when the home changes (tests do that).
const Catalogue& Catalogue::home() {
    static std::map<std::filesystem::path, std::unique_ptr<const Catalogue>> loaded;
    std::filesystem::path path = cataloguePath();
    auto& slot = loaded[path];
    // A failed load also fills the slot, with an empty catalogue, so the file is not tried again
    // for this path and the reason is reported once.
    if (!slot) {
        std::string error;
        slot = std::make_unique<const Catalogue>(load(path, &error));
        if (!error.empty()) debugOutput(strprintf("MIB catalogue: %s\n", error.c_str()));
    }
    return *slot;
}

// When several profiles define the name, profile 0 gets the one that stands first in the file.
const MibObject* Catalogue::find(std::string_view name, std::uint32_t profile) const {
    for (const auto& o : objects_)
        if (equalsNoCase(o.name, name) && o.inProfile(profile)) return &o;
    return nullptr;
}
// The match is exact, not by prefix: an identifier with its instance still attached, such as a
// trailing .0, finds nothing.
const MibObject* Catalogue::findByOid(std::span<const std::uint32_t> oid) const {
    for (const auto& o : objects_)
        if (std::equal(o.oid.begin(), o.oid.end(), oid.begin(), oid.end())) return &o;
    return nullptr;
}
const DeviceFamily* Catalogue::family(std::string_view name) const {
    // The test for an empty key keeps an empty name from matching a family that has no key.
    for (const auto& f : families_)
        if (equalsNoCase(f.name, name) || (!f.key.empty() && equalsNoCase(f.key, name))) return &f;
    return nullptr;
}
const DeviceFamily* Catalogue::family(std::int32_t id) const {
    for (const auto& f : families_)
        if (f.id == id) return &f;
    return nullptr;
}
const AgentProfile* Catalogue::profile(std::uint32_t id) const {
    for (const auto& p : profiles_)
        if (p.id == id) return &p;
    return nullptr;
}
const AgentProfile* Catalogue::profile(std::int32_t familyId, std::string_view version) const {
    for (const auto& p : profiles_)
        if (p.family == familyId && equalsNoCase(p.version, version)) return &p;
    return nullptr;
}
// Picks the most specific match in one pass over the profiles.
const AgentProfile* Catalogue::identify(std::span<const std::uint32_t> sysObjectId,
                                        std::string_view sysDescr) const {
    const AgentProfile* best = nullptr;
    for (const auto& p : profiles_) {
        // The generic profile has an empty sysObjectID, a prefix of everything, so it is left out
        // here and has to be asked for through genericProfile.
        if (p.id == generic_ || !startsWith(sysObjectId, p.sysObjectId)) continue;
        if (!p.descrText.empty() && sysDescr.find(p.descrText) == std::string_view::npos) continue;
        // A longer prefix wins: 8 matching sub-ids beat 7 whatever the texts. At equal length a
        // candidate replaces a best that has no text, so one whose text matched beats one without,
        // in either file order. Between two without text the later wins; between two with text the
        // earlier stays.
        if (!best || p.sysObjectId.size() > best->sysObjectId.size() ||
            (p.sysObjectId.size() == best->sysObjectId.size() && best->descrText.empty()))
            best = &p;
    }
    return best;
}
// Without a star line generic_ stays 0, an id that no profile can have, and the result is null.
const AgentProfile* Catalogue::genericProfile() const {
    return profile(generic_);
}

}  // namespace veltrx::mib
