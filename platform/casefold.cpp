/*
 * Compares UTF-8 text without regard to letter case. FoldCase decodes each sequence with DecodeAt,
 * lowers it with FoldChar and re-encodes only the characters that changed, with AppendUtf8.
 * FoldChar lowers ASCII, Latin-1, Latin Extended-A, basic Greek and basic Cyrillic capitals; every
 * other character is compared exactly. EqualsNoCase skips decoding when both strings are ASCII.
 */
#include "platform/casefold.h"

#include <cstdint>

namespace karvel {
namespace {

// Lies above every code point, since decoding rejects anything past 0x10FFFF, so it cannot be
// mistaken for a character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 sequence at text[pos]; sets len. kInvalid for a byte that does not
// start a valid, shortest-form sequence (len is then 1).
char32_t DecodeAt(std::string_view text, std::size_t pos, std::size_t& len) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  len = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return kInvalid;
  }
  // The continuation bytes must lie before the end: with a size of 2 and a three-byte lead at 0, 0
  // + 2 >= 2 rejects the sequence.
  if (pos + extra >= text.size()) return kInvalid;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return kInvalid;
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, so that C0 80 decodes to 0, which is below kMin[1], and is invalid;
  // surrogates and values past 0x10FFFF are rejected too.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
  len = extra + 1;
  return cp;
}

char32_t FoldChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0xC0) return c;
  // Latin-1 capitals move up by 0x20, except 0xD7, which has no lowercase.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  // Here capitals are even and their small letters odd: 0x100 becomes 0x101.
  if (c >= 0x100 && c <= 0x137) return c | 1;
  // Here capitals are odd: 0x139 becomes 0x13A.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3A9) return c == 0x3A2 ? c : c + 0x20;
  // These Cyrillic capitals map to 0x450 to 0x45F.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  return c;
}

bool IsAsciiOnly(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t len = 1;
    const char32_t c = DecodeAt(text, pos, len);
    const char32_t folded = c == kInvalid ? c : FoldChar(c);
    // Unchanged characters and invalid bytes are copied as raw bytes, so invalid bytes survive and
    // must match exactly.
    if (folded == c || c == kInvalid) {
      out.append(text.substr(pos, len));
    } else {
      AppendUtf8(out, folded);
    }
    pos += len;
  }
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // For ASCII text FoldChar changes only A to Z, so comparing byte by byte is enough, and unequal
  // sizes cannot match.
  if (IsAsciiOnly(a) && IsAsciiOnly(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (FoldChar(static_cast<unsigned char>(a[i])) != FoldChar(static_cast<unsigned char>(b[i])))
        return false;
    }
    return true;
  }
  return FoldCase(a) == FoldCase(b);
}

// Uses one to four bytes by range; for example 0xFF becomes C3 BF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace karvel
