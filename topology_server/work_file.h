// The .SEG work file: a flat network's topology records, carried from the FN map
// request to its segment map requests. Little-endian: a 32-bit creation time, one
// 52-byte record a module, then a record of zeros.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/topology_maps/records.h"

namespace veltrx::topo {

// "a123.SEG" for 10.1.2.3: each address byte in lower-case hex without leading zeros.
std::string vMakeWorkFileName(const NETADDRESS& representative, const char* extension = ".SEG");
// The work file's folder: the current directory, as it always was.
std::filesystem::path workFilePath(const NETADDRESS& representative);

bool bWriteSegWorkFile(const std::filesystem::path& path, std::uint32_t creationTime,
                       const std::vector<stTH_NMM_TOPDATA>& records);
struct WorkFile {
    std::uint32_t creationTime = 0;
    std::vector<stTH_NMM_TOPDATA> records;  // up to the first empty address
};
// nullopt when the file cannot be opened or holds no head; records past the capacity
// are refused.
std::optional<WorkFile> readWorkFile(const std::filesystem::path& path, std::size_t capacity);
std::optional<WorkFile> parseWorkFile(ByteView bytes, std::size_t capacity);

}  // namespace veltrx::topo
