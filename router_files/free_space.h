// Free disk space on this machine, for a file fetched from the router.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace veltrx::dravole {

// The free bytes of the file system that holds the folder; nullopt when it cannot be
// measured.
std::optional<std::uint64_t> freeBytesAt(const std::filesystem::path& folder);

}  // namespace veltrx::dravole
