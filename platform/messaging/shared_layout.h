// The records of the home's shared messaging file. Every process of the home maps the same
// file, so each record here crosses processes and has its layout asserted.
//
//   [header | processes | blocks | windows | message names | slot map]  (kTableBytes)
//   [slot 0 | slot 1 | ... ]                                            (kSlotBytes each)
//
// Block contents live in the slots; the file is sparse, and a freed run of slots is
// punched out, so a fresh block reads as zeros.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace veltrx::messaging {

constexpr std::uint32_t kMagic = 0x4D4C5254;  // "TRLM"
constexpr std::uint32_t kLayoutVersion = 1;

constexpr std::size_t kSlotBytes = 256u << 10;
constexpr std::size_t kBlockSlots = 4096;  // 1 GiB of address space, sparse
constexpr std::size_t kBlockEntries = 4096;
constexpr std::size_t kWindowEntries = 1024;
constexpr std::size_t kMessageNames = 1024;  // 0xC000 up to 0xC3FF
constexpr std::size_t kProcessEntries = 256;
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kTitleBytes = 128;
constexpr std::size_t kWordBytes = 64;
// Handle values run round-robin over 1..kLastHandle; a value lives in entry value % count.
constexpr std::uint16_t kLastHandle = 0xFFFE;

struct Header {
    std::uint32_t magic;
    std::uint32_t version;
    union {
        pthread_mutex_t mutex;  // robust and process-shared
        std::uint8_t mutexBytes[64];
    };
    std::uint16_t nextBlockHandle;
    std::uint16_t nextWindowHandle;
    std::uint32_t nextSlot;
    std::uint64_t nextOrder;  // allocation order of blocks and windows
    std::uint8_t reserved[40];
};
static_assert(sizeof(Header) == 128);

struct ProcessEntry {
    std::int32_t pid;  // 0: free
    std::uint32_t reserved;
    std::uint64_t startTime;  // /proc/PID/stat field 22, against pid reuse
};
static_assert(sizeof(ProcessEntry) == 16);

struct BlockEntry {
    std::uint16_t handle;  // 0: free
    std::uint16_t flags;
    std::uint16_t lockCount;
    std::uint16_t slotCount;
    std::uint32_t firstSlot;
    std::uint32_t size;
    std::int32_t ownerPid;
    std::uint32_t reserved;
    std::uint64_t order;
};
static_assert(sizeof(BlockEntry) == 32);

struct WindowEntry {
    std::uint16_t handle;  // 0: free
    std::uint16_t parent;
    std::int32_t ownerPid;
    std::uint64_t order;
    std::uint8_t alive;
    std::uint8_t wordBytes;
    std::uint8_t reserved[6];
    char className[kNameBytes];
    char title[kTitleBytes];
    std::uint8_t words[kWordBytes];
};
static_assert(sizeof(WindowEntry) == 280);

struct NameEntry {
    char name[kNameBytes];  // empty: free
};
static_assert(sizeof(NameEntry) == 64);

// Which block holds each slot, 0 for none.
using SlotOwner = std::uint16_t;

constexpr std::size_t kProcessOffset = sizeof(Header);
constexpr std::size_t kBlockOffset = kProcessOffset + kProcessEntries * sizeof(ProcessEntry);
constexpr std::size_t kWindowOffset = kBlockOffset + kBlockEntries * sizeof(BlockEntry);
constexpr std::size_t kNameOffset = kWindowOffset + kWindowEntries * sizeof(WindowEntry);
constexpr std::size_t kSlotMapOffset = kNameOffset + kMessageNames * sizeof(NameEntry);
constexpr std::size_t kTableEnd = kSlotMapOffset + kBlockSlots * sizeof(SlotOwner);
constexpr std::size_t kTableBytes = 2 * kSlotBytes;
static_assert(kTableEnd <= kTableBytes);
constexpr std::size_t kFileBytes = kTableBytes + kBlockSlots * kSlotBytes;

}  // namespace veltrx::messaging
