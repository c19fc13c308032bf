// The checks of the collection dialog's fields, apart from its widgets: what the user
// wrote, and the first field that cannot be used, with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/collections/records.h"

namespace veltrx::collections {

constexpr int kMaxInterval = 86400;   // seconds: one a day
constexpr int kMaxDuration = 525600;  // minutes: a year
// An interface index is a positive 32-bit integer (InterfaceIndex of the interfaces MIB).
constexpr long kMaxInterfaceIndex = 2147483647;
// A start this far back still counts as now (the dialog stood open a while).
constexpr std::int64_t kStartSlackSeconds = 60;

struct ParamFields {
    std::string description;
    std::string device;
    long ifIndex = 1;
    std::uint16_t counters = 0;
    long interval = 60;
    bool startNow = true;
    std::int64_t start = 0;  // seconds since 1970-01-01, when not now
    long duration = 60;      // minutes
};

enum class Field { Description, Device, Interface, Counters, Interval, Start, Duration };

struct FieldError {
    Field field;
    std::string text;
};

std::optional<FieldError> checkFields(const ParamFields& f, std::int64_t now);
// The fields into the parameters (start 0: now) and back.
void storeFields(const ParamFields& f, stCOLLECT_PARAMS& p);
ParamFields fieldsOf(const stCOLLECT_PARAMS& p, std::int64_t now);

}  // namespace veltrx::collections
