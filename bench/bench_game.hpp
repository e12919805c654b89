/*
 * The Game constructor locks a fresh temporary folder, starts a session whose scenes come from the
 * loaded level catalog, and puts a driver on top. run() then hands that driver a script line by
 * line. Members are public, so a benchmark can time the driver or runtime directly after setup.
 */
#pragma once
// A whole game on the virtual clock for the benchmarks, driven through the script driver, with
// every event thrown away.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "app/folder_lock.hpp"
#include "app/session.hpp"
#include "level/level_catalog.hpp"
#include "platform/headless/driver.hpp"
#include "platform/headless/event_sink.hpp"
#include "platform/headless/headless_services.hpp"

namespace bench_support {

inline std::string tempDir(const std::string& tag) {
    namespace fs = std::filesystem;
    std::string pattern =
        (fs::temp_directory_path() / ("galdren-bench-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so from here pattern holds the created
    // folder's name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// Takes every byte and keeps none, so a long run holds no memory for its events.
struct Discard : std::streambuf {
    // A flush may pass eof, and returning that would mark the stream as failed; not_eof swaps it
    // for another value.
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Game {
    explicit Game(int pixelWidth, int pixelHeight, const std::string& levelsDir) {
        docs = tempDir("docs");
        options.mode = app::Mode::Headless;
        options.documentsDir = docs;
        options.pixelWidth = pixelWidth;
        options.pixelHeight = pixelHeight;
        options.levelsDir = levelsDir;
        std::vector<level::RecordError> errors;
        catalog = level::Catalog::load(levelsDir, errors);
        if (!errors.empty()) throw std::runtime_error(errors.front().message());
        sink = std::make_unique<headless::EventSink>(quiet, [] { return 0.0; });
        services = std::make_unique<headless::HeadlessServices>(*sink, 1);
        app::StartupSettings settings;
        lock = std::make_unique<app::FolderLock>(docs);
        // This folder carries the lock's descriptor, so the lock has to outlive the session.
        settings.documents = lock->folder();
        session = std::make_unique<app::Session>(
            services->services({"Linux", options.model, pixelWidth, pixelHeight}), options,
            settings, [this](engine::Runtime& rt, app::AppGlobals& g) {
                level::registerLevelScenes(rt, g, catalog);
            });
        session->start();
        driver = std::make_unique<headless::Driver>(session->runtime(), *services, *sink,
                                                    session->startup());
    }
    // The driver was built on the session's runtime, so it goes first. The lock is still held
    // during the removal, and the error_code overload keeps a failure from throwing out of the
    // destructor.
    ~Game() {
        driver.reset();
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(docs, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    void run(const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) driver->run(line);
    }
    // Null for an empty catalog. On a tie the earlier record stays: lengths 12, 13, 13 give the
    // second. The pointer is into catalog, so it must not outlive this Game.
    const level::LevelRecord* longest() const {
        const level::LevelRecord* best = nullptr;
        for (const auto& r : catalog.records()) {
            if (!best || r.N() > best->N()) best = &r;
        }
        return best;
    }

    std::string docs;
    std::unique_ptr<app::FolderLock> lock;
    app::LaunchOptions options;
    level::Catalog catalog;
    // Declared before quiet, which is built with its address.
    Discard discard;
    std::ostream quiet{&discard};
    std::unique_ptr<headless::EventSink> sink;
    std::unique_ptr<headless::HeadlessServices> services;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<headless::Driver> driver;
};

}  // namespace bench_support
