#pragma once
// A whole game on the headless runtime, driven through the script driver, with its events kept
// for assertions. Each harness gets its own documents folder, removed afterwards.

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/folder_lock.hpp"
#include "app/session.hpp"
#include "level/level_catalog.hpp"
#include "platform/headless/driver.hpp"
#include "platform/headless/event_sink.hpp"
#include "platform/headless/headless_services.hpp"
#include "support/shipped_levels.hpp"

namespace testing_support {

using Json = nlohmann::json;

struct HarnessOptions {
    std::string model = "Desktop";
    int pixelWidth = 640,
        pixelHeight = 960;  // with "Desktop": 320 x 512 units; "iPhone": 320 x 480 at 2 px a unit
    std::string platform = "Linux";
    bool signedIn = false;
    unsigned seed = 1;
    // Default: the project's levels/, the records that loaded (their faults are told by
    // ShippedRecords). A folder of a test's own must load whole.
    std::string levelsDir;
    std::string documentsDir;  // default: a fresh temporary folder
    bool withLevels = true;
};

class Harness {
  public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    // Runs driver lines (separated by '\n'); returns the events they wrote.
    std::vector<Json> run(const std::string& lines);
    // Every event written since the harness started.
    const std::vector<Json>& events() const { return all_; }
    // The events of one kind among `from`.
    static std::vector<Json> only(const std::vector<Json>& from, const std::string& ev);
    // The topmost object of that name in a dump (the last in drawing order), or null JSON.
    Json object(const std::string& name);
    Json dump();   // the objects of a fresh dump
    Json state();  // a fresh state event

    engine::Runtime& runtime() { return session_->runtime(); }
    app::AppGlobals& globals() { return session_->startup().globals(); }
    headless::Driver& driver() { return *driver_; }
    const std::string& documentsDir() const { return docs_; }
    double now() { return runtime().now(); }

  private:
    std::vector<Json> drain();
    HarnessOptions options_;
    std::string docs_;
    bool ownDocs_ = false;
    std::unique_ptr<app::FolderLock> lock_;
    std::ostringstream out_;
    size_t read_ = 0;
    std::vector<Json> all_;
    engine::Runtime* rt_ = nullptr;
    std::unique_ptr<headless::EventSink> sink_;
    std::unique_ptr<headless::HeadlessServices> services_;
    level::Catalog ownCatalog_;
    const level::Catalog* catalog_ = nullptr;
    std::unique_ptr<app::Session> session_;
    std::unique_ptr<headless::Driver> driver_;
};

std::string projectDir();
std::string makeTempDir(const std::string& tag);
// A fresh temporary folder for as long as it lives.
class TempDir {
  public:
    explicit TempDir(const std::string& tag = "tmp") : path(makeTempDir(tag)) {}
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};
// The words that run a program as nobody (setpriv ...), for a test that needs a user whom the
// modes deny, as root is denied nothing; none when setpriv is missing.
std::vector<std::string> asNobody();
// Makes `docs` a folder holding `files` (name, bytes) that the game may read but not write. Root
// writes anywhere, so there the folder stays root's, reachable by everyone, and the game is to run
// as nobody through the words returned (setpriv ...; none when setpriv is missing, and the test
// cannot run). Anyone else gets the folder made read-only, and no words.
std::vector<std::string> readOnlyFolderFor(
    const std::string& docs, const std::vector<std::pair<std::string, std::string>>& files);
// A whole file as bytes; empty if it cannot be read.
std::string readFile(const std::string& path);
// The events of one kind among the lines a game binary wrote on its standard output; a line that
// is not a JSON object (cut off by a kill, say) is passed over.
std::vector<Json> eventsOf(const std::string& out, const std::string& ev);

}  // namespace testing_support
