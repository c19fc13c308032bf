// A walk of one column of integers by a one-integer index, in rows of 8 bytes: the
// template, and after it the parameter area (the row count, then the instance).
#pragma once

#include <cstdint>
#include <vector>

#include "translator/request_block.h"
#include "translator/template_builder.h"

namespace veltrx::xltr {

struct ColumnWalk {
    std::vector<std::uint8_t> parameters;
    std::uint16_t rowCountAt;  // offset of the row count in the parameters
};

inline ColumnWalk integerColumnWalk(const char* column) {
    auto layout = [column](std::uint16_t own) {
        TemplateBuilder t(XOP_WALK);
        t.rowCount(own, 2, 8).indexed(column, XT_INTEGER, 4, 4).index(XT_INTEGER, own + 2, 4);
        return t.build(static_cast<std::uint16_t>(own + 6));
    };
    auto own = static_cast<std::uint16_t>(layout(0).size());
    ColumnWalk walk{layout(own), own};
    walk.parameters.resize(own + 6);
    return walk;
}

}  // namespace veltrx::xltr
