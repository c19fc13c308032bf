// Global blocks by 16-bit handle. A block lives in the home's shared block file, so a
// handle posted to another process of the same home can be locked there. A block belongs
// to the process that allocated it and is reclaimed when that process ends, unless it
// was freed before. A shareable block (GMEM_SHARE) can be locked, re-allocated and freed by
// any process of the home; any other block only by its owner (elsewhere it is stale).
// Blocks always start zeroed, and growth is always zeroed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/messaging/handles.h"

namespace veltrx {

// Allocation flags, as the records and callers of the old calls give them.
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GMEM_SHARE = 0x2000;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;  // 0x42
constexpr unsigned kShareableFlags = GMEM_SHARE | GHND;   // 0x2042

constexpr std::size_t kMaxBlockSize = 16u << 20;

// kNoBlock when out of handles or space, or size is 0 or above kMaxBlockSize.
HGLOBAL GlobalAlloc(unsigned flags, std::uint32_t size);
// The same handle with a new size (contents kept up to the smaller size, growth zeroed);
// kNoBlock on failure, and the old block then stays as it was. A locked block cannot be
// re-allocated. The flags of the allocation stay.
HGLOBAL GlobalReAlloc(HGLOBAL h, std::uint32_t size, unsigned flags);
// kNoBlock when freed, else h (stale or unknown handle).
HGLOBAL GlobalFree(HGLOBAL h);
// A pointer valid until the matching unlock; null for a stale or unknown handle.
void* GlobalLock(HGLOBAL h);
// Nonzero when the block is still locked after this unlock.
int GlobalUnlock(HGLOBAL h);
// 0 for a stale or unknown handle.
std::uint32_t GlobalSize(HGLOBAL h);
// The lock count in the low byte.
unsigned GlobalFlags(HGLOBAL h);
bool IsBlock(HGLOBAL h);

// The one owner of a block: frees it when it goes, on every path, unless the block was
// released to a new owner first (posted to a window, or kept in a record that owns it).
// Every block is freed through the tracked call, so a tracked block may be adopted too;
// tracked() keeps its source line for the messages of a stale free.
class OwnedBlock {
  public:
    OwnedBlock() = default;
    // Takes over a block that nobody else frees.
    explicit OwnedBlock(HGLOBAL h) : handle_(h) {}
    static OwnedBlock alloc(unsigned flags, std::uint32_t size);
    static OwnedBlock tracked(unsigned flags, std::uint32_t size, const char* file, int line);
    OwnedBlock(OwnedBlock&& other) noexcept;
    OwnedBlock& operator=(OwnedBlock&& other) noexcept;
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() { reset(); }

    explicit operator bool() const { return handle_ != kNoBlock; }
    HGLOBAL get() const { return handle_; }
    std::uint32_t size() const { return GlobalSize(handle_); }
    // The block is someone else's from now on; this owner holds none.
    [[nodiscard]] HGLOBAL release();
    // Frees what this owner holds and takes over h.
    void reset(HGLOBAL h = kNoBlock);
    // GlobalReAlloc: false leaves the block as it was.
    bool resize(std::uint32_t size, unsigned flags = 0);

  private:
    HGLOBAL handle_ = kNoBlock;
    const char* file_ = nullptr;  // set for a tracked block
    int line_ = 0;
};

// Posts a message whose long parameter is the block; the block goes with a post that was
// queued, and stays with its owner when the post failed.
bool PostBlock(HWND h, UINT message, WPARAM wParam, OwnedBlock& block);

// A locked block for the length of a scope: its views cover exactly GlobalSize bytes.
class BlockLock {
  public:
    explicit BlockLock(HGLOBAL h);
    explicit BlockLock(const OwnedBlock& block) : BlockLock(block.get()) {}
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;
    ~BlockLock();
    explicit operator bool() const { return data_ != nullptr; }
    std::span<std::uint8_t> span() const { return {data_, size_}; }
    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    ByteView view() const { return {data_, size_}; }
    MutableByteView bytes() const { return {data_, size_}; }
    // A record of the block's layout at offset, or null when the block cannot hold it.
    template <typename T>
    T* record(std::size_t offset = 0) const {
        return bytes().record<T>(offset);
    }

  private:
    HGLOBAL handle_;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace veltrx

// The tracked allocator: the same blocks, with the caller's source file and line kept for
// leak reports.
veltrx::HGLOBAL hTrackedGlobalAlloc(unsigned flags, std::uint32_t size, const char* file, int line);
void vTrackedGlobalFree(veltrx::HGLOBAL h, const char* file, int line);
void* lpTrackedGlobalLock(veltrx::HGLOBAL h, const char* file, int line);
void vTrackedGlobalUnlock(veltrx::HGLOBAL h, const char* file, int line);
void vFarMemCopy(void* destination, const void* source, std::uint16_t count);
void vFarMemZero(void* destination, std::uint16_t count);

namespace veltrx {

struct TrackedLeak {
    HGLOBAL handle;
    std::uint32_t size;
    std::string file;
    int line;
};
// Blocks of this process allocated through the tracked calls and not freed.
std::vector<TrackedLeak> trackedLeaks();
// Writes one line a leak to stderr; returns their number.
std::size_t reportTrackedLeaks();

}  // namespace veltrx
