/*
 * Mixes a recipe into one float buffer at kRate samples per second. Render sizes the buffer, then
 * hands effect parts straight to AddPart, while AddTune first turns each note of a tune into a
 * temporary part. AddPart adds to what the buffer already holds, which is how overlapping voices
 * mix, so clamping has to wait until all parts are in.
 */
#include "tools/assetgen/Synthesizer.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Xorshift generator: a zero state would stay zero forever, which is why AddPart sets the lowest
// bit of the seed. The low 16 bits map 0 to -1 and 65535 to 1.
struct Noise {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xFFFF) / 32767.5f - 1.0f;
    }
};

double Oscillator(Wave w, double phase) {
    // Only the fraction of the phase counts, so callers can let it grow past 1.
    double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Square:
        return p < 0.5 ? 1.0 : -1.0;
    case Wave::Pulse:
        return p < 0.25 ? 1.0 : -1.0;
    case Wave::Triangle:
        return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Saw:
        return 2 * p - 1;
    case Wave::Sine:
        return std::sin(2 * kPi * p);
    case Wave::Noise:
        return 0;
    }
    return 0;
}

double Envelope(double t, double duration, int decay) {
    // The release is capped at 30% of the duration, so a 0.02 s part fades over 0.006 s. Only
    // decay 0 needs it, as the other two reach zero at the end by themselves.
    const double attack = 0.003, release = std::min(0.012, duration * 0.3);
    double a = std::min(1.0, t / attack);
    if (decay == 1) a *= 1.0 - t / duration;
    if (decay == 2) a *= std::pow(1.0 - t / duration, 3.0);
    if (decay == 0 && t > duration - release) a *= (duration - t) / release;
    return std::max(0.0, a);
}

} // namespace

void Synthesizer::AddPart(const SoundPart& part, std::vector<float>& out, uint32_t seed) const {
    const size_t first = static_cast<size_t>(part.start * kRate);
    const size_t count = static_cast<size_t>(part.duration * kRate);
    Noise noise{seed | 1u};
    // holdPhase starts at 1 so that the first noise sample draws a value at once instead of
    // holding 0.
    double phase = 0, hold = 0, holdPhase = 1;
    // A part that runs past the end of the buffer is cut off there.
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = part.f0 + (part.f1 - part.f0) * (t / part.duration);
        double s;
        if (part.wave == Wave::Noise) {
            // Sample-and-hold noise: the rate sets how low and rough it sounds.
            holdPhase += f / kRate;
            if (holdPhase >= 1) {
                holdPhase -= std::floor(holdPhase);
                hold = noise.Next();
            }
            s = hold;
        } else {
            s = Oscillator(part.wave, phase);
            // Summing the phase step by step keeps the wave continuous while f slides.
            phase += f / kRate;
        }
        out[first + i] += static_cast<float>(s * part.volume * Envelope(t, part.duration, part.decay));
    }
}

void Synthesizer::AddTune(const SoundRecipe& recipe, std::vector<float>& out) const {
    const double step = 30.0 / recipe.tempo; // two steps per beat
    uint32_t seed = 0x5EED;
    for (const auto& voice : recipe.voices) {
        for (size_t i = 0; i < voice.steps.size(); ++i) {
            const std::string& tok = voice.steps[i];
            // A "." after a note is already counted in that note's len, so it starts nothing here.
            if (tok == "-" || tok == ".") continue;
            size_t len = 1;
            while (i + len < voice.steps.size() && voice.steps[i + len] == ".") ++len;
            SoundPart p;
            p.start = static_cast<double>(i) * step;
            p.volume = voice.volume;
            if (voice.wave == Wave::Noise) {
                p.wave = Wave::Noise;
                p.duration = tok == "x" ? 0.05 : 0.12;
                p.f0 = p.f1 = tok == "x" ? 11000 : 3000;
                p.decay = 2;
            } else {
                p.wave = voice.wave;
                // The 0.92 leaves a gap between notes: at tempo 120 a step is 0.25 s, so "C4 ."
                // sounds for 0.46 s of its 0.5 s.
                p.duration = static_cast<double>(len) * step * 0.92;
                p.f0 = p.f1 = SoundBook::NoteFrequency(tok);
                p.decay = voice.wave == Wave::Triangle ? 0 : 1;
            }
            AddPart(p, out, seed++);
        }
    }
}

std::vector<float> Synthesizer::Render(const SoundRecipe& recipe) const {
    double seconds = recipe.length;
    if (recipe.music) {
        // The first voice alone sets the length of the tune; notes of a longer voice beyond it are
        // cut by AddPart.
        size_t steps = recipe.voices.empty() ? 0 : recipe.voices[0].steps.size();
        seconds = static_cast<double>(steps) * 30.0 / recipe.tempo;
    }
    // The extra sample keeps the buffer from being empty when the length is 0.
    std::vector<float> out(static_cast<size_t>(seconds * kRate) + 1, 0.0f);
    if (recipe.music) {
        AddTune(recipe, out);
    } else {
        uint32_t seed = 0x1234567;
        // Each part gets its own seed, and the unsigned sum may wrap harmlessly.
        for (const auto& part : recipe.parts) AddPart(part, out, seed += 0x9E3779B9u);
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

} // namespace assetgen
