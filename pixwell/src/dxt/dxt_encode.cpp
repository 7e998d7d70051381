// Block encoder entry point: format dispatch and premultiplication.
#include "dxt/dxt_palette.h"

namespace pixwell::dxt {

void EncodeBlock(std::uint32_t format, const TRgba in[16], std::uint8_t* block,
                 const TEncodeOptions& options) {
  using namespace detail;
  if (!IsDxt(format)) return;
  if (format == D3DFMT_DXT1) {
    EncodeColour(in, true, options, block);
    return;
  }
  if (HasExplicitAlpha(format)) {
    EncodeExplicitAlpha(in, block);
  } else {
    EncodeInterpolatedAlpha(in, options, block);
  }
  if (!IsPremultiplied(format)) {
    EncodeColour(in, false, options, block + 8);
    return;
  }
  // Colour times the alpha the decoder will see, so that its division gives the straight
  // colour back as closely as the colour block allows.
  TRgba texels[16];
  for (int i = 0; i < 16; ++i) texels[i] = in[i];
  if (HasExplicitAlpha(format)) {
    DecodeExplicitAlpha(block, texels);
  } else {
    DecodeInterpolatedAlpha(block, texels);
  }
  for (TRgba& t : texels) {
    const auto mul = [a = t.a](std::uint8_t c) {
      return static_cast<std::uint8_t>((c * a + 127) / 255);
    };
    t.r = mul(t.r);
    t.g = mul(t.g);
    t.b = mul(t.b);
  }
  EncodeColour(texels, false, options, block + 8);
}

}  // namespace pixwell::dxt
