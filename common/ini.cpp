/*
 * Reads and edits INI files stored as GBK text. Each line's raw bytes are kept, so a write changes
 * only one key line and leaves comments, order, line breaks and any byte order mark as they were.
 * parse splits the bytes into classified lines. readText takes the first matching section and key,
 * comparing names without regard to ASCII case. writeText holds the process mutex and then a file
 * lock, re-reads the file, edits one line and replaces the file. Writer builds a new file from
 * nothing, and Contents reads a file once and indexes it for many lookups.
 */
#include "common/ini.h"

#include "common/atomic_file.h"
#include "common/gbk.h"
#include "common/local_file.h"
#include "common/settings.h"
#include "common/text.h"

#include <mutex>
#include <optional>
#include <vector>

namespace vd::ini {
namespace {

// A single mutex for every INI file in the process serializes all reads and writes here.
std::mutex& fileLock() {
    static std::mutex lock;
    return lock;
}

// One line of the file: its raw GBK bytes and what it is.
struct Line {
    std::string raw;  // without the line break
    // Other covers blank lines, comments and unrecognized lines. They are written back unchanged.
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;   // section or key name, UTF-8, trimmed
    std::string value;  // key value, UTF-8, trimmed and unquoted
};

// Some editors put it at the start of a file they save; it is not part of the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Parsed {
    std::vector<Line> lines;
    // CRLF is used unless the file uses bare LF only; a file with no line break at all also keeps
    // CRLF.
    std::string newline = "\r\n";
    bool endsWithNewline = true;
    bool byteOrderMark = false;
};

Line rawLine(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    return line;
}

Line classify(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    // Decode first: GBK trail bytes include '[' and ']'.
    std::string text = gbk::toUtf8Lossy(line.raw);
    std::string_view t = trimBlanks(text);
    if (t.empty() || t.front() == ';') return line;
    if (t.front() == '[') {
        std::size_t close = t.find(']');
        // A '[' with no ']' stays Other, so it does not end the section above it.
        if (close == std::string_view::npos) return line;
        line.kind = Line::Section;
        // Text after ']' is ignored. For example, "[ Main ] x" names the section "Main".
        line.name = std::string(trimBlanks(t.substr(1, close - 1)));
        return line;
    }
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return line;
    line.kind = Line::Key;
    // The split is at the first '='. For example, "url=a=b" gives key "url" and value "a=b".
    line.name = std::string(trimBlanks(t.substr(0, eq)));
    std::string_view value = trimBlanks(t.substr(eq + 1));
    // Quotes are removed only when both ends match: 'a' gives a, but "a' stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    line.value = std::string(value);
    return line;
}

// The bound is read from the settings on each call, so a change takes effect at the next read.
std::uint64_t iniBound() { return static_cast<std::uint64_t>(settings::integer("files.ini_max_bytes")); }

// The file's bytes; nothing when it is missing, not a regular file, larger than
// its bound or unreadable.
std::optional<std::string> readBytes(const std::string& file, std::uint64_t maxBytes = iniBound()) {
    LocalFile read = readLocalFile(file, maxBytes);
    if (!read.read()) return std::nullopt;
    return std::move(read.bytes);
}

Parsed parse(std::string_view bytes) {
    Parsed p;
    p.byteOrderMark = bytes.starts_with(kByteOrderMark);
    if (p.byteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    if (bytes.find("\r\n") == std::string::npos && bytes.find('\n') != std::string::npos) p.newline = "\n";
    // This is remembered so the output adds no final line break that the file lacked.
    p.endsWithNewline = bytes.empty() || bytes.back() == '\n';
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t at = bytes.find('\n', from);
        std::size_t end = at == std::string_view::npos ? bytes.size() : at;
        // One '\r' before the '\n' is removed, so CRLF and LF files classify alike.
        std::size_t cut = end > from && bytes[end - 1] == '\r' ? end - 1 : end;
        p.lines.push_back(classify(std::string(bytes.substr(from, cut - from))));
        // A final '\n' ends the loop without adding an empty line. For example, "a\nb\n" gives two
        // lines.
        from = at == std::string_view::npos ? bytes.size() : at + 1;
    }
    return p;
}

// Index of the section's header line, or -1.
long findSection(const Parsed& p, std::string_view section) {
    for (std::size_t i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].kind == Line::Section && equalsIgnoringCase(p.lines[i].name, section))
            return static_cast<long>(i);
    return -1;
}

std::optional<std::string> lookup(const std::string& file, std::string_view section, std::string_view key) {
    auto bytes = readBytes(file);
    if (!bytes) return std::nullopt;
    Parsed p = parse(*bytes);
    long header = findSection(p, section);
    if (header < 0) return std::nullopt;
    // The scan stops at the next header, so keys under a repeated section of the same name are
    // never seen.
    for (std::size_t i = header + 1; i < p.lines.size() && p.lines[i].kind != Line::Section; ++i)
        if (p.lines[i].kind == Line::Key && equalsIgnoringCase(p.lines[i].name, key)) return p.lines[i].value;
    return std::nullopt;
}

// Names match without regard to ASCII case, as equalsIgnoringCase compares them.
std::string lowered(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string readText(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view fallback) {
    std::lock_guard guard(fileLock());
    auto value = lookup(file, section, key);
    // A missing file, section or key each give the fallback.
    return value ? *value : std::string(fallback);
}

long long readInt(const std::string& file, std::string_view section, std::string_view key) {
    return parseInteger(readText(file, section, key));
}

bool writeText(const std::string& file, std::string_view section, std::string_view key, std::string_view value) {
    FileCause ignored = FileCause::NotWritten;
    return writeText(file, section, key, value, ignored);
}

bool writeText(const std::string& file, std::string_view section, std::string_view key, std::string_view value,
               FileCause& cause) {
    cause = FileCause::NotWritten;
    // Each refused case would break the line structure: a line break adds lines, '=' in the key
    // moves the split, and ']' in the section closes the header early. A refusal leaves the cause
    // at NotWritten.
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos)
        return false;
    // Both lines are converted before any lock is taken. A character GBK cannot carry refuses the
    // write with NotWritten.
    auto keyLine = gbk::fromUtf8(std::string(key) + "=" + std::string(value));
    auto sectionLine = gbk::fromUtf8("[" + std::string(section) + "]");
    if (!keyLine || !sectionLine) return false;

    std::lock_guard guard(fileLock());
    // The other program writes this file too: its changes must be read before ours go in.
    FileWriteLock writing(file);
    if (!writing.held()) {
        cause = causeOfErrno(writing.error(), FileCause::NotWritten);
        return false;
    }
    // Only a missing file starts empty: one that cannot be read is not ours to replace.
    LocalFile read = readLocalFile(file, iniBound());
    // A missing file parses as no lines, so the write creates the section and key.
    if (!read.read() && read.status != LocalFileStatus::Missing) {
        cause = causeOf(read);
        return false;
    }
    const std::string& bytes = read.bytes;
    Parsed p = parse(bytes);

    long header = findSection(p, section);
    if (header < 0) {
        // A new section goes at the end of the file, with its key on the next line.
        p.lines.push_back(rawLine(*sectionLine));
        p.lines.push_back(rawLine(*keyLine));
    } else {
        std::size_t insertAt = header + 1;
        bool replaced = false;
        for (std::size_t i = header + 1; i < p.lines.size() && p.lines[i].kind != Line::Section; ++i) {
            if (p.lines[i].kind == Line::Key && equalsIgnoringCase(p.lines[i].name, key)) {
                // Only the raw bytes change. The new line is written as key=value, without the old
                // line's spacing or quotes.
                p.lines[i].raw = *keyLine;
                replaced = true;
                break;
            }
            // insertAt follows the last non-blank line of the section. For example, with [A] at 0,
            // a=1 at 1, a blank at 2 and [B] at 3, the new key goes in at 2, before the blank
            // line.
            if (!trimBlanks(p.lines[i].raw).empty()) insertAt = i + 1;
        }
        if (!replaced) p.lines.insert(p.lines.begin() + static_cast<long>(insertAt), rawLine(*keyLine));
    }

    std::string out(p.byteOrderMark ? kByteOrderMark : "");
    out.reserve(bytes.size() + keyLine->size() + sectionLine->size() + 8);
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        out += p.lines[i].raw;
        // Every line but the last ends with a break. The last one gets a break too when the file
        // already ended with one or a section was appended.
        if (i + 1 < p.lines.size() || p.endsWithNewline || header < 0) out += p.newline;
    }
    int error = 0;
    if (replaceFileAtomically(file, out, &error)) return true;
    cause = causeOfErrno(error, FileCause::NotWritten);
    return false;
}

void Writer::section(std::string_view name) {
    auto bytes = gbk::fromUtf8(name);
    // A name with no GBK form writes the header as "[]".
    bytes_ += "[" + bytes.value_or(std::string()) + "]\r\n";
}

void Writer::key(std::string_view key, std::string_view value) {
    auto keyBytes = gbk::fromUtf8(key);
    // A value with a line break or no GBK form is written empty, so the output stays one key per
    // line.
    auto valueBytes = hasLineBreak(value) ? std::nullopt : gbk::fromUtf8(value);
    bytes_ += keyBytes.value_or(std::string()) + "=" + valueBytes.value_or(std::string()) + "\r\n";
}

void Writer::key(std::string_view key, long long value) { this->key(key, std::to_string(value)); }

Contents Contents::read(const std::string& file) { return read(file, iniBound()); }

Contents Contents::read(const std::string& file, std::uint64_t maxBytes) {
    Contents contents;
    std::optional<std::string> bytes;
    {
        std::lock_guard guard(fileLock());
        // Only the read is done under the lock; parsing happens after it is released.
        bytes = readBytes(file, maxBytes);
    }
    if (!bytes) return contents;
    Parsed p = parse(*bytes);
    Section* current = nullptr;
    for (Line& line : p.lines) {
        if (line.kind == Line::Section) {
            // A later section of the same name is never found, as with readText.
            auto [at, added] = contents.byName_.emplace(lowered(line.name), contents.sections_.size());
            current = added ? &contents.sections_.emplace_back() : nullptr;
        } else if (line.kind == Line::Key && current) {
            // Repeated keys are all stored. find returns the first one, as lookup does.
            current->keys.emplace_back(lowered(line.name), std::move(line.value));
        }
    }
    return contents;
}

const std::string* Contents::find(std::string_view section, std::string_view key) const {
    auto at = byName_.find(lowered(section));
    if (at == byName_.end()) return nullptr;
    std::string name = lowered(key);
    for (const auto& [k, value] : sections_[at->second].keys)
        if (k == name) return &value;
    return nullptr;
}

std::string Contents::text(std::string_view section, std::string_view key, std::string_view fallback) const {
    const std::string* value = find(section, key);
    return value ? *value : std::string(fallback);
}

long long Contents::integer(std::string_view section, std::string_view key) const {
    return parseInteger(text(section, key));
}

}  // namespace vd::ini
