// The program's command line and its headless driver, through the real binary.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "support/harness.hpp"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

struct Result {
    int status = -1;
    std::string out, err;
    // Standard output read as one JSON object per line; a line that is not one fails the test.
    std::vector<json> events() const {
        std::vector<json> evs;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            json ev = json::parse(line, nullptr, false);
            EXPECT_TRUE(ev.is_object()) << line;
            if (ev.is_object()) evs.push_back(ev);
        }
        return evs;
    }
};

using testing_support::readFile;

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the built program with these arguments and this standard input; or, with `inputFrom`,
// its standard input redirected as the shell would take it ("<PATH", "<&-").
// `before`: the program and its arguments that run the game (setpriv), if any.
Result runGame(const std::vector<std::string>& args, const std::string& input,
               const std::vector<std::string>& before = {}, const std::string& inputFrom = "") {
    auto dir = fs::path(testing_support::makeTempDir("run"));
    std::ofstream(dir / "in", std::ios::binary) << input;
    std::string cmd;
    for (const auto& b : before) cmd += quoted(b) + " ";
    cmd += quoted(GALDREN_BINARY);
    for (const auto& a : args) cmd += " " + quoted(a);
    cmd += (inputFrom.empty() ? " <" + quoted((dir / "in").string()) : " " + inputFrom) + " >" +
           quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());
    Result r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(dir / "out");
    r.err = readFile(dir / "err");
    fs::remove_all(dir);
    return r;
}

}  // namespace

// Every argument case, refused or taken. A refusal prints why and the usage, exits with status 2
// and starts nothing; a value at the edge of what is taken starts the driver.
TEST(CommandLine, WhatItDoesNotUnderstandGivesUsageAndStatus2) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    struct Case {
        std::vector<std::string> args;
        const char* why;  // a part of the refusal's first line; null: the arguments are taken
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown argument \"--bogus\""},
        {{"extra"}, "unknown argument"},
        {{"--headless", "--pixels", "garbage"}, "two whole numbers from 16 to 16384"},
        {{"--headless", "--pixels", "640x"}, "--pixels needs"},
        {{"--headless", "--pixels", "640x960x2"}, "--pixels needs"},
        {{"--headless", "--pixels", "0x0"}, "--pixels needs"},
        {{"--headless", "--pixels", "10x10"}, "two whole numbers from 16 to 16384"},
        {{"--headless", "--pixels", "640*960"}, "--pixels needs"},
        {{"--headless", "--pixels", "16x16384"}, nullptr},
        {{"--headless", "--documents"}, "--documents needs a value"},
        {{"--headless", "--documents", ""}, "--documents needs a value"},
        {{"--headless", "--settings", ""}, "--settings needs a value"},
        {{"--screenshot", "", "--script", "s.txt"}, "--screenshot needs a value"},
        {{"--headless", "--seed", "many"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--headless", "--seed", "-1"}, "--seed needs"},
        {{"--headless", "--seed", "+1"}, "--seed needs"},
        {{"--headless", "--seed", " 1"}, "--seed needs"},
        {{"--headless", "--seed", "1.5"}, "--seed needs"},
        {{"--headless", "--seed", "4294967296"}, "--seed needs"},  // 0 once cut to 32 bits
        {{"--headless", "--seed", "18446744073709551616"}, "--seed needs"},  // past 64 bits
        {{"--headless", "--seed", "99999999999999999999999"}, "--seed needs"},
        {{"--headless", "--seed", "0"}, nullptr},
        {{"--headless", "--seed", "4294967295"}, nullptr},
        {{"--headless", "--check-levels"}, "only one of"},
        {{"--script", "s.txt"}, "--script goes with --screenshot"},
        {{"--screenshot", "out.png"}, "--screenshot needs --script FILE"},
    };
    auto docs = testing_support::makeTempDir("cli");
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args = c.args;
        // What is taken must not save into the player's own folder.
        if (!c.why) args.insert(args.end(), {"--documents", docs});
        auto r = runGame(args, "quit\n");
        if (!c.why) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out, "");
            continue;
        }
        EXPECT_EQ(r.status, 2);
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: galdren-quiz"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");  // and it did not start
    }
    fs::remove_all(docs);
}

// A documents folder the game may not write in: nothing can be saved, and the exit says so once
// for every table whose change is lost (the others lose nothing), without promising a next try
// the quitting game will not make, and fails the run.
TEST(CommandLine, AtTheExitOneLineNamesEveryTableWhoseChangeCouldNotBeSaved) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    auto dir = testing_support::makeTempDir("cli");
    const std::string docs = (fs::path(dir) / "read-only").string();
    const auto asAnother = testing_support::readOnlyFolderFor(docs, {});
    if (::geteuid() == 0 && asAnother.empty()) GTEST_SKIP() << "root needs setpriv to be denied";
    auto r =
        runGame({"--headless", "--documents", docs}, "set money 5\nset lvlc 2\nquit\n", asAnother);
    EXPECT_EQ(r.status, 1) << r.err;
    // The first failed save is told once while the game runs; the exit's line ends the run.
    const std::string denied = ": Permission denied)";
    EXPECT_EQ(r.err, "galdren-quiz: cannot save coinsample.txt in " + docs + " (cannot make " +
                         docs + "/coinsample.txt.tmp" + denied +
                         "; the game goes on with it in memory and keeps trying to save it\n"
                         "galdren-quiz: cannot save coinsample.txt and Vad.txt in " +
                         docs + " as the game quits (cannot make " + docs +
                         "/progress.journal.tmp" + denied +
                         "; what changed since their last save is lost\n");
    EXPECT_TRUE(fs::is_empty(docs));
    fs::permissions(docs, fs::perms::owner_all);
    fs::remove_all(dir);
}

// Standard input that cannot be read holds no commands, and is not taken for an empty script:
// the run says why in one line and fails. Open but failing, it ends as quit does.
TEST(CommandLine, StandardInputThatCannotBeReadIsToldAndFailsTheRun) {
    const std::string docs = testing_support::makeTempDir("cli");
    struct Case {
        std::string from;
        const char* why;
        std::size_t saves;
    };
    const Case cases[] = {
        {"<" + quoted(docs), "Is a directory", 4},
        {"<&-", "Bad file descriptor", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        auto r = runGame({"--headless", "--documents", docs}, "", {}, c.from);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("galdren-quiz: cannot read standard input: ") + c.why + "\n");
        std::size_t saves = 0;
        for (const auto& ev : r.events()) saves += ev["ev"] == "save";
        EXPECT_EQ(saves, c.saves);
    }
    fs::remove_all(docs);
}

// A line past the driver's limit is refused with an error quoting its start, in little memory;
// the next line runs.
TEST(CommandLine, ALineTooLongIsRefusedByItsStartAndTheNextOneRuns) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const std::string longest(2 << 20, 'a');
    const std::string docs = testing_support::makeTempDir("long");
    for (const std::string& line :
         {longest + "a", "set money \"" + longest + "\"", longest + longest}) {
        SCOPED_TRACE(line.size());
        auto r =
            runGame({"--headless", "--documents", docs}, line + "\nset money 4\nstate\nquit\n");
        EXPECT_EQ(r.status, 0) << r.err;
        auto evs = r.events();
        std::vector<json> errors;
        for (const auto& e : evs)
            if (e["ev"] == "error") errors.push_back(e);
        ASSERT_EQ(errors.size(), 1u);
        const std::string message = errors[0]["message"];
        EXPECT_LT(message.size(), 200u);
        EXPECT_EQ(message.rfind("\"" + line.substr(0, 20), 0), 0u) << message;
        EXPECT_NE(message.find("longer than 2097152 bytes"), std::string::npos) << message;
        ASSERT_FALSE(evs.empty());
        EXPECT_LT(r.out.size(), 10000u);
        bool stated = false;
        for (const auto& e : evs) stated |= e["ev"] == "state" && e["money"]["money"] == 4;
        EXPECT_TRUE(stated);
    }
    fs::remove_all(docs);
}

// A socket where a save belongs cannot even be opened; the message says what stands there.
TEST(CommandLine, ASocketAtASavePathIsToldAsNoFileAndSetAside) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    auto docs = testing_support::makeTempDir("cli");
    const std::string path = (fs::path(docs) / "coinsample.txt").string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) GTEST_SKIP() << "too long for a socket: " << path;
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    auto r = runGame({"--headless", "--documents", docs}, "quit\n");
    ::close(sock);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(path + " is a socket rather than a file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("No such device or address"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_regular_file(path));  // a new table took its place
    fs::remove_all(docs);
}

// The options named in a text: every "--word" in it.
std::set<std::string> optionsIn(const std::string& text) {
    std::set<std::string> found;
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < text.size() &&
               (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-'))
            ++end;
        if (end > at + 2) found.insert(text.substr(at, end - at));
    }
    return found;
}

// The help, the README's synopsis and the driver page's synopsis name the same options, each of
// which the program takes, and the help gives each option the parser takes a line of its own,
// which it begins: an option added, or dropped, in one place only is caught here, and so is a
// line wrapped onto the next.
TEST(CommandLine, HelpGoesToStandardOutputAndNamesTheOptionsTheDocsName) {
    auto r = runGame({"--help"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::set<std::string> help = optionsIn(r.out);
    EXPECT_TRUE(help.count("--headless"));
    std::set<std::string> begun;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 100u) << line;
        if (line.rfind("usage: ", 0) == 0 || line == "options:" ||
            line.rfind("  (no mode)", 0) == 0)
            continue;
        const std::set<std::string> named = optionsIn(line.substr(0, line.find("  ", 2)));
        EXPECT_FALSE(named.empty()) << "a line that begins with no option: " << line;
        for (const auto& option : named) EXPECT_TRUE(begun.insert(option).second) << option;
    }
    std::set<std::string> taken;
    const std::string parser = readFile(GALDREN_SOURCE_DIR "/src/app/launch_options.cpp");
    for (size_t at = parser.find("a == \""); at != std::string::npos;
         at = parser.find("a == \"", at + 1)) {
        const size_t from = at + 5;
        taken.merge(optionsIn(parser.substr(from, parser.find('"', from + 1) + 1 - from)));
    }
    EXPECT_EQ(begun, taken) << "the options the help's lines begin with, and the parser's";
    auto synopsis = [](const std::string& page) {
        const std::string text = readFile(std::string(GALDREN_SOURCE_DIR) + "/" + page);
        const size_t at = text.find("    galdren-quiz [");
        return at == std::string::npos ? std::string()
                                       : text.substr(at, text.find("\n\n", at) - at);
    };
    EXPECT_EQ(optionsIn(synopsis("README.md")), help);
    EXPECT_EQ(optionsIn(synopsis("docs/driver.md")), help);
    for (const std::string& option : help) {
        SCOPED_TRACE(option);
        // Known, an option fails (if at all) for its value or its mode, never as an unknown
        // argument. After the level check, it starts neither a window nor a game.
        EXPECT_EQ(runGame({"--check-levels", option}, "").err.find("unknown argument"),
                  std::string::npos);
    }
}

TEST(CommandLine, ModelAndPixelsChooseTheContentArea) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    auto docs = testing_support::makeTempDir("cli");
    struct Case {
        std::vector<std::string> args;
        double centreX, centreY;  // the menu background sits at W/2, H/2
    };
    const Case cases[] = {
        {{"--model", "iPad", "--pixels", "768x1024"}, 180, 240},
        {{"--model", "iPhone", "--pixels", "640x1136"}, 160, 284},
        {{"--pixels", "640x1280"}, 160, 285},
        {{"--model", "ipad", "--pixels", "768X1024"}, 160, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {"--headless", "--documents", docs};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = runGame(args, "dump\n");
        ASSERT_EQ(r.status, 0) << r.err;
        bool found = false;
        for (const auto& ev : r.events()) {
            if (ev["ev"] != "dump") continue;
            for (const auto& o : ev["objects"]) {
                if (o["name"] != "MenuBG") continue;
                found = true;
                EXPECT_EQ(o["x"], c.centreX);
                EXPECT_EQ(o["y"], c.centreY);
            }
        }
        EXPECT_TRUE(found);
    }
    std::filesystem::remove_all(docs);
}

TEST(CommandLine, TheHeadlessDriverTurnsAScriptIntoEvents) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    auto docs = testing_support::makeTempDir("cli");
    auto r = runGame({"--headless", "--documents", docs}, "state\nbogus\nwait 100\nquit\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto evs = r.events();
    std::vector<json> state, errors, saves;
    for (const auto& ev : evs) {
        ASSERT_TRUE(ev.contains("t") && ev.contains("ev")) << ev;
        EXPECT_EQ(ev.begin().key(), "t");  // "t" and "ev" lead every line
        if (ev["ev"] == "state") state.push_back(ev);
        if (ev["ev"] == "error") errors.push_back(ev);
        if (ev["ev"] == "save") saves.push_back(ev);
    }
    ASSERT_EQ(state.size(), 1u);  // nothing runs after quit
    EXPECT_EQ(state[0]["scene"], "menu2");
    EXPECT_EQ(state[0]["money"]["money"], 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["message"].get<std::string>().find("bogus"), std::string::npos);

    // quit sends the exit: every table is written, at the clock of the quit.
    std::multiset<std::string> files;
    for (const auto& s : saves) {
        files.insert(s["file"].get<std::string>());
        EXPECT_EQ(s["t"], 100);
    }
    EXPECT_EQ(files,
              (std::multiset<std::string>{"Vad.txt", "coinsample.txt", "hint.txt", "over1.txt"}));
    for (const auto& f : files) EXPECT_TRUE(json::parse(readFile(fs::path(docs) / f)).is_object());

    // The end of input counts as quit too.
    auto again = runGame({"--headless", "--documents", docs}, "state");
    size_t n = 0;
    for (const auto& ev : again.events()) n += ev["ev"] == "save";
    EXPECT_EQ(n, 4u);
    fs::remove_all(docs);
}
