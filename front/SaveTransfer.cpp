#include "front/SaveTransfer.h"

#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "save/CSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace front {
namespace {

// No save of this game comes near this; a larger file is not read.
constexpr size_t kMaxSaveBytes = 4u << 20;

std::string Joined(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size_t(size) > kMaxSaveBytes) return false;
    in.seekg(0);
    out.assign(size_t(size), '\0');
    return bool(in.read(out.data(), size));
}

// Written beside the target and renamed over it: the old file stays whole until the new one is.
bool WriteReplacing(const std::string& path, const std::string& bytes) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

// The start's own check, on a copy in a folder of its own: the settings load it there, and a file the
// recovery finds damaged is moved aside (so it is no longer at its name).
bool PassesTheStartCheck(const std::string& saveDir, const std::string& bytes) {
    namespace fs = std::filesystem;
    const std::string dir = Joined(saveDir, "import-check");
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!eng::MakeDirectories(dir)) return false;
    const std::string copy = Joined(dir, eng::UserDefault::kFileName);
    bool whole = false;
    if (WriteReplacing(copy, bytes)) {
        CSettings check(dir);
        check.Load();
        whole = fs::is_regular_file(copy, ec);
    }
    fs::remove_all(dir, ec);
    return whole;
}

} // namespace

bool ExportSave(const std::string& saveDir, const std::string& file, std::string& error) {
    std::string bytes;
    if (!ReadWhole(Joined(saveDir, eng::UserDefault::kFileName), bytes)) {
        error = "there is no save to export yet in " + saveDir;
        return false;
    }
    if (!WriteReplacing(file, bytes)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool ImportSave(const std::string& saveDir, const std::string& file, std::string& error) {
    std::string bytes;
    if (!ReadWhole(file, bytes)) {
        error = "cannot read " + file;
        return false;
    }
    if (!PassesTheStartCheck(saveDir, bytes)) {
        error = file + " is not a save of this game, or it is damaged: the current save is kept";
        return false;
    }
    if (!WriteReplacing(Joined(saveDir, eng::UserDefault::kFileName), bytes)) {
        error = "cannot write the save in " + saveDir;
        return false;
    }
    return true;
}

} // namespace front
