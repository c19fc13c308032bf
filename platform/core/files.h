// Whole files: read in one go, and replaced atomically so that a reader never sees half
// of one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx {

enum class FileReadError { Open, Read, Memory };
// Create: the file could not be made under its name; Write: its bytes did not all land.
enum class FileWriteError { Create, Write };

// nullopt when the file cannot be opened or read whole; why, when given, says which.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                       FileReadError* why = nullptr);
std::optional<std::string> readFileText(const std::filesystem::path& path,
                                        FileReadError* why = nullptr);

// Writes bytes to path atomically: a temporary file beside it, flushed, then renamed. An
// error text on failure, and the old file is then untouched; why, when given, says which.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes, unsigned mode = 0644,
                                               FileWriteError* why = nullptr);
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::span<const std::uint8_t> bytes,
                                               unsigned mode = 0644, FileWriteError* why = nullptr);

}  // namespace veltrx
