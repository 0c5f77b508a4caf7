#include "engine/render/StretchedBlend.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace eng {

static_assert(Renderer::kDeviceFormat == SDL_PIXELFORMAT_ARGB8888, "the target is blended as ARGB words");

namespace {

inline uint32_t Mul255(uint32_t a, uint32_t b) {
    return a * b / 255;
}

// A texel after the tint, its colour weighed by its alpha: what lands on a see-through target.
struct Premultiplied {
    uint32_t r, g, b, a;
};

inline Premultiplied Tinted(const uint8_t* rgba, const Color4B& tint) {
    const uint32_t a = Mul255(rgba[3], tint.a);
    return {Mul255(Mul255(rgba[0], tint.r), a), Mul255(Mul255(rgba[1], tint.g), a),
            Mul255(Mul255(rgba[2], tint.b), a), a};
}

inline uint32_t Over(const Premultiplied& s, uint32_t d) {
    const uint32_t k = 255 - s.a;
    const uint32_t a = s.a + Mul255(k, d >> 24);
    const uint32_t r = s.r + Mul255(k, (d >> 16) & 0xFF);
    const uint32_t g = s.g + Mul255(k, (d >> 8) & 0xFF);
    const uint32_t b = s.b + Mul255(k, d & 0xFF);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t Word(const Premultiplied& s) {
    return (s.a << 24) | (s.r << 16) | (s.g << 8) | s.b;
}

#ifdef __SSE2__
// x / 255 for every 16-bit lane: (x * 0x8081) >> 23.
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7);
}

// Over() for four straight-alpha source pixels, each weighed by its own alpha (its alpha channel by 255).
inline __m128i OverFourStraight(__m128i src, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    auto half = [&](__m128i c, __m128i t) {
        // Each pixel's alpha in its four lanes, 255 in the alpha lane itself.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        const __m128i w = _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, full));
        return _mm_add_epi16(Div255(_mm_mullo_epi16(c, w)),
                             Div255(_mm_mullo_epi16(t, _mm_sub_epi16(full, a))));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_packus_epi16(lo, hi);
}
#endif

// SDL's blit of one straight-alpha device word: each product cut down to whole steps of 1/256
// on its own, the alpha lane weighed by 255; opaque texels copied, see-through ones skipped.
inline uint32_t OverBlit(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t k = 255 - a;
    uint32_t out = ((a * 255 >> 8) + ((d >> 24) * k >> 8)) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((s >> shift) & 0xFF) * a >> 8) + (((d >> shift) & 0xFF) * k >> 8)) << shift;
    return out;
}

// A texel's RGBA bytes as a device word (ARGB).
inline uint32_t DeviceWord(const uint8_t* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
}

#ifdef __SSE2__
// OverBlit() for four pixels.
inline __m128i OverFourBlit(__m128i src, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    auto half = [&](__m128i c, __m128i t) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        const __m128i w = _mm_or_si128(_mm_andnot_si128(alphaLane, a), _mm_and_si128(alphaLane, full));
        const __m128i p = _mm_srli_epi16(_mm_mullo_epi16(c, w), 8);
        const __m128i q = _mm_srli_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(full, a)), 8);
        return _mm_add_epi16(p, q);
    };
    const __m128i blended = _mm_packus_epi16(half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(d, zero)),
                                             half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i alpha = _mm_and_si128(src, alphaMask);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, src), _mm_and_si128(clear, d)),
                        _mm_andnot_si128(_mm_or_si128(opaque, clear), blended));
}

// Four texels' RGBA bytes as device words: red and blue change places.
inline __m128i DeviceWords(__m128i rgba) {
    const __m128i alphaGreen = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    return _mm_or_si128(_mm_and_si128(rgba, alphaGreen),
                        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(rgba, 16), low),
                                     _mm_slli_epi32(_mm_and_si128(rgba, low), 16)));
}
#endif

#ifdef __SSE2__
// Folds the alphas of the words OR-ed into `ors` and AND-ed into `ands` into the running OR and AND.
inline void AddAlphas(__m128i ors, __m128i ands, uint32_t& orAlpha, uint32_t& andAlpha) {
    alignas(16) uint32_t o[4], a[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(o), ors);
    _mm_store_si128(reinterpret_cast<__m128i*>(a), ands);
    for (int lane = 0; lane < 4; ++lane) {
        orAlpha |= o[lane] >> 24;
        andAlpha &= a[lane] >> 24;
    }
}
#endif

// `count` texels in a row of the source as untinted device words; returns the OR and the AND of their
// alphas, (or << 8) | and.
uint32_t ConvertRow(const uint8_t* source, uint32_t* out, int count) {
    uint32_t orAlpha = 0, andAlpha = 0xFF;
    int i = 0;
#ifdef __SSE2__
    __m128i ors = _mm_setzero_si128(), ands = _mm_set1_epi32(-1);
    for (; i + 4 <= count; i += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + size_t(i) * 4));
        ors = _mm_or_si128(ors, words);
        ands = _mm_and_si128(ands, words);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), DeviceWords(words));
    }
    AddAlphas(ors, ands, orAlpha, andAlpha);
#endif
    for (; i < count; ++i) {
        const uint8_t* p = source + size_t(i) * 4;
        orAlpha |= p[3];
        andAlpha &= p[3];
        out[i] = DeviceWord(p);
    }
    return (orAlpha << 8) | andAlpha;
}

// Every pixel of the rectangle gets the same source: a fill, or one blend a channel.
void BlendSolid(SDL_Surface& target, const SDL_Rect& area, const Premultiplied& s) {
    if (s.a == 0) return;
    auto* base = static_cast<uint8_t*>(target.pixels);
#ifdef __SSE2__
    // Every channel of the target is weighed by the same k = 255 - alpha: k * d / 255 is
    // (d * ceil(k * 65536 / 255)) >> 16 for every byte d and every k below 255, one multiply for two
    // channels of a pixel at a time in their 16-bit lanes.
    const uint32_t k = 255 - s.a;
    const __m128i weight = _mm_set1_epi16(short((k * 65536 + 254) / 255));
    const __m128i lowBytes = _mm_set1_epi16(0x00FF), add = _mm_set1_epi32(int(Word(s)));
#endif
    for (int row = area.y; row < area.y + area.h; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(base + size_t(row) * size_t(target.pitch)) + area.x;
        if (s.a == 255) {
            std::fill_n(out, area.w, Word(s));
            continue;
        }
        int i = 0;
#ifdef __SSE2__
        for (; i + 4 <= area.w; i += 4) {
            auto* at = reinterpret_cast<__m128i*>(out + i);
            const __m128i d = _mm_loadu_si128(at);
            const __m128i even = _mm_mulhi_epu16(_mm_and_si128(d, lowBytes), weight);
            const __m128i odd = _mm_mulhi_epu16(_mm_srli_epi16(d, 8), weight);
            // The sums stay below 256: a premultiplied channel is at most its alpha.
            _mm_storeu_si128(at, _mm_add_epi8(_mm_or_si128(even, _mm_slli_epi16(odd, 8)), add));
        }
#endif
        for (; i < area.w; ++i) out[i] = Over(s, out[i]);
    }
}

#ifdef __SSE2__
// Four texels all see-through or all opaque leave the target or replace it, by either rule.
enum class Coverage { Clear, Opaque, Mixed };
inline Coverage CoverageOf(__m128i words) {
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i alpha = _mm_and_si128(words, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF) return Coverage::Clear;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) return Coverage::Opaque;
    return Coverage::Mixed;
}
#endif

// Tints straight-alpha device words in place; returns the OR and the AND of their alphas as ConvertRow.
uint32_t TintRow(uint32_t* words, int count, const Color4B& tint) {
    uint32_t orAlpha = 0, andAlpha = 0xFF;
    int i = 0;
#ifdef __SSE2__
    // Each lane times its tint channel, in the words' memory order (B, G, R, A).
    const __m128i factors = _mm_setr_epi16(short(tint.b), short(tint.g), short(tint.r), short(tint.a),
                                           short(tint.b), short(tint.g), short(tint.r), short(tint.a));
    const __m128i zero = _mm_setzero_si128();
    __m128i ors = zero, ands = _mm_set1_epi32(-1);
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(words + i);
        const __m128i w = _mm_loadu_si128(at);
        const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(w, zero), factors));
        const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(w, zero), factors));
        const __m128i tinted = _mm_packus_epi16(lo, hi);
        ors = _mm_or_si128(ors, tinted);
        ands = _mm_and_si128(ands, tinted);
        _mm_storeu_si128(at, tinted);
    }
    AddAlphas(ors, ands, orAlpha, andAlpha);
#endif
    for (; i < count; ++i) {
        const uint32_t w = words[i];
        const uint32_t a = Mul255(w >> 24, tint.a);
        orAlpha |= a;
        andAlpha &= a;
        words[i] = (a << 24) | (Mul255((w >> 16) & 0xFF, tint.r) << 16) |
                   (Mul255((w >> 8) & 0xFF, tint.g) << 8) | Mul255(w & 0xFF, tint.b);
    }
    return (orAlpha << 8) | andAlpha;
}

// Each word of `run` twice into `count` words of `out`; `halfway` when the row starts on the second
// copy of the first word.
void DoubleRow(const uint32_t* run, uint32_t* out, int count, bool halfway) {
    int i = 0;
    if (halfway && count > 0) out[i++] = *run++;
#ifdef __SSE2__
    for (; i + 8 <= count; i += 8, run += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi32(words, words));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi32(words, words));
    }
#endif
    for (; i + 2 <= count; i += 2, ++run) out[i] = out[i + 1] = *run;
    if (i < count) out[i] = *run;
}

// One row of straight-alpha device words over the target, by the generic rule.
void BlendRowGeneric(uint32_t* out, const uint32_t* row, int count) {
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(out + i);
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const Coverage c = CoverageOf(src);
        if (c == Coverage::Clear) continue;
        _mm_storeu_si128(at, c == Coverage::Opaque ? src : OverFourStraight(src, _mm_loadu_si128(at)));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t w = row[i];
        const uint32_t a = w >> 24;
        const Premultiplied s{Mul255((w >> 16) & 0xFF, a), Mul255((w >> 8) & 0xFF, a), Mul255(w & 0xFF, a),
                              a};
        out[i] = Over(s, out[i]);
    }
}

// The same by the rule of SDL's blit, from device words or (kRgba) straight from the texture's bytes.
template <bool kRgba> void BlendRowBlit(uint32_t* out, const void* row, int count) {
    const auto* bytes = static_cast<const uint8_t*>(row);
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(out + i);
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size_t(i) * 4));
        if (kRgba) src = DeviceWords(src);
        const Coverage c = CoverageOf(src);
        if (c == Coverage::Clear) continue;
        _mm_storeu_si128(at, c == Coverage::Opaque ? src : OverFourBlit(src, _mm_loadu_si128(at)));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t word =
            kRgba ? DeviceWord(bytes + size_t(i) * 4) : static_cast<const uint32_t*>(row)[size_t(i)];
        out[i] = OverBlit(word, out[i]);
    }
}

} // namespace

void StretchedBlend::draw(SDL_Surface& target, const Texture2D& texture, const StretchSpan& x,
                          const StretchSpan& y, const Color4B& tint, BlendRule rule, bool sourceOpaque) {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    const std::vector<uint8_t>& pixels = texture.pixels();
    if (x.srcLen <= 0 || y.srcLen <= 0 || x.dstLen <= 0 || y.dstLen <= 0) return;
    if (x.src < 0 || y.src < 0 || x.src + x.srcLen > tw || y.src + y.srcLen > th) return;
    if (pixels.size() < size_t(tw) * size_t(th) * 4) return;
    const int left = std::max(0, x.dst), right = std::min(target.w, x.dst + x.dstLen);
    const int top = std::max(0, y.dst), bottom = std::min(target.h, y.dst + y.dstLen);
    if (left >= right || top >= bottom) return;
    const SDL_Rect area{left, top, right - left, bottom - top};
    const bool blit = rule == BlendRule::Blit;

    if (x.srcLen == 1 && y.srcLen == 1 && !blit) {
        BlendSolid(target, area, Tinted(&pixels[(size_t(y.src) * size_t(tw) + size_t(x.src)) * 4], tint));
        return;
    }
    const bool untinted = blit || tint == Color4B{255, 255, 255, 255};
    // A faded-out picture shows nothing by the generic rule.
    if (!untinted && tint.a == 0) return;
    // The run of source columns the visible columns sample, converted (and tinted) once a row; at the
    // picture's own width it is the row itself, else the visible columns pick from it.
    const int firstColumn = StretchSource(x, x.mirrored ? right - 1 : left);
    const int lastColumn = StretchSource(x, x.mirrored ? left : right - 1);
    const int runLength = lastColumn - firstColumn + 1;
    const bool unstretchedX = x.srcLen == x.dstLen && !x.mirrored;
    // Exactly twice as wide (2x art): destination column dst + i shows source column src + i / 2.
    const bool doubledX = x.dstLen == 2 * x.srcLen && !x.mirrored;
    run_.resize(size_t(runLength));
    if (!unstretchedX) row_.resize(size_t(area.w));
    if (!unstretchedX && !doubledX) {
        columns_.resize(size_t(area.w));
        for (int i = 0; i < area.w; ++i) columns_[size_t(i)] = StretchSource(x, left + i) - firstColumn;
    }
    auto* base = static_cast<uint8_t*>(target.pixels);
    if (untinted && unstretchedX && (blit || sourceOpaque)) {
        // Straight from the texture's rows: an opaque picture's converted into place, another's
        // blended four texels at a time.
        for (int rowIndex = 0; rowIndex < area.h; ++rowIndex) {
            const uint8_t* source =
                &pixels[(size_t(StretchSource(y, top + rowIndex)) * size_t(tw) + size_t(firstColumn)) * 4];
            auto* out =
                reinterpret_cast<uint32_t*>(base + size_t(top + rowIndex) * size_t(target.pitch)) + left;
            if (sourceOpaque)
                ConvertRow(source, out, area.w);
            else
                BlendRowBlit<true>(out, source, area.w);
        }
        return;
    }
    const uint32_t* row = unstretchedX ? run_.data() : row_.data();
    int sampledRow = -1;
    bool anyShows = false, allOpaque = false;
    for (int rowIndex = 0; rowIndex < area.h; ++rowIndex) {
        const int sourceRow = StretchSource(y, top + rowIndex);
        if (sourceRow != sampledRow) {
            // The rows a stretch repeats reuse the sampled one. The run's alphas stand for the visible
            // columns' (a shrink may skip some of the run): they only choose a shortcut that gives the
            // same pixels.
            sampledRow = sourceRow;
            const uint8_t* source = &pixels[(size_t(sourceRow) * size_t(tw) + size_t(firstColumn)) * 4];
            uint32_t alphas = ConvertRow(source, run_.data(), runLength);
            if (!untinted) alphas = TintRow(run_.data(), runLength, tint);
            if (doubledX)
                DoubleRow(run_.data(), row_.data(), area.w, (left - x.dst) % 2 != 0);
            else if (!unstretchedX)
                for (int i = 0; i < area.w; ++i) row_[size_t(i)] = run_[size_t(columns_[size_t(i)])];
            anyShows = (alphas >> 8) != 0;
            allOpaque = (alphas & 0xFF) == 0xFF;
        }
        if (!anyShows) continue;
        auto* out = reinterpret_cast<uint32_t*>(base + size_t(top + rowIndex) * size_t(target.pitch)) + left;
        if (allOpaque) {
            std::copy_n(row, area.w, out);
            continue;
        }
        if (blit)
            BlendRowBlit<false>(out, row, area.w);
        else
            BlendRowGeneric(out, row, area.w);
    }
}

} // namespace eng
