#include "app/json_store.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

nlohmann::json newTable() {
    return nlohmann::json{{"someDefaultValue", "Anything, can be tables too"}};
}

StoreRegistry::StoreRegistry(engine::Runtime& rt, std::string documentsDir)
    : rt_(rt), dir_(std::move(documentsDir)) {}

namespace {
// Reads a store file. Returns the table, or a new one when there is no file or its text is not a
// JSON object; in the second case the file is moved aside first so nothing is lost. A file that is
// there but cannot be read is moved aside too; when even that fails, `keep` turns false and the
// store never writes over it.
nlohmann::json readTable(const fs::path& path, bool& keep) {
    keep = true;
    std::error_code ec;
    const fs::path aside = path.string() + ".bad";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (fs::exists(path, ec)) {
            fs::rename(path, aside, ec);
            keep = !ec;
        }
        return newTable();
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) return parsed;
    fs::rename(path, aside, ec);
    keep = !ec;
    return newTable();
}

bool writeAtomically(const fs::path& path, const std::string& text) {
    fs::path tmp = path.string() + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, path, ec);
    if (!ok || ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}
}  // namespace

SaveTable StoreRegistry::load(const std::string& name) {
    auto it = tables_.find(name);
    if (it != tables_.end()) return it->second;
    bool writable = true;
    auto table =
        std::make_shared<nlohmann::json>(readTable(fs::path(dir_) / (name + ".txt"), writable));
    tables_[name] = table;
    if (!writable) readOnly_.insert(name);
    rt_.addSystemListener([this, name](engine::SystemEventType type) {
        if (type != engine::SystemEventType::ApplicationStart) save(name);
    });
    return table;
}

bool StoreRegistry::save(const std::string& name) {
    auto it = tables_.find(name);
    if (it == tables_.end() || readOnly_.count(name)) return false;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::string file = name + ".txt";
    if (!writeAtomically(fs::path(dir_) / file, it->second->dump())) return false;
    if (onSaved) onSaved(file);
    return true;
}

}  // namespace app
