/*
 * Scores endpoint code pairs against the decoder's exact palette and improves the codes while the
 * selectors stay fixed. Evaluate builds the palette with ColourPalette and puts each texel on its
 * nearest entry, returning the weighted squared error. RefineOnce turns the current selectors into
 * per-entry sums, solves one 2×2 least-squares system shared by all three channels, and then
 * picks, per channel, the best of four nearby code pairs. It keeps the new codes only if a fresh
 * Evaluate beats s.Error. StepRounds then moves single channel codes by one, greedily, while that
 * lowers the error.
 */
#include "dxt/dxt_colour_refine.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dxt/dxt_tables.h"

namespace pixwell::dxt::detail {

namespace {

// Writes a selector for all 16 slots, including the weight-0 padding slots, and returns the
// weighted error. Ties go to the lowest entry in both paths.
float EvaluatePalette(const TPointsF& p, const TColour pal[4], int entries, std::uint8_t sel[16]) {
#if defined(__SSE2__)
  // Four texels at a time.
  __m128 total = _mm_setzero_ps();
  // _mm_load_ps needs 16-byte aligned addresses; TPointsF's alignas and a step of 4 provide them.
  for (int j = 0; j < 16; j += 4) {
    const __m128 r = _mm_load_ps(p.R + j), g = _mm_load_ps(p.G + j), b = _mm_load_ps(p.B + j);
    __m128 best = _mm_set1_ps(1e30f);
    __m128i index = _mm_setzero_si128();
    for (int k = 0; k < entries; ++k) {
      const __m128 dr = _mm_sub_ps(r, _mm_set1_ps(static_cast<float>(pal[k].r)));
      const __m128 dg = _mm_sub_ps(g, _mm_set1_ps(static_cast<float>(pal[k].g)));
      const __m128 db = _mm_sub_ps(b, _mm_set1_ps(static_cast<float>(pal[k].b)));
      const __m128 e =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(dg, dg)), _mm_mul_ps(db, db));
      const __m128i less = _mm_castps_si128(_mm_cmplt_ps(e, best));
      best = _mm_min_ps(e, best);
      // Lanes where e is strictly below best take k and the others keep their index, so an equal
      // later entry never replaces an earlier one.
      index = _mm_or_si128(_mm_andnot_si128(less, index), _mm_and_si128(less, _mm_set1_epi32(k)));
    }
    // The padding slots have weight 0, so they add nothing to the total.
    total = _mm_add_ps(total, _mm_mul_ps(best, _mm_load_ps(p.W + j)));
    alignas(16) std::int32_t s[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), index);
    for (int i = 0; i < 4; ++i) sel[j + i] = static_cast<std::uint8_t>(s[i]);
  }
  alignas(16) float t[4];
  _mm_store_ps(t, total);
  // Every value here is a small integer: one texel's error is at most 3·255² = 195075, and 16 of
  // them stay under 2^24. The float sum is therefore exact and matches the scalar path whatever
  // the summing order.
  return (t[0] + t[1]) + (t[2] + t[3]);
#else
  float total = 0;
  for (int i = 0; i < 16; ++i) {
    float best = 1e30f;
    int s = 0;
    for (int k = 0; k < entries; ++k) {
      const float dr = p.R[i] - static_cast<float>(pal[k].r),
                  dg = p.G[i] - static_cast<float>(pal[k].g),
                  db = p.B[i] - static_cast<float>(pal[k].b);
      const float e = dr * dr + dg * dg + db * db;
      if (e < best) {
        best = e;
        s = k;
      }
    }
    sel[i] = static_cast<std::uint8_t>(s);
    total += best * p.W[i];
  }
  return total;
#endif
}

// Per palette entry: weight and channel sums of the texels on it. With them the error of
// any endpoint pair of one channel is a few multiplications.
struct TGroups {
  float N[4] = {0, 0, 0, 0};
  float S[3][4] = {};
};

TGroups Group(const TPointsF& p, const std::uint8_t sel[16]) {
  TGroups g;
  for (int i = 0; i < 16; ++i) {
    const int s = sel[i];
    g.N[s] += p.W[i];
    g.S[0][s] += p.W[i] * p.R[i];
    g.S[1][s] += p.W[i] * p.G[i];
    g.S[2][s] += p.W[i] * p.B[i];
  }
  return g;
}

// Channel error, up to a constant, of codes (p, q).
float ChannelError(const TGroups& g, int ch, int bits, bool three, int p, int q) {
  const int a = ExpandBits(p, bits), b = ExpandBits(q, bits);
  const int e[4] = {a, b, three ? Half(a, b) : Third(a, b), three ? 0 : Third(b, a)};
  float total = 0;
  for (int s = 0; s < 4; ++s) {
    const auto v = static_cast<float>(e[s]);
    total += v * (g.N[s] * v - 2.0f * g.S[ch][s]);
  }
  return total;
}

// The least-squares system for the selectors' weights; the same for all channels.
struct TNormal {
  float WA[4], WB[4];     // weights of endpoints a and b per entry
  float AA, AB, BB, Inv;  // matrix and 1 / determinant
};

// Fails when the selectors cannot fix both endpoints. For example, with all N texels on entry 2 in
// four-colour mode, AA = 4N/9, AB = 2N/9 and BB = N/9, so the determinant is 0.
bool Normal(const TGroups& g, bool three, TNormal& m) {
  static constexpr float kFour[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
  static constexpr float kThree[4] = {1.0f, 0.0f, 0.5f, 0.0f};
  const float* w = three ? kThree : kFour;
  m.AA = m.AB = m.BB = 0;
  for (int s = 0; s < 4; ++s) {
    m.WA[s] = w[s];
    m.WB[s] = 1.0f - w[s];
    m.AA += g.N[s] * m.WA[s] * m.WA[s];
    m.AB += g.N[s] * m.WA[s] * m.WB[s];
    m.BB += g.N[s] * m.WB[s] * m.WB[s];
  }
  const float det = m.AA * m.BB - m.AB * m.AB;
  if (std::fabs(det) < 1e-3f) return false;
  m.Inv = 1.0f / det;
  return true;
}

// Least-squares endpoints of one channel, then the best of the two codes around each
// under the exact rounding.
void ChannelFit(const TGroups& g, const TNormal& m, int ch, bool three, int& p, int& q) {
  float ax = 0, bx = 0;
  for (int s = 0; s < 4; ++s) {
    ax += m.WA[s] * g.S[ch][s];
    bx += m.WB[s] * g.S[ch][s];
  }
  // Cramer's rule on the 2×2 system [AA AB; AB BB]·(a, b) = (ax, bx).
  const float a = (ax * m.BB - bx * m.AB) * m.Inv, b = (bx * m.AA - ax * m.AB) * m.Inv;
  const int bits = ch == 1 ? 6 : 5, maxCode = (1 << bits) - 1;
  const auto& nearest = bits == 5 ? kNearest5 : kNearest6;
  // Takes the nearest code, plus its neighbour on the side where v lies beyond that code's
  // expanded value. At 0 or maxCode the clamp can make both candidates the same code.
  const auto around = [&](float v, int out[2]) {
    out[0] = nearest[static_cast<int>(std::clamp(v, 0.0f, 255.0f) + 0.5f)];
    const bool up = v > static_cast<float>(ExpandBits(out[0], bits));
    out[1] = std::clamp(out[0] + (up ? 1 : -1), 0, maxCode);
  };
  int pc[2], qc[2];
  around(a, pc);
  around(b, qc);
  float best = 1e30f;
  // i >> 1 picks the candidate for p and i & 1 the one for q. The strict less-than keeps the first
  // pair on ties.
  for (int i = 0; i < 4; ++i) {
    const float e = ChannelError(g, ch, bits, three, pc[i >> 1], qc[i & 1]);
    if (e < best) {
      best = e;
      p = pc[i >> 1];
      q = qc[i & 1];
    }
  }
}

bool SameCodes(const TCodes& a, const TCodes& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

}  // namespace

float Evaluate(const TPointsF& p, const TCodes& a, const TCodes& b, bool three,
               std::uint8_t sel[16]) {
  TColour pal[4];
  ColourPalette(PackCodes(a), PackCodes(b), three, pal);
  return EvaluatePalette(p, pal, three ? 3 : 4, sel);
}

bool RefineOnce(const TPointsF& p, bool three, TFitState& s) {
  const TGroups g = Group(p, s.Sel);
  TNormal m;
  if (!Normal(g, three, m)) return false;
  TCodes a = s.A, b = s.B;
  ChannelFit(g, m, 0, three, a.R, b.R);
  ChannelFit(g, m, 1, three, a.G, b.G);
  ChannelFit(g, m, 2, three, a.B, b.B);
  // Unchanged codes would give the same error, so the call ends here.
  if (SameCodes(a, s.A) && SameCodes(b, s.B)) return false;
  std::uint8_t next[16];
  const float error = Evaluate(p, a, b, three, next);
  // Only a strictly lower error is accepted, so a caller's loop of rounds stops once no progress
  // is made.
  if (error >= s.Error) return false;
  s.A = a;
  s.B = b;
  s.Error = error;
  std::copy(next, next + 16, s.Sel);
  return true;
}

void StepRounds(const TPointsF& p, bool three, int rounds, TFitState& s) {
  static constexpr int kMax[3] = {31, 63, 31};
  for (int round = 0; round < rounds; ++round) {
    TFitState best = s;
    // The 12 moves: m < 6 steps endpoint A and the others step B; (m % 6) / 2 picks the channel,
    // and an odd m means +1. For example, m = 7 is B's red code + 1.
    for (int m = 0; m < 12; ++m) {
      TCodes a = s.A, b = s.B;
      TCodes& e = m < 6 ? a : b;
      int* ch[3] = {&e.R, &e.G, &e.B};
      const int c = (m % 6) / 2, v = *ch[c] + (m % 2 ? 1 : -1);
      if (v < 0 || v > kMax[c]) continue;
      *ch[c] = v;
      std::uint8_t sel[16];
      const float error = Evaluate(p, a, b, three, sel);
      if (error < best.Error) {
        best.A = a;
        best.B = b;
        best.Error = error;
        std::copy(sel, sel + 16, best.Sel);
      }
    }
    // Each round keeps the best single step from s, and the loop ends when no step improves on s.
    if (best.Error >= s.Error) break;
    s = best;
  }
}

}  // namespace pixwell::dxt::detail
