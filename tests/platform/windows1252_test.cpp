#include "platform/windows1252.h"

#include <gtest/gtest.h>

namespace karvel {
namespace {

TEST(Windows1252, DecodesEveryByteRangeToUtf8) {
  struct TCase {
    std::string Bytes, Utf8;
  };
  const TCase cases[] = {
      {"Wall_01", "Wall_01"},    // ASCII unchanged
      {"Caf\xE9", "Caf\u00E9"},  // Latin-1 range
      {"\x80uro \x9F"
       "ber",
       "\u20ACuro \u0178ber"},                                     // the code page's own 0x80-0x9F
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},  // undefined: C1
      {"\xA0\xFF", "\u00A0\u00FF"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const TCase& c : cases) EXPECT_EQ(Windows1252ToUtf8(c.Bytes), c.Utf8) << c.Bytes;
}

}  // namespace
}  // namespace karvel
