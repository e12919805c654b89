#pragma once
// Every level record of the game, loaded and checked at start-up, and the level scenes built
// from them.

#include <string>
#include <vector>

#include "app/companion.hpp"
#include "engine/runtime.hpp"
#include "engine/usable_threads.hpp"
#include "level/level_record.hpp"

namespace level {

// A record that breaks a rule: the file, the field and the rule it breaks.
struct RecordError {
    std::string file, field, rule;
    std::string message() const { return file + ": " + field + ": " + rule; }
};

class Catalog {
  public:
    // Reads every game<N>.json in dir. Faults are appended to errors; a faulty record is left out.
    // Questions are measured with the game's own fonts. Values the game accepts but that are
    // seldom meant are logged as warnings and kept in warnings(). The files are shared out to at
    // most threads threads; the outcome is the same for any number.
    static Catalog load(const std::string& dir, std::vector<RecordError>& errors,
                        unsigned threads = engine::usableThreads());
    size_t size() const { return records_.size(); }
    const std::vector<RecordError>& warnings() const { return warnings_; }
    const std::vector<LevelRecord>& records() const { return records_; }
    const LevelRecord* find(int levelNum) const;

  private:
    std::vector<LevelRecord> records_;
    std::vector<RecordError> warnings_;
};

// Registers one scene per record, named after it ("game1", ...). The level screen's own file.
void registerLevelScenes(engine::Runtime& rt, app::AppGlobals& globals, const Catalog& catalog);

}  // namespace level
