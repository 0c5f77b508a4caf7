#pragma once
// The platform's key/value store: integer and string entries by key, kept in memory and written as the
// XML file "UserDefault.xml" by flush(). Values are byte strings and come back byte for byte (zero
// bytes included). A flush writes the whole file anew beside the old one and renames it into place, so
// a failed or interrupted flush leaves the previous file whole. A file that does not parse is read as
// empty and reported by fileState(), so its owner can restore a copy; an entry that cannot be read (a
// misspelled attribute, bad hex, a value above kMaxValueBytes) is skipped and costs that entry only.
// All operations may be called from any thread.
#include <map>
#include <mutex>
#include <string>

namespace eng {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.xml";
    // No value the game writes comes near this; a larger one is damage, not data.
    static constexpr size_t kMaxValueBytes = 1 << 20;

    // What the last read of the file found.
    enum class FileState { Missing, Unreadable, Parsed };

    // The game's store, "UserDefault.xml" in the writable directory, opened on first use.
    static UserDefault& instance();

    // A store kept in the file at filePath (read now, if it exists).
    explicit UserDefault(std::string filePath);

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;
    size_t entryCount() const;
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    void removeKey(const std::string& key);

    // Writes every entry to the file. False (one log line) when the file could not be replaced; the
    // previous file is then untouched and the entries stay in memory.
    bool flush();
    // The errno of the last flush that failed (0 after one that worked).
    int lastFlushError() const;
    const std::string& getFilePath() const { return path_; }
    // Drops the entries in memory and reads the file again (a restored copy, say).
    void reopen();
    FileState fileState() const;
    // Entries of the last read that were skipped as unreadable.
    int skippedEntries() const;
    // True when the file on disk holds exactly the entries in memory: a flush that was read back whole.
    bool matchesFile() const;

    // Test hook: the next flushes fail at the given step; Truncate lands half the file and reports
    // success, as a disk that lies would.
    enum class FlushFault { None, Open, Write, Rename, Truncate };
    void setFlushFaultForTesting(FlushFault fault) { fault_ = fault; }

private:
    void load();
    // Reads the file at path_ into out; skipped counts the entries left out.
    FileState read(std::map<std::string, std::string>& out, int& skipped) const;
    bool writeAtomically(const std::string& data);

    std::string path_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> entries_;
    FlushFault fault_ = FlushFault::None;
    FileState state_ = FileState::Missing;
    int skipped_ = 0;
    int flushError_ = 0;
};

} // namespace eng
