/*
 * Draws short labels as grids of square blocks looked up in a table of letter patterns. drawLabel
 * centres the grid using labelWidth, turns each '#' into a square and fills the squares as one
 * shape. Filling comes last, so a letter that is not in the table throws before the canvas is
 * touched.
 */
#include "pixel_font.hpp"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {
namespace {

constexpr int kColumns = 5;
constexpr int kRows = 7;

struct Glyph {
    char letter;
    std::array<std::string_view, kRows> rows;
};

// Each row needs exactly kColumns characters, because drawLabel indexes them without a bounds
// check.
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
};

const Glyph& glyphFor(char letter) {
    for (const Glyph& g : kGlyphs) {
        if (g.letter == letter) return g;
    }
    throw std::invalid_argument(std::string("no glyph for '") + letter + "'");
}

}  // namespace

float labelWidth(std::string_view text, float cell) {
    // The size is unsigned, so without this test the subtraction below would wrap round to a huge
    // number.
    if (text.empty()) return 0;
    // A letter takes its five columns plus a gap, except the last, which has no gap: "BUY" is 3 *
    // 6 - 1 = 17 cells wide.
    return cell * static_cast<float>(text.size() * (kColumns + 1) - 1);
}

void drawLabel(Canvas& canvas, std::string_view text, Vec2 centre, float cell, Color color) {
    const float left = std::round(centre.x - labelWidth(text, cell) / 2);
    const float top = std::round(centre.y - cell * kRows / 2);
    // One united shape: neighbouring blocks drawn separately would leave faint seams.
    std::vector<Shape> blocks;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = glyphFor(text[i]);
        const float x0 = left + cell * static_cast<float>(i * (kColumns + 1));
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kColumns; ++col) {
                if (g.rows[row][col] != '#') continue;
                blocks.push_back(roundRect(x0 + cell * col, top + cell * row, cell, cell, 0));
            }
        }
    }
    // An empty label leaves no blocks, and unite reads its first part, so it must not be called
    // then.
    if (!blocks.empty()) canvas.fill(unite(std::move(blocks)), color);
}

}  // namespace assets
