// The SDL_mixer engine: effects are chunks loaded once per file and played on mixer channels; a handle
// names one play, so stopping a handle whose channel was reused for another effect does nothing. A
// deferred engine opens the library and the device at the first effect played or when asked to: until
// then it keeps what was asked of the music (and what to preload) and plays it once the device opens.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include <SDL.h>
#include <algorithm>
#include <map>
#include <set>

namespace eng {

namespace {

// Sizes channelHandles_ as well as the mixer's channel pool, so a channel number from the mixer
// can index the vector directly.
constexpr int kChannels = 32;

// Adding 0.5 before the cast rounds to the nearest step: with MIX_MAX_VOLUME at 128, 0.7 gives
// 89.6 + 0.5 = 90.1 and so 90, where a bare cast would give 89.
int toMixerVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class MixerAudioEngine : public AudioEngine {
public:
    // Waiting turns into Open or Failed in openDevice() and does not come back, so the device gets
    // one attempt per engine.
    enum class Device { Waiting, Open, Failed };

    explicit MixerAudioEngine(std::string library)
        : library_(std::move(library)), channelHandles_(kChannels, 0) {}
    ~MixerAudioEngine() override;

    bool openDevice() override;

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop) override;
    void stopEffect(unsigned handle) override;
    void stopAllEffects() override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    void pauseAll() override;
    void resumeAll() override;

private:
    // Opens on the first call and later just reports the outcome, so a failed device is not tried
    // again at each effect.
    bool open() { return device_ == Device::Waiting ? openDevice() : device_ == Device::Open; }
    // The three helpers below use mix_ unchecked, so call them only while device_ is Open.
    Mix_Chunk* chunkFor(const std::string& file);
    Mix_Music* musicFor(const std::string& file);
    void startMusic(const std::string& file, bool loop);

    std::string library_;
    // Not owned. It can be set while device_ is Failed (library found, no audio device), so test
    // device_ rather than this pointer before a mixer call.
    const MixerLibrary* mix_ = nullptr;
    Device device_ = Device::Waiting;
    // Both maps own what they hold until the destructor. A file that failed to load gets no entry,
    // so the next request tries it again.
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> music_;
    // Indexed by channel: the handle of the last effect started there, 0 for none. An effect that
    // ends by itself leaves its handle behind until the channel is reused.
    std::vector<unsigned> channelHandles_;
    unsigned nextHandle_ = 1;
    float effectsVolume_ = 1, musicVolume_ = 1;
    // Two flags because the two pauses overlap: music runs again only when neither the game nor
    // the app holds it paused.
    bool musicPausedByUser_ = false;
    bool musicPausedByApp_ = false;
    // Asked for while the device waits.
    std::set<std::string> effectsToPreload_, musicToPreload_;
    std::string waitingMusic_;
    bool waitingMusicLoops_ = false;
};

// Only an Open engine has anything to give back, since openDevice() undoes its own steps when it
// fails. Playback halts before the chunks and music it reads are freed, and the mixer closes after
// that.
MixerAudioEngine::~MixerAudioEngine() {
    if (device_ != Device::Open) return;
    mix_->haltChannel(-1);
    mix_->haltMusic();
    for (auto& [file, chunk] : chunks_) mix_->freeChunk(chunk);
    for (auto& [file, music] : music_) mix_->freeMusic(music);
    mix_->closeAudio();
    mix_->quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioEngine::openDevice() {
    if (device_ != Device::Waiting) return device_ == Device::Open;
    // Whatever happens, nothing waits any more: it plays now or never.
    device_ = Device::Failed;
    // Moving the requests into locals empties the fields on the failing paths too, so after a
    // failure isBackgroundMusicPlaying() stops reporting the waiting music.
    std::set<std::string> effects, music;
    effects.swap(effectsToPreload_);
    music.swap(musicToPreload_);
    std::string waitingMusic;
    waitingMusic.swap(waitingMusic_);
    mix_ = MixerLibrary::Open(library_);
    if (!mix_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("audio: no audio device (%s)", SDL_GetError());
        return false;
    }
    mix_->init(MIX_INIT_OGG);
    // 44100 Hz stereo with a buffer of 1024 sample frames, about 23 ms of sound.
    if (mix_->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log("audio: cannot open the mixer (%s)", Mix_GetError());
        mix_->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Must precede the calls below: pauseBackgroundMusic() reaches the mixer only when the state
    // is Open.
    device_ = Device::Open;
    mix_->allocateChannels(kChannels);
    // Channel -1 means all allocated channels, so this follows the allocation. It also applies a
    // volume that was set while the device waited.
    mix_->volume(-1, toMixerVolume(effectsVolume_));
    mix_->volumeMusic(toMixerVolume(musicVolume_));
    for (const std::string& file : effects) chunkFor(file);
    for (const std::string& file : music) musicFor(file);
    if (!waitingMusic.empty()) {
        // startMusic() clears the user's pause, so it is saved here and put back after the start.
        // The app's pause needs no such care, as startMusic() applies it itself.
        const bool pausedByUser = musicPausedByUser_;
        startMusic(waitingMusic, waitingMusicLoops_);
        if (pausedByUser) pauseBackgroundMusic();
    }
    return true;
}

Mix_Chunk* MixerAudioEngine::chunkFor(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    std::string path = FileUtils::instance().fullPathForFilename(file);
    // The 1 hands the SDL_RWops to the mixer, which closes it whether or not the load succeeds.
    Mix_Chunk* chunk = mix_->loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (!chunk) {
        Log("audio: cannot load effect %s (%s)", file.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

// Same caching as chunkFor(), but by path and for music, which is kept apart from effects even
// when the file name is the same.
Mix_Music* MixerAudioEngine::musicFor(const std::string& file) {
    auto it = music_.find(file);
    if (it != music_.end()) return it->second;
    std::string path = FileUtils::instance().fullPathForFilename(file);
    Mix_Music* music = mix_->loadMus(path.c_str());
    if (!music) {
        Log("audio: cannot load music %s (%s)", file.c_str(), Mix_GetError());
        return nullptr;
    }
    music_[file] = music;
    return music;
}

// While waiting, the set keeps a repeated name once; after a failed opening the call does nothing.
void MixerAudioEngine::preloadEffect(const std::string& file) {
    if (device_ == Device::Open)
        chunkFor(file);
    else if (device_ == Device::Waiting)
        effectsToPreload_.insert(file);
}

unsigned MixerAudioEngine::playEffect(const std::string& file, bool loop) {
    if (!open()) return 0;
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return 0;
    // Channel -1 picks a free one, and the call fails when all 32 are busy. Loop count -1 repeats
    // forever and 0 plays once; the last -1 sets no time limit.
    int channel = mix_->playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (channel < 0 || channel >= kChannels) {
        Log("audio: cannot play effect %s (%s)", file.c_str(), Mix_GetError());
        return 0;
    }
    unsigned handle = nextHandle_++;
    // After the unsigned counter wraps, 0 is skipped because it means that nothing plays.
    if (nextHandle_ == 0) nextHandle_ = 1;
    // Overwrites the handle of the effect that used this channel before, which makes that older
    // handle stale.
    channelHandles_[channel] = handle;
    return handle;
}

// Example: handle 5 played on channel 3 and ended, then handle 9 got channel 3. stopEffect(5)
// finds no entry and leaves 9 playing.
void MixerAudioEngine::stopEffect(unsigned handle) {
    if (handle == 0 || device_ != Device::Open) return;
    auto it = std::find(channelHandles_.begin(), channelHandles_.end(), handle);
    if (it == channelHandles_.end()) return;
    int channel = static_cast<int>(it - channelHandles_.begin());
    *it = 0;
    // The effect may have ended by itself with its handle still in the table, so the channel is
    // asked first.
    if (mix_->playing(channel)) mix_->haltChannel(channel);
}

void MixerAudioEngine::stopAllEffects() {
    if (device_ == Device::Open) mix_->haltChannel(-1);
    std::fill(channelHandles_.begin(), channelHandles_.end(), 0);
}

void MixerAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (device_ == Device::Open) mix_->volume(-1, toMixerVolume(effectsVolume_));
}

void MixerAudioEngine::preloadBackgroundMusic(const std::string& file) {
    if (device_ == Device::Open)
        musicFor(file);
    else if (device_ == Device::Waiting)
        musicToPreload_.insert(file);
}

void MixerAudioEngine::startMusic(const std::string& file, bool loop) {
    Mix_Music* music = musicFor(file);
    if (!music) return;
    // Music counts plays, not repeats: 1 is once here, where effects use 0.
    if (mix_->playMusic(music, loop ? -1 : 1) != 0) {
        Log("audio: cannot play music %s (%s)", file.c_str(), Mix_GetError());
        return;
    }
    musicPausedByUser_ = false;
    // Music started while the app is in the background stays held until resumeAll().
    if (musicPausedByApp_) mix_->pauseMusic();
}

// Does not open the device. While waiting, the latest request replaces the one before and clears
// its pause.
void MixerAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (device_ == Device::Open) {
        startMusic(file, loop);
    } else if (device_ == Device::Waiting) {
        waitingMusic_ = file;
        waitingMusicLoops_ = loop;
        musicPausedByUser_ = false;
    }
}

void MixerAudioEngine::stopBackgroundMusic() {
    if (device_ == Device::Open) mix_->haltMusic();
    waitingMusic_.clear();
    musicPausedByUser_ = false;
}

void MixerAudioEngine::pauseBackgroundMusic() {
    if (device_ == Device::Open) {
        // The mixer counts paused music as playing, so a second pause passes; with no music at all
        // the flag stays unset.
        if (!mix_->playingMusic()) return;
        mix_->pauseMusic();
    } else if (waitingMusic_.empty()) {
        return;
    }
    musicPausedByUser_ = true;
}

void MixerAudioEngine::resumeBackgroundMusic() {
    musicPausedByUser_ = false;
    // During an app pause only the flag changes, and resumeAll() then restarts the music.
    if (device_ == Device::Open && !musicPausedByApp_) mix_->resumeMusic();
}

// While the device waits, this answers as if the requested music were already playing, so callers
// see the same state as with an open device.
bool MixerAudioEngine::isBackgroundMusicPlaying() const {
    if (device_ == Device::Open) return mix_->playingMusic() && !mix_->pausedMusic();
    return !waitingMusic_.empty() && !musicPausedByUser_ && !musicPausedByApp_;
}

void MixerAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (device_ == Device::Open) mix_->volumeMusic(toMixerVolume(musicVolume_));
}

void MixerAudioEngine::pauseAll() {
    // Set before the device check so that music started by a later opening begins paused.
    musicPausedByApp_ = true;
    if (device_ != Device::Open) return;
    mix_->pause(-1);
    mix_->pauseMusic();
}

void MixerAudioEngine::resumeAll() {
    musicPausedByApp_ = false;
    if (device_ != Device::Open) return;
    mix_->resume(-1);
    // Music the game paused before the app left stays paused when the app returns.
    if (!musicPausedByUser_) mix_->resumeMusic();
}

} // namespace

std::unique_ptr<AudioEngine> CreateMixerAudioEngine() {
    auto engine = std::make_unique<MixerAudioEngine>(MixerLibrary::kName);
    // On failure the engine is destroyed here in the Failed state, so its destructor makes no
    // mixer calls.
    if (!engine->openDevice()) return nullptr;
    return engine;
}

std::unique_ptr<AudioEngine> CreateDeferredMixerAudioEngine(const std::string& library) {
    return std::make_unique<MixerAudioEngine>(library.empty() ? MixerLibrary::kName : library);
}

} // namespace eng
