#pragma once
// The save as a file of its own, to keep or to move to another device. Export copies the game's save
// document (UserDefault.xml) as it is. Import takes a file only when it passes the check a save on disk
// passes when the game starts (it parses and holds the key byte every save writes); a file that does
// not is refused, and the current save stays as it was.
#include <string>

namespace front {

// saveDir: the game's writable folder, where UserDefault.xml lives. False with a message for the player.
bool ExportSave(const std::string& saveDir, const std::string& file, std::string& error);
bool ImportSave(const std::string& saveDir, const std::string& file, std::string& error);

} // namespace front
