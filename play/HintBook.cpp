/*
 * Maps a zero-based room index to the ordered string keys of that room's hints. Callers go through
 * Keys, which checks the index and then reads the table that Table builds on its first call. The
 * result refers to static data, so it stays usable after the call returns.
 */
#include "play/HintBook.h"

#include "play/RoomIndex.h"

namespace hint_book {

namespace {

// One line per room index 0..24; the texts live in strings/en.txt and ja.txt under these keys.
const std::vector<std::vector<std::string>>& Table() {
    static const std::vector<std::vector<std::string>> table = {
        {"hintRoom01a", "hintRoom01b"},
        {"hintRoom02a", "hintRoom02b", "hintRoom02c"},
        {"hintRoom03a", "hintRoom03b", "hintRoom03c"},
        {"hintRoom04a", "hintRoom04b", "hintRoom04c"},
        {"hintRoom05a", "hintRoom05b"},
        {"hintRoom06a", "hintRoom06b", "hintRoom06c"},
        {"hintRoom07a", "hintRoom07b", "hintRoom07c"},
        {"hintRoom08a", "hintRoom08b", "hintRoom08c"},
        {"hintRoom09a", "hintRoom09b", "hintRoom09c"},
        {"hintRoom10a", "hintRoom10b", "hintRoom10c"},
        {"hintRoom11a", "hintRoom11b", "hintRoom11c"},
        {"hintRoom12a", "hintRoom12b", "hintRoom12c"},
        {"hintRoom13a", "hintRoom13b", "hintRoom13c"},
        {"hintRoom14a", "hintRoom14b", "hintRoom14c"},
        {"hintRoom15a", "hintRoom15b", "hintRoom15c"},
        {"hintRoom16a", "hintRoom16b", "hintRoom16c"},
        {"hintRoom17a", "hintRoom17b", "hintRoom17c"},
        {"hintRoom18a", "hintRoom18b", "hintRoom18c"},
        {"hintRoom19a", "hintRoom19b", "hintRoom19c"},
        {"hintRoom20a", "hintRoom20b", "hintRoom20c"},
        {"hintRoom21a", "hintRoom21b", "hintRoom21c"},
        {"hintRoom22a", "hintRoom22b", "hintRoom22c"},
        {"hintRoom23a", "hintRoom23b", "hintRoom23c"},
        {"hintRoom24a", "hintRoom24b", "hintRoom24c"},
        {"hintRoom25a", "hintRoom25b", "hintRoom25c"},
    };
    return table;
}

} // namespace

const std::vector<std::string>& Keys(int roomIndex) {
    // The function returns a reference, so the empty answer also needs an object that outlives the
    // call.
    static const std::vector<std::string> none;
    if (roomIndex < 0 || roomIndex > room_index::kLastPuzzleRoom) return none;
    const auto& table = Table();
    // The row count is checked apart from the room count because the two are set in different
    // places. Index 2 gives the row of hintRoom03a; an index past the last row gives the empty
    // list.
    return roomIndex < int(table.size()) ? table[size_t(roomIndex)] : none;
}

} // namespace hint_book
