/*
 * Asks the file system for its free space through statvfs.
 */
#include "router_files/free_space.h"

#include <sys/statvfs.h>

namespace veltrx::dravole {

std::optional<std::uint64_t> freeBytesAt(const std::filesystem::path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, without the reserve for root. Widening
    // first keeps the product in 64 bits.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

}  // namespace veltrx::dravole
