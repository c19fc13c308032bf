#include "topology_server/work_file.h"

#include <cstdio>
#include <cstring>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace veltrx::topo {

std::string vMakeWorkFileName(const NETADDRESS& a, const char* extension) {
    return strprintf("%x%x%x%x%s", a.value[0], a.value[1], a.value[2], a.value[3], extension);
}

std::filesystem::path workFilePath(const NETADDRESS& representative) {
    return std::filesystem::current_path() / vMakeWorkFileName(representative);
}

bool bWriteSegWorkFile(const std::filesystem::path& path, std::uint32_t creationTime,
                       const std::vector<stTH_NMM_TOPDATA>& records) {
    std::FILE* raw = std::fopen(path.c_str(), "wb");
    if (!raw) return false;
    LeUint32 time = creationTime;
    bool ok = std::fwrite(&time, sizeof time, 1, raw) == 1;
    if (!records.empty())
        ok = ok && std::fwrite(records.data(), sizeof(stTH_NMM_TOPDATA), records.size(), raw) ==
                       records.size();
    stTH_NMM_TOPDATA end{};
    ok = ok && std::fwrite(&end, sizeof end, 1, raw) == 1;
    ok = std::fclose(raw) == 0 && ok;
    return ok;
}

std::optional<WorkFile> readWorkFile(const std::filesystem::path& path, std::size_t capacity) {
    auto read = readFileBytes(path);
    if (!read) return std::nullopt;
    return parseWorkFile(ByteView(read->data(), read->size()), capacity);
}

std::optional<WorkFile> parseWorkFile(ByteView bytes, std::size_t capacity) {
    auto time = bytes.read<LeUint32>(0);
    if (!time) return std::nullopt;
    WorkFile w;
    w.creationTime = *time;
    // A record cut short at the end is no record.
    for (std::size_t at = sizeof(LeUint32);; at += sizeof(stTH_NMM_TOPDATA)) {
        auto r = bytes.read<stTH_NMM_TOPDATA>(at);
        if (!r || bIsNetAddressNull(&r->lpIPAddress)) break;
        if (w.records.size() >= capacity) return std::nullopt;
        w.records.push_back(*r);
    }
    return w;
}

}  // namespace veltrx::topo
