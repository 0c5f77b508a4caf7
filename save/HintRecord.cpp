/*
 * Reads and raises the per-room digits of the hint record. The string overloads work on the record
 * alone and save nothing; RecordShown builds on them to change the settings and store them, and
 * ClearedWithoutHints joins the count with the room's first clear time.
 */
#include "save/HintRecord.h"

#include "save/CSettings.h"

#include <algorithm>

namespace hint_record {

int Shown(const std::string& record, int roomIndex) {
    if (roomIndex < 0 || size_t(roomIndex) >= record.size()) return 0;
    const char c = record[size_t(roomIndex)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

std::string WithShown(const std::string& record, int roomIndex, int count) {
    if (roomIndex < 0 || roomIndex >= CSettings::kRoomCount) return record;
    count = std::clamp(count, 0, 9);
    std::string out = record;
    // Rooms in the gap read as none: raising room 4 of "12" to 3 gives "12003".
    if (out.size() < size_t(roomIndex) + 1) out.resize(size_t(roomIndex) + 1, '0');
    // A lower count leaves the digit alone; the second branch turns a damaged one into 0.
    if (Shown(out, roomIndex) < count)
        out[size_t(roomIndex)] = char('0' + count);
    else if (out[size_t(roomIndex)] < '0' || out[size_t(roomIndex)] > '9')
        out[size_t(roomIndex)] = '0';
    return out;
}

int Shown(const CSettings& settings, int roomIndex) {
    return Shown(settings.hintsShown, roomIndex);
}

void RecordShown(CSettings& settings, int roomIndex, int count) {
    if (Shown(settings, roomIndex) >= count) return;
    settings.hintsShown = WithShown(settings.hintsShown, roomIndex, count);
    settings.Save();
}

bool ClearedWithoutHints(const CSettings& settings, int roomIndex) {
    if (roomIndex < 0 || roomIndex >= CSettings::kRoomCount) return false;
    return settings.firstClearTimeRoom[roomIndex] > 0 && Shown(settings, roomIndex) == 0;
}

} // namespace hint_record
