// Colour endpoint fit. The texels are projected on their principal axis and sorted; a
// cluster fit along that order (as in libsquish's ClusterFit, but on the projections and
// over a neighbourhood of the obvious split unless the quality asks for all splits) picks
// the selectors; then the endpoints are fitted per channel under the decoder's exact
// rounding and the selectors recomputed, a few times.
#include <algorithm>
#include <cmath>

#include "dxt/dxt_colour_refine.h"
#include "dxt/dxt_tables.h"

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
  // Rank sort on integer keys, largest projection first, ties by index: branch free,
  // which beats an insertion sort on 16 texels.
  float t[16];
  std::uint32_t key[16];
  for (int i = 0; i < n; ++i) {
    t[i] = (p.R[i] - mean.r) * axis.r + (p.G[i] - mean.g) * axis.g + (p.B[i] - mean.b) * axis.b;
    const int fixed = static_cast<int>(std::lrint(t[i] * 32.0f));  // |t| < 442
    key[i] = static_cast<std::uint32_t>(32768 - fixed) << 4 | static_cast<std::uint32_t>(i);
  }
  for (int i = 0; i < n; ++i) {
    int rank = 0;
    for (int j = 0; j < n; ++j) rank += key[j] < key[i];
    o.Index[rank] = i;
    o.T[rank] = t[i];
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
// as num / den; false for a split that fixes no levels. Levels are kept inside the colour
// cube: an endpoint outside it would be clamped, and the split is not worth what it
// seems. The weights of the high endpoint are 1, 2/3, 1/3, 0 (or 1, 1/2, 0), scaled to
// integers; the division is left to the comparison, as it is the slow part.
bool Score(const TOrder& o, bool three, int i, int j, int k, float& num, float& den) {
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
  const float bx = o.Prefix[n] - ax, fd = static_cast<float>(d);
  const float faa = static_cast<float>(aa), fbb = static_cast<float>(bb),
              fab = static_cast<float>(ab);
  // Endpoints a = an * scale / d, b = bn * scale / d.
  const float an = (ax * fbb - bx * fab) * scale, bn = (bx * faa - ax * fab) * scale;
  const float low = o.Low * fd, high = o.High * fd;
  if (an >= low && an <= high && bn >= low && bn <= high) {
    num = (fbb * ax * ax - 2.0f * fab * ax * bx + faa * bx * bx) * scale;
    den = fd;
    return true;
  }
  const float a = std::clamp(an / fd, o.Low, o.High), b = std::clamp(bn / fd, o.Low, o.High);
  num = 2.0f * (a * ax + b * bx) - (a * a * faa + 2.0f * a * b * fab + b * b * fbb) / scale;
  den = 1.0f;
  return true;
}

// Best split near start: the boundaries of the endpoint runs moved by at most radius, the
// middle one (four-colour) by at most middle.
TSplit SearchSplits(const TOrder& o, bool three, TSplit start, int radius, int middle) {
  const int n = o.N;
  TSplit best = start;
  float bestNum = -1e30f, bestDen = 1.0f, num = 0, den = 1;
  for (int i = std::max(0, start.I - radius); i <= std::min(n, start.I + radius); ++i) {
    const int rj = three ? radius : middle;
    for (int j = std::max(i, start.J - rj); j <= std::min(n, start.J + rj); ++j) {
      const int kLow = three ? j : std::max(j, start.K - radius);
      const int kHigh = three ? j : std::min(n, start.K + radius);
      for (int k = kLow; k <= kHigh; ++k) {
        if (Score(o, three, i, j, k, num, den) && num * bestDen > bestNum * den) {
          bestNum = num;
          bestDen = den;
          best = {i, j, k};
        }
      }
    }
  }
  return best;
}

struct TEffort {
  int Radius;         // of the split search, boundaries of the endpoint runs
  int Middle;         // of the split search, the middle boundary (four-colour)
  int Rounds;         // of endpoint fit and new selectors
  int Steps;          // rounds of one-code endpoint steps
  float ThreeColour;  // DXT1: try three-colour blocks when the four-colour error per texel
                      // exceeds this; below it they almost never win
};

TEffort Effort(TQuality quality) {
  switch (quality) {
    case dqFast:
      return {1, 0, 1, 0, 100.0f};
    case dqHigh:
      return {16, 16, 8, 4, 0.0f};
    default:
      return {2, 1, 2, 0, 30.0f};
  }
}

TCodes Quantise(const TVec& v) {
  const auto q = [](float x) { return static_cast<int>(std::clamp(x, 0.0f, 255.0f) + 0.5f); };
  return {kNearest5[q(v.r)], kNearest6[q(v.g)], kNearest5[q(v.b)]};
}

TFitState FitMode(const TPointsF& p, const TOrder& o, const TVec& mean, const TVec& axis,
                  bool three, const TEffort& effort) {
  const TSplit split = SearchSplits(o, three, EvenSplit(o, three), effort.Radius, effort.Middle);
  TFitState s;
  for (int x = 0; x < o.N; ++x) {
    s.Sel[o.Index[x]] = static_cast<std::uint8_t>(x < split.I   ? 0
                                                  : x < split.J ? 2
                                                  : x < split.K ? 3
                                                                : 1);
  }
  for (int round = 0; round < std::max(effort.Rounds, 1); ++round) {
    if (!RefineOnce(p, three, s)) break;
  }
  if (s.Error >= 1e30f) {
    // The split fixed no endpoints (texels all on one entry): take the axis extremes.
    const auto at = [&](float t) {
      return TVec{mean.r + axis.r * t, mean.g + axis.g * t, mean.b + axis.b * t};
    };
    s.A = Quantise(at(o.T[0]));
    s.B = Quantise(at(o.T[o.N - 1]));
    s.Error = Evaluate(p, s.A, s.B, three, s.Sel);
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
  if (allowFour) best = FitMode(p, order, mean, axis, false, effort);
  if (allowThree && (!allowFour || best.Error > effort.ThreeColour * static_cast<float>(pts.N))) {
    const TFitState s = FitMode(p, order, mean, axis, true, effort);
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
