// Colour endpoint fit. The texels are projected on their principal axis and sorted; a
// cluster fit along that order (as in libsquish's ClusterFit, but on the projections and
// over a neighbourhood of the obvious split unless the quality asks for all splits) picks
// the selectors; then the endpoints are fitted per channel under the decoder's exact
// rounding and the selectors recomputed, a few times.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dxt/dxt_colour_refine.h"

namespace pixwell::dxt::detail {

namespace {

struct TVec {
  float r, g, b;
};

TPointsF ToFloat(const TFitPoints& pts) {
  TPointsF f;
  for (int i = 0; i < 16; ++i) {
    const int k = i < pts.N ? i : 0;
    f.R[i] = static_cast<float>(pts.R[k]);
    f.G[i] = static_cast<float>(pts.G[k]);
    f.B[i] = static_cast<float>(pts.B[k]);
    f.W[i] = i < pts.N ? 1.0f : 0.0f;
  }
  return f;
}

// Principal axis (unit length) by power iteration on the covariance.
TVec PrincipalAxis(const TPointsF& p, int n, TVec& mean) {
  mean = {0, 0, 0};
  for (int i = 0; i < n; ++i) mean.r += p.R[i], mean.g += p.G[i], mean.b += p.B[i];
  const float inv = 1.0f / static_cast<float>(n);
  mean = {mean.r * inv, mean.g * inv, mean.b * inv};
  float c[6] = {0, 0, 0, 0, 0, 0};  // rr rg rb gg gb bb
  for (int i = 0; i < n; ++i) {
    const float r = p.R[i] - mean.r, g = p.G[i] - mean.g, b = p.B[i] - mean.b;
    c[0] += r * r, c[1] += r * g, c[2] += r * b, c[3] += g * g, c[4] += g * b, c[5] += b * b;
  }
  // Start from the row of the largest variance.
  TVec axis = c[0] >= c[3] && c[0] >= c[5] ? TVec{c[0], c[1], c[2]}
              : c[3] >= c[5]               ? TVec{c[1], c[3], c[4]}
                                           : TVec{c[2], c[4], c[5]};
  for (int it = 0; it < 4; ++it) {
    const TVec v{c[0] * axis.r + c[1] * axis.g + c[2] * axis.b,
                 c[1] * axis.r + c[3] * axis.g + c[4] * axis.b,
                 c[2] * axis.r + c[4] * axis.g + c[5] * axis.b};
    const float m = std::max({std::fabs(v.r), std::fabs(v.g), std::fabs(v.b)});
    if (m <= 0) break;
    axis = {v.r / m, v.g / m, v.b / m};
  }
  const float len = std::sqrt(axis.r * axis.r + axis.g * axis.g + axis.b * axis.b);
  if (len <= 0) return {0.57735f, 0.57735f, 0.57735f};
  return {axis.r / len, axis.g / len, axis.b / len};
}

// The texels sorted by their projection, largest first, with prefix sums of the
// (centred) projections.
struct TOrder {
  int N = 0;
  int Index[16];
  float T[16];
  float Prefix[17];
  float Low, High;  // the part of the axis inside the colour cube
};

TOrder SortAlongAxis(const TPointsF& p, int n, const TVec& mean, const TVec& axis) {
  TOrder o;
  o.N = n;
  for (int i = 0; i < n; ++i) {
    const float t =
        (p.R[i] - mean.r) * axis.r + (p.G[i] - mean.g) * axis.g + (p.B[i] - mean.b) * axis.b;
    int k = i;
    for (; k > 0 && o.T[k - 1] < t; --k) {
      o.T[k] = o.T[k - 1];
      o.Index[k] = o.Index[k - 1];
    }
    o.T[k] = t;
    o.Index[k] = i;
  }
  o.Prefix[0] = 0;
  for (int i = 0; i < n; ++i) o.Prefix[i + 1] = o.Prefix[i] + o.T[i];
  o.Low = -1e30f;
  o.High = 1e30f;
  const float m[3] = {mean.r, mean.g, mean.b}, d[3] = {axis.r, axis.g, axis.b};
  for (int c = 0; c < 3; ++c) {
    if (std::fabs(d[c]) < 1e-6f) continue;
    const float t0 = -m[c] / d[c], t1 = (255.0f - m[c]) / d[c];
    o.Low = std::max(o.Low, std::min(t0, t1));
    o.High = std::min(o.High, std::max(t0, t1));
  }
  return o;
}

// Split of the order into the runs on palette entries 0, 2, 3, 1 (four-colour) or 0, 2, 1
// (three-colour, K == J): texels [0, I) on entry 0, [I, J) on 2, [J, K) on 3, [K, N) on 1.
struct TSplit {
  int I, J, K;
};

// First split: texels by the nearest of the evenly spaced levels between the extremes.
TSplit EvenSplit(const TOrder& o, bool three) {
  const float hi = o.T[0], range = hi - o.T[o.N - 1];
  TSplit s{0, 0, 0};
  for (int x = 0; x < o.N; ++x) {
    const float d = hi - o.T[x];
    if (three) {
      s.I += d < range / 4.0f;
      s.J += d < range * 3.0f / 4.0f;
    } else {
      s.I += d < range / 6.0f;
      s.J += d < range / 2.0f;
      s.K += d < range * 5.0f / 6.0f;
    }
  }
  if (three) s.K = s.J;
  return s;
}

// How much the least-squares levels of a split reduce the squared error along the axis,
// with the levels kept inside the colour cube (an endpoint outside it would be clamped, and
// the split would not be worth what it seems); false for a split that fixes no levels.
// The weights of the high endpoint are 1, 2/3, 1/3, 0 (or 1, 1/2, 0), scaled to integers.
bool Score(const TOrder& o, bool three, int i, int j, int k, float& reduction) {
  const int n = o.N;
  int aa, bb, ab;
  float ax, scale;
  if (three) {
    aa = 3 * i + j, bb = 4 * n - 3 * j - i, ab = j - i, scale = 4.0f;
    ax = (o.Prefix[i] + o.Prefix[j]) * 0.5f;
  } else {
    aa = 5 * i + 3 * j + k, bb = 9 * n - i - 3 * j - 5 * k, ab = 2 * (k - i), scale = 9.0f;
    ax = (o.Prefix[i] + o.Prefix[j] + o.Prefix[k]) * (1.0f / 3.0f);
  }
  const int d = aa * bb - ab * ab;
  if (d <= 0) return false;
  const float bx = o.Prefix[n] - ax, f = scale / static_cast<float>(d);
  const float faa = static_cast<float>(aa), fbb = static_cast<float>(bb),
              fab = static_cast<float>(ab);
  const float a = std::clamp((ax * fbb - bx * fab) * f, o.Low, o.High);
  const float b = std::clamp((bx * faa - ax * fab) * f, o.Low, o.High);
  reduction = 2.0f * (a * ax + b * bx) - (a * a * faa + 2.0f * a * b * fab + b * b * fbb) / scale;
  return true;
}

// Best split within radius of start (each boundary moved by at most radius).
TSplit SearchSplits(const TOrder& o, bool three, TSplit start, int radius) {
  const int n = o.N;
  TSplit best = start;
  float bestReduction = -1e30f, reduction = 0;
  for (int i = std::max(0, start.I - radius); i <= std::min(n, start.I + radius); ++i) {
    for (int j = std::max(i, start.J - radius); j <= std::min(n, start.J + radius); ++j) {
      const int kLow = three ? j : std::max(j, start.K - radius);
      const int kHigh = three ? j : std::min(n, start.K + radius);
      for (int k = kLow; k <= kHigh; ++k) {
        if (Score(o, three, i, j, k, reduction) && reduction > bestReduction) {
          bestReduction = reduction;
          best = {i, j, k};
        }
      }
    }
  }
  return best;
}

struct TEffort {
  int Radius;  // of the split search
  int Rounds;  // of endpoint fit and new selectors
  int Steps;   // rounds of one-code endpoint steps
};

TEffort Effort(TQuality quality) {
  if (const char* e = std::getenv("DXT_EFFORT")) return {e[0] - 'a', e[1] - '0', e[2] - '0'};  // TEMP
  switch (quality) {
    case dqFast: return {1, 1, 0};
    case dqHigh: return {16, 8, 4};
    default: return {2, 2, 0};
  }
}

TFitState FitMode(const TPointsF& p, const TOrder& o, bool three, const TEffort& effort) {
  const TSplit split = SearchSplits(o, three, EvenSplit(o, three), effort.Radius);
  TFitState s;
  for (int x = 0; x < o.N; ++x) {
    s.Sel[o.Index[x]] = static_cast<std::uint8_t>(x < split.I   ? 0
                                                  : x < split.J ? 2
                                                  : x < split.K ? 3
                                                                : 1);
  }
  for (int round = 0; round < effort.Rounds; ++round) {
    if (!RefineOnce(p, three, s)) break;
  }
  return s;
}

}  // namespace

TColourCandidate FitColour(const TFitPoints& pts, bool allowFour, bool allowThree,
                           const TEncodeOptions& options) {
  const TPointsF p = ToFloat(pts);
  TVec mean;
  const TVec axis = PrincipalAxis(p, pts.N, mean);
  const TOrder order = SortAlongAxis(p, pts.N, mean, axis);
  const TEffort effort = Effort(options.Quality);
  TFitState best;
  bool three = false;
  if (allowFour) best = FitMode(p, order, false, effort);
  if (allowThree) {
    const TFitState s = FitMode(p, order, true, effort);
    if (s.Error < best.Error) {
      best = s;
      three = true;
    }
  }
  // Steps only in the better mode: they rarely change which mode wins.
  StepRounds(p, three, effort.Steps, best);
  TColourCandidate c{best.A, best.B, three, best.Error, {}};
  std::copy(best.Sel, best.Sel + 16, c.Sel);
  return c;
}

}  // namespace pixwell::dxt::detail
