// The owner of a block, and posting a block to its next owner.
#include <utility>

#include "platform/messaging/blocks.h"
#include "platform/messaging/windows.h"

namespace veltrx {

OwnedBlock OwnedBlock::alloc(unsigned flags, std::uint32_t size) {
    return OwnedBlock(GlobalAlloc(flags, size));
}

OwnedBlock OwnedBlock::tracked(unsigned flags, std::uint32_t size, const char* file, int line) {
    OwnedBlock block(hTrackedGlobalAlloc(flags, size, file, line));
    block.file_ = file;
    block.line_ = line;
    return block;
}

OwnedBlock::OwnedBlock(OwnedBlock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoBlock)), file_(other.file_), line_(other.line_) {}

OwnedBlock& OwnedBlock::operator=(OwnedBlock&& other) noexcept {
    if (this != &other) {
        reset();
        handle_ = std::exchange(other.handle_, kNoBlock);
        file_ = other.file_;
        line_ = other.line_;
    }
    return *this;
}

HGLOBAL OwnedBlock::release() {
    file_ = nullptr;
    return std::exchange(handle_, kNoBlock);
}

void OwnedBlock::reset(HGLOBAL h) {
    HGLOBAL old = std::exchange(handle_, h);
    // Through the tracked call, so that an adopted block made by it leaves no leak entry.
    if (old != kNoBlock && old != h) vTrackedGlobalFree(old, file_ ? file_ : "block owner", line_);
    file_ = nullptr;
}

bool OwnedBlock::resize(std::uint32_t size, unsigned flags) {
    return handle_ != kNoBlock && GlobalReAlloc(handle_, size, flags) == handle_;
}

bool PostBlock(HWND h, UINT message, WPARAM wParam, OwnedBlock& block) {
    if (!PostMessage(h, message, wParam, static_cast<LPARAM>(raw(block.get())))) return false;
    (void)block.release();
    return true;
}

}  // namespace veltrx
