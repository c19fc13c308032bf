// The home's shared messaging file, mapped: its tables under one robust process-shared
// mutex, the block slots, the process table, and the reclaiming of what dead processes
// left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/messaging/shared_layout.h"

namespace veltrx::messaging {

class SharedFile {
  public:
    // Maps (creating when needed) the file at path; an error text on failure.
    static std::optional<std::string> open(const std::string& path, SharedFile& out);
    SharedFile() = default;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile();

    void lock();
    void unlock();

    Header& header() { return *reinterpret_cast<Header*>(base_); }
    std::span<ProcessEntry, kProcessEntries> processes() {
        return table<ProcessEntry, kProcessEntries>(kProcessOffset);
    }
    std::span<BlockEntry, kBlockEntries> blocks() {
        return table<BlockEntry, kBlockEntries>(kBlockOffset);
    }
    std::span<WindowEntry, kWindowEntries> windows() {
        return table<WindowEntry, kWindowEntries>(kWindowOffset);
    }
    std::span<NameEntry, kMessageNames> names() {
        return table<NameEntry, kMessageNames>(kNameOffset);
    }
    std::span<SlotOwner, kBlockSlots> slotMap() {
        return table<SlotOwner, kBlockSlots>(kSlotMapOffset);
    }
    std::uint8_t* slot(std::size_t index) { return base_ + kTableBytes + index * kSlotBytes; }
    // Gives the pages of a run of slots back to the system; they read as zeros afterwards.
    void punch(std::size_t firstSlot, std::size_t count);

    // Under the lock: enters or leaves this process in the process table.
    bool registerProcess(int pid, std::uint64_t startTime);
    void unregisterProcess(int pid);
    // Under the lock: frees the windows and blocks of processes that ended, and of owners
    // that are not in the process table; returns the pids of the processes that ended.
    std::size_t reclaimDead(std::span<int> endedPids);
    // Under the lock: frees every window and block that pid owns.
    void releaseOwner(int pid);

  private:
    // Frees slot index when it still carries handle.
    void releaseSlotOf(std::size_t index, SlotOwner handle);
    // Frees the slots whose handle no block holds.
    void releaseStraySlots();
    template <typename T, std::size_t N>
    std::span<T, N> table(std::size_t offset) {
        return std::span<T, N>(reinterpret_cast<T*>(base_ + offset), N);
    }
    std::uint8_t* base_ = nullptr;
    int fd_ = -1;
};

// The mutex for a scope.
class TableLock {
  public:
    explicit TableLock(SharedFile& file) : file_(file) { file_.lock(); }
    ~TableLock() { file_.unlock(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

  private:
    SharedFile& file_;
};

// The start time of a process (field 22 of /proc/PID/stat), 0 when it does not exist.
std::uint64_t processStartTime(int pid);
// True while pid runs (a zombie counts as ended).
bool processAlive(int pid, std::uint64_t startTime);

// Round-robin handle allocation over 1..kLastHandle: the next value after cursor whose
// entry (value % entries.size()) is free; 0 when every entry is taken.
template <typename Entry, std::size_t N>
std::uint16_t takeHandle(std::span<Entry, N> entries, std::uint16_t& cursor) {
    for (std::size_t tries = 0; tries < kLastHandle; ++tries) {
        cursor = static_cast<std::uint16_t>(cursor >= kLastHandle ? 1 : cursor + 1);
        if (entries[cursor % entries.size()].handle == 0) return cursor;
    }
    return 0;
}

template <typename Entry, std::size_t N>
Entry* findHandle(std::span<Entry, N> entries, std::uint16_t handle) {
    if (handle == 0 || handle > kLastHandle) return nullptr;
    Entry& e = entries[handle % entries.size()];
    return e.handle == handle ? &e : nullptr;
}

}  // namespace veltrx::messaging
