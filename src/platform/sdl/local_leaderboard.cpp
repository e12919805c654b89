#include "platform/sdl/local_leaderboard.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.hpp"

namespace sdlfront {

namespace fs = std::filesystem;

LocalLeaderboard::LocalLeaderboard(std::string documentsDir)
    : dir_(std::move(documentsDir)), file_(dir_ + "/leaderboard.json") {}

void LocalLeaderboard::setHighScore(const std::string& category, double value) {
    if (!std::isfinite(value)) return;
    nlohmann::json board = nlohmann::json::object();
    if (std::ifstream in(file_); in) {
        std::stringstream text;
        text << in.rdbuf();
        auto old = nlohmann::json::parse(text.str(), nullptr, false);
        if (old.is_object()) {
            board = std::move(old);
        } else {
            engine::logLine(file_ + " is not a JSON object; starting it again");
        }
    }
    auto& entry = board[category];
    if (entry.is_number() && entry.get<double>() >= value) return;
    entry = value;

    std::error_code ec;
    fs::create_directories(dir_, ec);
    std::string temp = file_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << board.dump(2) << '\n';
        out.flush();
        if (!out) {
            engine::logLine(std::string("cannot write ") + temp);
            return;
        }
    }
    fs::rename(temp, file_, ec);
    if (ec) engine::logLine(std::string("cannot write ") + file_ + ": " + ec.message());
}

}  // namespace sdlfront
