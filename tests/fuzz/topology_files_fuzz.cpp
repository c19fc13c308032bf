// Fuzz target: the topology server's files as a disk may hand them back: a record file
// for playback, and a segment work file.
#include <cstdint>
#include <cstdlib>

#include "services/topology_maps/record_file.h"
#include "topology_server/work_file.h"

using namespace veltrx;
using namespace veltrx::topo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteView bytes(data, size);
    if (auto records = parseRecordFile(bytes)) {
        std::size_t total = 0;
        for (const auto& r : *records) total += 2 + r.size();
        if (total != size) std::abort();  // every byte belongs to one record
    }
    constexpr std::size_t kCapacity = 255;
    if (auto work = parseWorkFile(bytes, kCapacity)) {
        if (work->records.size() > kCapacity) std::abort();
        for (const auto& r : work->records)
            if (bIsNetAddressNull(&r.lpIPAddress)) std::abort();
    }
    return 0;
}
