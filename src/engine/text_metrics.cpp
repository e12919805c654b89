#include "engine/text_metrics.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <mutex>
#include <stdexcept>

namespace engine {

namespace {
// Every face is loaded at this many units per em and scaled linearly, so measurements do not
// depend on hinting at small sizes.
constexpr double kBaseSize = 64.0;

// Decodes one code point; malformed bytes count as U+FFFD so a bad string still measures.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}
}  // namespace

const std::string& FontTable::file(const std::string& name) const {
    auto it = files_.find(name);
    return it == files_.end() ? default_ : it->second;
}

FontTable defaultFontTable() {
    FontTable t;
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    t.add("KeepCalm-Medium", bold);
    t.setDefault(bold);
    return t;
}

struct TextMetrics::Face {
    FT_Face face = nullptr;
    // Advances in units of kBaseSize: every question is wrapped for every device class when the
    // records load, so the common letters are looked up in a table, the rest in the map.
    std::array<double, 128> ascii{};
    std::array<bool, 128> asciiKnown{};
    std::map<char32_t, double> advance;
    double lineHeight = 0, ascent = 0;

    double advanceOf(char32_t cp) {
        if (cp < 128 && asciiKnown[cp]) return ascii[cp];
        if (cp >= 128) {
            auto it = advance.find(cp);
            if (it != advance.end()) return it->second;
        }
        double adv = 0;
        FT_UInt glyph = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            adv = face->glyph->linearHoriAdvance / 65536.0;
        }
        if (cp < 128) {
            ascii[cp] = adv;
            asciiKnown[cp] = true;
        } else {
            advance.emplace(cp, adv);
        }
        return adv;
    }

    // Adds the advances of `utf8` to `total`, one by one from the left: the same sum, bit for
    // bit, as measuring the whole line at once.
    double addWidth(double total, const std::string& utf8) {
        for (size_t i = 0; i < utf8.size();) total += advanceOf(nextCodePoint(utf8, i));
        return total;
    }
};

namespace {
// One library serves every face; FreeType asks that faces be opened and closed under one lock
// when threads share it (glyphs may then be loaded from different faces at once).
std::mutex& libraryLock() {
    static std::mutex lock;
    return lock;
}

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("cannot start the font library");
        return l;
    }();
    return lib;
}
}  // namespace

TextMetrics::TextMetrics(FontTable fonts) : fonts_(std::move(fonts)) {
    face("");  // open the default font now, so a missing file fails at start-up
}

TextMetrics::~TextMetrics() {
    std::lock_guard guard(libraryLock());
    for (auto& [name, f] : faces_) {
        if (f->face) FT_Done_Face(f->face);
    }
}

TextMetrics::Face& TextMetrics::face(const std::string& font) const {
    const std::string& file = fonts_.file(font);
    auto it = faces_.find(file);
    if (it != faces_.end()) return *it->second;
    auto f = std::make_unique<Face>();
    {
        std::lock_guard guard(libraryLock());
        if (FT_New_Face(library(), file.c_str(), 0, &f->face) != 0) {
            throw std::runtime_error("cannot open the font file " + file);
        }
        FT_Set_Char_Size(f->face, 0, static_cast<FT_F26Dot6>(kBaseSize * 64), 72, 72);
    }
    double upem = f->face->units_per_EM;
    f->lineHeight = f->face->height * kBaseSize / upem;
    f->ascent = f->face->ascender * kBaseSize / upem;
    return *faces_.emplace(file, std::move(f)).first->second;
}

double TextMetrics::width(const std::string& font, double size, const std::string& utf8) const {
    return face(font).addWidth(0, utf8) * size / kBaseSize;
}

double TextMetrics::lineHeight(const std::string& font, double size) const {
    return face(font).lineHeight * size / kBaseSize;
}

double TextMetrics::ascent(const std::string& font, double size) const {
    return face(font).ascent * size / kBaseSize;
}

std::vector<std::string> TextMetrics::wrap(const std::string& font, double size,
                                           const std::string& utf8, double wrapWidth) const {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = utf8.find('\n', start);
        std::string para =
            utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapWidth <= 0) {
            out.push_back(para);
        } else {
            // The line's width so far, in face units, carried from word to word: a line is
            // measured once however many words it takes.
            Face& f = face(font);
            std::string line;
            double lineUnits = 0;
            size_t pos = 0;
            bool any = false;
            while (pos <= para.size()) {
                size_t sp = para.find(' ', pos);
                size_t end = sp == std::string::npos ? para.size() : sp;
                std::string word = para.substr(pos, end - pos);
                double candidate =
                    any ? f.addWidth(f.addWidth(lineUnits, " "), word) : f.addWidth(0, word);
                if (any && candidate * size / kBaseSize > wrapWidth) {
                    out.push_back(line);
                    line = word;
                    lineUnits = f.addWidth(0, word);
                } else {
                    line = any ? line + " " + word : word;
                    lineUnits = candidate;
                }
                any = true;
                if (sp == std::string::npos) break;
                pos = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

}  // namespace engine
