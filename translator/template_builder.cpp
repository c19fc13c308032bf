#include "translator/template_builder.h"

#include <cstring>
#include <stdexcept>

namespace veltrx::xltr {
namespace {

stSVC_STEP makeStep(std::uint16_t kind, std::uint16_t oid, std::uint16_t code, std::uint16_t offset,
                    std::uint16_t size, std::uint16_t extra1 = 0, std::uint16_t extra2 = 0) {
    stSVC_STEP s{};
    s.kind = kind;
    s.oid = oid;
    s.code = code;
    s.offset = offset;
    s.size = size;
    s.extra1 = extra1;
    s.extra2 = extra2;
    return s;
}

}  // namespace

std::uint16_t TemplateBuilder::poolEntry(std::string_view text) {
    auto id = parseObjectId(text);
    if (!id) throw std::invalid_argument("not an object identifier: " + std::string(text));
    auto offset = static_cast<std::uint16_t>(2 * pool_.size());
    pool_.push_back(static_cast<std::uint16_t>(id->size()));
    for (auto v : *id) pool_.push_back(static_cast<std::uint16_t>(v));
    return offset;  // relative to the pool; shifted when built
}

TemplateBuilder& TemplateBuilder::object(std::uint16_t kind, std::string_view oid,
                                         std::uint16_t type, std::uint16_t offset,
                                         std::uint16_t size) {
    steps_.push_back(makeStep(kind, poolEntry(oid), type, offset, size));
    ++objects_;
    return *this;
}

TemplateBuilder& TemplateBuilder::rowCount(std::uint16_t fieldOffset, std::uint16_t fieldSize,
                                           std::uint16_t rowSize, std::uint16_t packedRowLength) {
    steps_.push_back(
        makeStep(STEP_ROWCOUNT, 0, 0, fieldOffset, fieldSize, rowSize, packedRowLength));
    return *this;
}

TemplateBuilder& TemplateBuilder::scalar(std::string_view oid, std::uint16_t type,
                                         std::uint16_t offset, std::uint16_t size) {
    return object(STEP_SCALAR, oid, type, offset, size);
}

TemplateBuilder& TemplateBuilder::indexed(std::string_view oid, std::uint16_t type,
                                          std::uint16_t offset, std::uint16_t size) {
    return object(STEP_INDEXED, oid, type, offset, size);
}

TemplateBuilder& TemplateBuilder::index(std::uint16_t type, std::uint16_t offset,
                                        std::uint16_t size, std::uint16_t subIds) {
    steps_.push_back(makeStep(STEP_INDEX, 0, type, offset, size, 0, subIds));
    return *this;
}

TemplateBuilder& TemplateBuilder::bound(std::uint16_t type, std::uint16_t offset,
                                        std::uint16_t size) {
    steps_.push_back(makeStep(STEP_BOUND, 0, type, offset, size));
    return *this;
}

TemplateBuilder& TemplateBuilder::length(std::uint16_t offset, std::uint16_t size) {
    steps_.push_back(makeStep(STEP_LENGTH, 0, 0, offset, size));
    return *this;
}

TemplateBuilder& TemplateBuilder::mark() {
    steps_.push_back(makeStep(STEP_MARK, 0, 0, 0, 0));
    return *this;
}

TemplateBuilder& TemplateBuilder::column(std::uint16_t code, std::uint16_t to, std::uint16_t from,
                                         std::uint16_t length, bool taken, bool asIndex) {
    steps_.push_back(makeStep(STEP_COLUMN, asIndex ? 1 : 0, code, to, taken ? 1 : 0, from, length));
    return *this;
}

TemplateBuilder& TemplateBuilder::step(const stSVC_STEP& s) {
    steps_.push_back(s);
    return *this;
}

std::vector<std::uint8_t> TemplateBuilder::steps(std::uint16_t parameterSize) const {
    std::vector<stSVC_STEP> all;
    all.push_back(
        makeStep(STEP_HEADER, 0, operation_, parameterSize, static_cast<std::uint16_t>(objects_)));
    for (stSVC_STEP s : steps_) {
        bool pooled = s.kind == STEP_SCALAR || s.kind == STEP_INDEXED || s.kind == STEP_CONTINUE ||
                      (s.kind == STEP_INDEX && s.code == 0);
        if (pooled) s.oid = static_cast<std::uint16_t>(s.oid + poolBase_);
        all.push_back(s);
    }
    all.push_back(makeStep(STEP_END, 0, 0, 0, 0));
    std::vector<std::uint8_t> out(all.size() * sizeof(stSVC_STEP));
    std::memcpy(out.data(), all.data(), out.size());
    return out;
}

std::vector<std::uint8_t> TemplateBuilder::pool() const {
    std::vector<std::uint8_t> out(pool_.size() * 2);
    for (std::size_t i = 0; i < pool_.size(); ++i) {
        out[2 * i] = static_cast<std::uint8_t>(pool_[i]);
        out[2 * i + 1] = static_cast<std::uint8_t>(pool_[i] >> 8);
    }
    return out;
}

std::vector<std::uint8_t> TemplateBuilder::build(std::uint16_t parameterSize) const {
    // The pool follows the steps; pool offsets count from the start of the steps.
    TemplateBuilder shifted = *this;
    shifted.poolBase_ = static_cast<std::uint16_t>((steps_.size() + 2) * sizeof(stSVC_STEP));
    std::vector<std::uint8_t> out = shifted.steps(0);
    std::vector<std::uint8_t> p = pool();
    out.insert(out.end(), p.begin(), p.end());
    std::uint16_t declared = parameterSize ? parameterSize : static_cast<std::uint16_t>(out.size());
    std::uint8_t* header = out.data();
    header[6] = static_cast<std::uint8_t>(declared);  // the header step's offset word
    header[7] = static_cast<std::uint8_t>(declared >> 8);
    return out;
}

}  // namespace veltrx::xltr

namespace veltrx::xltr {

std::vector<std::uint8_t> TemplateBuilder::block(std::uint16_t parameterSize) const {
    std::vector<std::uint8_t> out = build(1);
    out[6] = static_cast<std::uint8_t>(parameterSize);
    out[7] = static_cast<std::uint8_t>(parameterSize >> 8);
    return out;
}

}  // namespace veltrx::xltr
