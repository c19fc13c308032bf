// The record file of record mode: one record a translator reply that reached a handler
// window, a 16-bit length and then the reply block. The community field of each block is
// zeroed before it is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/bytes.h"

namespace veltrx::topo {

class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { close(); }
    bool create(const std::filesystem::path& path);
    bool isOpen() const { return file_ != nullptr; }
    // False (and the file closed) on a short write, or a block longer than 65535 bytes.
    bool append(std::span<const std::uint8_t> block);
    void close();

  private:
    std::FILE* file_ = nullptr;
};

// Every record of a file; nullopt when a length runs past the end.
std::optional<std::vector<std::vector<std::uint8_t>>> readRecordFile(
    const std::filesystem::path& path);
std::optional<std::vector<std::vector<std::uint8_t>>> parseRecordFile(ByteView bytes);

}  // namespace veltrx::topo
