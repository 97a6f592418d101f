#include "engine/sdl/blend_fill.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ev::sdl {

void BlendFill(SDL_Surface* s, const SDL_Rect& rect, SDL_Color c) {
  SDL_Rect r;
  const SDL_Rect whole{0, 0, s->w, s->h};
  if (!SDL_IntersectRect(&rect, &whole, &r)) return;
  // Each channel d becomes d * (255 - a) / 255 + c * a / 255, both quotients rounded down;
  // the unused top byte is cleared, as SDL leaves it.
  const unsigned inva = 255u - c.a;
  const Uint32 add = ((c.r * c.a / 255u) << 16) | ((c.g * c.a / 255u) << 8) | (c.b * c.a / 255u);
  auto one = [&](Uint32 p) {
    const Uint32 sr = inva * ((p >> 16) & 0xff) / 255u, sg = inva * ((p >> 8) & 0xff) / 255u, sb = inva * (p & 0xff) / 255u;
    return ((sr << 16) | (sg << 8) | sb) + add;
  };
#if defined(__SSE2__)
  const __m128i weight = _mm_set1_epi16(static_cast<short>(inva)), unit = _mm_set1_epi16(1), zero = _mm_setzero_si128();
  const __m128i added = _mm_set1_epi32(static_cast<int>(add)), kept = _mm_set1_epi32(0x00ffffff);
  // t / 255 for t <= 255 * 255 is (t + 1 + (t >> 8)) >> 8.
  auto divide = [&](__m128i t) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, unit), _mm_srli_epi16(t, 8)), 8); };
#endif
  for (int y = r.y; y < r.y + r.h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch) + r.x;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= r.w; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i lo = divide(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), weight));
      const __m128i hi = divide(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), weight));
      // No channel overflows: the two quotients add up to at most 255.
      const __m128i q = _mm_and_si128(_mm_add_epi8(_mm_packus_epi16(lo, hi), added), kept);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), q);
    }
#endif
    for (; x < r.w; ++x) row[x] = one(row[x]);
  }
}

}  // namespace ev::sdl
