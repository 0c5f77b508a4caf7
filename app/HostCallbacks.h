#pragma once
// Every call from a host into the game, in one place: what the host's five calls do, shared by every
// host (JNI exports, the desktop and web hosts). Main thread only: they reach layers and the settings
// without locking.
#include <string>

// The tweet text: the localized "tweetFormat" with the game's store link put in.
std::string HostGetTweetText();
// Plays an effect (name without extension) through the host again, if the switches allow.
void HostCallPlayEffectAsync(const char* name);
// The tweet view opened for handle has closed; an unknown or stale handle does nothing.
void HostSendTweetEnd(int handle, int result);
bool HostCallIsEnableGameFeat();
void HostCallRotateAd();
