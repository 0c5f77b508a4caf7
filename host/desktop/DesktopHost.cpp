/*
 * Carries out the game's requests to its platform on a desktop: links and shares, notices, sound,
 * ad requests, localized text and save backups. The constructor prepares private folders and loads
 * the string tables, and Install then points the file layer at the data folder and registers the
 * object as the bridge the game calls. Requests are logged as events, and in record-only mode
 * links and shares stop there, starting no browser and leaving the clipboard alone. A share goes
 * to the browser first and falls back to the clipboard, even when the browser launcher fails later
 * on another thread. Notices belong to the main thread and expire as TickNotices is fed elapsed
 * seconds.
 */
#include "host/desktop/DesktopHost.h"

#include "app/HostCallbacks.h"
#include "app/NativeBridge.h"
#include "app/TextFormat.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/FileUtils.h"
#include "online/SocketManager.h"
#include "protocol/DownloadNames.h"
#include <SDL.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr size_t kMaxEvents = 1000;
constexpr float kNoticeSeconds = 3;
constexpr float kWarningSeconds = 6;

constexpr int kTweetPosted = 1;

// Every byte but the unreserved ones as %XX, so the text rides in a query string whole.
std::string PercentEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would be invalid for isalnum and would index
    // before the start of hex. Byte 0xE3 gives hex[14] and hex[3], so it becomes %E3.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A relative XDG path is ignored rather than resolved against the working directory. With
// HOME=/home/p and the fallback .cache the result is /home/p/.cache/marrowgate; with HOME unset or
// empty it starts at the current directory.
std::string EnvDir(const char* xdgVar, const char* homeFallback) {
    const char* xdg = std::getenv(xdgVar);
    if (xdg && *xdg == '/') return std::string(xdg) + "/marrowgate";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/" + homeFallback + "/marrowgate";
}

std::string LanguageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable that is not empty decides alone, whatever it holds: LC_ALL=C with
        // LANG=ja_JP.UTF-8 gives en, while LANG=ja_JP.UTF-8 by itself gives ja.
        if (v && *v) return std::string(v).rfind("ja", 0) == 0 ? "ja" : "en";
    }
    return "en";
}

// False covers every stat failure, not just a missing file. Links are followed, so a link to
// nothing counts as absent.
bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

constexpr mode_t kPrivateDirMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// A write may take only part of the data, so the loop goes on from what was done. An interrupted
// call is retried; a result of zero counts as failure, or the loop could spin forever.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The copy keeps the source's modification time: the game restores the newest of its copies. It is
// readable by the player alone (it holds the account ID), and synced before and after its rename, so
// a power cut leaves the old copy or the new one.
bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    struct stat st;
    if (!in || ::stat(from.c_str(), &st) != 0) return false;
    std::ostringstream data;
    data << in.rdbuf();
    // The temporary file sits beside its target because rename replaces a file in one step only
    // within one file system.
    const std::string tmp = to + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
    if (fd < 0) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The order matters. The mode given to open applies only to a file it creates, so a leftover
    // temporary file needs fchmod before any data goes in. The times are set after the write,
    // which would otherwise move them, and the sync comes last to cover both.
    bool ok = ::fchmod(fd, kPrivateFileMode) == 0 && WriteAll(fd, data.str()) && ::futimens(fd, times) == 0 &&
              eng::SyncToDisk(fd);
    // close stands first in the expression so the descriptor is released even when an earlier step
    // failed; its own error also fails the copy.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), to.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is a change to the directory, so the directory is synced as well as the file.
    eng::SyncDirectory(DirectoryOf(to));
    return true;
}

// The folder readable by the player alone, and every file in it (older versions left them 0644).
void MakePrivate(const std::string& dir) {
    eng::MakeDirectories(dir);
    struct stat st;
    // lstat does not follow links, so a folder that is itself a link is left as it is, along with
    // its files.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if ((st.st_mode & 07777) != kPrivateDirMode) ::chmod(dir.c_str(), kPrivateDirMode);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string path = entry.path().string();
        if (::lstat(path.c_str(), &st) != 0) continue;
        // Only the owner's bits are kept: 0644 becomes 0600 and 0755 becomes 0700. Subfolders are
        // not entered, which is why the constructor handles the backup folder with a call of its
        // own.
        if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::chmod(path.c_str(), st.st_mode & 0700);
    }
}

} // namespace

DesktopHost::DesktopHost(DesktopHostOptions options) : recordOnly_(options.recordOnly) {
    internet_ = std::make_unique<InternetCheck>(options.server.host, options.server.port);

    cachesDir_ = options.cachesDir.empty() ? EnvDir("XDG_CACHE_HOME", ".cache") : options.cachesDir;
    dataDir_ = options.dataDir.empty() ? EnvDir("XDG_DATA_HOME", ".local/share") : options.dataDir;
    eng::MakeDirectories(cachesDir_);
    // The save holds the account ID: the folder, its backup and their files are the player's alone.
    MakePrivate(dataDir_);
    if (FileExists(dataDir_ + "/backup")) MakePrivate(dataDir_ + "/backup");

    strings_.SetHostLanguage(options.language.empty() ? LanguageFromEnvironment() : options.language);
    // The caller's folder is searched before the resource folder, and the search ends at the first
    // file that loads. Each language is settled separately, so one may come from the caller and
    // the other from the resources.
    std::vector<std::string> dirs;
    if (!options.stringsDir.empty()) dirs.push_back(options.stringsDir);
    dirs.push_back(eng::FileUtils::instance().getResourceDirectory() + "/strings");
    for (const char* language : {"en", "ja"}) {
        for (const auto& dir : dirs)
            if (strings_.LoadFile(dir + "/" + language + ".txt", language)) break;
    }
}

DesktopHost::~DesktopHost() {
    // Another host may have been installed since; only a bridge that still points here is cleared.
    if (GetHostBridge() == this) SetHostBridge(nullptr);
}

void DesktopHost::Install() {
    eng::FileUtils::instance().setWritablePath(dataDir_);
    SetHostBridge(this);
}

void DesktopHost::Record(HostEvent::Kind kind, std::string detail) {
    // The oldest event makes room, so a long session keeps the latest 1000 and tests of older
    // events find nothing.
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin());
    events_.push_back({kind, std::move(detail)});
}

void DesktopHost::Notify(std::string text) {
    ShowNotice(std::move(text), kNoticeSeconds);
}

void DesktopHost::Warn(std::string text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // The notices are the frame loop's: a save on a worker thread hands its notice over.
    if (eng::IsMainThread())
        ShowNotice(std::move(text), kWarningSeconds);
    else
        eng::PostToMainThread([this, text = std::move(text)] { ShowNotice(text, kWarningSeconds); });
}

void DesktopHost::SaveFailed(int error) {
    const bool readOnly = error == EACCES || error == EPERM || error == EROFS;
    const bool full = error == ENOSPC || error == EDQUOT;
    // An empty reason means either an error outside both groups, such as EIO, or a string missing
    // from the tables; the system's own description then fills the notice.
    std::string reason = readOnly ? Text("saveReasonReadOnly") : full ? Text("saveReasonDiskFull") : "";
    if (reason.empty()) reason = std::strerror(error);
    Warn(FormatTextWithString(Text("saveFailedNotice"), reason));
}

void DesktopHost::SaveWorksAgain() {
    Warn(Text("saveWorksNotice"));
}

void DesktopHost::ShowNotice(std::string text, float seconds) {
    // At most four notices are held: a fifth pushes out the oldest, however much time it had left.
    if (notices_.size() >= 4) notices_.erase(notices_.begin());
    notices_.push_back({std::move(text), seconds});
}

std::vector<std::string> DesktopHost::EventsOf(HostEvent::Kind kind) const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.kind == kind) out.push_back(e.detail);
    return out;
}

void DesktopHost::TickNotices(float dt) {
    for (auto& n : notices_) n.remaining -= dt;
    // A notice leaves once its time reaches zero: one of 3 seconds ticked by 0.5 is gone at the
    // sixth tick.
    std::erase_if(notices_, [](const HostNotice& n) { return n.remaining <= 0; });
}

std::optional<std::string> DesktopHost::LocalizedString(const std::string& key, int lang) {
    return strings_.Lookup(key, lang);
}

std::string DesktopHost::Text(const std::string& key) const {
    return strings_.Lookup(key, -1).value_or(std::string());
}

// The value is encoded before it enters the format, so the address's own separators survive: "a
// b&c" goes in as a%20b%26c.
std::string DesktopHost::ShareURL(const std::string& formatKey, const std::string& value) const {
    return FormatTextWithString(Text(formatKey), PercentEncoded(value));
}

void DesktopHost::ShowSendTweetView() {
    Record(HostEvent::TweetView, "");
    std::string appURL;
    NativeGetMyAppURL(appURL);
    const std::string text = FormatTextWithString(Text("tweetFormat"), appURL);
    Share(ShareURL("shareTweetURL", text), text);
}

void DesktopHost::SendTweetText(const char* text, int handle) {
    std::string body = text ? text : "";
    Record(HostEvent::Tweet, body);
    Share(ShareURL("shareTweetURL", body), body);
    // The browser takes it from here: the tweet counts as posted, reported on the next frame as a
    // phone would.
    if (handle != 0) eng::PostToMainThread([handle] { HostSendTweetEnd(handle, kTweetPosted); });
}

void DesktopHost::ShowPostFacebookView() {
    Record(HostEvent::PostView, "");
    std::string appURL;
    NativeGetMyAppURL(appURL);
    Share(ShareURL("sharePostURL", appURL), FormatTextWithString(Text("tweetFormat"), appURL));
}

// The share page opens in the browser; where there is none, the text goes to the clipboard instead.
void DesktopHost::Share(const std::string& url, const std::string& text) {
    // An address that is not http or https, as when its format text is missing, can still be
    // shared as plain text.
    if (!IsWebURL(url)) {
        CopyForSharing(text);
        return;
    }
    Record(HostEvent::Share, url);
    if (recordOnly_) return;
    if (!SpawnBrowser(url, text)) CopyForSharing(text);
}

void DesktopHost::CopyForSharing(const std::string& text) {
    Record(HostEvent::ShareCopied, text);
    // Record-only mode short-circuits the test, so the clipboard is untouched but the success
    // notice still appears. SDL returns 0 on success.
    if (recordOnly_ || SDL_SetClipboardText(text.c_str()) == 0)
        Notify(Text("shareCopied"));
    else
        Notify(Text("shareFailed"));
}

void DesktopHost::ShowAdBanner() {
    // No third-party banner is drawn on this machine: the strip stays the game's own.
    Record(HostEvent::AdBanner, "");
    bannerShown_ = true;
}
void DesktopHost::HideAdBanner() {
    Record(HostEvent::AdBannerHidden, "");
    bannerShown_ = false;
}
void DesktopHost::SelectViewAd(const std::string& name) {
    Record(HostEvent::SelectAd, name);
    bannerNetwork_ = name;
}

void DesktopHost::ShowPopupAdView(int type) {
    if (type < 0) return;
    // Nothing of a third-party network is drawn here; the request is only recorded.
    Record(HostEvent::PopupAd, std::to_string(type));
}

void DesktopHost::ShowGameFeatAdView() {
    Record(HostEvent::GameFeatAd, "");
}

void DesktopHost::ShowIMobileIconAdView(bool show, const std::string& spotId, int x, int y, int count) {
    // The detail is one line of fields split by spaces: showing spot s1 at 10, 20 with 2 icons
    // records "create s1 10 20 2".
    Record(HostEvent::IconAd, (show ? "create " : "destroy ") + spotId + " " + std::to_string(x) + " " +
                                  std::to_string(y) + " " + std::to_string(count));
}

void DesktopHost::ShowHideIMobileIconAdView(bool show) {
    Record(HostEvent::IconAd, show ? "show" : "hide");
}

bool DesktopHost::IsInternetConnection() {
    return internet_->IsConnected();
}

bool DesktopHost::IsInstalledApp(const char*) {
    return false; // none of the maker's phone apps live on this machine
}

void DesktopHost::MoreGames(int page) {
    Record(HostEvent::MoreGames, std::to_string(page));
    OpenURL(ads::GamesSiteHost() + "/");
}

void DesktopHost::ShowMyAppWebView() {
    Record(HostEvent::MyAppWebView, "");
    OpenURL(ads::GamesSiteHost() + "/");
}

bool DesktopHost::IsWebURL(const std::string& url) {
    auto startsWith = [&](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// True means only that the launcher started. Its exit status is known later, so the detached
// thread waits for it, which also keeps the ended child from lingering as a zombie. That thread
// holds copies and no pointer to this host, which may be gone by then. An empty shareText turns
// the clipboard fallback off.
bool DesktopHost::SpawnBrowser(const std::string& url, const std::string& shareText) {
    // The URL is one argument of xdg-open: no shell ever sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open fails after starting where no browser is set up: a share then falls back to the
    // clipboard, on the main thread, through whichever desktop host is installed by then.
    std::thread([pid, shareText] {
        int status = 0;
        const bool ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ok || shareText.empty()) return;
        eng::PostToMainThread([shareText] {
            if (auto* host = dynamic_cast<DesktopHost*>(GetHostBridge())) host->CopyForSharing(shareText);
        });
    }).detach();
    return true;
}

void DesktopHost::OpenURL(const std::string& url) {
    if (!IsWebURL(url)) {
        eng::Log("Not opening a link that is not http or https");
        return;
    }
    Record(HostEvent::OpenURL, url);
    if (recordOnly_) return;
    if (!SpawnBrowser(url, std::string())) Notify(Text("browserFailed"));
}

void DesktopHost::PlayEffectAsync(int loop, const std::string& file) {
    eng::Audio().playEffect(file, loop != 0);
}

void DesktopHost::PlayBackgroundMusicAsync(const std::string& file) {
    eng::Audio().playBackgroundMusic(file, true);
}

void DesktopHost::LoadAndPauseBackgroundMusicAsync(const std::string& file) {
    eng::AudioEngine& audio = eng::Audio();
    float volume = audio.getBackgroundMusicVolume();
    // The volume is zero while the track starts, so nothing is heard before the pause; the saved
    // level returns only once the music is paused.
    audio.setBackgroundMusicVolume(0);
    audio.playBackgroundMusic(file, true);
    audio.pauseBackgroundMusic();
    audio.setBackgroundMusicVolume(volume);
}

std::string DesktopHost::BackupPathFor(const std::string& path, const std::string& fileName) {
    return DirectoryOf(path) + "/backup/" + fileName;
}

void DesktopHost::CopySaveDataToSDCard(const std::string& path, const std::string& fileName) {
    if (path.empty() || fileName.empty() || fileName.find('/') != std::string::npos) return;
    if (!FileExists(path)) return;
    // The backup folder has to exist before the copy, as CopyFile creates no folders.
    MakePrivate(DirectoryOf(path) + "/backup");
    CopyFile(path, BackupPathFor(path, fileName));
}

bool DesktopHost::CopySaveDataFromSDCard(const std::string& path, const std::string& fileName) {
    // Only a lost save is restored; a save that exists is newer than or equal to its copy.
    if (path.empty() || fileName.empty() || fileName.find('/') != std::string::npos) return false;
    // An existing save is never overwritten, even by a newer backup; false means that nothing was
    // restored.
    if (FileExists(path)) return false;
    std::string backup = BackupPathFor(path, fileName);
    if (!FileExists(backup)) return false;
    return CopyFile(backup, path);
}
