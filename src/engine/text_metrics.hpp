#pragma once
// Text measurement from the real font files, shared by every backend, so a layout that depends
// on a text's width comes out the same in tests and on screen. Sizes are in content units: a
// font of size 14 is laid out at 14 units per em, unhinted.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Maps the font names the game uses to font files on this machine.
class FontTable {
  public:
    void add(std::string name, std::string file) { files_[std::move(name)] = std::move(file); }
    // The file for a name; unknown names fall back to the default font.
    const std::string& file(const std::string& name) const;
    void setDefault(std::string file) { default_ = std::move(file); }

  private:
    std::map<std::string, std::string> files_;
    std::string default_;
};

class TextMetrics {
  public:
    // Fails with std::runtime_error naming the file when a font cannot be opened.
    explicit TextMetrics(FontTable fonts);
    ~TextMetrics();
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    const FontTable& fonts() const { return fonts_; }
    double width(const std::string& font, double size, const std::string& utf8) const;
    double lineHeight(const std::string& font, double size) const;
    double ascent(const std::string& font, double size) const;
    // Breaks at "\n", then greedily at spaces so no line is wider than wrapWidth (a single
    // word wider than that stays whole). wrapWidth 0 breaks at "\n" only.
    std::vector<std::string> wrap(const std::string& font, double size, const std::string& utf8,
                                  double wrapWidth) const;

  private:
    struct Face;
    Face& face(const std::string& font) const;
    FontTable fonts_;
    mutable std::map<std::string, std::unique_ptr<Face>> faces_;
};

// The fonts the game names, mapped to the free fonts the project installs.
FontTable defaultFontTable();

}  // namespace engine
