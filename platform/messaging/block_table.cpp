// Global blocks: an entry in the shared block table and a run of slots in the shared file.
#include <algorithm>
#include <cstring>

#include "platform/messaging/blocks.h"
#include "platform/messaging/messaging_state.h"

namespace veltrx {

using namespace messaging;

namespace {

std::size_t slotsFor(std::uint32_t size) {
    return (size + kSlotBytes - 1) / kSlotBytes;
}

bool runFree(SharedFile& file, std::size_t first, std::size_t count) {
    if (first + count > kBlockSlots) return false;
    auto map = file.slotMap();
    return std::all_of(map.begin() + first, map.begin() + first + count,
                       [](SlotOwner o) { return o == 0; });
}

// A run of count free slots, searched round-robin from the last one taken.
std::optional<std::size_t> findRun(SharedFile& file, std::size_t count) {
    std::size_t start = file.header().nextSlot % kBlockSlots;
    for (std::size_t i = 0; i < kBlockSlots; ++i)
        if (runFree(file, (start + i) % kBlockSlots, count)) return (start + i) % kBlockSlots;
    return std::nullopt;
}

void markRun(SharedFile& file, std::size_t first, std::size_t count, std::uint16_t owner) {
    auto map = file.slotMap();
    std::fill(map.begin() + first, map.begin() + first + count, owner);
}

void releaseRun(SharedFile& file, std::size_t first, std::size_t count) {
    markRun(file, first, count, 0);
    file.punch(first, count);
}

// The entry of a block this process may use: its own, or a shareable one of the home.
BlockEntry* usable(State& s, HGLOBAL h) {
    BlockEntry* b = findHandle(s.file.blocks(), raw(h));
    if (!b) return nullptr;
    if (b->ownerPid != s.pid && !(b->flags & GMEM_SHARE)) return nullptr;
    return b;
}

HGLOBAL allocateLocked(State& s, unsigned flags, std::uint32_t size) {
    std::size_t count = slotsFor(size);
    std::uint16_t handle = takeHandle(s.file.blocks(), s.file.header().nextBlockHandle);
    std::optional<std::size_t> first = handle ? findRun(s.file, count) : std::nullopt;
    if (!first) return kNoBlock;
    markRun(s.file, *first, count, handle);
    s.file.header().nextSlot = static_cast<std::uint32_t>(*first + count);
    BlockEntry& b = s.file.blocks()[handle % kBlockEntries];
    b = BlockEntry{handle,
                   static_cast<std::uint16_t>(flags),
                   0,
                   static_cast<std::uint16_t>(count),
                   static_cast<std::uint32_t>(*first),
                   size,
                   s.pid,
                   0,
                   s.file.header().nextOrder++};
    return HGLOBAL(handle);
}

}  // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::uint32_t size) {
    State* s = state();
    if (!s || size == 0 || size > kMaxBlockSize) return kNoBlock;
    TableLock lock(s->file);
    HGLOBAL h = allocateLocked(*s, flags, size);
    if (h == kNoBlock) {
        // Out of handles or slots: what ended processes hold may free some.
        reclaimDeadLocked(*s);
        h = allocateLocked(*s, flags, size);
    }
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::uint32_t size, unsigned flags) {
    State* s = state();
    if (!s || size == 0 || size > kMaxBlockSize) return kNoBlock;
    TableLock lock(s->file);
    BlockEntry* b = usable(*s, h);
    if (!b || b->lockCount > 0) return kNoBlock;
    std::size_t count = slotsFor(size);
    std::uint8_t* data = s->file.slot(b->firstSlot);
    if (count <= b->slotCount) {
        if (count < b->slotCount) releaseRun(s->file, b->firstSlot + count, b->slotCount - count);
    } else if (runFree(s->file, b->firstSlot + b->slotCount, count - b->slotCount)) {
        markRun(s->file, b->firstSlot + b->slotCount, count - b->slotCount, b->handle);
    } else {
        std::optional<std::size_t> first = findRun(s->file, count);
        if (!first) return kNoBlock;
        markRun(s->file, *first, count, b->handle);
        std::memcpy(s->file.slot(*first), data, std::min(size, b->size));
        releaseRun(s->file, b->firstSlot, b->slotCount);
        b->firstSlot = static_cast<std::uint32_t>(*first);
        data = s->file.slot(*first);
    }
    // Bytes past the old size may hold what an earlier, larger size left.
    if (size > b->size) std::memset(data + b->size, 0, size - b->size);
    b->slotCount = static_cast<std::uint16_t>(count);
    b->size = size;
    // The flags of the allocation stay: growth is zeroed in any case.
    (void)flags;
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    State* s = state();
    if (!s) return h;
    TableLock lock(s->file);
    BlockEntry* b = usable(*s, h);
    if (!b) return h;
    releaseRun(s->file, b->firstSlot, b->slotCount);
    *b = BlockEntry{};
    return kNoBlock;
}

void* GlobalLock(HGLOBAL h) {
    State* s = state();
    if (!s) return nullptr;
    TableLock lock(s->file);
    BlockEntry* b = usable(*s, h);
    if (!b) return nullptr;
    if (b->lockCount < 0xFFFF) ++b->lockCount;
    return s->file.slot(b->firstSlot);
}

int GlobalUnlock(HGLOBAL h) {
    State* s = state();
    if (!s) return 0;
    TableLock lock(s->file);
    BlockEntry* b = usable(*s, h);
    if (!b) return 0;
    if (b->lockCount > 0) --b->lockCount;
    return b->lockCount;
}

std::uint32_t GlobalSize(HGLOBAL h) {
    State* s = state();
    if (!s) return 0;
    TableLock lock(s->file);
    BlockEntry* b = usable(*s, h);
    return b ? b->size : 0;
}

unsigned GlobalFlags(HGLOBAL h) {
    State* s = state();
    if (!s) return 0;
    TableLock lock(s->file);
    BlockEntry* b = usable(*s, h);
    return b ? (b->lockCount & 0xFFu) : 0;
}

bool IsBlock(HGLOBAL h) {
    State* s = state();
    if (!s) return false;
    TableLock lock(s->file);
    return usable(*s, h) != nullptr;
}

BlockLock::BlockLock(HGLOBAL h) : handle_(h) {
    size_ = GlobalSize(h);
    if (size_ > 0) data_ = static_cast<std::uint8_t*>(GlobalLock(h));
    if (!data_) size_ = 0;
}

BlockLock::~BlockLock() {
    if (data_) GlobalUnlock(handle_);
}

}  // namespace veltrx
