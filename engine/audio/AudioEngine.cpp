/*
 * Holds the process's one audio engine and implements the silent default, which records requests
 * instead of making sound. Audio() fills the shared slot on demand, and SetAudioEngine() replaces
 * its content. Play, stop, pause and resume calls append to an event log, while effect plays also
 * queue a short name for takeEffectsPlayed().
 */
#include "engine/audio/AudioEngine.h"
#include <algorithm>

namespace eng {

namespace {

std::unique_ptr<AudioEngine>& engineSlot() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}

// "sounds/se01.ogg" -> "se01": the name the game and the play scripts use.
std::string effectName(const std::string& file) {
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // A leading dot is kept, so ".ogg" stays whole; "a.b.ogg" becomes "a.b".
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

float clampVolume(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

AudioEngine& Audio() {
    auto& slot = engineSlot();
    if (!slot) slot = std::make_unique<RecordingAudioEngine>();
    return *slot;
}

// Destroys the previous engine, so references obtained earlier from Audio() dangle. After a null
// engine, the next Audio() call creates a new recording one.
void SetAudioEngine(std::unique_ptr<AudioEngine> engine) {
    engineSlot() = std::move(engine);
}

void RecordingAudioEngine::preloadEffect(const std::string&) {}

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop) {
    events_.push_back({Event::PlayEffect, file, loop});
    sinceLastTake_.push_back(effectName(file));
    unsigned handle = nextHandle_++;
    // On unsigned wraparound 0 is skipped, because it means nothing plays.
    if (nextHandle_ == 0) nextHandle_ = 1;
    return handle;
}

void RecordingAudioEngine::stopEffect(unsigned handle) {
    // The handle travels as text in the file field: 7 is logged as "7".
    events_.push_back({Event::StopEffect, std::to_string(handle), false});
}

void RecordingAudioEngine::stopAllEffects() {
    events_.push_back({Event::StopEffect, "", false});
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string&) {}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    events_.push_back({Event::PlayMusic, file, loop});
    musicFile_ = file;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void RecordingAudioEngine::stopBackgroundMusic() {
    events_.push_back({Event::StopMusic, musicFile_, false});
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    events_.push_back({Event::PauseMusic, musicFile_, false});
    if (musicPlaying_) {
        musicPlaying_ = false;
        musicPaused_ = true;
    }
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    events_.push_back({Event::ResumeMusic, musicFile_, false});
    // Only paused music resumes; after a stop both flags are false, so just the event is logged.
    if (musicPaused_) {
        musicPlaying_ = true;
        musicPaused_ = false;
    }
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
}

std::vector<std::string> RecordingAudioEngine::takeEffectsPlayed() {
    std::vector<std::string> out;
    out.swap(sinceLastTake_);
    return out;
}

void RecordingAudioEngine::clear() {
    // Volumes, music state and the handle counter survive.
    events_.clear();
    sinceLastTake_.clear();
}

} // namespace eng
