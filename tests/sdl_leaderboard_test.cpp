// The local leaderboard: written only when a score is set, keeping the best; and against whatever
// may stand at its file, since a score is posted while a level is built, so a file that blocked or
// crashed the read would stop the game there.
#ifdef GALDREN_HAVE_SDL

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "app/folder_lock.hpp"
#include "app/json_store.hpp"
#include "app/saved_file.hpp"
#include "engine/log.hpp"
#include "platform/sdl/local_leaderboard.hpp"
#include "support/harness.hpp"
#include "support/open_fault.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing_support::readFile;

// Posts a score on a thread of its own, so a read that blocks fails the test instead of hanging
// it: the pipe is then opened from this side, which lets the blocked read end.
// A leaderboard as a window's run has it: in the folder the run holds, beside its saved tables,
// which the start has read.
struct BoardRun {
    explicit BoardRun(const std::string& docs) : lock(docs), stores(rt, lock.folder()) {
        stores.load("Vad");
    }
    engine::Runtime rt{engine::Services{}, engine::Screen{}, nullptr};
    app::FolderLock lock;
    app::StoreRegistry stores;
    sdlfront::LocalLeaderboard board{[this] { return &stores; }};
};

bool postReturns(sdlfront::LocalLeaderboard& board, const std::string& category, double value) {
    std::promise<void> done;
    auto returned = done.get_future();
    std::thread post([&] {
        board.setHighScore(category, value);
        done.set_value();
    });
    const bool inTime = returned.wait_for(10s) == std::future_status::ready;
    if (!inTime) {
        const int unblock = ::open(board.file().c_str(), O_RDWR | O_NONBLOCK);
        if (unblock >= 0) ::close(unblock);
    }
    post.join();
    return inTime;
}

TEST(LocalLeaderboardFile, WhateverStandsThereIsSetAsideAndTheScoreIsKept) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* said;
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "named pipe"},
        {"a folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }, "folder"},
        {"text that is not JSON", [](const std::string& p) { std::ofstream(p) << "{\"lvid\": 9"; },
         "not a JSON object"},
        {"JSON that is not an object", [](const std::string& p) { std::ofstream(p) << "[9]"; },
         "not a JSON object"},
        {"an object nested past any board",
         [](const std::string& p) {
             std::ofstream(p) << "{\"a\":" << std::string(100000, '[') << std::string(100000, ']')
                              << "}";
         },
         "nests deeper"},
        {"a file larger than any board",
         [](const std::string& p) {
             std::ofstream(p) << "{\"pad\":\"" << std::string(app::kLargestSavedFile, 'x') << "\"}";
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string docs = testing_support::makeTempDir("board");
        BoardRun run(docs);
        sdlfront::LocalLeaderboard& board = run.board;
        c.make(board.file());
        engine::LogCapture log;
        ASSERT_TRUE(postReturns(board, "lvid", 7)) << "posting a score blocked";
        EXPECT_TRUE(log.contains(board.file())) << log.text();
        EXPECT_TRUE(log.contains(c.said)) << log.text();
        EXPECT_TRUE(fs::exists(fs::symlink_status(board.file() + ".bad")))
            << "the old file was not kept";
        auto stored = nlohmann::json::parse(readFile(board.file()), nullptr, false);
        EXPECT_EQ(stored, (nlohmann::json{{"lvid", 7}}));
        // The fresh board is read back as it is, with nothing more said.
        log.clear();
        ASSERT_TRUE(postReturns(board, "lvid", 8));
        EXPECT_EQ(nlohmann::json::parse(readFile(board.file())), (nlohmann::json{{"lvid", 8}}));
        EXPECT_TRUE(log.lines().empty()) << log.text();
        EXPECT_FALSE(fs::exists(board.file() + ".bad.1"));
        std::error_code ec;
        fs::remove_all(docs, ec);
    }
}

TEST(LocalLeaderboardFile, ABoardThatCannotBeReadIsLeftAsItIsAndToldOnce) {
    const std::string docs = testing_support::makeTempDir("board");
    BoardRun run(docs);
    sdlfront::LocalLeaderboard& board = run.board;
    std::ofstream(board.file()) << "{\"lvid\": 30}\n";
    {
        testing_support::OpenFault denied(board.file(), EACCES);
        engine::LogCapture log;
        ASSERT_TRUE(postReturns(board, "lvid", 7));
        ASSERT_TRUE(postReturns(board, "lvid", 8));
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_TRUE(log.contains(board.file() + " cannot be read: Permission denied"))
            << log.text();
    }
    EXPECT_EQ(readFile(board.file()), "{\"lvid\": 30}\n");
    EXPECT_FALSE(fs::exists(board.file() + ".bad"));
    std::error_code ec;
    fs::remove_all(docs, ec);
}

TEST(LocalLeaderboardFile, AKilledWriteLeavesNothingBehindAndAFolderThatCannotHoldItIsToldOnce) {
    const std::string docs = testing_support::makeTempDir("board");
    std::ofstream(docs + "/leaderboard.json.tmp") << "{\"lvid\": 1";  // cut off mid-write
    std::ofstream(docs + "/leaderboard.json") << "{\"lvid\": 3}\n";
    {
        BoardRun run(docs);
        ASSERT_TRUE(postReturns(run.board, "lvid", 2));
        EXPECT_FALSE(fs::exists(docs + "/leaderboard.json.tmp"));
        EXPECT_EQ(nlohmann::json::parse(readFile(run.board.file())), (nlohmann::json{{"lvid", 3}}));

        // A folder with no room for it: the game goes on, told once, not at every level.
        testing_support::OpenFault full(docs + "/leaderboard.json.tmp", ENOSPC);
        engine::LogCapture log;
        ASSERT_TRUE(postReturns(run.board, "lvid", 4));
        ASSERT_TRUE(postReturns(run.board, "lvid", 5));
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_TRUE(log.contains("cannot save " + run.board.file())) << log.text();
        EXPECT_TRUE(log.contains("No space left on device")) << log.text();
    }
    std::error_code ec;
    fs::remove_all(docs, ec);
}

// In a run that saves none of its tables (one of them cannot be read), nothing is written or
// moved for the board either: not its leftover temporary file, not a damaged board. It is told
// once, with why the run saves nothing, as the tables' own failure is.
TEST(LocalLeaderboardFile, ARunThatSavesNoTableWritesAndMovesNothingForTheBoard) {
    const std::string docs = testing_support::makeTempDir("board");
    std::ofstream(docs + "/Vad.txt") << "{\"money\": 4}";
    std::ofstream(docs + "/leaderboard.json.tmp") << "{\"lvid\": 1";
    std::ofstream(docs + "/leaderboard.json") << "{ damaged";
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(docs))
        before[e.path().string()] = readFile(e.path());
    {
        std::optional<testing_support::OpenFault> unreadable;
        unreadable.emplace(docs + "/Vad.txt", EIO);
        engine::LogCapture log;
        BoardRun run(docs);
        unreadable.reset();
        ASSERT_FALSE(run.stores.writing());
        log.clear();
        ASSERT_TRUE(postReturns(run.board, "lvid", 5));
        ASSERT_TRUE(postReturns(run.board, "lvid", 6));
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_TRUE(log.contains("cannot save " + run.board.file() +
                                 " (the game saves nothing this run: Vad.txt cannot be read: "
                                 "Input/output error); the score is not kept"))
            << log.text();
    }
    std::map<std::string, std::string> after;
    for (const auto& e : fs::directory_iterator(docs))
        after[e.path().string()] = readFile(e.path());
    EXPECT_EQ(after, before);
    std::error_code ec;
    fs::remove_all(docs, ec);
}

TEST(LocalLeaderboard, IsWrittenOnlyWhenAScoreIsSetAndKeepsTheBest) {
    testing_support::TempDir docs("board");
    BoardRun run(docs.path);
    sdlfront::LocalLeaderboard& board = run.board;
    EXPECT_FALSE(fs::exists(board.file()));
    auto stored = [&] { return nlohmann::json::parse(readFile(board.file())); };
    board.setHighScore("lvid", 3);
    EXPECT_EQ(stored()["lvid"], 3);
    board.setHighScore("lvid", 2);
    EXPECT_EQ(stored()["lvid"], 3);
    board.setHighScore("lvid", 12);
    board.setHighScore("other", 1);
    EXPECT_EQ(stored(), (nlohmann::json{{"lvid", 12}, {"other", 1}}));
    EXPECT_FALSE(fs::exists(board.file() + ".tmp"));
}

TEST(LocalLeaderboard, ADamagedFileIsStartedAgain) {
    testing_support::TempDir docs("board");
    BoardRun run(docs.path);
    sdlfront::LocalLeaderboard& board = run.board;
    std::ofstream(board.file()) << "{ not json";
    testing::internal::CaptureStderr();
    board.setHighScore("lvid", 4);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("leaderboard.json"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(readFile(board.file())), (nlohmann::json{{"lvid", 4}}));
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
