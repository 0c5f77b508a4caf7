/*
 * Holds the game's progress, options and friend lists in memory and moves them to and from the
 * engine's key/value store. Field values are XORed with a mask chosen by keyCode and stored beside
 * a digest of their plain text, which shows on reading whether value and key byte belong together.
 * Load sets defaults, lets recovery settle the file, takes the key byte from it and reads the
 * fields, a second time with the external copy if something looks damaged. Save draws a new key
 * byte and rewrites the fields under it, with the old file parked as .bak meanwhile. One visitor
 * over the scalar fields serves writing, reading and access by key text.
 */
#include "save/CSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "save/CGetMD5.h"
#include "save/SaveFileRecovery.h"
#include "save/ScrambleTable.h"
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace {

constexpr const char* kKeyCodeKey = "keyCode";
// Shared by VisitScalarFields and the exemption in FieldReader::Field, which compares key texts;
// the two must stay the same string.
constexpr const char* kSettingMotionKey = "settingMotion";

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The index follows the prefix with no separator: "getRank" and 3 give "getRank3". IndexAfter
// takes such names apart again, so the two must keep the same form.
std::string Indexed(const char* prefix, size_t i) {
    return prefix + std::to_string(i);
}

// Takes both letter cases, although WriteDataString writes upper case only. -1 marks a character
// that is no hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The whole text must be one decimal int: "", "+5", "12 " and numbers beyond int fail, "-5"
// passes. On false, out may already have changed ("12x" stores 12 before the end test fails), so
// callers must not use it then.
bool ParseInt(const std::string& text, int& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end;
}

// key is prefix followed by a list index as the save writes it ("0", "12", never "012" or "+1").
bool IndexAfter(const std::string& key, const std::string& prefix, size_t& index) {
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return false;
    const char* begin = key.data() + prefix.size();
    const char* end = key.data() + key.size();
    // from_chars would read "012" as 12, giving one entry two names, so a leading zero is refused
    // unless it is the whole index.
    if (*begin < '0' || *begin > '9' || (*begin == '0' && end - begin > 1)) return false;
    // An index too large for size_t fails here instead of wrapping round to a low one.
    auto [ptr, ec] = std::from_chars(begin, end, index);
    return ec == std::errc() && ptr == end;
}

// A field of the list entry the key names: nothing for another key or an index past the list's end.
template <class Entry, class Field>
std::optional<std::string> ListField(const std::vector<Entry>& list, const std::string& key,
                                     const std::string& prefix, Field field) {
    size_t index = 0;
    if (!IndexAfter(key, prefix, index) || index >= list.size()) return std::nullopt;
    return field(list[index]);
}

} // namespace

// Shares the engine's single store; ownStore_ stays empty, so nothing is freed with this object.
CSettings::CSettings(SettingsHost* host) : store_(&eng::UserDefault::instance()), host_(host) {}

CSettings::CSettings(const std::string& directory, SettingsHost* host) : host_(host) {
    eng::MakeDirectories(directory);
    std::string dir = directory;
    // The file name is appended directly, so "saves" becomes "saves/". An empty directory stays
    // empty, which makes the path relative to the working directory.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    ownStore_ = std::make_unique<eng::UserDefault>(dir + eng::UserDefault::kFileName);
    store_ = ownStore_.get();
}

// Defined here because the header only forward-declares eng::UserDefault, and destroying the
// unique_ptr needs the complete type.
CSettings::~CSettings() = default;

const std::string& CSettings::GetFilePath() const {
    return store_->getFilePath();
}

// ---- record scheme -------------------------------------------------------------------------------

std::string CSettings::GetMD5String(const std::string& text) {
    // This form is used both for entry names and for the content of the "Check" entries, so
    // changing it makes existing saves unreadable.
    return "_" + CGetMD5::HexOf(text) + "_";
}

// XOR undoes itself, so the same call scrambles and restores. With a key byte outside 0 to 255 the
// bytes are left as they are.
void CSettings::EncryptData(unsigned char* bytes, size_t length) const {
    if (KeyCodeValid()) Scramble(keyCode, bytes, length);
}

void CSettings::Scramble(int key, unsigned char* bytes, size_t length) {
    // One mask serves the whole value, and the index is cut to 0..255. With a mask of 0x5A, for
    // example, 0x41 becomes 0x1B, and a second pass gives 0x41 again.
    const uint8_t mask = kSaveScrambleTable[key & 0xff];
    for (size_t i = 0; i < length; ++i) bytes[i] ^= mask;
}

void CSettings::WriteDataInt(int value, const std::string& key) {
    // Going through uint32_t gives negative values a defined bit pattern: -1 becomes FF FF FF FF.
    // The shifts take the low byte first, whatever the platform's own byte order.
    uint32_t bits = uint32_t(value);
    unsigned char bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    EncryptData(bytes, 4);
    uint32_t scrambled =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    std::string name = GetMD5String(key);
    store_->setIntegerForKey(name, int(scrambled));
    // The digest is of the decimal text of the plain value, "-1" for -1, not of the scrambled
    // bytes. ReadInt can therefore tell a wrong key byte as well as a changed value.
    store_->setStringForKey(name + "Check", GetMD5String(std::to_string(value)));
}

// False covers a null out, a bad key byte, a missing entry and a failed check; only the last is
// logged. *out is then untouched, so a caller can preset its default.
bool CSettings::ReadDataInt(int* out, const std::string& key) const {
    if (!out || !KeyCodeValid()) return false;
    const Read read = ReadInt(*store_, keyCode, key, *out);
    if (read == Read::Failed) ReportFailedCheck(key, false);
    return read == Read::Taken;
}

CSettings::Read CSettings::ReadInt(const eng::UserDefault& store, int key, const std::string& keyText,
                                   int& out) {
    const std::string name = GetMD5String(keyText);
    // Absent means that both halves are missing. If just one is there, the pair goes on to the
    // check instead of passing for a value that was never saved.
    if (!store.hasKey(name) && !store.hasKey(name + "Check")) return Read::Absent;
    uint32_t bits = uint32_t(store.getIntegerForKey(name, 0));
    unsigned char bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    Scramble(key, bytes, 4);
    int value = int(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                    uint32_t(bytes[3]) << 24);
    // out is assigned only after this test, so a failed read leaves the caller's value alone.
    if (GetMD5String(std::to_string(value)) != store.getStringForKey(name + "Check", "")) return Read::Failed;
    out = value;
    return Read::Taken;
}

void CSettings::WriteDataString(const std::string& value, const std::string& key) {
    std::string s(value.c_str()); // a string ends at its first zero byte
    static const char kHex[] = "0123456789ABCDEF";
    std::string bytes = s;
    // The XOR can produce any byte, zero included, so the result is stored as hex text: 'A' (0x41)
    // under a mask of 0x5A becomes 0x1B and is written as "1B".
    EncryptData(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0x0f];
    }
    std::string name = GetMD5String(key);
    store_->setStringForKey(name, hex);
    // The digest covers s, the text already cut at its first zero byte, because ReadString cuts
    // the decoded bytes the same way before comparing.
    store_->setStringForKey(name + "Check", GetMD5String(s));
}

bool CSettings::ReadDataString(std::string* out, const std::string& key) const {
    if (!out || !KeyCodeValid()) return false;
    const Read read = ReadString(*store_, keyCode, key, *out);
    if (read == Read::Failed) ReportFailedCheck(key, false);
    return read == Read::Taken;
}

CSettings::Read CSettings::ReadString(const eng::UserDefault& store, int key, const std::string& keyText,
                                      std::string& out) {
    const std::string name = GetMD5String(keyText);
    if (!store.hasKey(name) && !store.hasKey(name + "Check")) return Read::Absent;
    std::string hex = store.getStringForKey(name, "");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // Takes whole digit pairs; a lone last digit is passed over, and the check below decides
    // whether what was decoded is the saved text.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return Read::Failed;
        bytes += char((hi << 4) | lo);
    }
    Scramble(key, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    // Cut at the first zero byte, as in WriteDataString, so that both sides digest the same text.
    std::string s(bytes.c_str());
    if (GetMD5String(s) != store.getStringForKey(name + "Check", "")) return Read::Failed;
    out = s;
    return Read::Taken;
}

void CSettings::WriteDataFloat(float value, const std::string& key) {
    // Stored as a fixed-point int with four decimals, the rest cut off: 1.23456 becomes 12345 and
    // reads back as 1.2345. The product must fit an int, which limits value to roughly 214748
    // either way.
    WriteDataInt(int(value * 10000), key);
}

bool CSettings::ReadDataFloat(float* out, const std::string& key) const {
    int v = 0;
    if (!out || !ReadDataInt(&v, key)) return false;
    *out = float(v) / 10000;
    return true;
}

void CSettings::ReportFailedCheck(const std::string& key, bool fromCopy) const {
    // The key text only: the value may be a secret.
    if (fromCopy)
        eng::Log("Settings: %s failed its check; its value is taken from the external copy", key.c_str());
    else
        eng::Log("Settings: %s failed its check; it keeps its default", key.c_str());
}

// The result points into path and lives only as long as it does. A path without a slash gives
// null, for which callers here use the whole path.
const char* CSettings::PathFindFileName(const char* path) {
    if (!path) return nullptr;
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : nullptr;
}

// ---- fields ----------------------------------------------------------------------------------------

template <class Visitor> void CSettings::VisitScalarFields(Visitor&& visit) {
    // The single list of scalar fields: one left out is neither saved nor reachable by key text.
    // The names are digested into the stored names, so renaming one cuts it off from existing
    // saves. A newly added field is missing from older saves, which FieldReader::Field counts as
    // damage unless it is exempted as settingMotion is.
    visit(settingMusic, "settingMusic");
    visit(settingSound, "settingSound");
    visit(disableSendScore, "disableSendScore");
    visit(timeAppInfoDownload, "timeAppInfoDownload");
    visit(playCount, "playCount");
    visit(enablePopupAd, "enablePopupAd");
    visit(room22CoinTotal, "room22CoinTotal");
    for (int i = 0; i < kRankCounterCount; ++i) visit(getRank[i], Indexed("getRank", i));
    visit(bestClearTime, "bestClearTime");
    visit(firstClearTime, "firstClearTime");
    for (int i = 0; i < kRoomCount; ++i) visit(firstClearTimeRoom[i], Indexed("firstClearTimeRoom", i));
    for (int i = 0; i < kTopTimeCount; ++i) visit(bestClearTimeTop3[i], Indexed("bestClearTimeTop3", i));
    visit(avatarInfo.type, "avatarInfo.type");
    visit(avatarInfo.accountID, "avatarInfo.accountID");
    visit(avatarInfo.friendID, "avatarInfo.friendID");
    visit(avatarInfo.nickName, "avatarInfo.nickName");
    visit(hintsShown, "hintsShown");
    visit(settingMotion, kSettingMotionKey);
}

namespace {

// Visitor that sends each scalar to the write call for its type. Booleans are stored as the ints 0
// and 1, and FieldReader turns them back.
struct FieldWriter {
    CSettings& s;
    void operator()(bool& v, const std::string& key) { s.WriteDataInt(v ? 1 : 0, key); }
    void operator()(int& v, const std::string& key) { s.WriteDataInt(v, key); }
    void operator()(std::string& v, const std::string& key) { s.WriteDataString(v, key); }
};

} // namespace

// Reads the fields from the store. A field whose entry fails its check (or, for one every save writes,
// is missing) counts as damage; given the external copy, such a field takes the copy's value when the
// copy's entry passes its check, and a list goes on past a missing entry while the copy has it.
struct CSettings::FieldReader {
    // report: log each damaged field and collect the ones reset.
    explicit FieldReader(CSettings& settings, const eng::UserDefault* externalCopy = nullptr, int key = 0,
                         bool reportDamage = false)
        : s(settings), copy(externalCopy), copyKey(key), report(reportDamage) {}

    CSettings& s;
    // Null during the survey pass and when no whole copy could be had; damaged fields then keep
    // their present values.
    const eng::UserDefault* copy;
    // The copy's own key byte. Each save draws a new one, so the copy's values cannot be read with
    // keyCode.
    int copyKey;
    bool report;
    // Set for a failed check or a missing field, not for a list that simply ends; the survey pass
    // uses it to decide on a repair.
    bool damaged = false;
    std::set<std::string> seen; // the store's entries that were looked at
    // Key texts that neither the store nor the copy could supply. If there are any,
    // ReadFieldsRepairingFromCopy keeps later saves from replacing the copy.
    std::vector<std::string> reset;

    static Read From(const eng::UserDefault& store, int key, const std::string& keyText, int& out) {
        return ReadInt(store, key, keyText, out);
    }
    static Read From(const eng::UserDefault& store, int key, const std::string& keyText, std::string& out) {
        return ReadString(store, key, keyText, out);
    }
    // Notes both halves of the pair before reading, so a damaged entry also counts as looked at.
    // What the store holds beyond seen is then an entry that no field asked for.
    template <class T> Read Main(const std::string& keyText, T& out) {
        const std::string name = GetMD5String(keyText);
        for (const std::string& n : {name, name + "Check"})
            if (s.store_->hasKey(n)) seen.insert(n);
        return From(*s.store_, s.keyCode, keyText, out);
    }
    template <class T> bool FromCopy(T& v, const std::string& keyText) {
        // Read into a temporary, so v keeps its default unless the copy's entry passes its own
        // check.
        T value{};
        if (copy && From(*copy, copyKey, keyText, value) == Read::Taken) {
            v = value;
            if (report) s.ReportFailedCheck(keyText, true);
            return true;
        }
        if (report) {
            s.ReportFailedCheck(keyText, false);
            reset.push_back(keyText);
        }
        return false;
    }
    // A field every save writes.
    template <class T> void Field(T& v, const std::string& keyText) {
        T value{};
        const Read read = Main(keyText, value);
        if (read == Read::Taken) {
            v = value;
            return;
        }
        // Saves from before the motion setting have none, and are whole.
        if (read == Read::Absent && keyText == kSettingMotionKey) return;
        damaged = true;
        FromCopy(v, keyText);
    }
    // The first field of a list entry; false ends the list.
    template <class T> bool First(T& v, const std::string& keyText) {
        // Taken goes on with the list. A failed entry goes on only if the copy can supply it,
        // because an entry without its first field cannot be kept. A missing entry is the normal
        // end of the list, unless the copy still has one at this index.
        T value{};
        switch (Main(keyText, value)) {
        case Read::Taken:
            v = value;
            return true;
        case Read::Failed:
            damaged = true;
            return FromCopy(v, keyText);
        case Read::Absent:
            break;
        }
        if (!copy || From(*copy, copyKey, keyText, value) != Read::Taken) return false;
        v = value;
        if (report) s.ReportFailedCheck(keyText, true);
        return true;
    }

    void operator()(bool& v, const std::string& keyText) {
        // Starts from the present value, so a field that cannot be read turns back into the same
        // boolean.
        int i = v ? 1 : 0;
        Field(i, keyText);
        v = i != 0;
    }
    void operator()(int& v, const std::string& keyText) { Field(v, keyText); }
    void operator()(std::string& v, const std::string& keyText) { Field(v, keyText); }
};

void CSettings::WriteFields() {
    // Uses keyCode as it stands, so Save must draw the new key byte before calling this.
    VisitScalarFields(FieldWriter{*this});

    const auto& friends = avatarInfo.rankingFriendID;
    for (size_t i = 0; i < friends.size(); ++i)
        WriteDataString(friends[i], Indexed("avatarInfo.rankingFriendID", i));
    // Runs after the loop with the new length: if five friends became three, the entries at
    // indexes 3 and 4 are removed and the missing one at 5 ends the search.
    RemoveStaleEntries({"avatarInfo.rankingFriendID"}, friends.size());

    for (size_t i = 0; i < avatarInfoCache.size(); ++i) {
        WriteDataInt(avatarInfoCache[i].type, Indexed("avatarInfoCache.type", i));
        WriteDataString(avatarInfoCache[i].friendID, Indexed("avatarInfoCache.friendID", i));
        WriteDataString(avatarInfoCache[i].nickName, Indexed("avatarInfoCache.nickName", i));
    }
    RemoveStaleEntries({"avatarInfoCache.type", "avatarInfoCache.friendID", "avatarInfoCache.nickName"},
                       avatarInfoCache.size());

    WriteRankingList(scoreRankingInfo, "scoreRankingInfo.");
    WriteRankingList(coinCountRankingInfo, "coinCountRankingInfo.");
}

void CSettings::WriteRankingList(const std::vector<ScoreRankingInfo>& list, const char* prefix) {
    std::string p = prefix;
    for (size_t i = 0; i < list.size(); ++i) {
        WriteDataInt(list[i].avatarType, Indexed((p + "avatarType").c_str(), i));
        WriteDataInt(list[i].score, Indexed((p + "score").c_str(), i));
        WriteDataInt(list[i].rank, Indexed((p + "rank").c_str(), i));
        WriteDataString(list[i].friendID, Indexed((p + "friendID").c_str(), i));
        WriteDataString(list[i].nickName, Indexed((p + "nickName").c_str(), i));
    }
    // avatarType comes first because RemoveStaleEntries looks for leftovers by the first prefix
    // alone, and it is also the field ReadRankingList uses to find the end of the list.
    RemoveStaleEntries({p + "avatarType", p + "score", p + "rank", p + "friendID", p + "nickName"},
                       list.size());
}

void CSettings::RemoveStaleEntries(const std::vector<std::string>& prefixes, size_t from) {
    // An entry of an earlier, longer list would come back to life whenever a later save happens to
    // draw the same key byte; drop them so the list read back is the list written.
    for (size_t i = from;; ++i) {
        // Either half of the first field's pair is enough to go on, so a half-missing leftover is
        // removed too. The search stops at the first index that has neither.
        std::string first = GetMD5String(Indexed(prefixes.front().c_str(), i));
        if (!store_->hasKey(first) && !store_->hasKey(first + "Check")) break;
        for (const auto& prefix : prefixes) {
            std::string name = GetMD5String(Indexed(prefix.c_str(), i));
            store_->removeKey(name);
            store_->removeKey(name + "Check");
        }
    }
}

void CSettings::ReadFields(FieldReader& read) {
    // Scalars are overwritten in place, while the lists below are appended to. A second pass must
    // therefore cut the lists back first.
    VisitScalarFields(read);

    for (size_t i = 0;; ++i) {
        std::string id;
        if (!read.First(id, Indexed("avatarInfo.rankingFriendID", i))) break;
        avatarInfo.rankingFriendID.push_back(id);
    }
    for (size_t i = 0;; ++i) {
        AvatarInfoCache entry;
        // Only the first field decides whether the entry exists. Damage to the others leaves them
        // at their defaults, or at the copy's values, and the entry stays in the list.
        if (!read.First(entry.type, Indexed("avatarInfoCache.type", i))) break;
        read.Field(entry.friendID, Indexed("avatarInfoCache.friendID", i));
        read.Field(entry.nickName, Indexed("avatarInfoCache.nickName", i));
        avatarInfoCache.push_back(entry);
    }
    ReadRankingList(read, scoreRankingInfo, "scoreRankingInfo.");
    ReadRankingList(read, coinCountRankingInfo, "coinCountRankingInfo.");
}

void CSettings::ReadRankingList(FieldReader& read, std::vector<ScoreRankingInfo>& list, const char* prefix) {
    std::string p = prefix;
    for (size_t i = 0;; ++i) {
        ScoreRankingInfo entry;
        if (!read.First(entry.avatarType, Indexed((p + "avatarType").c_str(), i))) break;
        read.Field(entry.score, Indexed((p + "score").c_str(), i));
        read.Field(entry.rank, Indexed((p + "rank").c_str(), i));
        read.Field(entry.friendID, Indexed((p + "friendID").c_str(), i));
        read.Field(entry.nickName, Indexed((p + "nickName").c_str(), i));
        list.push_back(entry);
    }
}

void CSettings::ReadFieldsRepairingFromCopy() {
    // The lengths before the first pass, to which the lists return if a second pass is needed.
    const size_t friends = avatarInfo.rankingFriendID.size(), cache = avatarInfoCache.size();
    const size_t scores = scoreRankingInfo.size(), coins = coinCountRankingInfo.size();
    // This pass has no copy and logs nothing, so a whole file is read without asking the host for
    // its copy.
    FieldReader survey(*this);
    ReadFields(survey);
    // Entries nobody read (a flipped bit in a key name) or could not read are damage too.
    if (!survey.damaged && store_->skippedEntries() == 0 && survey.seen.size() + 1 >= store_->entryCount())
        return;

    // Without this the repair pass would append to what the survey read: two friends in the file
    // would become four.
    avatarInfo.rankingFriendID.resize(friends);
    avatarInfoCache.resize(cache);
    scoreRankingInfo.resize(scores);
    coinCountRankingInfo.resize(coins);
    std::unique_ptr<eng::UserDefault> copy = ReadExternalCopy();
    // Runs even without a copy, because this is the pass that logs each damaged field and collects
    // the ones left at their defaults.
    FieldReader repair(*this, copy.get(), copy ? StoredKeyByte(*copy) : 0, true);
    ReadFields(repair);
    // The copy may still hold what this file lost: no save of this run replaces it.
    copyKept_ = !repair.reset.empty();
}

std::unique_ptr<eng::UserDefault> CSettings::ReadExternalCopy() const {
    const std::string path = GetFilePath();
    const std::string side = path + ".copy";
    const char* name = PathFindFileName(path.c_str());
    // A side file left by an interrupted run must not be taken for the copy the host is about to
    // deliver.
    std::remove(side.c_str());
    if (!host_ || !host_->RestoreSaveCopy(side, name ? name : path.c_str())) return nullptr;
    auto copy = std::make_unique<eng::UserDefault>(side);
    std::remove(side.c_str());
    // The copy must parse and also hold a usable key byte; without that its values could not be
    // unscrambled.
    if (copy->fileState() != eng::UserDefault::FileState::Parsed || StoredKeyByte(*copy) < 0) return nullptr;
    return copy;
}

// ---- load and save ---------------------------------------------------------------------------------

void CSettings::InitData() {
    settingMusic = true;
    settingSound = true;
    disableSendScore = false;
    timeAppInfoDownload = 0;
    // The host's language code is text holding a number; text that does not begin with one gives
    // 0, as does having no host.
    langCode = host_ ? std::atoi(host_->LanguageCode().c_str()) : 0;
    playCount = 0;
    room22CoinTotal = 0;
    bestClearTime = 0;
    firstClearTime = 0;
    // ReadRankingList appends, so both ranking lists must be empty before a load.
    scoreRankingInfo.clear();
    coinCountRankingInfo.clear();
    for (int& v : getRank) v = 0;
    for (int& v : firstClearTimeRoom) v = 0;
    for (int& v : bestClearTimeTop3) v = 0;
    hintsShown.clear();
    settingMotion = 0;
    avatarSettingPending = true;
    avatarInfoPending = false;
    // A random starting avatar. Load replaces it when the stored type passes its check.
    avatarInfo.type = eng::RandomBelow(35);
}

// The key byte is stored plainly and without a check entry, since it is needed before anything
// else can be read. Recovery also uses it as the test of whether a file is a usable save.
int CSettings::StoredKeyByte(const eng::UserDefault& store) {
    const std::string name = GetMD5String(kKeyCodeKey);
    if (!store.hasKey(name)) return -1;
    int value = -1;
    // Read as text and parsed strictly, so that "12x" or "256" gives -1 instead of passing for
    // some valid key byte.
    if (!ParseInt(store.getStringForKey(name), value) || value < 0 || value > 255) return -1;
    return value;
}

void CSettings::Load() {
    // Defaults go in first, because a field that cannot be read simply keeps what it holds.
    InitData();
    const std::string path = GetFilePath();
    const char* name = PathFindFileName(path.c_str());
    SaveFileRecovery recovery(
        path, [](const eng::UserDefault& store) { return StoredKeyByte(store) >= 0; },
        [&] { return host_ && host_->RestoreSaveCopy(path, name ? name : path.c_str()); });
    const SaveFileRecovery::Outcome outcome = recovery.Run();
    // Recovery works on the file at path, so the store has to read it again afterwards; fields and
    // key byte must come from the file recovery settled on.
    store_->reopen();
    if (const int skipped = store_->skippedEntries(); skipped > 0)
        eng::Log("Save file: %d unreadable entries skipped; the rest is read", skipped);

    // Must be set before any field is read, since the reads unscramble with it.
    keyCode = StoredKeyByte(*store_);
    if (keyCode < 0) {
        // No save yet: write the defaults at once. A damaged save with no whole copy is not
        // followed by a save of defaults; the next real save writes the progress made from here.
        if (outcome == SaveFileRecovery::Outcome::FirstLaunch)
            Save();
        else
            keyCode = 0;
        // keyCode is valid again on both ways here: Save has drawn one, or it was set to 0. Left
        // at -1, the ReadData calls would refuse to work and EncryptData would do nothing.
        return;
    }
    ReadFieldsRepairingFromCopy();
}

void CSettings::Save() {
    // Held to the end, through the step hook and the host's callbacks. The mutex is not recursive,
    // so none of these may call Save on the same thread.
    std::lock_guard<std::mutex> lock(saveLock_);
    const std::string path = GetFilePath();
    const std::string bak = path + ".bak";

    // From here until the new file exists, .bak is the good save on disk. On a first save there is
    // nothing to rename, and the ignored failure does no harm.
    if (!path.empty()) std::rename(path.c_str(), bak.c_str());
    if (!Step(1)) return;

    // A new key byte makes values scrambled under the old one fail their check, so an entry that
    // WriteFields does not rewrite cannot be relied on after a save.
    keyCode = eng::RandomBelow(256);
    store_->setIntegerForKey(GetMD5String(kKeyCodeKey), keyCode);
    if (!Step(2)) return;

    WriteFields();
    if (!Step(3)) return;

    const bool written = store_->flush();
    // Comes before the .bak is settled, so the host hears of a failed write even if the save stops
    // at the next step.
    ReportSaveResult(written);
    if (!Step(4)) return;

    // If the flush left no file at path, the previous save goes back to its place; otherwise the
    // .bak has done its work.
    if (FileExists(path))
        std::remove(bak.c_str());
    else
        std::rename(bak.c_str(), path.c_str());
    if (!Step(5)) return;

    // Only a save that reads back whole may replace the external copy, so that copy stays good; nor
    // may one that carries a value reset by damage, since the copy may be the last to hold it.
    if (copyKept_) {
        eng::Log("Save file: a value was reset at load; the external copy is kept");
    } else if (store_->matchesFile()) {
        const char* name = PathFindFileName(path.c_str());
        if (host_) host_->MirrorSave(path, name ? name : path.c_str());
    } else {
        eng::Log("Save file: %s did not read back whole; the external copy is kept",
                 PathFindFileName(path.c_str()) ? PathFindFileName(path.c_str()) : path.c_str());
    }
    Step(6);
}

void CSettings::ReportSaveResult(bool written) {
    // Reports changes only: two failed saves and then a good one give one SaveFailed and one
    // SaveWorksAgain. A first save that succeeds reports nothing.
    if (written == !saveFailing_) return;
    // Kept up to date without a host too, so the state follows the last save.
    saveFailing_ = !written;
    if (!host_) return;
    if (written)
        host_->SaveWorksAgain();
    else
        host_->SaveFailed(store_->lastFlushError());
}

// ---- small queries ---------------------------------------------------------------------------------

void CSettings::UpdateBestClearTime(int time) {
    // Zero or less means that no time is recorded yet, so the first one is taken whatever its
    // size.
    if (bestClearTime <= 0 || time < bestClearTime) bestClearTime = time;
    // The set sorts the times and drops duplicates. From 90, 120, 0 a new 100 gives 90, 100, 120;
    // a 95 after that gives 90, 95, 100 and pushes 120 out. Zeros are skipped as empty slots,
    // which would otherwise sort to the front.
    std::set<int> best;
    for (int v : bestClearTimeTop3)
        if (v > 0) best.insert(v);
    best.insert(time);
    int i = 0;
    for (int v : best) {
        if (i >= kTopTimeCount) break;
        bestClearTimeTop3[i++] = v;
    }
}

bool CSettings::IsRankingFriendID(const char* id) const {
    // An empty id matches nobody, even if the list holds an empty entry left by a field that could
    // not be read.
    if (!id || !*id) return false;
    for (const auto& f : avatarInfo.rankingFriendID)
        if (f == id) return true;
    return false;
}

// Gives the first match, or null. The pointer leads into the vector and may dangle once
// UpdateAvatarInfoCache or a load adds an entry, so it should not be kept.
AvatarInfoCache* CSettings::GetAvatarInfoCache(const char* friendID) {
    if (!friendID) return nullptr;
    for (auto& entry : avatarInfoCache)
        if (entry.friendID == friendID) return &entry;
    return nullptr;
}

void CSettings::UpdateAvatarInfoCache(int type, const char* friendID, const char* nickName) {
    if (AvatarInfoCache* entry = GetAvatarInfoCache(friendID)) {
        entry->type = type;
        // A null name is stored as empty text, because a std::string cannot be assigned from a
        // null pointer.
        entry->nickName = nickName ? nickName : "";
        return;
    }
    avatarInfoCache.push_back({type, friendID ? friendID : "", nickName ? nickName : ""});
}

// Changes memory only; the value reaches the file with the next Save. A known field with unusable
// text returns false and stays as it was, and the lists are tried only when no scalar has this
// name.
bool CSettings::SetValueByKeyText(const std::string& key, const std::string& value) {
    bool found = false, ok = false;
    VisitScalarFields([&](auto& field, const std::string& name) {
        if (found || name != key) return;
        found = true;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>) {
            field = value;
            ok = true;
        } else {
            int v = 0;
            // The words work for int fields as well as booleans, giving 1 and 0. Other text must
            // be a whole number, and for a boolean any number but zero means true.
            if (value == "true")
                v = 1, ok = true;
            else if (value == "false")
                v = 0, ok = true;
            else
                ok = ParseInt(value, v);
            if (ok) field = static_cast<T>(v);
        }
    });
    if (found) return ok;
    return SetListValueByKeyText(key, value);
}

std::optional<std::string> CSettings::GetValueByKeyText(const std::string& key) const {
    std::optional<std::string> result;
    // The visitor is not const because loading also goes through it; this lambda only reads, so
    // casting const away changes nothing.
    const_cast<CSettings*>(this)->VisitScalarFields([&](auto& field, const std::string& name) {
        if (result || name != key) return;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::string>)
            result = field;
        else
            result = std::to_string(int(field));
    });
    if (result) return result;
    return GetListValueByKeyText(key);
}

template <class Visitor> void CSettings::VisitListFields(Visitor&& visit) {
    // These prefixes must match the ones WriteFields and WriteRankingList store under, or key
    // texts would stop naming the saved entries. The ranking friend ids are missing here because
    // they are plain strings without members; the two functions below handle them on their own.
    visit(avatarInfoCache, "avatarInfoCache.type", &AvatarInfoCache::type);
    visit(avatarInfoCache, "avatarInfoCache.friendID", &AvatarInfoCache::friendID);
    visit(avatarInfoCache, "avatarInfoCache.nickName", &AvatarInfoCache::nickName);
    for (auto* list : {&scoreRankingInfo, &coinCountRankingInfo}) {
        const std::string prefix = list == &scoreRankingInfo ? "scoreRankingInfo." : "coinCountRankingInfo.";
        visit(*list, prefix + "avatarType", &ScoreRankingInfo::avatarType);
        visit(*list, prefix + "score", &ScoreRankingInfo::score);
        visit(*list, prefix + "rank", &ScoreRankingInfo::rank);
        visit(*list, prefix + "friendID", &ScoreRankingInfo::friendID);
        visit(*list, prefix + "nickName", &ScoreRankingInfo::nickName);
    }
}

std::optional<std::string> CSettings::GetListValueByKeyText(const std::string& key) const {
    size_t index = 0;
    const auto& friends = avatarInfo.rankingFriendID;
    // Once the key has this form the answer is final: an index past the end gives nothing, with no
    // search of the other lists.
    if (IndexAfter(key, "avatarInfo.rankingFriendID", index))
        return index < friends.size() ? std::optional<std::string>(friends[index]) : std::nullopt;
    std::optional<std::string> result;
    const_cast<CSettings*>(this)->VisitListFields([&](auto& list, const std::string& prefix, auto member) {
        if (result || !IndexAfter(key, prefix, index) || index >= list.size()) return;
        const auto& field = list[index].*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>)
            result = field;
        else
            result = std::to_string(field);
    });
    return result;
}

// Lists grow one entry at a time: an index up to the list's length, so no entry is left unset.
bool CSettings::SetListValueByKeyText(const std::string& key, const std::string& value) {
    size_t index = 0;
    auto& friends = avatarInfo.rankingFriendID;
    if (IndexAfter(key, "avatarInfo.rankingFriendID", index)) {
        // With two friends, index 2 adds a third and index 3 is refused, as it would leave a gap.
        if (index > friends.size()) return false;
        if (index == friends.size()) friends.emplace_back();
        friends[index] = value;
        return true;
    }
    bool found = false, ok = false;
    VisitListFields([&](auto& list, const std::string& prefix, auto member) {
        if (found || !IndexAfter(key, prefix, index)) return;
        found = true;
        // found is already set, so the remaining fields are skipped, and ok stays false.
        if (index > list.size()) return;
        // Works on a copy of the entry, or on a new one at the list's end, and stores it only
        // after the value has parsed. Setting "scoreRankingInfo.score2" to "abc" with two entries
        // thus neither changes nor lengthens the list.
        auto entry = index < list.size() ? list[index] : typename std::decay_t<decltype(list)>::value_type{};
        auto& field = entry.*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>)
            field = value, ok = true;
        else
            ok = ParseInt(value, field);
        if (!ok) return;
        if (index == list.size())
            list.push_back(entry);
        else
            list[index] = entry;
    });
    return ok;
}
