// What the router's volume and directory tables become in the window: volume ids and
// names, the size fields and the rows of the file list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx::dravole {

enum class ModelKind : std::uint16_t { Unknown = 0, SingleSlot = 1, MultiSlot = 2 };

// "1" and "1a" 100, "1b" 101, ... "4b" 401; anything else 0.
std::uint16_t iVolumeId(std::string_view name);
// The model text of kxHwBpIdOpt: "pm" one slot; "psm", "psmzcable", "psmbcable" several;
// anything else unknown (not supported).
ModelKind modelKindOf(std::string_view text);

struct VolumeList {
    std::vector<std::string> names;     // in slot order: "1a", "1b", "2"
    std::vector<std::uint16_t> dirIds;  // the volumes whose directory is refreshed at once
};
// The volumes of the kxFsVolID values: a slot with one card is "N", with two "Na" and
// "Nb"; a single-slot model lists slot 1 only, an unknown one nothing. The first card of
// a two-card slot 1 gets its directory refreshed with the current volume instead.
VolumeList buildVolumeList(const std::vector<std::uint32_t>& volumeIds, ModelKind model);
// Joined by '@', as the copy dialog takes them.
std::string joinVolumes(const std::vector<std::string>& names);
std::vector<std::string> splitVolumes(std::string_view text);

// A size field: the number right-aligned in 8 and " bytes" (a longer one is not cut).
std::string sizeText(std::uint32_t bytes);
constexpr const char* kEmptySize = "00000000 bytes";
constexpr const char* kNoCardSize = "0000000 bytes";

// The kxFsDirCreated text read as hex digits (separators skipped): "MM-DD-YYYY\t\t\tHH:MM".
std::string createdText(std::string_view value);
// name padded to 15, size and date, three tabs apart.
std::string directoryRow(std::string_view name, std::string_view size, std::string_view created);
// A file of the directory as the router has it. The name is the router's bytes, which go
// back to the router unchanged; only the list row makes them readable.
struct FileEntry {
    std::string name;
    std::uint32_t size = 0;
    std::string sizeText;  // as the router gives it
    std::string created;   // the date and time columns
    // The name fills the directory table's field, so the router's name may be longer.
    bool mayBeCut = false;
};
// The row of the file list: the visible name, size and date.
std::string entryRow(const FileEntry& entry);

// The name for display: readable UTF-8 stays, and every control or undecodable byte shows
// as \xNN, so that no byte is hidden or turned into a blank.
std::string visibleName(std::string_view bytes);
// The name proposed for a local copy: the same, with '_' for such bytes.
std::string localNameOf(std::string_view bytes);

// The file name and size of a list row: up to the first blank or tab, then the next word.
struct RowFile {
    std::string name;
    std::uint32_t size = 0;
};
RowFile parseRow(std::string_view row);

}  // namespace veltrx::dravole
