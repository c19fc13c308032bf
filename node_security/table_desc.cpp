#include "node_security/table_desc.h"

#include <cstring>
#include <optional>

#include "platform/core/home.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"

namespace veltrx::kestova {
namespace {

constexpr std::size_t kModuleDirectorySize = 100;
constexpr std::size_t kKeyLimit = kNameField - 1;

std::filesystem::path& iniPath() {
    static std::filesystem::path path = "TBLPOPUP.INI";
    return path;
}

// A value that must fit its field whole; nullopt (and the entry named) when it does not.
std::optional<std::string> fitting(const IniFile& ini, const std::string& section,
                                   const std::string& key, std::size_t limit, TooLong* tooLong) {
    std::string v = ini.getString(section, key);
    if (v.size() <= limit) return v;
    if (tooLong) *tooLong = {section, key};
    return std::nullopt;
}

std::vector<std::string> splitAtCommas(const std::string& line) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t comma = line.find(',', from);
        out.push_back(line.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

}  // namespace

void vMakeIniPath(const char* fileName) {
    char directory[kModuleDirectorySize + 1] = {};
    if (!bGetModuleDirectory(0, directory, sizeof directory) || directory[0] == 0) {
        iniPath() = fileName;
        return;
    }
    iniPath() = findNoCase(directory, fileName);
}

const std::filesystem::path& tblPopupPath() {
    return iniPath();
}

std::int16_t iLookupTableSection(const std::string& group, const std::string& deviceType,
                                 const std::string& version, std::string& section,
                                 TooLong* tooLong) {
    IniFile ini = IniFile::load(iniPath());
    section.clear();
    for (const std::string& key : {deviceType + ":" + version, deviceType + ":*"}) {
        if (key.size() > kKeyLimit) continue;  // no key of the file can be that long
        std::optional<std::string> found = fitting(ini, group, key, kKeyLimit, tooLong);
        if (!found) return 0;
        if (!found->empty()) {
            section = *found;
            return static_cast<std::int16_t>(section.size());
        }
    }
    return 0;
}

std::int16_t iCountObjectNames(const char* text) {
    if (!text || !*text) return 0;
    std::int16_t n = 1;
    for (const char* p = text; *p; ++p) n += *p == '\n';
    return n;
}

std::int16_t iReadRequestGroups(const std::string& section, std::string& group1,
                                std::string& group2, TooLong* tooLong) {
    IniFile ini = IniFile::load(iniPath());
    long k = ini.getInt(section, "TotalGrps", 0);
    if (k <= 0) return 0;
    group1.clear();
    group2.clear();
    for (long i = 1; i <= k; ++i) {
        std::string key = strprintf("G%ld", i);
        std::optional<std::string> line = fitting(ini, section, key, kGroupLineLimit, tooLong);
        if (!line) return -1;
        if (line->empty()) continue;
        std::string& group = i == 1 ? group1 : group2;
        for (const std::string& name : splitAtCommas(*line)) {
            if (name.empty()) continue;
            std::optional<std::string> object = fitting(ini, section, name, kKeyLimit, tooLong);
            if (!object) return -1;
            if (object->empty()) continue;
            group += (group.empty() ? "" : "\n") + *object;
        }
        if (group.size() >= kGroupField) {
            if (tooLong) *tooLong = {section, key};
            return -1;
        }
    }
    return static_cast<std::int16_t>(std::min<long>(k, INT16_MAX));
}

TableDescView readTableDesc(ByteView block) {
    const auto* desc = block.record<TBLDESC>(0);
    if (!desc) return {};
    std::size_t n = desc->wColumns;
    if (!block.fits(sizeof(TBLDESC), n * sizeof(TBLCOLUMN))) return {};
    const TBLCOLUMN* first = n ? block.record<TBLCOLUMN>(sizeof(TBLDESC)) : nullptr;
    return {desc, {first, n}};
}

OwnedBlock hBuildTableDesc(const std::string& section, const TAGHEAD& head, TooLong* tooLong) {
    IniFile ini = IniFile::load(iniPath());
    if (ini.getInt(section, "TotalObjs", 0) == 0) return {};
    long n = ini.getInt(section, "TotalCols", 0);
    if (n <= 0) return {};
    if (static_cast<std::size_t>(n) > kMostColumns) {
        if (tooLong) *tooLong = {section, "TotalCols"};
        return {};
    }
    std::vector<TBLCOLUMN> columns(static_cast<std::size_t>(n));
    for (long i = 1; i <= n; ++i) {
        std::string key = strprintf("C%ld", i);
        std::optional<std::string> line = fitting(ini, section, key, kColumnLineLimit, tooLong);
        if (!line) return {};
        if (line->empty()) continue;
        TBLCOLUMN& column = columns[static_cast<std::size_t>(i - 1)];
        std::vector<std::string> parts = splitAtCommas(*line);
        if (parts[0].size() > kKeyLimit) {
            if (tooLong) *tooLong = {section, key};
            return {};
        }
        column.szLabel.assign(parts[0]);
        // Without a comma the column has a label and never a value.
        if (parts.size() < 2 || parts[1].empty()) continue;
        std::optional<std::string> object = fitting(ini, section, parts[1], kKeyLimit, tooLong);
        if (!object) return {};
        column.szObject.assign(*object);
    }
    std::string group1, group2;
    if (iReadRequestGroups(section, group1, group2, tooLong) < 0) return {};

    OwnedBlock block = OwnedBlock::tracked(GHND, descSize(columns.size()), "tblsvc", __LINE__);
    BlockLock lock(block);
    auto* desc = lock.record<TBLDESC>();
    if (!desc) return {};
    desc->head = head;
    desc->wColumns = static_cast<std::uint16_t>(columns.size());
    lock.bytes().put(sizeof(TBLDESC), ByteView(columns.data(), columns.size() * sizeof(TBLCOLUMN)));
    desc->szGroup1.assign(group1);
    desc->szGroup2.assign(group2);
    desc->wGroup1Count = static_cast<std::uint16_t>(iCountObjectNames(group1.c_str()));
    desc->wGroup2Count = static_cast<std::uint16_t>(iCountObjectNames(group2.c_str()));
    return block;
}

}  // namespace veltrx::kestova
