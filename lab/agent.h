// The generic SNMP version 1 agent of a lab device: get, get-next and set over the
// device's objects, with its communities checked.
#pragma once

#include <optional>

#include "lab/device.h"
#include "platform/snmp/message.h"

namespace veltrx::lab {

// The response to a request; nullopt when none is due (a bad community, or not a
// request). A set is applied whole or not at all.
std::optional<snmp::Message> answer(Device& device, const snmp::Message& request);

}  // namespace veltrx::lab
