// The encoders under test, behind one interface: a codec turns one 4x4 RGBA block into a
// DXT1 or DXT5 block. Every result is decoded by Pixwell's decoder, so all codecs are
// judged by one decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixwell/dxt.h"

namespace dxtbench {

using pixwell::dxt::TRgba;

struct TCodec {
  std::string Name;
  bool PunchThrough = true;  // false: the codec has no DXT1 transparent entry
  bool Slow = false;         // timed on a subset of the corpus
  // dxt1: 8-byte block; otherwise 16-byte DXT5 block. hasAlpha: DXT1 punch-through.
  void (*Encode)(const TRgba in[16], std::uint8_t* out, bool dxt1, bool hasAlpha);
  // A 1 x 1 level through the library's own image or level call (its padding), opaque;
  // null when it has none and a block of the one texel stands in.
  void (*EncodeOneTexel)(TRgba texel, std::uint8_t* out, bool dxt1) = nullptr;
};

std::vector<TCodec> AllCodecs();

// Blocks of one colour and 1 x 1 levels: RMSE per codec beside the least error the
// decoder's rounding allows. Needs no corpus.
void RunFlatBench(const std::vector<TCodec>& codecs, const std::string& only);

}  // namespace dxtbench
