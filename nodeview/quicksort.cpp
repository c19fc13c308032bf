#include "nodeview/quicksort.h"

namespace veltrx::nodeview {

std::minstd_rand& pivotGenerator() {
    static std::minstd_rand generator;  // default seed: the same pivots in every run
    return generator;
}

}  // namespace veltrx::nodeview
