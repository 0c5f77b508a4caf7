#pragma once
// The platform's key/value store: integer and string entries by key, kept in memory and written as the
// XML file "UserDefault.xml" by flush(). Values are byte strings and come back byte for byte (zero
// bytes included). A flush writes the whole file anew beside the old one and renames it into place, so
// a failed or interrupted flush leaves the previous file whole. A file that does not parse is copied
// aside as "<file>.corrupt" and read as empty. All operations may be called from any thread.
#include <map>
#include <mutex>
#include <string>

namespace eng {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.xml";

    // The game's store, "UserDefault.xml" in the writable directory, opened on first use.
    static UserDefault& instance();

    // A store kept in the file at filePath (read now, if it exists).
    explicit UserDefault(std::string filePath);

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    void removeKey(const std::string& key);

    // Writes every entry to the file. False (one log line) when the file could not be replaced; the
    // previous file is then untouched and the entries stay in memory.
    bool flush();
    const std::string& getFilePath() const { return path_; }
    // Drops the entries in memory and reads the file again (a restored copy, say).
    void reopen();

    // Test hook: the next flushes fail at the given step.
    enum class FlushFault { None, Open, Write, Rename };
    void setFlushFaultForTesting(FlushFault fault) { fault_ = fault; }

private:
    void load();
    bool writeAtomically(const std::string& data);

    std::string path_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> entries_;
    FlushFault fault_ = FlushFault::None;
};

} // namespace eng
