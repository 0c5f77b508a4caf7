/*
 * Judges the save file and, when it is damaged or absent, gathers the whole copies, renames the
 * newest onto the save's path and deletes the other. Run drives the work: Damage judges one file,
 * KeepAside moves a bad one out of the way, and TakeCandidate does both for a copy. One log text
 * grows along the way, and its growth later helps to decide the outcome. Moves are renames within
 * the save's own directory.
 */
#include "save/SaveFileRecovery.h"

#include "engine/core/Log.h"
#include "engine/io/UserDefault.h"
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A file that stat cannot reach counts as 0 and so loses to a copy with a later time.
long long ModifiedNanos(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

std::string FilePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The number after "<name>.damaged-" in entry, or -1.
long NumberAfter(const std::string& entry, const std::string& prefix) {
    // A bare prefix has no digits and gives -1, as does a stray letter: "x.damaged-12" gives 12,
    // "x.damaged-12a" gives -1.
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return -1;
    long n = 0;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        // Tested before the multiplication, the bound keeps n at 1000000009 or less, which fits
        // even a 32-bit long.
        if (entry[i] < '0' || entry[i] > '9' || n > 100000000) return -1;
        n = n * 10 + (entry[i] - '0');
    }
    return n;
}

} // namespace

SaveFileRecovery::SaveFileRecovery(std::string path, WholeCheck isWhole, RestoreCopy restoreCopy)
    : path_(std::move(path)), isWhole_(std::move(isWhole)), restoreCopy_(std::move(restoreCopy)) {}

std::string SaveFileRecovery::Damage(const std::string& path) const {
    eng::UserDefault store(path);
    if (store.fileState() != eng::UserDefault::FileState::Parsed) return "does not parse";
    if (!isWhole_(store)) return "lacks a valid key byte";
    return {};
}

std::string SaveFileRecovery::KeepAside(const std::string& path) const {
    const std::string prefix = FilePart(path_) + kDamagedSuffix;
    const std::string dir = DirectoryPart(path_);
    std::vector<long> numbers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const long n = NumberAfter(entry.path().filename().string(), prefix);
        if (n >= 0) numbers.push_back(n);
    }
    long next = 1;
    // One past the highest number in use, so gaps are not refilled: 2, 3 and 5 give 6.
    for (long n : numbers) next = std::max(next, n + 1);
    const std::string name = prefix + std::to_string(next);
    if (std::rename(path.c_str(), (dir + "/" + name).c_str()) != 0) {
        std::remove(path.c_str()); // never read the damage again as if it were the save
        return {};
    }
    // With 1, 2 and 3 present next is 4, so 1 goes and 2, 3 and 4 stay.
    for (long n : numbers)
        if (n <= next - kKeptDamagedFiles) std::remove((dir + "/" + prefix + std::to_string(n)).c_str());
    return name;
}

bool SaveFileRecovery::TakeCandidate(const std::string& path, Candidate& out, std::string& log) const {
    const std::string damage = Damage(path);
    if (damage.empty()) {
        out = {path, ModifiedNanos(path)};
        return true;
    }
    const std::string aside = KeepAside(path);
    log += "; its copy " + FilePart(path) + " " + damage + (aside.empty() ? "" : ", kept as " + aside);
    return false;
}

SaveFileRecovery::Outcome SaveFileRecovery::Run() {
    const std::string bak = path_ + ".bak";
    const std::string restored = path_ + ".restored";
    std::remove(restored.c_str()); // left by a recovery that was cut short

    std::string log; // what was wrong, then what became of each copy
    bool hadSave = true;
    if (Exists(path_)) {
        const std::string damage = Damage(path_);
        if (damage.empty()) {
            // Both present: the save after the ".bak" was written whole (the store replaces atomically).
            std::remove(bak.c_str());
            return Outcome::Whole;
        }
        const std::string aside = KeepAside(path_);
        log = FilePart(path_) + " " + damage + (aside.empty() ? "" : ", kept as " + aside);
    } else if (Exists(bak)) {
        log = "a save of " + FilePart(path_) + " was cut short";
    } else {
        log = FilePart(path_) + " is missing";
        hadSave = false;
    }
    // TakeCandidate adds to the log only for a damaged copy, so growth past this length means that
    // one was found.
    const size_t told = log.size();

    // path_ is absent from here on, so the host restores its copy there.
    std::vector<Candidate> candidates;
    Candidate c;
    // The host fills path_ and the rename empties it again, so that a damaged copy does not stand
    // as the save and both copies can be compared by time.
    if (restoreCopy_() && Exists(path_) && std::rename(path_.c_str(), restored.c_str()) == 0 &&
        TakeCandidate(restored, c, log))
        candidates.push_back(c);
    if (Exists(bak) && TakeCandidate(bak, c, log)) candidates.push_back(c);

    // Taken after the last push_back, since a growing vector would leave the pointer dangling. On
    // equal times the host's copy, pushed first, wins.
    const Candidate* newest = nullptr;
    for (const Candidate& candidate : candidates)
        if (!newest || candidate.modified > newest->modified) newest = &candidate;
    // With no file, no ".bak" and a damaged host copy the log has grown, so this is Lost; with no
    // host copy either it is FirstLaunch.
    Outcome outcome = hadSave || log.size() > told ? Outcome::Lost : Outcome::FirstLaunch;
    if (newest && std::rename(newest->path.c_str(), path_.c_str()) == 0)
        outcome = newest->path == bak ? Outcome::RestoredBak : Outcome::RestoredCopy;
    for (const Candidate& candidate : candidates) std::remove(candidate.path.c_str());

    const char* result = outcome == Outcome::RestoredCopy  ? "restored the external-storage copy"
                         : outcome == Outcome::RestoredBak ? "restored the .bak"
                                                           : "no whole copy; starting from defaults";
    if (outcome != Outcome::FirstLaunch) eng::Log("Save file: %s; %s", log.c_str(), result);
    return outcome;
}
