// The tracked allocator: the caller's file and line kept for each block, for leak reports.
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/core/diagnostics.h"
#include "platform/core/text.h"
#include "platform/messaging/blocks.h"

namespace {

// Built on the first call, so a tracked allocation made while other static objects are being
// constructed finds the map ready. The raw handle is the key: a number that comes round again
// replaces the earlier record.
std::map<std::uint16_t, veltrx::TrackedLeak>& tracked() {
    static std::map<std::uint16_t, veltrx::TrackedLeak> blocks;
    return blocks;
}

}  // namespace

veltrx::HGLOBAL hTrackedGlobalAlloc(unsigned flags, std::uint32_t size, const char* file,
                                    int line) {
    // A failed allocation is reported with the caller's position and returned as kNoBlock, without
    // a record, so callers still check the result.
    veltrx::HGLOBAL h = veltrx::GlobalAlloc(flags, size);
    if (h == veltrx::kNoBlock)
        veltrx::debugOutput(veltrx::strprintf("%s:%d: no block of %u bytes", file, line, size));
    else
        tracked()[veltrx::raw(h)] = veltrx::TrackedLeak{h, size, file ? file : "?", line};
    return h;
}

void vTrackedGlobalFree(veltrx::HGLOBAL h, const char* file, int line) {
    // The record goes first, whatever GlobalFree answers; any result but kNoBlock means the block
    // was not freed and is reported.
    tracked().erase(veltrx::raw(h));
    if (veltrx::GlobalFree(h) != veltrx::kNoBlock)
        veltrx::debugOutput(
            veltrx::strprintf("%s:%d: freeing stale block %04X", file, line, veltrx::raw(h)));
}

void* lpTrackedGlobalLock(veltrx::HGLOBAL h, const char* file, int line) {
    void* p = veltrx::GlobalLock(h);
    if (!p)
        veltrx::debugOutput(
            veltrx::strprintf("%s:%d: cannot lock block %04X", file, line, veltrx::raw(h)));
    return p;
}

void vTrackedGlobalUnlock(veltrx::HGLOBAL h, const char*, int) {
    veltrx::GlobalUnlock(h);
}

// memmove lets the two ranges overlap. A zero count touches neither pointer.
void vFarMemCopy(void* destination, const void* source, std::uint16_t count) {
    if (count) std::memmove(destination, source, count);
}

void vFarMemZero(void* destination, std::uint16_t count) {
    if (count) std::memset(destination, 0, count);
}

namespace veltrx {

// Prunes the map itself as well as copying it, and returns the records in handle order.
std::vector<TrackedLeak> trackedLeaks() {
    std::vector<TrackedLeak> leaks;
    // A block freed by the plain call is no leak.
    std::erase_if(tracked(), [](const auto& entry) { return !IsBlock(entry.second.handle); });
    for (const auto& [handle, leak] : tracked()) leaks.push_back(leak);
    return leaks;
}

// Keeps the records, so a second call reports the same blocks again while they live.
std::size_t reportTrackedLeaks() {
    std::vector<TrackedLeak> leaks = trackedLeaks();
    for (const TrackedLeak& leak : leaks)
        std::fprintf(stderr, "%s:%d: block %04X of %u bytes was never freed\n", leak.file.c_str(),
                     leak.line, raw(leak.handle), leak.size);
    return leaks.size();
}

// Drops only the records; the blocks themselves stay allocated.
void forgetTrackedBlocks() {
    tracked().clear();
}

}  // namespace veltrx
