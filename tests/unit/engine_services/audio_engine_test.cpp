/*
 * Checks the audio engines: one that records what it was asked, one that plays through the mixer,
 * and one that puts off opening the mixer until it is needed, together with the global slot that
 * holds the current engine. The mixer tests write a generated silent WAV to a temporary directory
 * and skip themselves when no device opens. In these tests an effect handle of 0 means nothing was
 * played. Music has two separate pauses, the game's own and the one for the whole application, and
 * both must be lifted before it counts as playing.
 */
#include "ServicesTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include <cstdint>
#include <gtest/gtest.h>

using eng::RecordingAudioEngine;
using Event = eng::RecordingAudioEngine::Event;

namespace {

TEST(RecordingAudioEngine, RecordsWhatWasAskedAndNamesEffectsWithoutDirectoryOrExtension) {
    RecordingAudioEngine audio;
    unsigned a = audio.playEffect("se01.ogg", false);
    unsigned b = audio.playEffect("sounds/se04.ogg", true);
    audio.stopEffect(b);
    audio.playBackgroundMusic("bgm1.ogg", true);
    // Asking for the state is not recorded, so the seven commands up to the stop give exactly
    // seven events.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    EXPECT_GT(a, 0u);
    EXPECT_NE(a, b);
    const auto& events = audio.events();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, Event::PlayEffect);
    EXPECT_EQ(events[0].file, "se01.ogg");
    EXPECT_FALSE(events[0].loop);
    EXPECT_TRUE(events[1].loop);
    EXPECT_EQ(events[2].kind, Event::StopEffect);
    EXPECT_EQ(events[3].kind, Event::PlayMusic);
    EXPECT_EQ(events[3].file, "bgm1.ogg");
    EXPECT_EQ(events[4].kind, Event::PauseMusic);
    EXPECT_EQ(events[5].kind, Event::ResumeMusic);
    EXPECT_EQ(events[6].kind, Event::StopMusic);

    // The events keep the file name as given, while this list shortens it: "sounds/se04.ogg"
    // becomes "se04". Stopping that effect did not take it off the list.
    EXPECT_EQ(audio.takeEffectsPlayed(), (std::vector<std::string>{"se01", "se04"}));
    EXPECT_TRUE(audio.takeEffectsPlayed().empty()); // each play is reported once
    audio.playEffect("se00.ogg", false);
    EXPECT_EQ(audio.takeEffectsPlayed(), (std::vector<std::string>{"se00"}));

    audio.clear();
    EXPECT_TRUE(audio.events().empty());
}

TEST(RecordingAudioEngine, ResumeWithoutPauseDoesNotStartMusicAndVolumesClamp) {
    RecordingAudioEngine audio;
    // Nothing has been played or paused yet, so there is no music to resume.
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.setEffectsVolume(1.5f);
    audio.setBackgroundMusicVolume(-1);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
}

TEST(AudioEngineSlot, DefaultsToARecordingEngineAndCanBeReplaced) {
    // Setting null brings back the default engine, whatever an earlier test left in the slot.
    eng::SetAudioEngine(nullptr);
    auto* recording = dynamic_cast<RecordingAudioEngine*>(&eng::Audio());
    ASSERT_NE(recording, nullptr);
    eng::Audio().playEffect("se02.ogg", false);
    EXPECT_EQ(recording->takeEffectsPlayed(), (std::vector<std::string>{"se02"}));

    auto replacement = std::make_unique<RecordingAudioEngine>();
    // The slot takes ownership and the move empties the unique_ptr, so the address is noted first
    // for the comparison.
    auto* raw = replacement.get();
    eng::SetAudioEngine(std::move(replacement));
    EXPECT_EQ(&eng::Audio(), raw);
    // This destroys the replacement and leaves the default in place for later tests.
    eng::SetAudioEngine(nullptr);
}

// A short mono 16-bit WAV of silence, enough for the mixer to load and play.
std::string silentWav(int samples) {
    // WAV numbers are stored lowest byte first: 44100 is 0xAC44 and is written as 44 AC 00 00.
    auto le = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 2 bytes a sample. With 22050 samples that is 44136 in a
    // file of 44144 bytes.
    le(w, 36 + samples * 2, 4);
    w += "WAVEfmt ";
    // A plain PCM format chunk has a body of 16 bytes, which the next six values fill.
    le(w, 16, 4);
    le(w, 1, 2);     // PCM
    le(w, 1, 2);     // mono
    le(w, 22050, 4); // rate
    le(w, 44100, 4); // bytes per second
    // One mono sample of 16 bits takes 2 bytes, which also gives the rate above: 22050 * 2 =
    // 44100.
    le(w, 2, 2);
    le(w, 16, 2);
    w += "data";
    le(w, samples * 2, 4);
    w.append(static_cast<size_t>(samples) * 2, '\0');
    return w;
}

TEST(MixerAudioEngine, PlaysLoadedFilesAndIgnoresMissingOnes) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The dummy driver is set without overwriting, so a driver already named in the environment is
    // the one used.
    auto audio = eng::CreateMixerAudioEngine();
    if (!audio) GTEST_SKIP() << "no audio device, even the dummy one";
    services_test::TempDir dir;
    // At 22050 samples a second this is one second of silence.
    services_test::writeFile(dir.file("beep.wav"), silentWav(22050));
    services_test::writeFile(dir.file("broken.ogg"), "not an ogg file");

    eng::SetLogQuiet(true);
    EXPECT_EQ(audio->playEffect(dir.file("missing.ogg"), false), 0u);
    EXPECT_EQ(audio->playEffect(dir.file("broken.ogg"), false), 0u);
    audio->playBackgroundMusic(dir.file("missing.ogg"), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->stopEffect(12345); // unknown handles are ignored
    eng::SetLogQuiet(false);

    audio->preloadEffect(dir.file("beep.wav"));
    // This one loops, so it does not run out before the second starts: the same file has to play
    // twice at once under separate handles.
    unsigned first = audio->playEffect(dir.file("beep.wav"), true);
    unsigned second = audio->playEffect(dir.file("beep.wav"), false);
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, 0u);
    EXPECT_NE(first, second);
    audio->stopEffect(first);
    audio->stopAllEffects();

    audio->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
    // A volume above 1 is held at 1.
    audio->setBackgroundMusicVolume(2);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);

    audio->playBackgroundMusic(dir.file("beep.wav"), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Coming back from the background does not resume music the game paused itself.
    audio->pauseAll();
    audio->resumeAll();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The game's own pause is lifted by its own resume, and the application's pause and resume in
    // between must not have lost the music.
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Now the music is playing when the application pauses, so here resumeAll does have to bring
    // it back.
    audio->pauseAll();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeAll();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

} // namespace

namespace {

// The window's engine waits for the first frame to open the library and the device: what the game asked
// of the music before then is what plays once it opens.
TEST(DeferredMixerAudioEngine, PlaysOnceOpenedWhatWasAskedBefore) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    services_test::TempDir dir;
    services_test::writeFile(dir.file("beep.wav"), silentWav(22050));
    const struct {
        const char* name;
        bool pausedBeforeOpening;
        bool stoppedBeforeOpening;
        bool playingOnceOpen;
    } cases[] = {
        {"playing", false, false, true},
        {"paused by the game", true, false, false},
        {"stopped", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto audio = eng::CreateDeferredMixerAudioEngine();
        audio->preloadEffect(dir.file("beep.wav"));
        audio->setBackgroundMusicVolume(0.25f);
        audio->playBackgroundMusic(dir.file("beep.wav"), true);
        if (c.pausedBeforeOpening) audio->pauseBackgroundMusic();
        if (c.stoppedBeforeOpening) audio->stopBackgroundMusic();
        // The same answer is expected before and after opening: until then the engine answers from
        // what was asked of it, and opening must not change that.
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.playingOnceOpen);
        // A skip leaves the whole test, so the remaining cases are not tried either.
        if (!audio->openDevice()) GTEST_SKIP() << "no audio device, even the dummy one";
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.playingOnceOpen);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.25f);
        if (c.pausedBeforeOpening) {
            // The music was paused before any device existed, so the engine must have remembered
            // the file to be able to start it now.
            audio->resumeBackgroundMusic();
            EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        }
    }
}

TEST(DeferredMixerAudioEngine, TheFirstEffectOpensTheDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    services_test::TempDir dir;
    services_test::writeFile(dir.file("beep.wav"), silentWav(22050));
    auto audio = eng::CreateDeferredMixerAudioEngine();
    audio->pauseAll(); // the window lost focus before any sound
    // No openDevice call comes before this, so the effect has to open the device itself, and it
    // gets a handle although everything is paused.
    const unsigned handle = audio->playEffect(dir.file("beep.wav"), false);
    if (handle == 0) GTEST_SKIP() << "no audio device, even the dummy one";
    // Music asked for during the pause is accepted and held back until resumeAll.
    audio->playBackgroundMusic(dir.file("beep.wav"), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()); // still in the background
    audio->resumeAll();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->openDevice()); // already open
}

TEST(DeferredMixerAudioEngine, WithoutTheLibraryItPlaysSilent) {
    services_test::TempDir dir;
    services_test::writeFile(dir.file("beep.wav"), silentWav(22050));
    eng::SetLogQuiet(true);
    // No library has this name, so opening fails on every machine, with or without sound.
    auto audio = eng::CreateDeferredMixerAudioEngine("libmarrowgate-no-such-mixer.so");
    audio->preloadEffect(dir.file("beep.wav"));
    audio->playBackgroundMusic(dir.file("beep.wav"), true);
    // The effect needs the device, so the failed opening shows up here as a handle of 0.
    EXPECT_EQ(audio->playEffect(dir.file("beep.wav"), false), 0u);
    EXPECT_FALSE(audio->openDevice());
    // Music was asked for before the opening failed. From then on it must not be reported as
    // playing, and asking again changes nothing.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic(dir.file("beep.wav"), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // With no mixer behind them these calls have nothing to act on and must simply return.
    audio->pauseAll();
    audio->resumeAll();
    audio->stopEffect(1);
    audio->stopAllEffects();
    audio->setEffectsVolume(0.5f);
    // The volume is kept by the engine itself, so it reads back without a device.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.5f);
    // The quiet setting is global, so it is switched off again for the tests that follow.
    eng::SetLogQuiet(false);
}

} // namespace
