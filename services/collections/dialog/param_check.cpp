#include "services/collections/dialog/param_check.h"

#include "platform/core/text.h"

namespace veltrx::collections {

std::optional<FieldError> checkFields(const ParamFields& f, std::int64_t now) {
    std::string_view description = trim(f.description);
    if (description.empty())
        return FieldError{Field::Description, "Give the report a description."};
    if (description.size() >= kDescriptionSize)
        return FieldError{Field::Description, strprintf("A description has at most %zu characters.",
                                                        kDescriptionSize - 1)};
    std::string_view device = trim(f.device);
    if (device.empty())
        return FieldError{Field::Device, "Name the device: its address or its name."};
    if (device.size() >= kDeviceTextSize)
        return FieldError{Field::Device, "That is too long for a device name or address."};
    if (f.ifIndex < 1 || f.ifIndex > kMaxInterfaceIndex)
        return FieldError{Field::Interface, "The interface is a number from 1 to 2147483647."};
    if ((f.counters & kAllCounters) == 0)
        return FieldError{Field::Counters, "Choose at least one counter to collect."};
    if (f.interval < 1 || f.interval > kMaxInterval)
        return FieldError{Field::Interval,
                          strprintf("The interval is 1 to %d seconds.", kMaxInterval)};
    if (f.duration < 1 || f.duration > kMaxDuration)
        return FieldError{Field::Duration,
                          strprintf("The duration is 1 to %d minutes.", kMaxDuration)};
    if (f.interval > f.duration * 60)
        return FieldError{Field::Interval, "The interval is longer than the whole collection."};
    if (!f.startNow && f.start < now - kStartSlackSeconds)
        return FieldError{Field::Start, "The start lies in the past: choose Now or a later time."};
    return std::nullopt;
}

void storeFields(const ParamFields& f, stCOLLECT_PARAMS& p) {
    p.szDescription.assign(trim(f.description));
    std::string device(trim(f.device));
    NETADDRESS was = p.naDevice;
    p.szDevice.assign(device);
    // The address is found again from what was written, unless that is unchanged.
    if (formatAddress(was) != device) vClearNetAddress(&p.naDevice);
    p.dwIfIndex = static_cast<std::uint32_t>(f.ifIndex);
    p.wCounters = f.counters & kAllCounters;
    p.lInterval = static_cast<std::int32_t>(f.interval);
    p.lStart = f.startNow ? 0 : static_cast<std::int32_t>(f.start);
    p.lDuration = static_cast<std::int32_t>(f.duration);
}

ParamFields fieldsOf(const stCOLLECT_PARAMS& p, std::int64_t now) {
    ParamFields f;
    f.description = std::string(p.szDescription.view());
    f.device = std::string(p.szDevice.view());
    if (f.device.empty() && bIsNetAddressValid(&p.naDevice) && !bIsNetAddressNull(&p.naDevice))
        f.device = formatAddress(p.naDevice);
    if (p.dwIfIndex.get() > 0) f.ifIndex = static_cast<long>(p.dwIfIndex.get());
    f.counters = p.wCounters;
    if (p.lInterval.get() > 0) f.interval = p.lInterval;
    if (p.lDuration.get() > 0) f.duration = p.lDuration;
    f.startNow = p.lStart.get() <= now;
    f.start = f.startNow ? now : p.lStart.get();
    return f;
}

}  // namespace veltrx::collections
