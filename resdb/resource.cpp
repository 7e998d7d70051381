/*
 * Maps a payload's format code to a resource kind and stores it on an entry. Codes that match no
 * case keep their raw value in FormatCode; every other code stores kNoFormatCode.
 */
#include "resdb/resource.h"

#include "pixwell/engine.h"

namespace karvel {

TDXResourceKind KindOfFormatCode(std::uint32_t code) {
  switch (code) {
    case pixwell::D3DFMT_DXT1:
      return rkDXT1;
    case pixwell::D3DFMT_DXT2:
      return rkDXT2;
    case pixwell::D3DFMT_DXT3:
      return rkDXT3;
    case pixwell::D3DFMT_DXT4:
      return rkDXT4;
    case pixwell::D3DFMT_DXT5:
      return rkDXT5;
    case pixwell::D3DFMT_A8R8G8B8:
      return rkRaw;
    case kMLBReferenceCode:
      return rkMLBReference;
    default:
      return rkUnknown;
  }
}

void Classify(TDXResource& resource, std::uint32_t code) {
  resource.Kind = KindOfFormatCode(code);
  // For example, kMLBReferenceCode gives rkMLBReference with kNoFormatCode, while a code matching
  // none of the cases gives rkUnknown and keeps the code.
  resource.FormatCode = resource.Kind == rkUnknown ? code : kNoFormatCode;
}

void MarkUnreadable(TDXResource& resource) {
  resource.Kind = rkUnknown;
  resource.FormatCode = kNoFormatCode;
}

}  // namespace karvel
