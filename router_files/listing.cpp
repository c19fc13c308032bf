#include "router_files/listing.h"

#include <cctype>
#include <cstdlib>

#include "platform/core/text.h"

namespace veltrx::dravole {

std::uint16_t iVolumeId(std::string_view name) {
    if (name.empty() || name.size() > 2 || name[0] < '1' || name[0] > '4') return 0;
    auto base = static_cast<std::uint16_t>((name[0] - '0') * 100);
    if (name.size() == 1 || name[1] == 'a') return base;
    return name[1] == 'b' ? static_cast<std::uint16_t>(base + 1) : 0;
}

ModelKind modelKindOf(std::string_view text) {
    if (text == "pm") return ModelKind::SingleSlot;
    if (text == "psm" || text == "psmzcable" || text == "psmbcable") return ModelKind::MultiSlot;
    return ModelKind::Unknown;
}

VolumeList buildVolumeList(const std::vector<std::uint32_t>& ids, ModelKind model) {
    int cards[5] = {};
    bool present[5][2] = {};
    for (std::uint32_t id : ids) {
        std::uint32_t slot = id / 100, card = id % 100;
        if (slot < 1 || slot > 4 || card > 1) continue;
        if (!present[slot][card]) ++cards[slot];
        present[slot][card] = true;
    }
    VolumeList out;
    int lastSlot = model == ModelKind::MultiSlot ? 4 : model == ModelKind::SingleSlot ? 1 : 0;
    for (int slot = 1; slot <= lastSlot; ++slot) {
        auto base = static_cast<std::uint16_t>(slot * 100);
        if (cards[slot] == 1) {
            out.names.push_back(std::to_string(slot));
            out.dirIds.push_back(base);
        } else if (cards[slot] == 2) {
            out.names.push_back(std::to_string(slot) + "a");
            out.names.push_back(std::to_string(slot) + "b");
            if (slot != 1) out.dirIds.push_back(base);
            out.dirIds.push_back(static_cast<std::uint16_t>(base + 1));
        }
    }
    return out;
}

std::string joinVolumes(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : "@") + n;
    return out;
}

std::vector<std::string> splitVolumes(std::string_view text) {
    return splitTokens(text, "@");
}

std::string sizeText(std::uint32_t bytes) {
    return strprintf("%8u bytes", bytes);
}

std::string createdText(std::string_view value) {
    std::string hex;
    for (char c : value)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    auto field = [&](std::size_t at, std::size_t n) {
        return at + n <= hex.size()
                   ? static_cast<int>(std::strtol(hex.substr(at, n).c_str(), nullptr, 16))
                   : 0;
    };
    return strprintf("%02d-%02d-%04d\t\t\t%02d:%02d", field(4, 2), field(6, 2), field(0, 4),
                     field(8, 2), field(10, 2));
}

std::string directoryRow(std::string_view name, std::string_view size, std::string_view created) {
    std::string padded(name);
    if (padded.size() < 15) padded.resize(15, ' ');
    return padded + "\t\t\t" + std::string(size) + "\t\t\t" + std::string(created);
}

namespace {

// The length of a valid UTF-8 sequence of printable characters at bytes[i], or 0.
std::size_t readableAt(std::string_view bytes, std::size_t i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x80) return 1;
    std::string_view rest = bytes.substr(i, 4);
    for (std::size_t n = 2; n <= rest.size(); ++n) {
        std::string_view seq = rest.substr(0, n);
        // printable() keeps a sequence whole exactly when it is valid UTF-8.
        if (printable(seq) == seq) return n;
    }
    return 0;
}

std::string visible(std::string_view bytes, bool escape) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        if (std::size_t n = readableAt(bytes, i)) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        out += escape ? strprintf("\\x%02X", static_cast<unsigned char>(bytes[i])) : "_";
        ++i;
    }
    return out;
}

}  // namespace

std::string visibleName(std::string_view bytes) {
    return visible(bytes, true);
}

std::string localNameOf(std::string_view bytes) {
    return visible(bytes, false);
}

std::string entryRow(const FileEntry& e) {
    return directoryRow(visibleName(e.name), e.sizeText, e.created);
}

RowFile parseRow(std::string_view row) {
    RowFile out;
    std::size_t end = row.find_first_of(" \t");
    out.name = std::string(row.substr(0, end));
    if (end == std::string_view::npos) return out;
    std::size_t start = row.find_first_not_of(" \t", end);
    if (start == std::string_view::npos) return out;
    out.size = static_cast<std::uint32_t>(
        std::strtoul(std::string(row.substr(start)).c_str(), nullptr, 10));
    return out;
}

}  // namespace veltrx::dravole
