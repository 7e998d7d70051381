/*
 * Adapts Pixwell, libsquish and stb_dxt to the one TCodec interface. Each adapter copies the 16
 * TRgba texels into the layout its library expects, maps the dxt1 flag to that library's format
 * selector, and writes an 8-byte DXT1 or 16-byte DXT5 block to out. The template parameter fixes
 * each library's quality or fit mode at compile time, so AllCodecs can list one plain function
 * pointer per setting.
 */
#include "bench_codecs.h"

#include <squish.h>
#include <stb/stb_dxt.h>

namespace dxtbench {

namespace {

using pixwell::D3DFMT_DXT1;
using pixwell::D3DFMT_DXT5;

template <pixwell::dxt::TQuality Quality>
void PixwellEncode(const TRgba in[16], std::uint8_t* out, bool dxt1, bool hasAlpha) {
  pixwell::dxt::TEncodeOptions options;
  options.Quality = Quality;
  options.SourceHasAlpha = hasAlpha;
  pixwell::dxt::EncodeBlock(dxt1 ? D3DFMT_DXT1 : D3DFMT_DXT5, in, out, options);
}

template <pixwell::dxt::TQuality Quality>
void PixwellEncodeOne(TRgba texel, std::uint8_t* out, bool dxt1) {
  // The texel bytes go in b, g, r, a order. CompressLevel is handed a real 1 x 1 level, so the
  // library's own handling of tiny levels is what gets measured. SourceHasAlpha false keeps the
  // level opaque, as TCodec asks.
  const std::uint8_t argb[4] = {texel.b, texel.g, texel.r, texel.a};
  pixwell::dxt::TEncodeOptions options;
  options.Quality = Quality;
  options.SourceHasAlpha = false;
  pixwell::dxt::CompressLevel(dxt1 ? D3DFMT_DXT1 : D3DFMT_DXT5, argb, 4, 1, 1, out, 16, options);
}

template <int Fit>
void SquishEncodeOne(TRgba texel, std::uint8_t* out, bool dxt1) {
  // Alpha is fixed at 255, so squish's one-texel path is opaque like the Pixwell one.
  squish::u8 rgba[4] = {texel.r, texel.g, texel.b, 255};
  squish::CompressImage(rgba, 1, 1, out, Fit | (dxt1 ? squish::kDxt1 : squish::kDxt5));
}

template <int Fit>
void SquishEncode(const TRgba in[16], std::uint8_t* out, bool dxt1, bool hasAlpha) {
  squish::u8 rgba[64];
  for (int i = 0; i < 16; ++i) {
    rgba[4 * i] = in[i].r;
    rgba[4 * i + 1] = in[i].g;
    rgba[4 * i + 2] = in[i].b;
    // squish always turns alpha below 128 into DXT1's transparent entry.
    rgba[4 * i + 3] = dxt1 && !hasAlpha ? 255 : in[i].a;
  }
  // Fit is ORed with the format flag, so one template serves both DXT1 and DXT5.
  squish::Compress(rgba, out, Fit | (dxt1 ? squish::kDxt1 : squish::kDxt5));
}

template <int Mode>
void StbEncode(const TRgba in[16], std::uint8_t* out, bool dxt1, bool /*hasAlpha*/) {
  unsigned char rgba[64];
  for (int i = 0; i < 16; ++i) {
    rgba[4 * i] = in[i].r;
    rgba[4 * i + 1] = in[i].g;
    rgba[4 * i + 2] = in[i].b;
    rgba[4 * i + 3] = in[i].a;
  }
  // stb's third argument requests an alpha block: 0 yields an 8-byte DXT1 block, 1 a 16-byte DXT5
  // block. hasAlpha is ignored because stb has no transparent DXT1 entry.
  stb_compress_dxt_block(out, rgba, dxt1 ? 0 : 1, Mode);
}

}  // namespace

std::vector<TCodec> AllCodecs() {
  using pixwell::dxt::dqDefault;
  using pixwell::dxt::dqFast;
  using pixwell::dxt::dqHigh;
  // The two cluster-fit squish entries are marked Slow, so EncodeAll times them in one pass. The
  // stb entries set PunchThrough false and give no one-texel call, so the flat bench encodes a
  // block filled with the texel instead.
  return {
      {"pixwell fast", true, false, PixwellEncode<dqFast>, PixwellEncodeOne<dqFast>},
      {"pixwell default", true, false, PixwellEncode<dqDefault>, PixwellEncodeOne<dqDefault>},
      {"pixwell high", true, false, PixwellEncode<dqHigh>, PixwellEncodeOne<dqHigh>},
      {"squish RangeFit", true, false, SquishEncode<squish::kColourRangeFit>,
       SquishEncodeOne<squish::kColourRangeFit>},
      {"squish ClusterFit", true, true, SquishEncode<squish::kColourClusterFit>,
       SquishEncodeOne<squish::kColourClusterFit>},
      {"squish IterClusterFit", true, true, SquishEncode<squish::kColourIterativeClusterFit>,
       SquishEncodeOne<squish::kColourIterativeClusterFit>},
      {"stb normal", false, false, StbEncode<STB_DXT_NORMAL>},
      {"stb highqual", false, false, StbEncode<STB_DXT_HIGHQUAL>},
  };
}

}  // namespace dxtbench
