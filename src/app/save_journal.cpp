#include "app/save_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {

const std::string kHeader = "galdren-quiz journal 1 ";
// Room for every table at its largest, and then some: anything larger is no journal of ours.
constexpr std::size_t kLargestJournal = 16 * kLargestReadFile;

// FNV-1a: not for an adversary, only to tell a torn or damaged journal from a whole one.
std::uint64_t checksum(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Reads a decimal number ending at `end` from `at`; false if there is none.
bool readNumber(const std::string& s, std::size_t& at, char end, std::size_t& out) {
    std::size_t stop = s.find(end, at);
    if (stop == std::string::npos || stop == at || stop - at > 12) return false;
    out = 0;
    for (std::size_t i = at; i < stop; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + static_cast<std::size_t>(s[i] - '0');
    }
    at = stop + 1;
    return true;
}

// Only the game's own file names, side by side with the journal.
bool plainFileName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && name[0] != '.' &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string pathIn(const std::string& dir, const std::string& file) {
    return (fs::path(dir) / file).string();
}

void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string encodeJournal(const JournalEntries& entries) {
    std::string body;
    for (const auto& [name, text] : entries)
        body += name + "\n" + std::to_string(text.size()) + "\n" + text + "\n";
    return kHeader + std::to_string(body.size()) + " " + hex(checksum(body)) + "\n" + body;
}

bool decodeJournal(const std::string& bytes, JournalEntries& out) {
    out.clear();
    if (bytes.compare(0, kHeader.size(), kHeader) != 0) return false;
    std::size_t at = kHeader.size(), length = 0;
    if (!readNumber(bytes, at, ' ', length)) return false;
    if (bytes.size() < at + 17 || bytes[at + 16] != '\n') return false;
    const std::string sum = bytes.substr(at, 16);
    at += 17;
    if (bytes.size() - at != length) return false;
    const std::string body = bytes.substr(at);
    if (hex(checksum(body)) != sum) return false;
    for (at = 0; at < body.size();) {
        std::size_t nameEnd = body.find('\n', at), size = 0;
        if (nameEnd == std::string::npos) return false;
        std::string name = body.substr(at, nameEnd - at);
        at = nameEnd + 1;
        if (!plainFileName(name) || !readNumber(body, at, '\n', size)) return false;
        if (body.size() - at < size + 1 || body[at + size] != '\n') return false;
        out.emplace_back(std::move(name), body.substr(at, size));
        at += size + 1;
    }
    if (out.empty()) return false;
    return true;
}

std::string writeJournal(const std::string& dir, const JournalEntries& entries) {
    const std::string path = pathIn(dir, kJournalFile);
    if (std::string note = removeStaleTemporary(path); !note.empty()) engine::logLine(note);
    return writeAtomically(path, encodeJournal(entries));
}

std::string removeJournal(const std::string& dir) {
    const std::string path = pathIn(dir, kJournalFile);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return "cannot remove " + path + ": " + std::strerror(errno);
    syncFolder(dir);
    return "";
}

JournalRecovery finishJournal(const std::string& dir) {
    JournalRecovery out;
    const std::string path = pathIn(dir, kJournalFile);
    // A journal's temporary file is a journal that was never whole: the renames had not begun.
    if (std::string note = removeStaleTemporary(path); !note.empty()) engine::logLine(note);
    FileText file = readRegularFile(path, kLargestJournal);
    if (file.outcome == FileText::Outcome::Absent) return out;
    if (file.outcome == FileText::Outcome::Unreadable) {
        // It may hold a change half made; the next save replaces it with one that is whole.
        out.left = true;
        engine::logLine(path + " " + file.why + "; the saved files are read as they stand");
        return out;
    }
    JournalEntries entries;
    if (file.outcome == FileText::Outcome::Unusable) {
        std::string why, aside = setAside(path, why);
        out.left = aside.empty();
        engine::logLine(path + " " + file.why + (aside.empty() ? "" : "; set aside as " + aside) +
                        "; the saved files are read as they stand");
        return out;
    }
    if (!decodeJournal(file.text, entries)) {
        // Cut off while it was written (the files were not touched yet), or damaged.
        engine::logLine(path +
                        " is incomplete: a save was cut off before it changed any file, "
                        "which stand as they were before it");
        if (std::string why = removeJournal(dir); !why.empty()) {
            out.left = true;
            engine::logLine(why);
        }
        return out;
    }
    for (const auto& [name, text] : entries) {
        const std::string target = pathIn(dir, name);
        // A file the game may not read is never written over; what is not a file is set aside
        // by its store, which then takes the journal's text as a change still to be saved.
        const FileText now = readRegularFile(target, kLargestReadFile);
        std::string why;
        if (now.outcome == FileText::Outcome::Read || now.outcome == FileText::Outcome::Absent) {
            if (std::string note = removeStaleTemporary(target); !note.empty())
                engine::logLine(note);
            why = writeAtomically(target, text);
        } else {
            why = "it " + now.why;
        }
        if (!why.empty()) {
            out.unwritten[name] = text;
            engine::logLine("cannot finish the save " + path + " holds for " + target + " (" + why +
                            "); its table starts from the journal's copy");
        }
    }
    if (!out.unwritten.empty()) {
        out.left = true;
        return out;
    }
    if (std::string why = removeJournal(dir); !why.empty()) {
        out.left = true;
        engine::logLine(why);
    }
    return out;
}

}  // namespace app
