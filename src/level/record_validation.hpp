#pragma once
// Turns one record file into a checked level record: every rule a record obeys on its own, and
// every value its template fixes or allows.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/text_metrics.hpp"
#include "level/level_catalog.hpp"
#include "level/level_record.hpp"

namespace level {

// Reads and checks the record file `file` (its name, "game14.json", which must match the
// record's LevelNum) whose contents are `text`. Returns the record with what the template fixes
// filled in (box size, placed-letter size, and a slot row or hint order that the template has
// only one of) and with its AnswerKey set for either form; or nullopt when any rule is broken.
// Every fault found is appended to errors, not only the first; values the game accepts but that
// are seldom meant go to warnings, and do not keep the record out. The question is measured with
// `metrics`, the text measurement the screen draws with.
std::optional<LevelRecord> readRecord(const std::string& file, const std::string& text,
                                      const std::shared_ptr<const engine::TextMetrics>& metrics,
                                      std::vector<RecordError>& errors,
                                      std::vector<RecordError>& warnings);

}  // namespace level
