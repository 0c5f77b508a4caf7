/*
 * Reads sound effects and tunes from a recipe into the book's list. Parse takes one block at a
 * time, from its "sound" or "music" line to "end": effects collect timed parts, tunes collect
 * voices with one token per step. NoteFrequency turns a note name into hertz and also serves Parse
 * as the test of whether a token is a note. Errors are gathered and reading goes on, so the list
 * is fit for use only when Parse returns true.
 */
#include "tools/assetgen/SoundRecipe.h"

#include <cmath>

#include "tools/assetgen/CodeNames.h"

namespace assetgen {

namespace {

// Leaves *w unchanged when the name is unknown.
bool ParseWave(const std::string& t, Wave* w) {
    if (t == "square")
        *w = Wave::Square;
    else if (t == "pulse")
        *w = Wave::Pulse;
    else if (t == "triangle")
        *w = Wave::Triangle;
    else if (t == "saw")
        *w = Wave::Saw;
    else if (t == "sine")
        *w = Wave::Sine;
    else if (t == "noise")
        *w = Wave::Noise;
    else
        return false;
    return true;
}

} // namespace

// Returns 0 for anything that is not a note. The name becomes a MIDI number, where A4 is 69 and
// 440 Hz, and each semitone multiplies the frequency by the twelfth root of 2. "C4" gives 12 * 5 +
// 0 = 60, about 261.6 Hz.
double SoundBook::NoteFrequency(const std::string& token) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') return 0;
    int semi = kSemitone[token[0] - 'A'];
    size_t i = 1;
    // The step may leave the octave without harm: "Cb4" becomes 59, the same as "B3", and "B#3"
    // becomes 60, the same as "C4".
    if (token[i] == '#') {
        ++semi;
        ++i;
    } else if (token[i] == 'b') {
        --semi;
        ++i;
    }
    // Exactly one digit must remain. The length is tested first, so "C#" is refused before a digit
    // is looked for past its end.
    if (i + 1 != token.size() || token[i] < '0' || token[i] > '8') return 0;
    int octave = token[i] - '0';
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool SoundBook::Parse(const RecipeLines& lines, Diagnostics& diag) {
    const auto& all = lines.Lines();
    bool ok = true;
    auto fail = [&](int line, const std::string& msg) {
        diag.Error(lines.Name(), line, msg);
        ok = false;
    };
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& t = all[i].tokens;
        if (t.empty()) continue;
        if (t[0] != "sound" && t[0] != "music") {
            fail(all[i].number, "expected 'sound' or 'music', found '" + Unquoted(t[0]) + "'");
            continue;
        }
        SoundRecipe s;
        s.music = t[0] == "music";
        s.file = lines.Name();
        s.line = all[i].number;
        double value = 0;
        const char* key = s.music ? "tempo" : "length";
        // A bad header does not stop the block from being read, or each of its lines would be
        // reported as stray.
        if (t.size() != 5 || t[3] != key || !ParseDouble(t[4], &value) || value <= 0 || value > 600) {
            fail(s.line, t[0] + " needs: KEY NAME " + key + " VALUE");
        }
        // Names are taken as far as they are there, so that later messages can use them.
        if (t.size() >= 2) s.name = t[1];
        if (t.size() >= 3) s.codeName = t[2];
        if (t.size() == 5 && (!IsCodeName(s.codeName) || s.codeName == "kEffects"))
            fail(s.line,
                 "'" + Unquoted(s.codeName) + "' is not a code name (letters, digits, '_'; no keyword)");
        (s.music ? s.tempo : s.length) = value;
        bool closed = false;
        for (++i; i < all.size(); ++i) {
            const auto& lt = all[i].tokens;
            int n = all[i].number;
            if (lt.empty()) continue;
            if (lt[0] == "end") {
                closed = true;
                break;
            }
            // A new header means that "end" was forgotten. Stepping back lets the outer loop's ++i
            // land on this header again, so the next block is still read.
            if (lt[0] == "sound" || lt[0] == "music") {
                --i;
                break;
            }
            if (!s.music && (lt[0] == "tone" || lt[0] == "noise")) {
                // tone WAVE START DUR F0 F1 VOL [DECAY] / noise START DUR RATE0 RATE1 VOL [DECAY]
                SoundPart p;
                // Index of the first number: 1 for noise, 2 for tone, which has a wave name before
                // it.
                size_t k = 1;
                if (lt[0] == "tone") {
                    if (lt.size() < 2 || !ParseWave(lt[1], &p.wave) || p.wave == Wave::Noise) {
                        fail(n, "tone needs a wave: square, pulse, triangle, saw or sine");
                        continue;
                    }
                    k = 2;
                } else {
                    p.wave = Wave::Noise;
                }
                // The last value is the decay, which is 1 when the line leaves it out.
                double v[6] = {0, 0, 0, 0, 0, 1};
                size_t count = lt.size() - k;
                bool good = count == 5 || count == 6;
                // good is false for any count but 5 or 6, so j stays inside v.
                for (size_t j = 0; good && j < count; ++j) good = ParseDouble(lt[k + j], &v[j]);
                // Both frequencies must be above zero, while the start and the volume may be zero.
                if (!good || v[0] < 0 || v[1] <= 0 || v[2] <= 0 || v[3] <= 0 || v[4] < 0 || v[4] > 1 ||
                    (v[5] != 0 && v[5] != 1 && v[5] != 2)) {
                    fail(n, lt[0] + " needs: START DUR F0 F1 VOLUME(0..1) [DECAY 0|1|2]");
                    continue;
                }
                p.start = v[0];
                p.duration = v[1];
                p.f0 = v[2];
                p.f1 = v[3];
                p.volume = v[4];
                p.decay = static_cast<int>(v[5]);
                // The small allowance absorbs rounding: 0.1 + 0.2 comes out slightly above 0.3 and
                // must still fit a length of 0.3.
                if (p.start + p.duration > s.length + 1e-9) fail(n, lt[0] + " runs past the sound's length");
                s.parts.push_back(p);
            } else if (s.music && lt[0] == "voice") {
                MusicVoice voice;
                voice.line = n;
                if (lt.size() != 3 || !ParseWave(lt[1], &voice.wave) || !ParseDouble(lt[2], &voice.volume) ||
                    voice.volume < 0 || voice.volume > 1) {
                    fail(n, "voice needs: WAVE VOLUME(0..1)");
                    continue;
                }
                s.voices.push_back(voice);
            } else if (s.music && lt[0] == "notes") {
                if (s.voices.empty()) {
                    fail(n, "notes before any voice");
                    continue;
                }
                // Notes go to the latest voice, so a long part can be spread over several lines.
                MusicVoice& voice = s.voices.back();
                for (size_t j = 1; j < lt.size(); ++j) {
                    const std::string& tok = lt[j];
                    // '-' and '.' are allowed in every voice. Beyond these a noise voice takes
                    // only x and o, and the others only what NoteFrequency accepts.
                    bool good =
                        tok == "-" || tok == "." ||
                        (voice.wave == Wave::Noise ? (tok == "x" || tok == "o") : NoteFrequency(tok) > 0);
                    if (!good) {
                        fail(n, "'" + Unquoted(tok) + "' is not a note, '.', '-'" +
                                    (voice.wave == Wave::Noise ? " or a drum x/o" : ""));
                        continue;
                    }
                    // Steps are kept as text, not as frequencies. A refused token adds no step, so
                    // one typing error can also bring the message about unequal step counts below.
                    voice.steps.push_back(tok);
                }
            } else {
                fail(n, "unknown line '" + Unquoted(lt[0]) + "' in " + (s.music ? "music" : "sound"));
            }
        }
        if (!closed) fail(s.line, s.name + " has no 'end'");
        if (s.music) {
            if (s.voices.empty()) fail(s.line, "music without voices");
            // The first voice sets the length that the others are measured against.
            for (const auto& v : s.voices)
                if (v.steps.size() != s.voices[0].steps.size())
                    fail(v.line, "every voice of a tune needs the same number of steps");
        } else if (s.parts.empty()) {
            fail(s.line, "sound without tones");
        }
        // The new recipe is not in the list yet, so it is compared only with earlier ones.
        for (const auto& other : sounds_) {
            if (other.name == s.name) fail(s.line, "sound '" + s.name + "' defined twice");
            // A header that was too short leaves the code name empty, and two such headers should
            // not count as a clash.
            if (!s.codeName.empty() && other.codeName == s.codeName)
                fail(s.line, "the name '" + s.codeName + "' is taken by " + other.name);
        }
        // A recipe with errors is stored as well, so later blocks are still checked against its
        // names.
        sounds_.push_back(std::move(s));
    }
    return ok;
}

} // namespace assetgen
