#include "app/save_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace app {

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
        if (!readNumber(body, at, '\n', size)) return false;
        if (body.size() - at < size + 1 || body[at + size] != '\n') return false;
        out.emplace_back(std::move(name), body.substr(at, size));
        at += size + 1;
    }
    if (out.empty()) return false;
    return true;
}

std::string writeJournal(const Folder& dir, const JournalEntries& entries) {
    if (std::string note = removeStaleTemporary(dir, kJournalFile); !note.empty())
        engine::logLine(note);
    return writeAtomically(dir, kJournalFile, encodeJournal(entries));
}

std::string removeJournal(const Folder& dir) {
    if (::unlinkat(dir.fd, kJournalFile, 0) != 0 && errno != ENOENT)
        return "cannot remove " + dir.pathOf(kJournalFile) + ": " + std::strerror(errno);
    // Attempted where the file system allows, as writeAtomically's sync is: a refusal leaves the
    // removal standing as far as this process can tell.
    syncFolder(dir);
    return "";
}

namespace {

// Why the entries are not a change the game could have made, or an empty text: each names one of
// `files`, once, and holds a table the game would read.
std::string unusableEntry(const JournalEntries& entries, const std::set<std::string>& files) {
    std::set<std::string> seen;
    for (const auto& [name, text] : entries) {
        // A name is quoted only as far as a line of the log can take it, and only as text.
        std::string quoted;
        for (char c : name.substr(0, 40)) quoted += c >= ' ' && c <= '~' ? c : '?';
        if (name.size() > 40) quoted += "...";
        if (!files.count(name))
            return "holds an entry for \"" + quoted + "\", which is no saved table";
        if (!seen.insert(name).second) return "names " + name + " twice";
        std::string why;
        if (parseTable(text, why).is_discarded())
            return "holds for " + name + " a table that " + why;
    }
    return "";
}

// Moves the journal at path out of the way of every later start, telling the log what it was
// and that no file was changed from it. Fills out.stop when it cannot be moved.
void setJournalAside(const Folder& dir, const std::string& what, JournalRecovery& out) {
    const std::string path = dir.pathOf(kJournalFile);
    std::string why;
    const std::string aside = setAside(dir, kJournalFile, why);
    if (aside.empty()) {
        out.stands = true;
        out.stop = path + " " + what + " and cannot be set aside (" + why + ")";
        engine::logLine(out.stop +
                        "; a later start could play it over whatever this run saved, so the game "
                        "saves nothing: every table plays from its file as it stands, in memory "
                        "only");
        return;
    }
    engine::logLine(path + " " + what + "; set aside as " + aside +
                    " without changing any file from it: the saved files are read as they stand");
}

}  // namespace

JournalRecovery finishJournal(const Folder& dir, const std::set<std::string>& files) {
    JournalRecovery out;
    const std::string path = dir.pathOf(kJournalFile);
    // A journal's temporary file is a journal that was never whole: the renames had not begun.
    if (std::string note = removeStaleTemporary(dir, kJournalFile); !note.empty())
        engine::logLine(note);
    FileText file = readRegularFile(dir, kJournalFile, kLargestJournal);
    if (file.outcome == FileText::Outcome::Absent) return out;
    if (file.outcome == FileText::Outcome::Unreadable) {
        // It may hold a change half made: no file may be written that it could be played over.
        out.stands = true;
        out.stop = path + " " + file.why;
        engine::logLine(out.stop +
                        "; it may hold a change not yet in place, so the game saves nothing: "
                        "every table plays from its file as it stands, in memory only");
        return out;
    }
    if (file.outcome == FileText::Outcome::Unusable) {
        setJournalAside(dir, file.why, out);
        return out;
    }
    JournalEntries entries;
    // Written through a temporary and renamed once synced, a journal is whole or absent: one that
    // does not check out was damaged after it was written.
    if (!decodeJournal(file.text, entries)) {
        setJournalAside(dir, "is damaged (it does not match its length and checksum)", out);
        return out;
    }
    if (std::string why = unusableEntry(entries, files); !why.empty()) {
        setJournalAside(dir, why, out);
        return out;
    }
    for (const auto& [name, text] : entries) {
        const std::string target = dir.pathOf(name);
        // A file the game may not read is never written over; what is not a file is set aside
        // by its store, which then takes the journal's text as a change still to be saved.
        const FileText now = readRegularFile(dir, name, kLargestReadFile);
        std::string why;
        if (now.outcome == FileText::Outcome::Read || now.outcome == FileText::Outcome::Absent) {
            if (std::string note = removeStaleTemporary(dir, name); !note.empty())
                engine::logLine(note);
            why = writeAtomically(dir, name, text);
        } else {
            why = "it " + now.why;
        }
        if (!why.empty()) {
            out.unwritten[name] = why;
            engine::logLine("cannot finish the save " + path + " holds for " + target + " (" + why +
                            "); its table plays from the journal's copy, which stays in " +
                            kJournalFile + " until the file takes it");
        }
    }
    if (out.unwritten.empty()) {
        std::string why = removeJournal(dir);
        if (why.empty()) return out;
        engine::logLine(why);
    }
    out.stands = true;
    out.standing = std::move(entries);
    return out;
}

}  // namespace app
