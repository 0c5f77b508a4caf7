#pragma once
// Runs before the settings are read: leaves a whole save file alone, or puts the newest whole copy in
// its place. A file is whole when it parses and holds the key byte every save writes. The copies are
// the host's external-storage copy and the ".bak" that an interrupted save leaves behind. A damaged
// file is kept aside under a numbered name of its own (the last few are kept), never overwritten.
#include <functional>
#include <string>

namespace eng {
class UserDefault;
}

class SaveFileRecovery {
public:
    static constexpr int kKeptDamagedFiles = 3;
    static constexpr const char* kDamagedSuffix = ".damaged-";

    // Whether a store read from a file that parsed holds a save (the key byte).
    using WholeCheck = std::function<bool(const eng::UserDefault&)>;
    // Asks the host to put its copy at the save file's path, which is then absent; true when it did.
    using RestoreCopy = std::function<bool()>;

    enum class Outcome {
        Whole,        // the file was whole; nothing changed
        FirstLaunch,  // no file and no copy
        RestoredCopy, // the external-storage copy is now the file
        RestoredBak,  // the ".bak" is now the file
        Lost,         // damaged, and no whole copy: the settings start from their defaults
    };

    SaveFileRecovery(std::string path, WholeCheck isWhole, RestoreCopy restoreCopy);
    // Logs one line whenever it changes a file.
    Outcome Run();

private:
    struct Candidate {
        std::string path;
        long long modified = 0; // nanoseconds since the epoch
    };
    // Empty when the file at path is whole, else what is wrong with it.
    std::string Damage(const std::string& path) const;
    // Renames the file to the next numbered damaged name and drops the oldest beyond the kept few;
    // returns the new name's file part (empty if it could not be moved).
    std::string KeepAside(const std::string& path) const;
    bool TakeCandidate(const std::string& path, Candidate& out, std::string& log) const;

    std::string path_;
    WholeCheck isWhole_;
    RestoreCopy restoreCopy_;
};
