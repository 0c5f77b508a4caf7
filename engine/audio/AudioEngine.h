#pragma once
// The audio engine: effects (preloaded by file, played with a loop flag, stopped by handle, one volume)
// and one background-music stream. A missing file, an unreadable one or no audio device makes the call
// do nothing, with one log line; the game goes on.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    virtual void preloadEffect(const std::string& file) = 0;
    // A handle above 0, or 0 when nothing plays.
    virtual unsigned playEffect(const std::string& file, bool loop) = 0;
    virtual void stopEffect(unsigned handle) = 0;
    virtual void stopAllEffects() = 0;
    virtual float getEffectsVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;

    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;

    // Pauses or resumes everything (the app went to the background or came back).
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;

    // Opens the audio device now, for an engine that waits for the first sound; false when there is
    // none (the engine then plays silent).
    virtual bool openDevice() { return true; }
};

// The process's audio engine. Until one is set, a silent recording engine answers.
AudioEngine& Audio();
void SetAudioEngine(std::unique_ptr<AudioEngine> engine);

// SDL_mixer engine; null when no audio device can be opened (the caller falls back).
std::unique_ptr<AudioEngine> CreateMixerAudioEngine();
// SDL_mixer engine that loads the library (SDL_mixer's own unless named) and opens the device at the
// first effect played or at openDevice(), keeping the music asked for until then. Without the library
// or a device it plays silent.
std::unique_ptr<AudioEngine> CreateDeferredMixerAudioEngine(const std::string& library = "");

// Plays nothing and records what was asked, for headless runs and tests.
class RecordingAudioEngine : public AudioEngine {
public:
    struct Event {
        enum Kind { PlayEffect, StopEffect, PlayMusic, StopMusic, PauseMusic, ResumeMusic } kind;
        std::string file;
        bool loop = false;
    };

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
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;
    void pauseAll() override {}
    void resumeAll() override {}

    const std::vector<Event>& events() const { return events_; }
    // Effect names (file without directory and extension) played since the last call.
    std::vector<std::string> takeEffectsPlayed();
    void clear();

private:
    std::vector<Event> events_;
    std::vector<std::string> sinceLastTake_;
    unsigned nextHandle_ = 1;
    float effectsVolume_ = 1, musicVolume_ = 1;
    bool musicPlaying_ = false, musicPaused_ = false;
    std::string musicFile_;
};

} // namespace eng
