#include "platform/sdl/local_leaderboard.hpp"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace sdlfront {

namespace fs = std::filesystem;

LocalLeaderboard::LocalLeaderboard(std::string documentsDir)
    : dir_(std::move(documentsDir)), file_(dir_ + "/leaderboard.json") {
    app::removeStaleTemporary(file_);
}

void LocalLeaderboard::setHighScore(const std::string& category, double value) {
    if (!std::isfinite(value)) return;
    nlohmann::json board = nlohmann::json::object();
    app::FileText file = app::readRegularFile(file_);
    if (file.outcome == app::FileText::Outcome::Unreadable) {
        // Perhaps a good board this process may not read: it is no one's to replace.
        if (!failureTold_) engine::logLine(file_ + " " + file.why + "; the score is not kept");
        failureTold_ = true;
        return;
    }
    if (file.outcome != app::FileText::Outcome::Absent) {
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
            std::string aside = app::setAside(file_, why);
            if (aside.empty()) {
                engine::logLine(file_ + " " + damage + ", and cannot be set aside (" + why +
                                "); the score is not saved");
                return;
            }
            engine::logLine(file_ + " " + damage + "; set aside as " + aside +
                            ", starting the board afresh");
        }
    }
    auto& entry = board[category];
    if (entry.is_number() && entry.get<double>() >= value) return;
    entry = value;

    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::string why = app::writeAtomically(file_, board.dump(2) + "\n");
    if (why.empty()) {
        failureTold_ = false;
    } else if (!failureTold_) {
        failureTold_ = true;
        engine::logLine("cannot save " + file_ + " (" + why + "); the score is not kept");
    }
}

}  // namespace sdlfront
