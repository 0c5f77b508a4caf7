#pragma once
// SDL_mixer opened at run time, when the game first wants sound: the game starts without loading it
// and the decoders it pulls in. Only the functions the mixer engine calls are resolved.
#include <SDL_mixer.h>
#include <string>

namespace eng {

struct MixerLibrary {
    static constexpr const char* kName = "libSDL2_mixer-2.0.so.0";

    // Opens the library once per name; later calls return the same table. Null when it cannot be opened
    // or lacks a function (logged once per name).
    static const MixerLibrary* Open(const std::string& name = kName);

    decltype(&Mix_Init) init;
    decltype(&Mix_Quit) quit;
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_AllocateChannels) allocateChannels;
    decltype(&Mix_Volume) volume;
    decltype(&Mix_VolumeMusic) volumeMusic;
    decltype(&Mix_LoadWAV_RW) loadWavRw;
    decltype(&Mix_LoadMUS) loadMus;
    decltype(&Mix_FreeChunk) freeChunk;
    decltype(&Mix_FreeMusic) freeMusic;
    decltype(&Mix_PlayChannelTimed) playChannelTimed;
    decltype(&Mix_Playing) playing;
    decltype(&Mix_HaltChannel) haltChannel;
    decltype(&Mix_Pause) pause;
    decltype(&Mix_Resume) resume;
    decltype(&Mix_PlayMusic) playMusic;
    decltype(&Mix_HaltMusic) haltMusic;
    decltype(&Mix_PauseMusic) pauseMusic;
    decltype(&Mix_ResumeMusic) resumeMusic;
    decltype(&Mix_PlayingMusic) playingMusic;
    decltype(&Mix_PausedMusic) pausedMusic;
};

} // namespace eng
