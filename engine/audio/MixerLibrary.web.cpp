// The page links SDL_mixer in: the table names its functions directly.
#include "engine/audio/MixerLibrary.h"

namespace eng {

// The name is ignored: any value gives the same table, and the result is never null, so the engine
// can fail only later, at the device.
const MixerLibrary* MixerLibrary::Open(const std::string&) {
    // Filled by position, so the order must match the fields in MixerLibrary. A swap of functions
    // with the same signature, such as Mix_PauseMusic and Mix_ResumeMusic, would compile and call
    // the wrong one.
    static const MixerLibrary linked{Mix_Init,
                                     Mix_Quit,
                                     Mix_OpenAudio,
                                     Mix_CloseAudio,
                                     Mix_AllocateChannels,
                                     Mix_Volume,
                                     Mix_VolumeMusic,
                                     Mix_LoadWAV_RW,
                                     Mix_LoadMUS,
                                     Mix_FreeChunk,
                                     Mix_FreeMusic,
                                     Mix_PlayChannelTimed,
                                     Mix_Playing,
                                     Mix_HaltChannel,
                                     Mix_Pause,
                                     Mix_Resume,
                                     Mix_PlayMusic,
                                     Mix_HaltMusic,
                                     Mix_PauseMusic,
                                     Mix_ResumeMusic,
                                     Mix_PlayingMusic,
                                     Mix_PausedMusic};
    return &linked;
}

} // namespace eng
