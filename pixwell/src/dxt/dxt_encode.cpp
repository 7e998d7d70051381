// Block encoder entry point: format dispatch and premultiplication.
#include "dxt/dxt_palette.h"

namespace pixwell::dxt {

void EncodeBlock(std::uint32_t format, const TRgba in[16], std::uint8_t* block,
                 const TEncodeOptions& options) {
  using namespace detail;
  if (format == D3DFMT_DXT1) {
    EncodeColour(in, true, options, block);
    return;
  }
  TRgba texels[16];
  for (int i = 0; i < 16; ++i) texels[i] = in[i];
  if (IsPremultiplied(format)) {
    for (TRgba& t : texels) {
      const auto mul = [a = t.a](std::uint8_t c) {
        return static_cast<std::uint8_t>((c * a + 127) / 255);
      };
      t.r = mul(t.r);
      t.g = mul(t.g);
      t.b = mul(t.b);
    }
  }
  if (HasExplicitAlpha(format)) {
    EncodeExplicitAlpha(texels, block);
  } else {
    EncodeInterpolatedAlpha(texels, options, block);
  }
  EncodeColour(texels, false, options, block + 8);
}

}  // namespace pixwell::dxt
