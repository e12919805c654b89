/*
 * Keeps the best score of each category in one JSON object, read afresh from disk at every score,
 * changed in memory and written back whole. The saved tables are asked for each time through the
 * callback, so the object holds no folder and no scores, only two flags for what was already done
 * or told. The checks run before anything on disk is touched: first whether the run has tables,
 * then whether it writes them, then whether the old file can be used.
 */
#include "platform/sdl/local_leaderboard.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace sdlfront {

namespace {
constexpr const char* kBoardFile = "leaderboard.json";
}

LocalLeaderboard::LocalLeaderboard(RunSaves saves) : saves_(std::move(saves)) {}

std::string LocalLeaderboard::file() const {
    const app::StoreRegistry* saves = saves_ ? saves_() : nullptr;
    return saves ? saves->folder().pathOf(kBoardFile) : "";
}

void LocalLeaderboard::setHighScore(const std::string& category, double value) {
    const app::StoreRegistry* saves = saves_ ? saves_() : nullptr;
    // JSON has no form for infinity or NaN, so such a score is dropped before it can reach the
    // file.
    if (!std::isfinite(value) || !saves) return;
    const app::Folder& dir = saves->folder();
    const std::string path = dir.pathOf(kBoardFile);
    auto fail = [&](const std::string& line) {
        if (!failureTold_) engine::logLine(line);
        failureTold_ = true;
    };
    // Beside tables the run does not write, a board written would be a state the game never had.
    if (!saves->writing()) {
        return fail("cannot save " + path + " (the game saves nothing this run: " +
                    saves->whyStopped() + "); the score is not kept");
    }
    // The flag is set before the attempt, so a removal that fails is not tried again at each
    // score. It comes after the writing() check because removing a file is a change too.
    if (!staleRemoved_) {
        staleRemoved_ = true;
        if (std::string note = app::removeStaleTemporary(dir, kBoardFile); !note.empty())
            engine::logLine(note);
    }
    nlohmann::json board = nlohmann::json::object();
    app::FileText file = app::readRegularFile(dir, kBoardFile);
    if (file.outcome == app::FileText::Outcome::Unreadable) {
        // Perhaps a good board this process may not read: it is no one's to replace.
        return fail(path + " " + file.why + "; the score is not kept");
    }
    if (file.outcome != app::FileText::Outcome::Absent) {
        // Emptied only by a good parse: text that is no JSON object ends up set aside, as does a
        // file that could not be taken as text.
        std::string damage = file.why;
        if (file.outcome == app::FileText::Outcome::Read) {
            nlohmann::json old = app::parseObject(file.text, damage);
            if (!old.is_discarded()) {
                board = std::move(old);
                damage.clear();
            }
        }
        if (!damage.empty()) {
            // The old board is kept beside the new one, never written over.
            std::string why;
            std::string aside = app::setAside(dir, kBoardFile, why);
            if (aside.empty()) {
                engine::logLine(path + " " + damage + ", and cannot be set aside (" + why +
                                "); the score is not saved");
                return;
            }
            engine::logLine(path + " " + damage + "; set aside as " + aside +
                            ", starting the board afresh");
        }
    }
    // A category not seen before gets a null entry here, which is not a number and so takes any
    // score. With 900 stored, 850 or 900 returns without a write and 950 replaces it.
    auto& entry = board[category];
    if (entry.is_number() && entry.get<double>() >= value) return;
    entry = value;

    std::string why = app::writeAtomically(dir, kBoardFile, board.dump(2) + "\n");
    if (why.empty()) {
        failureTold_ = false;
    } else {
        fail("cannot save " + path + " (" + why + "); the score is not kept");
    }
}

}  // namespace sdlfront
