// Tells every program of the home that a device record changed: WM_QVRX_DB_CHANGE is
// broadcast with the kind as wParam and the record key as lParam.
#pragma once

#include <cstdint>

namespace veltrx {

void notifyDeviceChange(std::uint16_t kind, std::int64_t key);

}  // namespace veltrx
