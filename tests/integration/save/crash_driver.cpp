// The program whose file-system calls crash_replay.py records and replays. Marks (lines "MARK ..." on
// standard error) tell the replay which save or commit was under way at each call.
//   crash_driver save DIR N          a first launch in DIR, then N desktop saves, save i storing playCount i
//   crash_driver load DIR...         loads each DIR as the desktop game does; prints "DIR playCount"
//   crash_driver commit DB N FULL    N commits of one score each to the server's SQLite store (FULL:
//                                    --full-sync), closing and reopening it halfway
#include "SaveTestHost.h"
#include "app/HostBridge.h"
#include "app/NativeSettingsHost.h"
#include "engine/core/Log.h"
#include "save/CSettings.h"
#include "server/SqliteGameStore.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void Mark(const std::string& what) {
    const std::string line = "MARK " + what + "\n";
    if (::write(2, line.data(), line.size()) != ssize_t(line.size())) std::_Exit(3);
}

// The host's folders: the save folder is DIR itself, the caches beside it.
DesktopHostOptions HostFor(const std::string& dir) {
    DesktopHostOptions options = SaveTestHostOptions(dir + ".host");
    options.dataDir = dir;
    return options;
}

int Save(const std::string& dir, int saves) {
    DesktopHost host(HostFor(dir));
    SetHostBridge(&host);
    CSettings s(dir, &NativeSettingsHost());
    Mark("SAVE 0 BEGIN"); // a first launch writes the defaults at once
    s.Load();
    Mark("SAVE 0 END");
    for (int i = 1; i <= saves; ++i) {
        s.playCount = i;
        s.firstClearTimeRoom[i % CSettings::kRoomCount] = 100 * i;
        Mark("SAVE " + std::to_string(i) + " BEGIN");
        s.Save();
        Mark("SAVE " + std::to_string(i) + " END");
    }
    SetHostBridge(nullptr);
    return 0;
}

int Load(int count, char** dirs) {
    for (int i = 0; i < count; ++i) {
        DesktopHost host(HostFor(dirs[i]));
        SetHostBridge(&host);
        CSettings s(dirs[i], &NativeSettingsHost());
        s.Load();
        // A save whose fields were reset would load with a playCount that does not match its room.
        const bool consistent =
            s.playCount == 0 ||
            s.firstClearTimeRoom[s.playCount % CSettings::kRoomCount] == 100 * s.playCount;
        std::cout << dirs[i] << " " << (consistent ? s.playCount : -1) << "\n";
        SetHostBridge(nullptr);
    }
    return 0;
}

int Commit(const std::string& db, int commits, bool fullSync) {
    SqliteGameStore store;
    std::string error, account, friendID;
    if (!store.Open(db, fullSync, error) || !store.CreateAccount(1, account, friendID)) {
        std::cerr << "cannot open the store: " << error << "\n";
        return 1;
    }
    for (int i = 1; i <= commits; ++i) {
        Mark("COMMIT " + std::to_string(i) + " BEGIN");
        if (!store.BeginGroup() || !store.SubmitScore(account, 1000 + i, 1000 + i, i) ||
            !store.CommitGroup()) {
            std::cerr << "commit " << i << " failed\n";
            return 1;
        }
        Mark("COMMIT " + std::to_string(i) + " END");
        if (fullSync) Mark("DURABLE " + std::to_string(i));
        if (i == commits / 2) {
            // The last connection's close checkpoints the log into the database and syncs it.
            store.Close();
            Mark("DURABLE " + std::to_string(i));
            if (!store.Open(db, fullSync, error)) return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    eng::SetLogQuiet(true);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "save" && argc == 4) return Save(argv[2], std::atoi(argv[3]));
    if (mode == "load" && argc >= 3) return Load(argc - 2, argv + 2);
    if (mode == "commit" && argc == 5)
        return Commit(argv[2], std::atoi(argv[3]), std::strcmp(argv[4], "1") == 0);
    std::cerr << "usage: crash_driver save DIR N | load DIR... | commit DB N FULL\n";
    return 2;
}
