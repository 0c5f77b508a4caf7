/*
 * Keeps string entries in a map and carries them to and from an XML file. load() fills the map
 * through read(), at construction and on reopen(); getters and setters then touch the map alone,
 * and flush() turns the whole map into XML for writeAtomically(). Bytes that XML could not carry
 * unchanged are stored as hex, so setField() and getField() must agree on attribute names. One
 * mutex guards the entries and status fields: the locking methods hold it while calling load(),
 * read() or writeAtomically(), which do not take it themselves.
 */
#include "engine/io/UserDefault.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

namespace eng {

namespace {

// Both names are part of the file format: change one and entries already on disk are no longer
// found.
constexpr const char* kRootName = "userDefault";
constexpr const char* kEntryName = "entry";

// Text that XML can hold as it is: valid UTF-8 without control characters. Anything else (the settings
// store's scrambled bytes, a zero byte) is written as hex digits instead.
bool isPlainXmlText(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return false;
            ++i;
            continue;
        }
        // Number of continuation bytes the lead byte announces. 0xc0, 0xc1 and everything above
        // 0xf4 never start valid UTF-8, and a stray continuation byte also gives 0, which is
        // refused below.
        int extra = (c >= 0xc2 && c <= 0xdf)   ? 1
                    : (c >= 0xe0 && c <= 0xef) ? 2
                    : (c >= 0xf0 && c <= 0xf4) ? 3
                                               : 0;
        if (extra == 0 || n - i <= static_cast<size_t>(extra)) return false;
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask
        // 0x0f, so cp starts at 2, becomes 0x82 and ends as 0x20ac.
        uint32_t cp = c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
        // C1 controls and U+FFFE/U+FFFF are not safe XML text either.
        if (overlong || surrogate || cp > 0x10ffff || cp <= 0x9f || cp == 0xfffe || cp == 0xffff)
            return false;
        i += extra + 1;
    }
    return true;
}

// Two lowercase digits per byte, high half first: the byte 0x1f becomes "1f". fromHex() reverses
// it.
std::string toHex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An odd length or a non-hex character fails the whole string. Out may then hold the bytes decoded
// so far, so callers must go by the result.
bool fromHex(const char* text, std::string& out) {
    size_t n = std::strlen(text);
    if (n % 2) return false;
    out.clear();
    out.reserve(n / 2);
    for (size_t i = 0; i < n; i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return true;
}

// One field of an entry: name="text" for plain text, nameHex="digits" otherwise.
void setField(tinyxml2::XMLElement* e, const char* name, const std::string& value) {
    if (isPlainXmlText(value)) {
        e->SetAttribute(name, value.c_str());
    } else {
        std::string hexName = std::string(name) + "Hex";
        e->SetAttribute(hexName.c_str(), toHex(value).c_str());
    }
}

// The plain attribute wins when both forms are present. False means that neither exists or that
// the hex is bad; an empty value is still a success.
bool getField(const tinyxml2::XMLElement* e, const char* name, std::string& out) {
    if (const char* plain = e->Attribute(name)) {
        out = plain;
        return true;
    }
    std::string hexName = std::string(name) + "Hex";
    if (const char* hex = e->Attribute(hexName.c_str())) return fromHex(hex, out);
    return false;
}

bool readWholeFile(const std::string& path, std::string& out, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    // An empty file counts as read, with empty text; it is the XML parser that turns it down
    // later.
    return !in.bad();
}

// The directory whose entry the rename changes: "a/b.xml" gives "a", "/b.xml" gives "/", and a
// bare "b.xml" gives ".".
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

UserDefault& UserDefault::instance() {
    // Built once, on the first call, even when threads race for it. The name is appended without a
    // separator, so the writable path has to end in one.
    static UserDefault store(FileUtils::instance().getWritablePath() + kFileName);
    return store;
}

UserDefault::UserDefault(std::string filePath) : path_(std::move(filePath)) {
    load();
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    const std::string& text = it->second;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12" gives 12, while "12x", an empty string or a value
    // too large for int gives the default.
    if (ec != std::errc() || end != text.data() + text.size()) return defaultValue;
    return value;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    // Returns a copy, so the caller holds nothing inside the map once the lock is released.
    return it == entries_.end() ? defaultValue : it->second;
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(key) != 0;
}

int UserDefault::lastFlushError() const {
    std::lock_guard lock(mutex_);
    return flushError_;
}

size_t UserDefault::entryCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    // Stored as decimal text, the form getIntegerForKey() parses back; getStringForKey() sees the
    // same digits. Nothing reaches the disk before flush().
    entries_[key] = std::to_string(value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    entries_[key] = value;
}

void UserDefault::removeKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

bool UserDefault::flush() {
    // Held through the disk write too, so the file is one consistent snapshot and two flushes
    // cannot share the temporary file; other callers wait meanwhile.
    std::lock_guard lock(mutex_);
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement(kRootName);
    doc.InsertEndChild(root);
    for (const auto& [key, value] : entries_) {
        tinyxml2::XMLElement* e = doc.NewElement(kEntryName);
        setField(e, "key", key);
        setField(e, "value", value);
        root->InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize() counts the terminating zero, which must not land in the file.
    return writeAtomically(std::string(printer.CStr(), printer.CStrSize() - 1));
}

bool UserDefault::writeAtomically(const std::string& data) {
    // Beside the real file, hence on the same file system, which rename() needs to replace it in
    // one step.
    const std::string temp = path_ + ".tmp";
    // 0600: the settings hold the account ID.
    int fd = fault_ == FlushFault::Open
                 ? -1
                 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        flushError_ = fault_ == FlushFault::Open ? EACCES : errno;
        Log("UserDefault: cannot create %s (%s)", temp.c_str(), std::strerror(flushError_));
        return false;
    }
    size_t done = 0;
    bool ok = true;
    const bool cut = fault_ == FlushFault::Write || fault_ == FlushFault::Truncate;
    // Both cutting faults stop halfway, so 101 bytes become 50. Only Write then reports failure;
    // Truncate goes on to the rename.
    size_t limit = cut ? data.size() / 2 : data.size();
    while (done < limit) {
        ssize_t n = ::write(fd, data.data() + done, limit - done);
        // A signal interrupted the call before anything was written, so try again. A short write
        // is no error either: the loop continues from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (fault_ == FlushFault::Write) {
        ok = false;
        errno = ENOSPC;
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok && !SyncToDisk(fd)) ok = false;
    // Saved now because close() may overwrite errno. A failed close() counts only if nothing
    // failed earlier, so the first cause is the one reported.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && fault_ == FlushFault::Rename) {
        ok = false;
        savedErrno = EXDEV;
    } else if (ok && ::rename(temp.c_str(), path_.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        flushError_ = savedErrno;
        Log("UserDefault: cannot write %s (%s)", path_.c_str(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    flushError_ = 0;
    // Make the rename itself durable.
    SyncDirectory(directoryOf(path_));
    return true;
}

void UserDefault::reopen() {
    // load() must not lock by itself: the mutex is not recursive and is already held here.
    std::lock_guard lock(mutex_);
    load();
}

UserDefault::FileState UserDefault::fileState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

int UserDefault::skippedEntries() const {
    std::lock_guard lock(mutex_);
    return skipped_;
}

// Reads into a local map, so the entries, fileState() and skippedEntries() stay as they were. A
// skipped entry makes the answer false even if the rest agrees.
bool UserDefault::matchesFile() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> onDisk;
    int skipped = 0;
    return read(onDisk, skipped) == FileState::Parsed && skipped == 0 && onDisk == entries_;
}

UserDefault::FileState UserDefault::read(std::map<std::string, std::string>& out, int& skipped) const {
    out.clear();
    skipped = 0;
    std::string text;
    bool exists = false;
    if (!readWholeFile(path_, text, exists)) return exists ? FileState::Unreadable : FileState::Missing;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return FileState::Unreadable;
    const tinyxml2::XMLElement* root = doc.FirstChildElement(kRootName);
    if (!root) return FileState::Unreadable;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(kEntryName); e;
         e = e->NextSiblingElement(kEntryName)) {
        // Fresh strings for each element, so a half-read entry leaves nothing to the next. A value
        // of exactly 1048576 bytes is still accepted, and a repeated key keeps its last value.
        std::string key, value;
        if (getField(e, "key", key) && getField(e, "value", value) && value.size() <= kMaxValueBytes)
            out[key] = std::move(value);
        else
            ++skipped;
    }
    return FileState::Parsed;
}

void UserDefault::load() {
    state_ = read(entries_, skipped_);
    // Damage is its owner's to report and repair (it alone knows of copies): see fileState() and
    // skippedEntries().
    if (state_ == FileState::Unreadable) entries_.clear();
}

} // namespace eng
