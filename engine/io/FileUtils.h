#pragma once
// Where files live: the read-only resource (assets) directory and the writable directory.
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& instance();

    void setResourceDirectory(const std::string& dir) { resourceDir_ = dir; }
    const std::string& getResourceDirectory() const { return resourceDir_; }
    // The full path of a resource: absolute paths stay as they are; other names resolve in the
    // language folder of the resource directory, then in the resource directory, falling back to
    // the writable directory.
    std::string fullPathForFilename(const std::string& name) const;
    // A folder of the resource directory ("ja") whose files stand in for those of the same name;
    // "" for none.
    void setLanguageDirectory(const std::string& dir) { languageDir_ = dir; }

    void setWritablePath(const std::string& dir) { writableDir_ = dir; }
    // Ends with '/'; created on first use.
    std::string getWritablePath() const;

    bool isFileExist(const std::string& path) const;
    // The whole file; false when it cannot be read. maxBytes guards against huge files.
    bool getFileData(const std::string& path, std::string& out, size_t maxBytes = 64u << 20) const;

private:
    std::string resourceDir_ = ".";
    std::string languageDir_;
    std::string writableDir_;
};

// Creates dir and its parents (mode 0777 before umask). True when it exists afterwards.
bool MakeDirectories(const std::string& dir);
// fsync of a file, and of a folder (so a rename in it is durable). In the web page the files live in
// memory and the page writes them through to the browser's storage after every save; there a sync would
// suspend the game in the middle of a frame, so both do nothing.
bool SyncToDisk(int fd);
void SyncDirectory(const std::string& dir);

} // namespace eng
