// The SDL_mixer engine: effects are chunks loaded once per file and played on mixer channels; a handle
// names one play, so stopping a handle whose channel was reused for another effect does nothing.
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <map>

namespace eng {

namespace {

// Mixer channel numbers 0 to 31 index channelHandles_ directly, so this one count sizes both that
// table and the mixer's own allocation.
constexpr int kChannels = 32;

// Adding 0.5 makes the truncating cast round to nearest: with MIX_MAX_VOLUME at 128, 0.7 gives
// 89.6 + 0.5 and so 90, where the bare cast would give 89.
int toMixerVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class MixerAudioEngine : public AudioEngine {
public:
    MixerAudioEngine() : channelHandles_(kChannels, 0) {}
    ~MixerAudioEngine() override;

    bool open();

    void preloadEffect(const std::string& file) override { chunkFor(file); }
    unsigned playEffect(const std::string& file, bool loop) override;
    void stopEffect(unsigned handle) override;
    void stopAllEffects() override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

    void preloadBackgroundMusic(const std::string& file) override { musicFor(file); }
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    // SDL_mixer still reports paused music as playing, hence the second test.
    bool isBackgroundMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    void pauseAll() override;
    void resumeAll() override;

private:
    Mix_Chunk* chunkFor(const std::string& file);
    Mix_Music* musicFor(const std::string& file);

    bool opened_ = false;
    // Owns the chunks until the destructor runs. The key is the name the caller passed, not the
    // resolved path.
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> music_;
    // The handle last started on each channel, 0 for none. A play that ends by itself leaves its
    // handle here until the channel is reused or stopped.
    std::vector<unsigned> channelHandles_;
    unsigned nextHandle_ = 1;
    float effectsVolume_ = 1, musicVolume_ = 1;
    // The two pause reasons are kept apart so that lifting one does not undo the other; paused
    // music resumes only when both are clear.
    bool musicPausedByUser_ = false;
    bool musicPausedByApp_ = false;
};

// Playback halts before the chunks and music are freed, and both are freed while the mixer is
// still open. With opened_ false, there is nothing left to undo.
MixerAudioEngine::~MixerAudioEngine() {
    if (!opened_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
    for (auto& [file, music] : music_) Mix_FreeMusic(music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioEngine::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("audio: no audio device (%s)", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log("audio: cannot open the mixer (%s)", Mix_GetError());
        // Undone here because the destructor skips its teardown unless opened_ was set.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    opened_ = true;
    Mix_AllocateChannels(kChannels);
    // Set after the allocation, since -1 addresses just the channels that exist at that moment.
    Mix_Volume(-1, toMixerVolume(effectsVolume_));
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
    return true;
}

Mix_Chunk* MixerAudioEngine::chunkFor(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    std::string path = FileUtils::instance().fullPathForFilename(file);
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    // A failure is not cached, so the next request for the same name tries the file again.
    if (!chunk) {
        Log("audio: cannot load effect %s (%s)", file.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

Mix_Music* MixerAudioEngine::musicFor(const std::string& file) {
    auto it = music_.find(file);
    if (it != music_.end()) return it->second;
    std::string path = FileUtils::instance().fullPathForFilename(file);
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        Log("audio: cannot load music %s (%s)", file.c_str(), Mix_GetError());
        return nullptr;
    }
    music_[file] = music;
    return music;
}

unsigned MixerAudioEngine::playEffect(const std::string& file, bool loop) {
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return 0;
    // Channel -1 asks for a free one; with all 32 busy the call fails and the effect is dropped
    // with handle 0. The last argument counts extra repeats, so 0 plays once.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
        Log("audio: cannot play effect %s (%s)", file.c_str(), Mix_GetError());
        return 0;
    }
    unsigned handle = nextHandle_++;
    // After 4294967295 a 32-bit counter wraps to 0, which means "no play", so it moves on to 1.
    if (nextHandle_ == 0) nextHandle_ = 1;
    // Overwriting the entry is what makes the channel's previous handle stale.
    channelHandles_[channel] = handle;
    return handle;
}

void MixerAudioEngine::stopEffect(unsigned handle) {
    if (handle == 0) return;
    auto it = std::find(channelHandles_.begin(), channelHandles_.end(), handle);
    if (it == channelHandles_.end()) return;
    int channel = static_cast<int>(it - channelHandles_.begin());
    *it = 0;
    // The effect may have ended already with its handle still in the table.
    if (Mix_Playing(channel)) Mix_HaltChannel(channel);
}

void MixerAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(channelHandles_.begin(), channelHandles_.end(), 0);
}

void MixerAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(-1, toMixerVolume(effectsVolume_));
}

void MixerAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Mix_Music* music = musicFor(file);
    if (!music) return;
    // Unlike the effects' repeat count, this counts plays, so once is 1 rather than 0.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        Log("audio: cannot play music %s (%s)", file.c_str(), Mix_GetError());
        return;
    }
    musicPausedByUser_ = false;
    // Music started during pauseAll is held at once and sounds after resumeAll.
    if (musicPausedByApp_) Mix_PauseMusic();
}

void MixerAudioEngine::stopBackgroundMusic() {
    Mix_HaltMusic();
    musicPausedByUser_ = false;
}

void MixerAudioEngine::pauseBackgroundMusic() {
    if (!Mix_PlayingMusic()) return;
    Mix_PauseMusic();
    musicPausedByUser_ = true;
}

void MixerAudioEngine::resumeBackgroundMusic() {
    musicPausedByUser_ = false;
    // During an app pause only the user's flag clears; resumeAll then restarts the music.
    if (!musicPausedByApp_) Mix_ResumeMusic();
}

void MixerAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(toMixerVolume(musicVolume_));
}

void MixerAudioEngine::pauseAll() {
    // The user's flag is left alone, so resumeAll can tell music that was already paused before
    // this call and keep it silent.
    musicPausedByApp_ = true;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void MixerAudioEngine::resumeAll() {
    musicPausedByApp_ = false;
    Mix_Resume(-1);
    if (!musicPausedByUser_) Mix_ResumeMusic();
}

} // namespace

std::unique_ptr<AudioEngine> CreateMixerAudioEngine() {
    auto engine = std::make_unique<MixerAudioEngine>();
    // A failed open yields null, so callers must check before use.
    if (!engine->open()) return nullptr;
    return engine;
}

} // namespace eng
