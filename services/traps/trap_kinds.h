// What each kind of trap is called and how grave it is: an editable table (BILDORN.INI in
// the home) that ships with the six generic traps. A trap of no listed kind is kept, with
// its numbers and variables in its description.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ini.h"
#include "platform/core/objectid.h"
#include "platform/snmp/message.h"
#include "services/traps/trap_records.h"

namespace veltrx::traps {

struct Severity {
    std::string label;
    std::uint32_t color = 0;  // 0x00BBGGRR, as the old colour values
    std::uint16_t rank = 0;   // higher ranks sort first
};

struct TrapKind {
    int generic = 0;
    std::optional<int> specific;         // enterprise-specific traps only
    std::optional<ObjectId> enterprise;  // a prefix of the trap's enterprise; none: any
    int trapId = 0;
    int severity = 0;
    int helpContext = 0;
    std::string typeText;
    std::string description;
};

// What the store keeps of one trap besides its source and time.
struct TrapClass {
    int trapId = 0;
    int severity = 0;
    int helpContext = 0;
    std::string typeText;
    std::string description;
    bool listed = true;  // false: of no kind of the table
};

class TrapKindTable {
  public:
    // The kinds and severities of BILDORN.INI; what it lacks takes the built-in defaults.
    static TrapKindTable load(const IniFile& ini);
    static TrapKindTable fromHome();

    TrapClass classify(const snmp::Pdu& trap) const;
    const Severity& severity(int index) const;
    const std::vector<TrapKind>& kinds() const { return kinds_; }
    // The first id that no listed kind uses, at least 1000: where the ids of the kinds
    // that the table does not list begin.
    int firstFreeId() const;

  private:
    std::vector<TrapKind> kinds_;
    std::array<Severity, kSeverityCount> severities_;
    int unknownSeverity_ = 0;
    int unknownTrapId_ = 0;
};

// A variable as one line of text: "name=value".
std::string describeVarBind(const snmp::VarBind& v);

}  // namespace veltrx::traps
