// The randomised quicksort of the views: in place over an array of object pointers,
// comparing through the view. The pivots come from a generator that is never seeded, so
// that the order of equal objects is the same in every run.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <utility>

namespace veltrx::nodeview {

// The pivot sequence of the program: one generator, as the C library's rand() was.
std::minstd_rand& pivotGenerator();

template <typename T, typename Compare>
void vQuickSortObjects(std::span<T> a, std::ptrdiff_t first, std::ptrdiff_t last, int property,
                       Compare&& compare) {
    while (last - first >= 1) {
        if (last - first == 1) {
            if (compare(a[first], a[last], property) > 0) std::swap(a[first], a[last]);
            return;
        }
        auto span = static_cast<std::uint32_t>(last - first + 1);
        std::ptrdiff_t pick = first + static_cast<std::ptrdiff_t>(pivotGenerator()() % span);
        std::swap(a[pick], a[last]);
        const T& pivot = a[last];
        // Both scans stop at keys equal to the pivot, so that equal keys are shared out
        // between the two parts: a run of equal keys costs n log n, not n squared.
        std::ptrdiff_t i = first - 1, j = last;
        for (;;) {
            while (compare(a[++i], pivot, property) < 0) {
            }
            while (j > first && compare(a[--j], pivot, property) > 0) {
            }
            if (i >= j) break;
            std::swap(a[i], a[j]);
        }
        std::swap(a[i], a[last]);
        // The smaller part by recursion, the larger by the loop: the depth stays small
        // even when every key is equal.
        if (last - i > i - first) {
            vQuickSortObjects(a, first, i - 1, property, compare);
            first = i + 1;
        } else {
            vQuickSortObjects(a, i + 1, last, property, compare);
            last = i - 1;
        }
    }
}

}  // namespace veltrx::nodeview
