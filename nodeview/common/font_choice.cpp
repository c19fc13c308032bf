/*
 * Turns the text of an INI font entry into a QFont in two steps: parseFontChoice splits the value
 * and checks it against a default, then makeFont converts the points to pixels for the given
 * screen and builds the font.
 */
#include "nodeview/common/font_choice.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/core/text.h"

namespace veltrx::nodeview {
namespace {

constexpr std::size_t kMostFields = 3;
constexpr int kPointsPerInch = 72;

// Gives one to three fields, so f[0] exists even for an empty value. In "Arial, 9, 700, x" the
// third field is " 700, x".
std::vector<std::string_view> fields(std::string_view value) {
    std::vector<std::string_view> out;
    while (out.size() < kMostFields) {
        auto comma = value.find(',');
        // The last field takes the rest of the line.
        if (out.size() + 1 == kMostFields || comma == std::string_view::npos) {
            out.push_back(value);
            break;
        }
        out.push_back(value.substr(0, comma));
        value.remove_prefix(comma + 1);
    }
    return out;
}

// Reads a leading integer and ignores what follows it, so "700, x" gives 700; no number at the
// start, or one too large for int, gives nullopt.
std::optional<int> number(std::string_view text) {
    text = trim(text);
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return v;
}

}  // namespace

FontChoice parseFontChoice(std::string_view value, const FontChoice& fallback) {
    FontChoice out = fallback;
    std::vector<std::string_view> f = fields(value);
    std::string_view face = trim(f[0]);
    out.face = face.empty() ? kDefaultFace : std::string(face);
    std::optional<int> points = f.size() > 1 ? number(f[1]) : std::nullopt;
    out.points = points && *points >= kSmallestPoints ? *points : fallback.points;
    if (std::optional<int> weight = f.size() > 2 ? number(f[2]) : std::nullopt)
        out.weight = *weight;
    return out;
}

int fontPixelHeight(int points, int dotsPerInchY) {
    // Adding half of 72 before the integer division rounds to the nearest pixel: 8 points at 96
    // dpi give (768 + 36) / 72 = 11.
    long product = static_cast<long>(points) * dotsPerInchY;
    return static_cast<int>((product + kPointsPerInch / 2) / kPointsPerInch);
}

QFont makeFont(const FontChoice& choice, int dotsPerInchY) {
    QFont font(QString::fromStdString(choice.face));
    font.setStyleHint(QFont::SansSerif);
    font.setFixedPitch(false);
    // Qt does not accept a pixel size of zero or less.
    font.setPixelSize(std::max(1, fontPixelHeight(choice.points, dotsPerInchY)));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(choice.weight, 1, 1000)));
    return font;
}

}  // namespace veltrx::nodeview
