#pragma once
// Everything the game remembers between launches, kept in the engine's key/value store under MD5 key
// names, each value scrambled with the save's key byte and paired with a check entry. A value that
// fails its check takes the external copy's value when that one passes, else keeps its default (logged
// by key name); a save never destroys the previous good file, and a damaged file is replaced by its
// newest whole copy before anything is saved.
#include "save/RoomCount.h"
#include "save/SettingsHost.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class UserDefault;
}

struct AvatarInfo {
    int type = 0;
    std::string accountID;
    std::string friendID;
    std::string nickName;
    std::vector<std::string> rankingFriendID;
    bool operator==(const AvatarInfo&) const = default;
};

struct AvatarInfoCache {
    int type = 0;
    std::string friendID;
    std::string nickName;
    bool operator==(const AvatarInfoCache&) const = default;
};

struct ScoreRankingInfo {
    int avatarType = 0;
    int score = 0;
    int rank = 0;
    std::string friendID;
    std::string nickName;
    bool operator==(const ScoreRankingInfo&) const = default;
};

class CSettings {
public:
    static constexpr int kRoomCount = kPuzzleRoomCount;
    static constexpr int kRankCounterCount = 6;
    static constexpr int kTopTimeCount = 3;

    // The game's store (the engine's "UserDefault.xml" in the writable directory). host, when given,
    // outlives the store.
    explicit CSettings(SettingsHost* host = nullptr);
    // A store of its own in directory (created when missing): tests, and runs with their own save.
    explicit CSettings(const std::string& directory, SettingsHost* host = nullptr);
    virtual ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    void Load();
    void Save();
    void InitData();
    void UpdateBestClearTime(int time);
    bool IsRankingFriendID(const char* id) const;
    AvatarInfoCache* GetAvatarInfoCache(const char* friendID);
    void UpdateAvatarInfoCache(int type, const char* friendID, const char* nickName);

    // "_" + MD5 hex of text + "_": the stored name of a key.
    static std::string GetMD5String(const std::string& text);
    void WriteDataInt(int value, const std::string& key);
    bool ReadDataInt(int* out, const std::string& key) const;
    void WriteDataString(const std::string& value, const std::string& key);
    bool ReadDataString(std::string* out, const std::string& key) const;
    void WriteDataFloat(float value, const std::string& key);
    bool ReadDataFloat(float* out, const std::string& key) const;
    void EncryptData(unsigned char* bytes, size_t length) const;
    // The part of path after the last '/', or null.
    static const char* PathFindFileName(const char* path);

    // A stored field by its key text ("settingMusic", "firstClearTimeRoom3", "avatarInfo.nickName",
    // ...), as text (booleans 0 and 1). Used by the play-script runner's save and expect commands.
    // Both also take the list entries' key texts ("avatarInfo.rankingFriendID0",
    // "scoreRankingInfo.nickName2", ...). Reading answers nothing for an index past the list's end;
    // writing takes an index up to the list's length, where it adds an entry (other fields 0 or empty).
    bool SetValueByKeyText(const std::string& key, const std::string& value);
    std::optional<std::string> GetValueByKeyText(const std::string& key) const;

    const std::string& GetFilePath() const;

    // Test hook: called after each step of Save (1..6); returning false stops the save there, as if
    // the process had died.
    using SaveStepHook = std::function<bool(int step)>;
    void SetSaveStepHookForTesting(SaveStepHook hook) { saveStepHook_ = std::move(hook); }
    eng::UserDefault& store() { return *store_; }

    // Stored fields, in the order they are written.
    bool settingMusic = true;
    bool settingSound = true;
    bool disableSendScore = false;
    int timeAppInfoDownload = 0;
    int playCount = 0;
    bool enablePopupAd = false;
    int room22CoinTotal = 0;
    int getRank[kRankCounterCount] = {};
    int bestClearTime = 0;
    int firstClearTime = 0;
    int firstClearTimeRoom[kRoomCount] = {};
    int bestClearTimeTop3[kTopTimeCount] = {};
    AvatarInfo avatarInfo;
    std::vector<AvatarInfoCache> avatarInfoCache;
    std::vector<ScoreRankingInfo> scoreRankingInfo;
    std::vector<ScoreRankingInfo> coinCountRankingInfo;
    // How many of each room's hints the player has seen: one digit per room index, "" for none.
    std::string hintsShown;
    // What moves the phone in the rooms (motion_setting::Value); older saves lack it.
    int settingMotion = 0;

    // Live only while the app runs.
    int langCode = 0;
    int timeAdRefreshTime = 0;
    bool avatarSettingPending = true;
    bool avatarInfoPending = false; // send the avatar info once an account exists
    bool enableGameFeat = true;
    bool enableIMobileIconAd = true;
    int keyCode = 0;

private:
    enum class Read { Taken, Absent, Failed };
    struct FieldReader;
    template <class Visitor> void VisitScalarFields(Visitor&& visit);
    static Read ReadInt(const eng::UserDefault& store, int key, const std::string& keyText, int& out);
    static Read ReadString(const eng::UserDefault& store, int key, const std::string& keyText,
                           std::string& out);
    static void Scramble(int key, unsigned char* bytes, size_t length);
    void ReadFields(FieldReader& read);
    // Reads the fields; when the file shows damage, reads them again with the external copy's values
    // for the damaged ones.
    void ReadFieldsRepairingFromCopy();
    // The host's external-storage copy, read from a file beside the save; null when there is none whole.
    std::unique_ptr<eng::UserDefault> ReadExternalCopy() const;
    void WriteFields();
    // Calls visit(list, keyTextPrefix, member) for each field of the records' lists.
    template <class Visitor> void VisitListFields(Visitor&& visit);
    std::optional<std::string> GetListValueByKeyText(const std::string& key) const;
    bool SetListValueByKeyText(const std::string& key, const std::string& value);
    void WriteRankingList(const std::vector<ScoreRankingInfo>& list, const char* prefix);
    void ReadRankingList(FieldReader& read, std::vector<ScoreRankingInfo>& list, const char* prefix);
    // Drops entries left past the end of a list that shrank, from index `from` on.
    void RemoveStaleEntries(const std::vector<std::string>& formats, size_t from);
    // The save's key byte in store: 0 .. 255, or -1 when absent or out of range.
    static int StoredKeyByte(const eng::UserDefault& store);
    void ReportFailedCheck(const std::string& key, bool fromCopy) const;
    // Tells the host when saving stops or starts working again.
    void ReportSaveResult(bool written);
    bool Step(int step) const { return !saveStepHook_ || saveStepHook_(step); }
    bool KeyCodeValid() const { return keyCode >= 0 && keyCode <= 255; }

    std::unique_ptr<eng::UserDefault> ownStore_;
    eng::UserDefault* store_ = nullptr;
    std::mutex saveLock_;
    SettingsHost* host_ = nullptr;
    SaveStepHook saveStepHook_;
    bool copyKept_ = false;    // a value was reset at load: the external copy is not replaced
    bool saveFailing_ = false; // the last save did not reach the disk; the host was told
};
