#pragma once
// Saved-state stores: each keeps one JSON table in a file of the documents folder across runs.
// The table is loaded on first use and shared by reference; callers change it in place and never
// save. The store writes the whole table back on every system event other than the start.
//
// A save goes to a temporary file in the same folder, which then replaces the old file, so a crash
// never leaves half a file. A file whose text is not a JSON object is set aside (its name plus
// ".bad") and the store starts from a new table. A folder that cannot be written keeps the table in
// memory; the next event tries again. A file that is there but can be neither read nor set aside
// is never written over.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/runtime.hpp"

namespace app {

using SaveTable = std::shared_ptr<nlohmann::json>;

class StoreRegistry {
  public:
    StoreRegistry(engine::Runtime& rt, std::string documentsDir);
    // The table of the store named `name` (file name + ".txt"); the first call in a run reads the
    // file and registers the save listener, later calls yield the same table.
    SaveTable load(const std::string& name);
    const std::string& documentsDir() const { return dir_; }
    // Told of every file written, with its file name.
    std::function<void(const std::string&)> onSaved;
    // Writes one store's table now, as a system event would. Returns false if it could not.
    bool save(const std::string& name);

  private:
    engine::Runtime& rt_;
    std::string dir_;
    std::map<std::string, SaveTable> tables_;
    std::set<std::string> readOnly_;  // stores whose file could be neither read nor set aside
};

// What a table holds before its first save.
nlohmann::json newTable();

}  // namespace app
