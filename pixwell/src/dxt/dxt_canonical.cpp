// Canonical colour blocks. Many blocks decode to the same texels (endpoint order, unused
// endpoints, equal palette entries). When texels are exactly one decode of some block, this
// finds all such blocks and picks one by a fixed rule, so the encoder's output is a
// function of the decoded texels alone: re-encoding a decoded block gives the same bytes.
//
// The rule: first the blocks whose two endpoints are both texel colours, else the blocks
// with at most one endpoint among them; of these the largest pair (high, low) as 16-bit
// numbers wins, four-colour before (DXT1) three-colour on equal pairs; selectors take the
// lowest palette index of the texel's colour. Encoder output nearly always uses both
// endpoints, so the cheap first search settles it.
#include "dxt/dxt_canonical.h"

#include <algorithm>

#include "dxt/dxt_tables.h"

namespace pixwell::dxt::detail {

namespace {

struct TDistinct {
  int Count = 0;
  TColour Colour[4];
};

bool Same(const TColour& a, const TColour& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool Representable(const TColour& c) {
  return kInverse5[c.r] >= 0 && kInverse6[c.g] >= 0 && kInverse5[c.b] >= 0;
}

std::uint16_t Pack(const TColour& c) {
  return static_cast<std::uint16_t>(kInverse5[c.r] << 11 | kInverse6[c.g] << 5 | kInverse5[c.b]);
}

bool Distinct(const TColour y[16], unsigned transparent, TDistinct& d) {
  for (int i = 0; i < 16; ++i) {
    if (transparent >> i & 1) continue;
    int k = 0;
    while (k < d.Count && !Same(d.Colour[k], y[i])) ++k;
    if (k == d.Count) {
      if (d.Count == 4) return false;
      d.Colour[d.Count++] = y[i];
    }
  }
  return true;
}

// Writes the block for (c0, c1) in the decoder's own mode; false when a texel is not on
// the palette.
bool Emit(const TColour y[16], unsigned transparent, bool dxt1, std::uint16_t c0, std::uint16_t c1,
          std::uint8_t out[8]) {
  const bool three = dxt1 && c0 <= c1;
  if (transparent && !three) return false;
  TColour palette[4];
  ColourPalette(c0, c1, three, palette);
  const int opaqueEntries = three ? 3 : 4;
  std::uint32_t selectors = 0;
  for (int i = 0; i < 16; ++i) {
    int s = 3;
    if (!(transparent >> i & 1)) {
      s = 0;
      while (s < opaqueEntries && !Same(palette[s], y[i])) ++s;
      if (s == opaqueEntries) return false;
    }
    selectors |= static_cast<std::uint32_t>(s) << (2 * i);
  }
  Write16(out, c0);
  Write16(out + 2, c1);
  Write32(out + 4, selectors);
  return true;
}

bool Covers(const TColour palette[4], int entries, const TDistinct& d) {
  for (int k = 0; k < d.Count; ++k) {
    int s = 0;
    while (s < entries && !Same(palette[s], d.Colour[k])) ++s;
    if (s == entries) return false;
  }
  return true;
}

// Stage 1: both endpoints among the texel colours. Key: high << 16 | low, or -1.
std::int64_t BestEndpointPair(const TDistinct& d, bool three) {
  std::int64_t best = -1;
  for (int i = 0; i < d.Count; ++i) {
    if (!Representable(d.Colour[i])) continue;
    for (int j = 0; j < d.Count; ++j) {
      if (!Representable(d.Colour[j])) continue;
      const std::uint16_t hi = Pack(d.Colour[i]), lo = Pack(d.Colour[j]);
      if (hi < lo) continue;
      TColour palette[4];
      ColourPalette(three ? lo : hi, three ? hi : lo, three, palette);
      if (Covers(palette, three ? 3 : 4, d)) best = std::max(best, std::int64_t{hi} << 16 | lo);
    }
  }
  return best;
}

struct TConstraint {
  int Entry;
  int Value;
};

// Range of one endpoint's 8-bit value that can put v at the interpolated entry, given the
// other endpoint's value (or any value when other < 0). first: the range of the first
// endpoint (p), else of the second (q). A little wide on purpose: every candidate is
// checked exactly afterwards.
void EndpointRange(const TConstraint& c, bool three, bool first, int other, int& lo, int& hi) {
  const int v = c.Value;
  // Weights of the wanted endpoint (w) and of the other (u), over the divisor.
  int w = 1, u = 1, div = 2;
  if (!three) {
    div = 3;
    const bool nearFirst = c.Entry == 2;  // entry 2 leans to p, entry 3 to q
    w = nearFirst == first ? 2 : 1;
    u = 3 - w;
  }
  // (w * x + u * other + bias) / div == v, bias = div / 2 rounding.
  const int oLow = other < 0 ? 0 : other, oHigh = other < 0 ? 255 : other;
  lo = (div * v - div - u * oHigh) / w - 1;
  hi = (div * v + div - u * oLow) / w + 1;
}

bool Satisfies(int a, int b, bool three, const TConstraint* cs, int n) {
  for (int k = 0; k < n; ++k) {
    int v = 0;
    switch (cs[k].Entry) {
      case 0:
        v = a;
        break;
      case 1:
        v = b;
        break;
      case 2:
        v = three ? Half(a, b) : Third(a, b);
        break;
      default:
        v = Third(b, a);
        break;
    }
    if (v != cs[k].Value) return false;
  }
  return true;
}

// Codes whose expansion may fall in [lo, hi] (a superset), as [low, high].
bool CodeRange(int bits, int lo, int hi, int& low, int& high) {
  if (hi < 0 || lo > 255) return false;
  const auto& nearest = bits == 5 ? kNearest5 : kNearest6;
  high = std::min(nearest[std::min(hi, 255)] + 1, (1 << bits) - 1);
  low = std::max(nearest[std::max(lo, 0)] - 1, 0);
  return true;
}

// Largest (p, q) of one channel meeting all constraints, as p << 8 | q, or -1.
int SolveChannel(int bits, bool three, const TConstraint* cs, int n) {
  const int maxCode = (1 << bits) - 1;
  const auto& inverse = bits == 5 ? kInverse5 : kInverse6;
  int pFixed = -1, qFixed = -1;
  const TConstraint* interp = nullptr;
  for (int k = 0; k < n; ++k) {
    if (cs[k].Entry < 2 && inverse[cs[k].Value] < 0) return -1;
    if (cs[k].Entry == 0) pFixed = inverse[cs[k].Value];
    if (cs[k].Entry == 1) qFixed = inverse[cs[k].Value];
    if (cs[k].Entry >= 2 && !interp) interp = &cs[k];
  }
  int pLow = 0, pHigh = maxCode;
  if (pFixed >= 0) {
    pLow = pHigh = pFixed;
  } else if (interp) {
    int lo = 0, hi = 0;
    EndpointRange(*interp, three, true, qFixed >= 0 ? ExpandBits(qFixed, bits) : -1, lo, hi);
    if (!CodeRange(bits, lo, hi, pLow, pHigh)) return -1;
  }
  for (int p = pHigh; p >= pLow; --p) {
    const int a = ExpandBits(p, bits);
    int qLow = maxCode, qHigh = maxCode;  // unconstrained: the largest code
    if (qFixed >= 0) {
      qLow = qHigh = qFixed;
    } else if (interp) {
      int lo = 0, hi = 0;
      EndpointRange(*interp, three, false, a, lo, hi);
      if (!CodeRange(bits, lo, hi, qLow, qHigh)) continue;
    }
    for (int q = qHigh; q >= qLow; --q) {
      if (Satisfies(a, ExpandBits(q, bits), three, cs, n)) return p << 8 | q;
    }
  }
  return -1;
}

// Stage 2: every assignment of the colours to palette entries that uses at most one
// endpoint; channels are independent once the assignment is fixed.
std::int64_t BestAssigned(const TDistinct& d, bool three) {
  const int entries = three ? 3 : 4;
  if (d.Count >= entries) return -1;  // would need both endpoints
  int total = 1;
  for (int k = 0; k < d.Count; ++k) total *= entries;
  std::int64_t best = -1;
  for (int code = 0; code < total; ++code) {
    int entry[4], used = 0, c = code;
    bool ok = true;
    for (int k = 0; k < d.Count; ++k, c /= entries) {
      entry[k] = c % entries;
      ok = ok && !(used >> entry[k] & 1);
      used |= 1 << entry[k];
    }
    if (!ok || (used & 3) == 3) continue;
    for (int k = 0; k < d.Count; ++k) ok = ok && (entry[k] >= 2 || Representable(d.Colour[k]));
    if (!ok) continue;
    int packed[2] = {0, 0};
    for (int ch = 0; ch < 3 && ok; ++ch) {
      TConstraint cs[4];
      for (int k = 0; k < d.Count; ++k) {
        const TColour& col = d.Colour[k];
        cs[k] = {entry[k], ch == 0 ? col.r : ch == 1 ? col.g : col.b};
      }
      const int bits = ch == 1 ? 6 : 5, shift = ch == 0 ? 11 : ch == 1 ? 5 : 0;
      const int pq = SolveChannel(bits, three, cs, d.Count);
      ok = pq >= 0;
      packed[0] |= (pq >> 8) << shift;
      packed[1] |= (pq & 255) << shift;
    }
    if (ok && packed[0] > packed[1]) {
      best = std::max(best, std::int64_t{packed[0]} << 16 | packed[1]);
    }
  }
  return best;
}

// The same search for a block of one colour, from tables.
std::int64_t BestSingle(const TColour& c, int kind) {
  const int pr = kExactPair[0][kind][c.r], pg = kExactPair[1][kind][c.g],
            pb = kExactPair[0][kind][c.b];
  if (pr < 0 || pg < 0 || pb < 0) return -1;
  const std::int64_t hi = (pr >> 8) << 11 | (pg >> 8) << 5 | (pb >> 8);
  const std::int64_t lo = (pr & 255) << 11 | (pg & 255) << 5 | (pb & 255);
  return hi > lo ? hi << 16 | lo : -1;
}

bool EmitSingle(const TColour y[16], unsigned transparent, bool dxt1, const TColour& c,
                std::uint8_t out[8]) {
  if (Representable(c)) return Emit(y, transparent, dxt1, Pack(c), Pack(c), out);
  const bool tryFour = transparent == 0;
  const std::int64_t four = tryFour ? std::max(BestSingle(c, 0), BestSingle(c, 1)) : -1;
  const std::int64_t three = dxt1 ? BestSingle(c, 2) : -1;
  if (four < 0 && three < 0) return false;
  const bool useThree = three > four;
  const std::int64_t key = useThree ? three : four;
  const auto hi = static_cast<std::uint16_t>(key >> 16), lo = static_cast<std::uint16_t>(key);
  return Emit(y, transparent, dxt1, useThree ? lo : hi, useThree ? hi : lo, out);
}

}  // namespace

bool CanonicalColourBlock(const TColour y[16], unsigned transparent, bool dxt1,
                          std::uint8_t out[8]) {
  if (transparent && !dxt1) return false;
  TDistinct d;
  if (!Distinct(y, transparent, d)) return false;
  if (d.Count == 0) return Emit(y, transparent, dxt1, 0, 0, out);
  if (d.Count == 1) return EmitSingle(y, transparent, dxt1, d.Colour[0], out);
  const bool tryFour = transparent == 0, tryThree = dxt1;
  for (int stage = 0; stage < 2; ++stage) {
    const auto search = stage == 0 ? BestEndpointPair : BestAssigned;
    const std::int64_t four = tryFour ? search(d, false) : -1;
    const std::int64_t three = tryThree ? search(d, true) : -1;
    if (four < 0 && three < 0) continue;
    const bool useThree = three > four;  // equal keys: four-colour
    const std::int64_t key = useThree ? three : four;
    const auto hi = static_cast<std::uint16_t>(key >> 16), lo = static_cast<std::uint16_t>(key);
    return Emit(y, transparent, dxt1, useThree ? lo : hi, useThree ? hi : lo, out);
  }
  return false;
}

}  // namespace pixwell::dxt::detail
