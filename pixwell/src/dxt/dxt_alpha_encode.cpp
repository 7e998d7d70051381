// Alpha block encoders. DXT3 keeps 4 bits per texel, rounded to nearest. DXT5 fits two
// endpoints in its eight-value mode (a0 > a1) and its six-value mode (a0 <= a1, with 0 and
// 255 as extra entries), refines the better one by least squares, and only keeps results
// whose two endpoints are both used. That makes the canonical form cheap: among the blocks
// whose endpoints are both texel values, the largest pair (a0, a1) wins, so a decoded
// block re-encodes to the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dxt/dxt_palette.h"

namespace pixwell::dxt::detail {

namespace {

struct TAlphaFit {
  int A0 = 0, A1 = 0;
  int Error = 1 << 30;
  std::uint8_t Sel[16] = {};
  unsigned Used = 0;  // palette entries in use
};

// Each texel on its nearest entry (the lowest index on ties).
TAlphaFit EvaluateAlpha(const int x[16], int a0, int a1) {
  TAlphaFit f;
  f.A0 = a0;
  f.A1 = a1;
  f.Error = 0;
  int palette[8];
  AlphaPalette(a0, a1, palette);
  for (int i = 0; i < 16; ++i) {
    int best = 0, bestError = 1 << 30;
    for (int s = 0; s < 8; ++s) {
      const int e = std::abs(palette[s] - x[i]);
      if (e < bestError) {
        bestError = e;
        best = s;
      }
    }
    f.Sel[i] = static_cast<std::uint8_t>(best);
    f.Error += bestError * bestError;
    f.Used |= 1u << best;
  }
  return f;
}

// Least-squares endpoints for the selectors of f, rounded, kept in f's mode.
bool RefineAlpha(const int x[16], const TAlphaFit& f, TAlphaFit& out) {
  const bool eight = f.A0 > f.A1;
  float aa = 0, ab = 0, bb = 0, ax = 0, bx = 0;
  for (int i = 0; i < 16; ++i) {
    const int s = f.Sel[i];
    if (!eight && s >= 6) continue;  // the constant entries 0 and 255
    const int steps = eight ? 7 : 5;
    const int t = s == 0 ? 0 : s == 1 ? steps : s - 1;
    const float wb = static_cast<float>(t) / static_cast<float>(steps), wa = 1.0f - wb;
    aa += wa * wa, ab += wa * wb, bb += wb * wb;
    ax += wa * static_cast<float>(x[i]), bx += wb * static_cast<float>(x[i]);
  }
  const float det = aa * bb - ab * ab;
  if (std::fabs(det) < 1e-3f) return false;
  int a0 = std::clamp(static_cast<int>(std::lround((ax * bb - bx * ab) / det)), 0, 255);
  int a1 = std::clamp(static_cast<int>(std::lround((bx * aa - ax * ab) / det)), 0, 255);
  if (eight ? a0 <= a1 : a0 > a1) return false;
  out = EvaluateAlpha(x, a0, a1);
  return true;
}

// Whether every texel value is on the palette of (a0, a1).
bool Covers(const int x[16], int a0, int a1) {
  int palette[8];
  AlphaPalette(a0, a1, palette);
  for (int i = 0; i < 16; ++i) {
    int s = 0;
    while (s < 8 && palette[s] != x[i]) ++s;
    if (s == 8) return false;
  }
  return true;
}

bool BothEndpointsUsed(const TAlphaFit& f) { return (f.Used & 3) == 3 || f.A0 == f.A1; }

void WriteAlpha(const int x[16], int a0, int a1, std::uint8_t* block) {
  const TAlphaFit f = EvaluateAlpha(x, a0, a1);
  std::uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint64_t>(f.Sel[i]) << (3 * i);
  block[0] = static_cast<std::uint8_t>(a0);
  block[1] = static_cast<std::uint8_t>(a1);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

struct TAlphaValues {
  int Min = 255, Max = 0;            // all values
  int InnerMin = 255, InnerMax = 0;  // values other than 0 and 255
  bool HasZero = false, HasFull = false;
};

TAlphaValues Survey(const int x[16]) {
  TAlphaValues v;
  for (int i = 0; i < 16; ++i) {
    v.Min = std::min(v.Min, x[i]);
    v.Max = std::max(v.Max, x[i]);
    v.HasZero |= x[i] == 0;
    v.HasFull |= x[i] == 255;
    if (x[i] != 0 && x[i] != 255) {
      v.InnerMin = std::min(v.InnerMin, x[i]);
      v.InnerMax = std::max(v.InnerMax, x[i]);
    }
  }
  return v;
}

// Largest exact pair (a0, a1) with both endpoints among the texel values, as a0 << 8 | a1,
// or -1. Eight-value blocks can only span min..max; six-value blocks span the values
// other than 0 and 255, or reach 0 or 255 themselves.
int CanonicalAlphaPair(const int x[16]) {
  const TAlphaValues v = Survey(x);
  int candidates[5][2];
  int n = 0;
  if (v.Max > v.Min) candidates[n][0] = v.Max, candidates[n++][1] = v.Min;
  const bool inner = v.InnerMin <= v.InnerMax;
  const int lows[2] = {inner ? v.InnerMin : -1, v.HasZero ? 0 : -1};
  const int highs[2] = {inner ? v.InnerMax : -1, v.HasFull ? 255 : -1};
  for (int lo : lows) {
    for (int hi : highs) {
      if (lo >= 0 && hi >= 0 && lo <= hi) candidates[n][0] = lo, candidates[n++][1] = hi;
    }
  }
  if (!inner && v.HasZero && !v.HasFull) candidates[n][0] = 0, candidates[n++][1] = 0;
  if (!inner && v.HasFull && !v.HasZero) candidates[n][0] = 255, candidates[n++][1] = 255;
  int best = -1;
  for (int c = 0; c < n; ++c) {
    const int key = candidates[c][0] << 8 | candidates[c][1];
    if (key > best && Covers(x, candidates[c][0], candidates[c][1])) best = key;
  }
  return best;
}

TAlphaFit FitAlpha(const int x[16], const TEncodeOptions& options) {
  const TAlphaValues v = Survey(x);
  TAlphaFit best;
  if (v.Max > v.Min) best = EvaluateAlpha(x, v.Max, v.Min);
  if (v.InnerMin <= v.InnerMax && (v.HasZero || v.HasFull)) {
    const TAlphaFit six = EvaluateAlpha(x, v.InnerMin, v.InnerMax);
    if (six.Error < best.Error) best = six;
  }
  const int rounds = options.Quality == dqFast ? 0 : options.Quality == dqHigh ? 6 : 2;
  for (int r = 0; r < rounds && best.Error > 0; ++r) {
    TAlphaFit next;
    if (!RefineAlpha(x, best, next) || next.Error >= best.Error || !BothEndpointsUsed(next)) {
      break;
    }
    best = next;
  }
  return best;
}

}  // namespace

void EncodeExplicitAlpha(const TRgba in[16], std::uint8_t* block) {
  for (int i = 0; i < 8; ++i) {
    const int lo = (in[2 * i].a + 8) / 17, hi = (in[2 * i + 1].a + 8) / 17;
    block[i] = static_cast<std::uint8_t>(lo | hi << 4);
  }
}

void EncodeInterpolatedAlpha(const TRgba in[16], const TEncodeOptions& options,
                             std::uint8_t* block) {
  int x[16];
  bool uniform = true;
  for (int i = 0; i < 16; ++i) {
    x[i] = in[i].a;
    uniform = uniform && x[i] == x[0];
  }
  if (uniform) {  // the canonical block of one value: (v, v), every texel on entry 0
    block[0] = block[1] = static_cast<std::uint8_t>(x[0]);
    for (int i = 2; i < 8; ++i) block[i] = 0;
    return;
  }
  int key = CanonicalAlphaPair(x);
  if (key < 0) {
    const TAlphaFit f = FitAlpha(x, options);
    int decoded[16], palette[8];
    AlphaPalette(f.A0, f.A1, palette);
    for (int i = 0; i < 16; ++i) decoded[i] = palette[f.Sel[i]];
    key = CanonicalAlphaPair(decoded);
    if (key < 0) key = f.A0 << 8 | f.A1;  // not reached: f uses both endpoints
    WriteAlpha(decoded, key >> 8, key & 255, block);
    return;
  }
  WriteAlpha(x, key >> 8, key & 255, block);
}

}  // namespace pixwell::dxt::detail
