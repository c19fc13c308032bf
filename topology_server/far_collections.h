// The growable arrays that chassis processing keeps its lists in: one template with the
// established names as aliases, and a thin string.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrx::topo {

// An array with an explicit grow-by: growing past the capacity allocates the capacity
// plus the grow-by, or the size asked for when that is larger. New elements are zero
// (value-initialised). Indexes are the caller's duty except in getAt.
template <typename T>
class CFarArray {
  public:
    int GetSize() const { return size_; }
    int GetUpperBound() const { return size_ - 1; }
    int capacity() const { return static_cast<int>(storage_.size()); }

    void SetSize(int n, int growBy = -1) {
        if (growBy != -1) growBy_ = growBy;
        if (n <= 0) {
            storage_.clear();
            storage_.shrink_to_fit();
            size_ = 0;
            return;
        }
        if (n > capacity()) {
            int grown = std::max(capacity() + growBy_, n);
            storage_.resize(static_cast<std::size_t>(grown));
        }
        std::fill(storage_.begin() + std::min(size_, n), storage_.begin() + n, T{});
        size_ = n;
    }
    void FreeExtra() {
        storage_.resize(static_cast<std::size_t>(size_));
        storage_.shrink_to_fit();
    }
    void RemoveAll() { SetSize(0); }
    void SetAtGrow(int i, const T& v) {
        if (i >= size_) SetSize(i + 1);
        storage_[static_cast<std::size_t>(i)] = v;
    }
    void SetAt(int i, const T& v) { storage_[static_cast<std::size_t>(i)] = v; }
    // A checked read: outside 0 .. size - 1 gives a value-initialised element.
    T GetAt(int i) const {
        return i < 0 || i >= size_ ? T{} : storage_[static_cast<std::size_t>(i)];
    }
    T& ElementAt(int i) { return storage_[static_cast<std::size_t>(i)]; }
    int Add(const T& v) {
        int i = size_;
        SetAtGrow(i, v);
        return i;
    }
    void InsertAt(int i, const T& v, int count = 1) {
        if (i < size_) {
            int old = size_;
            SetSize(size_ + count);
            std::move_backward(storage_.begin() + i, storage_.begin() + old,
                               storage_.begin() + old + count);
            std::fill(storage_.begin() + i, storage_.begin() + i + count, T{});
        } else {
            SetSize(i + count);
        }
        std::fill(storage_.begin() + i, storage_.begin() + i + count, v);
    }
    void InsertAt(int i, const CFarArray& other) {
        if (other.size_ == 0) return;
        InsertAt(i, other.storage_[0], other.size_);
        std::copy(other.storage_.begin(), other.storage_.begin() + other.size_,
                  storage_.begin() + i);
    }
    void RemoveAt(int i, int count = 1) {
        std::move(storage_.begin() + i + count, storage_.begin() + size_, storage_.begin() + i);
        std::fill(storage_.begin() + size_ - count, storage_.begin() + size_, T{});
        size_ -= count;
    }

  private:
    std::vector<T> storage_;
    int size_ = 0;
    int growBy_ = 0;
};

// A string with the operations chassis processing needs.
class CFarString {
  public:
    CFarString() = default;
    CFarString(std::string_view s) : s_(s) {}  // NOLINT: built from text like a string
    CFarString(int count, char c) : s_(static_cast<std::size_t>(std::max(count, 0)), c) {}
    int GetLength() const { return static_cast<int>(s_.size()); }
    const std::string& str() const { return s_; }
    CFarString& operator+=(std::string_view t) {
        s_ += t;
        return *this;
    }
    bool operator==(const CFarString&) const = default;
    auto operator<=>(const CFarString&) const = default;
    CFarString Mid(int first, int count) const {
        first = std::clamp(first, 0, GetLength());
        count = std::clamp(count, 0, GetLength() - first);
        return CFarString(std::string_view(s_).substr(static_cast<std::size_t>(first),
                                                      static_cast<std::size_t>(count)));
    }
    CFarString Mid(int first) const { return Mid(first, GetLength()); }
    CFarString Left(int count) const { return Mid(0, count); }
    CFarString Right(int count) const {
        return Mid(GetLength() - std::clamp(count, 0, GetLength()));
    }
    CFarString SpanIncluding(std::string_view set) const { return Left(spanOf(set, true)); }
    CFarString SpanExcluding(std::string_view set) const { return Left(spanOf(set, false)); }
    int Find(char c) const { return position(s_.find(c)); }
    int Find(std::string_view t) const { return position(s_.find(t)); }
    int FindOneOf(std::string_view set) const { return position(s_.find_first_of(set)); }

  private:
    static int position(std::size_t p) { return p == std::string::npos ? -1 : static_cast<int>(p); }
    int spanOf(std::string_view set, bool in) const {
        std::size_t p = in ? s_.find_first_not_of(set) : s_.find_first_of(set);
        return p == std::string::npos ? GetLength() : static_cast<int>(p);
    }
    std::string s_;
};

class CObject;
using CFarByteArray = CFarArray<std::uint8_t>;
using CFarWordArray = CFarArray<std::uint16_t>;
using CFarDWordArray = CFarArray<std::uint32_t>;
using CFarUIntArray = CFarArray<std::uint16_t>;
using CFarPtrArray = CFarArray<void*>;
using CFarObArray = CFarArray<CObject*>;
using CFarStringArray = CFarArray<CFarString>;

// Counts per slot and port: keys (port x 256 + slot) and their counts, in step.
class CSlotPortCounter {
  public:
    void Add(std::uint8_t slot, std::uint8_t port) {
        std::uint16_t k = key(slot, port);
        for (int i = 0; i < keys_.GetSize(); ++i)
            if (keys_.GetAt(i) == k) {
                counts_.ElementAt(i) = static_cast<std::uint16_t>(counts_.GetAt(i) + 1);
                return;
            }
        keys_.Add(k);
        counts_.Add(1);
    }
    int GetCount(std::uint8_t slot, std::uint8_t port) const {
        std::uint16_t k = key(slot, port);
        for (int i = 0; i < keys_.GetSize(); ++i)
            if (keys_.GetAt(i) == k) return counts_.GetAt(i);
        return 0;
    }
    int GetSize() const { return keys_.GetSize(); }

  private:
    static std::uint16_t key(std::uint8_t slot, std::uint8_t port) {
        return static_cast<std::uint16_t>(port * 256 + slot);
    }
    CFarWordArray keys_, counts_;
};

}  // namespace veltrx::topo
