/*
 * Decodes windows-1252 bytes to UTF-8 one byte at a time. ASCII is copied as it is, and only the
 * 0x80 to 0x9F range is looked up in the table.
 */
#include "platform/windows1252.h"

#include "platform/casefold.h"

namespace karvel {
namespace {

// 0x80..0x9F; 0 marks an undefined byte, which stands for itself.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  // The reservation fits all-ASCII input; each high byte takes more than one output byte.
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    // Bytes from 0xA0 up, and table entries of 0, map to the code point equal to the byte. For
    // example, 0xE9 becomes U+00E9, which AppendUtf8 writes as two bytes.
    const char16_t high = byte < 0xA0 ? kHigh[byte - 0x80] : 0;
    AppendUtf8(out, high ? high : char32_t{byte});
  }
  return out;
}

}  // namespace karvel
