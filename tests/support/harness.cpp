/*
 * Runs a whole headless game inside the test process and turns the text it writes into JSON
 * events. Driver and runtime report through one sink into out_; drain() parses the complete lines
 * not read yet, adds them to all_ and hands back just the fresh ones, which is what run() returns.
 * dump(), object() and state() build on run() with one command and a filter by event kind. The
 * free functions serve tests that start a game as a separate process: its output, its temporary
 * folders and a user whom file modes bind.
 */
#include "support/harness.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/shipped_levels.hpp"

namespace testing_support {

namespace fs = std::filesystem;

std::string projectDir() {
    return GALDREN_SOURCE_DIR;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string makeTempDir(const std::string& tag) {
    // mkdtemp fills in the six X's in place, so it needs a writable, null-ended copy. The tag
    // "docs" gives a name such as galdren-docs-XXXXXX with the X's replaced.
    std::string pattern = (fs::temp_directory_path() / ("galdren-" + tag + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary folder");
    return buf.data();
}

std::vector<Json> eventsOf(const std::string& out, const std::string& ev) {
    std::vector<Json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a bad line parses to a discarded value. is_object() has to be asked
        // first, as value() throws on anything but an object.
        Json e = Json::parse(line, nullptr, false);
        if (e.is_object() && e.value("ev", "") == ev) found.push_back(e);
    }
    return found;
}

std::vector<std::string> asNobody() {
    if (std::system("setpriv --version >/dev/null 2>&1") != 0) return {};
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

std::vector<std::string> readOnlyFolderFor(
    const std::string& docs, const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path dir(docs);
    fs::create_directories(dir);
    // Written while the folder is still writable. Each stream closes at the end of its statement,
    // so the bytes are in place before the modes change.
    for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
    if (::geteuid() != 0) {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        return {};
    }
    std::vector<std::string> nobody = asNobody();
    if (nobody.empty()) return {};
    const auto everyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    // A parent from makeTempDir() is open to its owner alone, and nobody could not pass through
    // it. Just this one level is opened, so docs should sit directly inside such a folder.
    fs::permissions(dir.parent_path(), everyone);
    fs::permissions(dir, everyone);
    return nobody;
}

TempDir::~TempDir() {
    // Taking the error code keeps a failed removal from throwing out of the destructor, which
    // would end the test process.
    std::error_code ec;
    fs::remove_all(path, ec);
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    docs_ = options_.documentsDir;
    if (docs_.empty()) {
        docs_ = makeTempDir("docs");
        // Set for a folder made here and no other: one the caller named outlives the harness, so a
        // later harness can start on what this one saved.
        ownDocs_ = true;
    }
    app::LaunchOptions o;
    o.mode = app::Mode::Headless;
    o.documentsDir = docs_;
    o.model = options_.model;
    o.pixelWidth = options_.pixelWidth;
    o.pixelHeight = options_.pixelHeight;
    o.platform = options_.platform;
    o.seed = options_.seed;
    // The folder is held as the program holds it, or the harness does not start.
    lock_ = std::make_unique<app::FolderLock>(docs_);
    if (!lock_->refusal().empty()) throw std::runtime_error(lock_->refusal());
    app::StartupSettings settings;
    settings.documents = lock_->folder();
    settings.signedIn = options_.signedIn;

    // The sink is needed before there is a runtime, so its clock reads 0 until rt_ is set below.
    sink_ = std::make_unique<headless::EventSink>(out_, [this] { return rt_ ? rt_->now() : 0.0; });
    services_ = std::make_unique<headless::HeadlessServices>(*sink_, options_.seed);
    if (options_.withLevels && options_.levelsDir.empty()) {
        // Points at the records shared by the whole run, without a copy; a folder of the test's
        // own is loaded into ownCatalog_ instead.
        catalog_ = &shippedLevels().catalog;
    } else if (options_.withLevels) {
        std::vector<level::RecordError> errors;
        ownCatalog_ = level::Catalog::load(options_.levelsDir, errors);
        if (!errors.empty())
            throw std::runtime_error("broken level records:\n" + toldFaults(errors));
        catalog_ = &ownCatalog_;
    }
    engine::SystemInfo info{options_.platform, options_.model, options_.pixelWidth,
                            options_.pixelHeight};
    session_ = std::make_unique<app::Session>(services_->services(info), o, settings,
                                              [this](engine::Runtime& rt, app::AppGlobals& g) {
                                                  // catalog_ is null when withLevels is false, so the
                                                  // flag guards the dereference.
                                                  if (options_.withLevels)
                                                      level::registerLevelScenes(rt, g, *catalog_);
                                              });
    rt_ = &session_->runtime();
    headless::reportEvents(*sink_, *rt_, session_->startup().stores());
    session_->start();
    driver_ = std::make_unique<headless::Driver>(*rt_, *services_, *sink_, session_->startup());
    // Takes in what starting up wrote. Those events are then found in events(), and the first
    // run() returns only its own.
    drain();
}

Harness::~Harness() {
    // The driver refers to the session's runtime and startup, so it goes first. The session goes
    // before its folder is removed.
    driver_.reset();
    session_.reset();
    if (ownDocs_) {
        std::error_code ec;
        fs::remove_all(docs_, ec);
    }
}

std::vector<Json> Harness::drain() {
    std::string text = out_.str();
    std::vector<Json> fresh;
    // read_ is the offset of the first unread character. With "{}\n{}\n{" it moves from 0 to 3 to
    // 6, and the unfinished "{" waits for a later call.
    while (read_ < text.size()) {
        size_t nl = text.find('\n', read_);
        if (nl == std::string::npos) break;
        // Unlike eventsOf(), this throws on a malformed line: text from the game in this process
        // has to be valid JSON.
        fresh.push_back(Json::parse(text.substr(read_, nl - read_)));
        read_ = nl + 1;
    }
    all_.insert(all_.end(), fresh.begin(), fresh.end());
    return fresh;
}

std::vector<Json> Harness::run(const std::string& lines) {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) driver_->run(line);
    return drain();
}

std::vector<Json> Harness::only(const std::vector<Json>& from, const std::string& ev) {
    std::vector<Json> out;
    for (const auto& e : from) {
        if (e.value("ev", "") == ev) out.push_back(e);
    }
    return out;
}

Json Harness::dump() {
    auto evs = only(run("dump"), "dump");
    // Without a dump event the result is an empty array, so object() loops over nothing and
    // returns null.
    return evs.empty() ? Json::array() : evs.back()["objects"];
}

Json Harness::object(const std::string& name) {
    Json found;
    for (const auto& o : dump()) {
        if (o.value("name", "") == name) found = o;  // the last drawn is on top
    }
    return found;
}

Json Harness::state() {
    auto evs = only(run("state"), "state");
    return evs.empty() ? Json() : evs.back();
}

}  // namespace testing_support
