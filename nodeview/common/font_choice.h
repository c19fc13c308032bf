// The fonts of the INI files: "face, size, weight", the fields after the face optional,
// blanks before a field ignored. Sizes are points, weights 100 to 900 (400 normal, 700
// bold), as the fonts are made.
#pragma once

#include <QFont>

#include <string>
#include <string_view>

namespace veltrx::nodeview {

struct FontChoice {
    std::string face;
    int points = 0;
    int weight = 400;

    bool operator==(const FontChoice&) const = default;
};

constexpr int kSmallestPoints = 6;
constexpr const char* kDefaultFace = "Arial";

// A value read against its default: no face gives Arial, a size that is absent or below 6
// takes the default size, an absent weight the default weight.
FontChoice parseFontChoice(std::string_view value, const FontChoice& fallback);
// The character height in pixels for a screen of dotsPerInchY: size x dpi / 72, rounded.
int fontPixelHeight(int points, int dotsPerInchY);
// The font itself: a proportional sans-serif face of that height and weight.
QFont makeFont(const FontChoice& choice, int dotsPerInchY);

}  // namespace veltrx::nodeview
