#pragma once
// Which hints each room has shown, as the save keeps them in CSettings::hintsShown: one digit per
// room index, the count of that room's hints seen (they are shown in order). A missing or damaged
// digit reads as none.
#include <string>

class CSettings;

namespace hint_record {

int Shown(const std::string& record, int roomIndex);
// The record with the room's count raised to at least `count` (0..9); other rooms kept.
std::string WithShown(const std::string& record, int roomIndex, int count);

int Shown(const CSettings& settings, int roomIndex);
// Raises the room's count and saves when it changed.
void RecordShown(CSettings& settings, int roomIndex, int count);
// Cleared, and not one hint seen.
bool ClearedWithoutHints(const CSettings& settings, int roomIndex);

} // namespace hint_record
