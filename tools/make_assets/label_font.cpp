#include "label_font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets {
namespace {

// The file comes from the build (the one the game's text font maps to).
constexpr const char* kFontFile = MAKE_ASSETS_LABEL_FONT;

// One face for the tool's run; the tool draws on one thread.
class Face {
  public:
    Face() {
        if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot start FreeType");
        if (FT_New_Face(library_, kFontFile, 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw std::runtime_error(std::string("cannot read the font ") + kFontFile);
        }
    }
    ~Face() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face get() const { return face_; }

    FT_UInt glyph(char letter) const {
        const FT_UInt index = FT_Get_Char_Index(face_, static_cast<unsigned char>(letter));
        if (index == 0) {
            throw std::runtime_error(std::string("no glyph for '") + letter + "' in " + kFontFile);
        }
        return index;
    }

    // Loaded in font units, before any scaling or hinting.
    FT_GlyphSlot unscaled(FT_UInt index) const {
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) {
            throw std::runtime_error(std::string("cannot load a glyph of ") + kFontFile);
        }
        return face_->glyph;
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

const Face& face() {
    static const Face f;
    return f;
}

FT_Pos toFixed(float pixels) {
    return static_cast<FT_Pos>(std::lround(pixels * 64));
}

}  // namespace

void drawLabel(Canvas& canvas, std::string_view text, Vec2 centre, float size, Color color) {
    const Face& f = face();
    const float perUnit = size / static_cast<float>(f.get()->units_per_EM);
    std::vector<FT_UInt> glyphs;
    std::vector<float> pens;  // each glyph's origin from the label's left, content units
    float width = 0;
    for (char letter : text) {
        glyphs.push_back(f.glyph(letter));
        pens.push_back(width);
        width += static_cast<float>(f.unscaled(glyphs.back())->metrics.horiAdvance) * perUnit;
    }
    FT_BBox capital;
    FT_Outline_Get_CBox(&f.unscaled(f.glyph('H'))->outline, &capital);
    const float left = centre.x - width / 2;
    const float baseline = centre.y + static_cast<float>(capital.yMax) * perUnit / 2;

    const auto scale = static_cast<float>(canvas.scale());
    if (FT_Set_Char_Size(f.get(), 0, toFixed(size * scale), 72, 72) != 0) {
        throw std::runtime_error(std::string("cannot size the font ") + kFontFile);
    }
    // The letters' coverage is summed first and laid on once: letters that touch would
    // otherwise show a seam where their edges overlap.
    std::vector<float> coverage(static_cast<std::size_t>(canvas.pixelWidth()) *
                                canvas.pixelHeight());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (FT_Load_Glyph(f.get(), glyphs[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
            throw std::runtime_error(std::string("cannot load a glyph of ") + kFontFile);
        }
        FT_GlyphSlot slot = f.get()->glyph;
        // FreeType's y grows upwards: moved to minus the baseline, its rows count down from 0
        // at the canvas top.
        FT_Outline_Translate(&slot->outline, toFixed((left + pens[i]) * scale),
                             -toFixed(baseline * scale));
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            throw std::runtime_error(std::string("cannot draw a glyph of ") + kFontFile);
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int py = static_cast<int>(row) - slot->bitmap_top;
            if (py < 0 || py >= canvas.pixelHeight()) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int px = slot->bitmap_left + static_cast<int>(col);
                if (px < 0 || px >= canvas.pixelWidth()) continue;
                const unsigned char value =
                    bitmap.buffer[static_cast<std::size_t>(row) * bitmap.pitch + col];
                float& sum = coverage[static_cast<std::size_t>(py) * canvas.pixelWidth() + px];
                sum = std::min(1.0f, sum + static_cast<float>(value) / 255);
            }
        }
    }
    canvas.fillMask(coverage, color);
}

}  // namespace assets
