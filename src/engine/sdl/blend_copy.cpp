#include "engine/sdl/blend_copy.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ev::sdl {

namespace {

Uint32* Row(SDL_Surface* s, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}

// t / 255 rounded down, for t <= 255 * 255.
inline unsigned Div255(unsigned t) { return (t + 1 + (t >> 8)) >> 8; }

// SDL's blend of a picture without modulation: a covered pixel replaces, a clear one leaves
// the screen, the rest weigh both by alpha and 255 - alpha, each product cut by 256.
inline Uint32 Blended(Uint32 s, Uint32 d) {
  const unsigned a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  Uint32 out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((s >> shift) & 0xff) * a >> 8) + (((d >> shift) & 0xff) * (255 - a) >> 8)) << shift;
  return out;
}

// SDL's modulated copy: each channel times its modulation / 255, then (blend, add) times the
// modulated alpha / 255, then over the screen (blend: weighed by 255 - alpha / 255, add: added
// and held at 255) or in its place (none).
inline Uint32 Modulated(Uint32 s, Uint32 d, SDL_BlendMode blend, SDL_Color m) {
  const unsigned a = Div255((s >> 24) * m.a);
  const unsigned mods[3] = {m.b, m.g, m.r};
  Uint32 out = 0;
  for (int k = 0; k < 3; ++k) {
    const int shift = 8 * k;
    unsigned c = Div255(((s >> shift) & 0xff) * mods[k]);
    const unsigned dc = (d >> shift) & 0xff;
    if (blend == SDL_BLENDMODE_BLEND) c = Div255(c * a) + Div255((255 - a) * dc);
    else if (blend == SDL_BLENDMODE_ADD) c = std::min(255u, Div255(c * a) + dc);
    out |= c << shift;
  }
  return out;
}

#if defined(__SSE2__)
inline __m128i Div255(__m128i t) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}
// Each pixel's alpha (lane 3 of its four) in all four of its lanes.
inline __m128i AlphaLanes(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); }

inline __m128i BlendedFour(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  auto half = [&](__m128i s16, __m128i d16) {
    const __m128i a = AlphaLanes(s16);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, a), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), 8));
  };
  const __m128i mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  const __m128i alpha = _mm_srli_epi32(s, 24);
  const __m128i clear = _mm_cmpeq_epi32(alpha, zero), covered = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
  __m128i out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, mixed));
  return _mm_or_si128(_mm_and_si128(covered, s), _mm_andnot_si128(covered, out));
}

inline __m128i ModulatedFour(__m128i s, __m128i d, SDL_BlendMode blend, __m128i mods) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  auto half = [&](__m128i s16, __m128i d16) {
    __m128i c = Div255(_mm_mullo_epi16(s16, mods));  // alpha lane: the modulated alpha
    if (blend == SDL_BLENDMODE_NONE) return c;
    const __m128i a = AlphaLanes(c);
    c = Div255(_mm_mullo_epi16(c, a));
    if (blend == SDL_BLENDMODE_ADD) return c;
    return _mm_add_epi16(c, Div255(_mm_mullo_epi16(_mm_sub_epi16(full, a), d16)));
  };
  const __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                       half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
  return blend == SDL_BLENDMODE_ADD ? _mm_adds_epu8(out, d) : out;
}
#endif

}  // namespace

bool BlendCopyHandles(const SDL_Surface* src, SDL_BlendMode blend) {
  return src && src->format->format == SDL_PIXELFORMAT_ARGB8888 &&
         (blend == SDL_BLENDMODE_NONE || blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD);
}

void BlendCopy(SDL_Surface* dst, const SDL_Rect& clip, SDL_Surface* src, const SDL_Rect& part, int x, int y,
               SDL_BlendMode blend, SDL_Color m) {
  // The part inside the picture, then its place on the screen inside the clip and the surface.
  const SDL_Rect pictureBounds{0, 0, src->w, src->h};
  SDL_Rect from;
  if (!SDL_IntersectRect(&part, &pictureBounds, &from)) return;
  x += from.x - part.x;
  y += from.y - part.y;
  const SDL_Rect screenBounds{0, 0, dst->w, dst->h};
  SDL_Rect allowed, to;
  const SDL_Rect placed{x, y, from.w, from.h};
  if (!SDL_IntersectRect(&clip, &screenBounds, &allowed) || !SDL_IntersectRect(&placed, &allowed, &to)) return;
  from.x += to.x - x;
  from.y += to.y - y;
  const bool plain = (m.r & m.g & m.b & m.a) == 255;
  // Without blending the alpha modulation does nothing.
  const bool copy = blend == SDL_BLENDMODE_NONE && (m.r & m.g & m.b) == 255;
#if defined(__SSE2__)
  const __m128i mods = _mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                                     static_cast<short>(m.b), static_cast<short>(m.a), static_cast<short>(m.r),
                                     static_cast<short>(m.g), static_cast<short>(m.b));
#endif
  for (int row = 0; row < to.h; ++row) {
    const Uint32* s = Row(src, from.y + row) + from.x;
    Uint32* d = Row(dst, to.y + row) + to.x;
    if (copy) {
      std::copy(s, s + to.w, d);
      continue;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= to.w; i += 4) {
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      // Four clear pixels blended or added leave the screen as it is; four covered ones
      // blended without modulation replace it.
      const __m128i alpha = _mm_and_si128(sv, alphaMask);
      if (blend != SDL_BLENDMODE_NONE && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xffff)
        continue;
      if (blend == SDL_BLENDMODE_BLEND && plain && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
        continue;
      }
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const __m128i out = blend == SDL_BLENDMODE_BLEND && plain ? BlendedFour(sv, dv) : ModulatedFour(sv, dv, blend, mods);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < to.w; ++i) d[i] = blend == SDL_BLENDMODE_BLEND && plain ? Blended(s[i], d[i]) : Modulated(s[i], d[i], blend, m);
  }
}

}  // namespace ev::sdl
