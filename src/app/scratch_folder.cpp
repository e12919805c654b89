/*
 * Makes a uniquely named folder when the object is built and deletes it with its contents when the
 * object is destroyed, so path() is good only for the object's lifetime.
 */
#include "app/scratch_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace app {

ScratchFolder::ScratchFolder(const std::string& tag) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/" + tag + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable copy that ends in a
    // NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder of its own under " + base + " (" +
                                 folderFault(errno) + "); name one with --documents DIR");
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    // The error_code form reports a failed removal here instead of throwing filesystem_error out
    // of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec) engine::logLine("cannot remove the folder " + path_ + ": " + ec.message());
}

}  // namespace app
