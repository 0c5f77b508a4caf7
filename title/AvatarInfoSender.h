#pragma once
// Sends the player's avatar record through the application's manager. The manager is shared and
// refuses a send while another request is in progress; a refused send is remembered here and made
// by Flush once the manager is free, so a changed nickname or avatar is never lost to a busy moment.
// Main thread only.
class SocketManager;

namespace avatar {

class AvatarInfoSender {
public:
    // Sends now when the manager takes it, else remembers to.
    static void Send(SocketManager* manager);
    // Makes a remembered send once the manager takes it.
    static void Flush(SocketManager* manager);
    static bool IsWaiting();
    static void ResetForTesting();
};

} // namespace avatar
