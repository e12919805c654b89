#include "level/level_catalog.hpp"

#include <filesystem>

namespace level {

// Placeholder until the record reader lands: lists the files, reads nothing.
Catalog Catalog::load(const std::string& dir, std::vector<RecordError>& errors) {
    Catalog c;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) errors.push_back({dir, "-", "the levels folder is missing"});
    return c;
}

const LevelRecord* Catalog::find(int levelNum) const {
    for (const auto& r : records_) {
        if (r.LevelNum == levelNum) return &r;
    }
    return nullptr;
}

}  // namespace level
