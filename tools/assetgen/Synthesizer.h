#pragma once

#include <vector>

#include "tools/assetgen/SoundRecipe.h"

namespace assetgen {

// Renders a sound recipe to mono samples in -1..1. Noise comes from a fixed-seed generator, so a
// recipe always gives the same samples.
class Synthesizer {
public:
    static constexpr int kRate = 22050;
    std::vector<float> Render(const SoundRecipe& recipe) const;

private:
    void AddPart(const SoundPart& part, std::vector<float>& out, uint32_t seed) const;
    void AddTune(const SoundRecipe& recipe, std::vector<float>& out) const;
};

} // namespace assetgen
