#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Diagnostics.h"
#include "tools/assetgen/RecipeLines.h"

namespace assetgen {

enum class Wave { Square, Pulse, Triangle, Saw, Sine, Noise };

// One voice of an effect: a tone sliding from f0 to f1, or a burst of noise.
struct SoundPart {
    Wave wave = Wave::Square;
    double start = 0, duration = 0;
    double f0 = 0, f1 = 0;
    double volume = 0;
    int decay = 1; // 0 flat, 1 linear fade, 2 fast fade
};

// A looped tune: voices of note tokens, one token per step.
struct MusicVoice {
    Wave wave = Wave::Square;
    double volume = 0;
    std::vector<std::string> steps;
    int line = 0;
};

struct SoundRecipe {
    std::string name;     // the key the game loads ("se01"; the file is se01.ogg)
    std::string codeName; // what it is, the name code uses ("door_open")
    bool music = false;
    double length = 0;  // effects: seconds
    double tempo = 120; // music: beats per minute, two steps per beat
    std::vector<SoundPart> parts;
    std::vector<MusicVoice> voices;
    std::string file;
    int line = 0;
};

// Parses "sound KEY NAME length S ... end" and "music KEY NAME tempo T ... end" blocks.
class SoundBook {
public:
    bool Parse(const RecipeLines& lines, Diagnostics& diag);
    const std::vector<SoundRecipe>& Sounds() const { return sounds_; }

    // Frequency of a note token such as "C4", "F#3" or "Bb2"; 0 when it is not a note.
    static double NoteFrequency(const std::string& token);

private:
    std::vector<SoundRecipe> sounds_;
};

} // namespace assetgen
