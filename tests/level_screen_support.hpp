#pragma once
// Small helpers for the level-screen scenarios: reading what the player saw and heard out of the
// driver's events and dumps.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "level/level_record.hpp"
#include "support/harness.hpp"

namespace level_screen_test {

using testing_support::Harness;
using testing_support::HarnessOptions;
using Json = nlohmann::json;

// One right tile per slot, each used once, slot 1 first.
inline std::vector<int> rightTiles(const level::LevelRecord& r) {
    std::vector<int> tiles;
    std::vector<bool> used(15, false);
    for (int k = 1; k <= r.N(); ++k) {
        for (int t = 1; t <= 14; ++t) {
            if (!used[t] && r.right(t, k)) {
                used[t] = true;
                tiles.push_back(t);
                break;
            }
        }
    }
    return tiles;
}

// The 320 x 480 content area with its origin at (0, 0).
inline HarnessOptions phone() {
    HarnessOptions o;
    o.model = "iPhone";
    o.pixelWidth = 640;
    o.pixelHeight = 960;
    return o;
}

// "press tile4\npress tile14\n..." for tiles in that order.
inline std::string pressTiles(std::initializer_list<int> tiles) {
    std::string lines;
    for (int t : tiles) lines += "press tile" + std::to_string(t) + "\n";
    return lines;
}

// The right tiles of levels 1, 14 and 16, slot 1 first.
inline const std::string kSolveLevel1 = pressTiles({4, 14, 5, 6, 10, 13});

// The sound files played among `events`, in order.
inline std::vector<std::string> sounds(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const auto& e : Harness::only(events, "sound")) out.push_back(e["file"]);
    return out;
}

inline std::vector<std::string> sceneRequests(const std::vector<Json>& events) {
    std::vector<std::string> out;
    for (const auto& e : Harness::only(events, "scene")) out.push_back(e["name"]);
    return out;
}

inline double opacityOf(Harness& h, const std::string& name) {
    Json o = h.object(name);
    return o.is_null() ? -1 : o["opacity"].get<double>();
}

// Every object of that name in the current dump (the newest last, as made).
inline std::vector<Json> allNamed(Harness& h, const std::string& name) {
    std::vector<Json> out;
    for (const auto& o : h.dump()) {
        if (o.value("name", "") == name) out.push_back(o);
    }
    return out;
}

inline Json row(Harness& h) {
    return h.state()["row"];
}
inline Json saved(Harness& h, const std::string& table) {
    return h.state()[table]["money"];
}

}  // namespace level_screen_test
