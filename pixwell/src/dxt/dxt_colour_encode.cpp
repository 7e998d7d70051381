// Colour block encoder. Blocks that are already an exact decode are recovered as they
// are; a block of one colour takes its endpoints from the single-colour tables; any other
// block is fitted (dxt_colour_fit.cpp). Every result is written in its canonical form, so
// that re-encoding a decoded block is exact and gives the same bytes.
#include <cstring>
#include <utility>

#include "dxt/dxt_canonical.h"
#include "dxt/dxt_colour_fit.h"
#include "dxt/dxt_tables.h"

namespace pixwell::dxt::detail {

namespace {

int Square(int v) { return v * v; }

TColourCandidate SingleColour(const TFitPoints& pts, bool allowFour, bool allowThree) {
  const int r = pts.R[0], g = pts.G[0], b = pts.B[0];
  const auto error = [&](const TSingleFit& fr, const TSingleFit& fg, const TSingleFit& fb) {
    return static_cast<float>(pts.N * (Square(fr.Error) + Square(fg.Error) + Square(fb.Error)));
  };
  TColourCandidate best;
  if (allowFour) {
    const TSingleFit &fr = kSingle5[r], &fg = kSingle6[g], &fb = kSingle5[b];
    best = {{fr.P, fg.P, fb.P}, {fr.Q, fg.Q, fb.Q}, false, error(fr, fg, fb), {}};
  }
  if (allowThree) {
    const TSingleFit &fr = kSingleHalf5[r], &fg = kSingleHalf6[g], &fb = kSingleHalf5[b];
    if (error(fr, fg, fb) < best.Error) {
      best = {{fr.P, fg.P, fb.P}, {fr.Q, fg.Q, fb.Q}, true, error(fr, fg, fb), {}};
    }
  }
  for (int i = 0; i < pts.N; ++i) best.Sel[i] = 2;  // the interpolated entry in both modes
  return best;
}

bool AllSame(const TFitPoints& pts) {
  for (int i = 1; i < pts.N; ++i) {
    if (pts.R[i] != pts.R[0] || pts.G[i] != pts.G[0] || pts.B[i] != pts.B[0]) return false;
  }
  return true;
}

bool Same(const TColour& a, const TColour& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

bool Representable(const TColour& c) {
  return kInverse5[c.r] >= 0 && kInverse6[c.g] >= 0 && kInverse5[c.b] >= 0;
}

// The block of a candidate: endpoints ordered for its mode, each texel on the lowest entry
// of its colour. Returns whether the block is certainly canonical already: both endpoints
// in use, no interpolated colour in use that could itself be an endpoint, and (for a
// three-colour block) no four-colour block with the same endpoints that fits.
bool WriteCandidate(const TFitPoints& pts, unsigned transparent, bool dxt1,
                    const TColourCandidate& c, std::uint8_t out[8]) {
  const std::uint16_t a = PackCodes(c.A), b = PackCodes(c.B);
  const bool swap = c.Three ? a > b : a < b;
  const std::uint16_t c0 = swap ? b : a, c1 = swap ? a : b;
  const bool three = dxt1 && c0 <= c1;
  TColour fit[4], real[4];
  ColourPalette(a, b, c.Three, fit);
  ColourPalette(c0, c1, three, real);
  const int entries = three ? 3 : 4;
  int map[4];
  for (int k = 0; k < 4; ++k) {
    map[k] = 0;
    while (map[k] < entries && !Same(real[map[k]], fit[k])) ++map[k];
  }
  std::uint32_t selectors = 0;
  for (int i = 0; i < 16; ++i) {
    if (transparent >> i & 1) selectors |= 3u << (2 * i);
  }
  unsigned used = 0;
  for (int i = 0; i < pts.N; ++i) {
    const int s = map[c.Sel[i]];
    if (s == entries) return false;  // cannot happen; the caller starts over
    used |= 1u << s;
    selectors |= static_cast<std::uint32_t>(s) << (2 * pts.Slot[i]);
  }
  Write16(out, c0);
  Write16(out + 2, c1);
  Write32(out + 4, selectors);
  if ((used & 3) != 3 || c0 == c1) return false;
  for (int s = 2; s < entries; ++s) {
    if (used >> s & 1 && Representable(real[s])) return false;
  }
  if (!three || transparent) return true;
  TColour four[4];
  ColourPalette(c1, c0, false, four);
  return (used & 4) && !Same(real[2], four[2]) && !Same(real[2], four[3]);
}

void CanonicalFromDecode(bool dxt1, std::uint8_t block[8]) {
  TRgba decoded[16];
  DecodeColour(block, dxt1, decoded);
  TColour y[16];
  unsigned transparent = 0;
  for (int i = 0; i < 16; ++i) {
    y[i] = {decoded[i].r, decoded[i].g, decoded[i].b};
    if (decoded[i].a == 0) transparent |= 1u << i;
  }
  std::uint8_t canonical[8];
  if (CanonicalColourBlock(y, transparent, dxt1, canonical)) std::memcpy(block, canonical, 8);
}

}  // namespace

void EncodeColour(const TRgba in[16], bool dxt1, const TEncodeOptions& options,
                  std::uint8_t* block) {
  TColour y[16];
  unsigned transparent = 0;
  TFitPoints pts;
  for (int i = 0; i < 16; ++i) {
    y[i] = {in[i].r, in[i].g, in[i].b};
    if (dxt1 && options.SourceHasAlpha && in[i].a < options.AlphaThreshold) {
      transparent |= 1u << i;
      continue;
    }
    pts.R[pts.N] = in[i].r;
    pts.G[pts.N] = in[i].g;
    pts.B[pts.N] = in[i].b;
    pts.Slot[pts.N] = i;
    ++pts.N;
  }
  if (CanonicalColourBlock(y, transparent, dxt1, block)) return;
  const bool allowFour = transparent == 0, allowThree = dxt1;
  const TColourCandidate best = AllSame(pts) ? SingleColour(pts, allowFour, allowThree)
                                             : FitColour(pts, allowFour, allowThree, options);
  // Our own result in canonical form: the decoded texels say which block we write.
  if (!WriteCandidate(pts, transparent, dxt1, best, block)) CanonicalFromDecode(dxt1, block);
}

}  // namespace pixwell::dxt::detail
