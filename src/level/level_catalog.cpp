#include "level/level_catalog.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "app/saved_file.hpp"
#include "engine/log.hpp"
#include "level/record_validation.hpp"

namespace level {

namespace {

namespace fs = std::filesystem;

// The level number a record file's name gives ("game14.json": 14), or -1.
long long fileLevel(const fs::path& p) {
    const std::string stem = p.stem().string();
    if (stem.rfind("game", 0) != 0 || stem.size() == 4 || stem.size() > 13 || stem[4] == '0' ||
        stem.find_first_not_of("0123456789", 4) != std::string::npos) {
        return -1;
    }
    return std::stoll(stem.substr(4));
}

// Record files in level order (game2 before game10), then any other JSON file by name, so that
// faults are told in the same order on every machine.
std::vector<fs::path> recordFiles(const fs::path& dir, std::error_code& ec) {
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
        auto na = fileLevel(a), nb = fileLevel(b);
        if ((na < 0) != (nb < 0)) return na >= 0;
        if (na != nb) return na < nb;
        return a.filename() < b.filename();
    });
    return files;
}

// The fonts a loading thread measures with (FreeType faces are not shared between threads). The
// first thread's stay open for the run, however often records are loaded; the others' close with
// the load, as each face holds the font's tables in memory.
std::shared_ptr<const engine::TextMetrics> gameFonts(bool kept, std::string& why) {
    static std::mutex lock;
    static std::shared_ptr<const engine::TextMetrics> first;
    static std::string failure;
    std::lock_guard guard(lock);
    if (failure.empty() && !(kept && first)) {
        try {
            auto made = std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
            if (!kept) return made;
            first = std::move(made);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    why = failure;
    return failure.empty() ? first : nullptr;
}

// What one record file gave.
struct FileResult {
    std::optional<LevelRecord> record;
    std::vector<RecordError> errors, warnings;
};

FileResult loadFile(const fs::path& path, const std::shared_ptr<const engine::TextMetrics>& m) {
    FileResult out;
    const std::string name = path.filename().string();
    // Read no further than a record can be: a huge file stops at the bound, not in memory.
    app::FileText file = app::readRegularFile(path.string(), kLargestRecordFile);
    if (file.outcome == app::FileText::Outcome::Absent) file.why = "cannot be read: it is gone";
    if (file.outcome != app::FileText::Outcome::Read) {
        out.errors.push_back({name, "-", file.why});
        return out;
    }
    out.record = readRecord(name, file.text, m, out.errors, out.warnings);
    return out;
}

// Every file read and checked, in the files' order. The records are independent of each other,
// so up to threads threads share them: at start-up the window waits for them.
std::vector<FileResult> loadFiles(const std::vector<fs::path>& files, unsigned threads,
                                  std::string& why) {
    constexpr size_t kFilesEach = 16;  // fewer are not worth a thread
    const size_t wanted =
        std::min<size_t>(std::max(1u, threads), std::max<size_t>(1, files.size() / kFilesEach));
    std::vector<std::shared_ptr<const engine::TextMetrics>> fonts;
    for (size_t w = 0; w < wanted; ++w) {
        auto m = gameFonts(w == 0, why);
        if (!m) return {};
        fonts.push_back(std::move(m));
    }
    std::vector<FileResult> results(files.size());
    std::atomic<size_t> next{0};
    auto work = [&](size_t w) {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            try {
                results[i] = loadFile(files[i], fonts[w]);
            } catch (const std::exception& e) {
                // On a thread of its own, a throw would end the program.
                results[i] = {};
                results[i].errors.push_back({files[i].filename().string(), "-",
                                             std::string("cannot be checked: ") + e.what()});
            }
        }
    };
    std::vector<std::thread> helpers;
    for (size_t w = 1; w < wanted; ++w) {
        try {
            helpers.emplace_back(work, w);
        } catch (const std::system_error&) {
            break;  // the threads there are share the rest
        }
    }
    work(0);
    for (auto& t : helpers) t.join();
    return results;
}

// Where a record leads must be a record: a win that opened a scene without one would leave the
// player on a dead screen, and a stored level without one would send Play somewhere else. A
// record that goes back to the menu may store a number past the last level, which the menu reads
// as "every level solved". Files with faults of their own still count as there, so one fault is
// not told twice. Returns the records at fault.
std::set<int> checkChain(const std::vector<LevelRecord>& records, const std::set<long long>& files,
                         std::vector<RecordError>& errors) {
    std::set<int> faulty;
    const long long last = files.empty() ? 0 : *files.rbegin();
    auto noRecord = [](long long n) {
        return "names no level record: there is no game" + std::to_string(n) + ".json";
    };
    for (const auto& r : records) {
        const std::string file = r.sceneName() + ".json";
        const bool toMenu = r.NextScene == "menu2";
        if (!toMenu) {
            const long long n = std::stoll(r.NextScene.substr(4));
            if (!files.count(n)) {
                errors.push_back({file, "NextScene", "\"" + r.NextScene + "\" " + noRecord(n)});
                faulty.insert(r.LevelNum);
            }
        }
        if (files.count(r.NextLevel)) continue;
        if (toMenu && r.NextLevel > last) continue;
        errors.push_back({file, "NextLevel",
                          std::to_string(r.NextLevel) + " " + noRecord(r.NextLevel) +
                              (toMenu ? "; past the last level (" + std::to_string(last) +
                                            ") it would say every level is solved"
                                      : "")});
        faulty.insert(r.LevelNum);
    }
    return faulty;
}

// A chain may come round again only through every record of the folder, as one whose last level
// led back to the first would. A loop through fewer holds the player among its levels for ever:
// after a win, by the scene it opens (NextScene), or by the level stored for Play to start from the
// menu (NextLevel). Each loop is told once, at the record that leads back to its lowest level.
// Returns the records at fault.
std::set<int> checkLoops(const std::vector<LevelRecord>& records, size_t folderSize,
                         std::vector<RecordError>& errors) {
    std::map<long long, const LevelRecord*> byNumber;
    for (const auto& r : records) byNumber[r.LevelNum] = &r;
    struct Link {
        const char* field;
        long long (*next)(const LevelRecord&);  // the level it leads to, 0 for the menu
        std::string (*value)(const LevelRecord&);
        const char* toItself;
    };
    const Link links[] = {
        {"NextScene",
         [](const LevelRecord& r) {
             return r.NextScene == "menu2" ? 0 : std::stoll(r.NextScene.substr(4));
         },
         [](const LevelRecord& r) { return "\"" + r.NextScene + "\""; },
         "is this record's own scene: its win would open the same level again, for ever"},
        {"NextLevel", [](const LevelRecord& r) { return static_cast<long long>(r.NextLevel); },
         [](const LevelRecord& r) { return std::to_string(r.NextLevel); },
         "is this record's own level: its win would store the same level again, and Play would "
         "start it again, for ever"},
    };
    std::set<int> faulty;
    auto fault = [&](const Link& link, const LevelRecord& r, const std::string& rule) {
        errors.push_back({r.sceneName() + ".json", link.field, link.value(r) + " " + rule});
        faulty.insert(r.LevelNum);
    };
    for (const Link& link : links) {
        std::set<long long> done;
        for (const auto& [start, first] : byNumber) {
            // Each record leads to one other at most, so a walk ends at the menu, at a record with
            // no record behind it (told already), at a walk done before, or in a loop.
            std::vector<long long> path;
            for (long long at = start; !done.count(at);) {
                done.insert(at);
                path.push_back(at);
                const LevelRecord& r = *byNumber.at(at);
                const long long next = link.next(r);
                if (next == at) {
                    fault(link, r, link.toItself);
                    break;
                }
                if (!byNumber.count(next)) break;
                auto from = std::find(path.begin(), path.end(), next);
                if (from == path.end()) {
                    at = next;
                    continue;
                }
                std::vector<long long> loop(from, path.end());
                if (loop.size() == folderSize) break;
                std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
                std::string levels;
                for (size_t i = 0; i < loop.size() && i < 5; ++i)
                    levels += (i ? ", game" : "game") + std::to_string(loop[i]);
                if (loop.size() > 5) levels += ", ...";
                const size_t others = folderSize - loop.size();
                fault(link, *byNumber.at(loop.back()),
                      "leads back into a loop of " + std::to_string(loop.size()) + " levels (" +
                          levels + ") that never reaches the menu or the other " +
                          std::to_string(others) + (others == 1 ? " level" : " levels") +
                          "; a chain may come round again only through every level");
                break;
            }
        }
    }
    return faulty;
}

}  // namespace

Catalog Catalog::load(const std::string& dir, std::vector<RecordError>& errors, unsigned threads) {
    Catalog c;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.push_back({dir, "-", "the levels folder is missing"});
        return c;
    }
    const auto files = recordFiles(dir, ec);
    if (ec) {
        errors.push_back({dir, "-", "the levels folder cannot be read: " + ec.message()});
        return c;
    }
    std::string why;
    std::vector<FileResult> results = loadFiles(files, threads, why);
    if (!why.empty()) {
        errors.push_back({dir, "-", "the questions cannot be measured: " + why});
        return c;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        FileResult& r = results[i];
        errors.insert(errors.end(), r.errors.begin(), r.errors.end());
        c.warnings_.insert(c.warnings_.end(), r.warnings.begin(), r.warnings.end());
        if (!r.record) continue;
        if (c.find(r.record->LevelNum)) {
            errors.push_back({files[i].filename().string(), "LevelNum",
                              "another record already has the level number " +
                                  std::to_string(r.record->LevelNum)});
            continue;
        }
        c.records_.push_back(std::move(*r.record));
    }
    if (files.empty()) errors.push_back({dir, "-", "holds no level records"});
    std::set<long long> present;
    for (const auto& path : files) {
        if (auto n = fileLevel(path); n > 0) present.insert(n);
    }
    std::set<int> faulty = checkChain(c.records_, present, errors);
    faulty.merge(checkLoops(c.records_, present.size(), errors));
    std::erase_if(c.records_, [&](const LevelRecord& r) { return faulty.count(r.LevelNum) > 0; });
    for (const auto& w : c.warnings_) engine::logLine("warning: " + w.message());
    return c;
}

const LevelRecord* Catalog::find(int levelNum) const {
    for (const auto& r : records_) {
        if (r.LevelNum == levelNum) return &r;
    }
    return nullptr;
}

}  // namespace level
