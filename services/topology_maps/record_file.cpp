#include "services/topology_maps/record_file.h"

#include <cstring>

#include "platform/core/files.h"
#include "services/topology_maps/records.h"

namespace veltrx::topo {

bool RecordFile::create(const std::filesystem::path& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

bool RecordFile::append(std::span<const std::uint8_t> block) {
    if (!file_) return false;
    if (block.size() > 0xFFFF) {
        close();
        return false;
    }
    std::vector<std::uint8_t> copy(block.begin(), block.end());
    constexpr std::size_t kCommunityAt = offsetof(stAPPREQUEST, community);
    if (copy.size() >= kCommunityAt + kCommunitySize)
        std::memset(copy.data() + kCommunityAt, 0, kCommunitySize);
    LeUint16 length = static_cast<std::uint16_t>(copy.size());
    bool ok = std::fwrite(&length, sizeof length, 1, file_) == 1 &&
              std::fwrite(copy.data(), 1, copy.size(), file_) == copy.size() &&
              std::fflush(file_) == 0;
    if (!ok) close();
    return ok;
}

void RecordFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::optional<std::vector<std::vector<std::uint8_t>>> readRecordFile(
    const std::filesystem::path& path) {
    auto read = readFileBytes(path);
    if (!read) return std::nullopt;
    return parseRecordFile(ByteView(read->data(), read->size()));
}

std::optional<std::vector<std::vector<std::uint8_t>>> parseRecordFile(ByteView all) {
    std::vector<std::vector<std::uint8_t>> records;
    std::size_t at = 0;
    while (at < all.size()) {
        auto n = all.le16(at);
        if (!n) return std::nullopt;
        at += 2;
        auto record = all.sub(at, *n);
        if (!record) return std::nullopt;
        records.emplace_back(record->span().begin(), record->span().end());
        at += *n;
    }
    return records;
}

}  // namespace veltrx::topo
