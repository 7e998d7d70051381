// The INI conventions: read-only bit, boolean forms and locale-free number conversions.
#include "settings/iniconv.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace karvel {
namespace {

// Only spaces and tabs count as blanks; other whitespace stays and makes a number invalid.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view s, std::size_t pos) {
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  return pos;
}

// [sign] digits [sep digits] | [sign] sep digits, then an optional exponent; the text
// must end there. The separator is sep, the other character is not allowed at all.
bool IsPlainNumber(std::string_view s, char sep) {
  // For example, "-.5", "5." and "1.5e-3" pass with sep '.', but ".", "1e" and "1,5" do not.
  std::size_t pos = 0;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  const std::size_t intEnd = SkipDigits(s, pos);
  bool digits = intEnd > pos;
  pos = intEnd;
  if (pos < s.size() && s[pos] == sep) {
    const std::size_t fracEnd = SkipDigits(s, pos + 1);
    digits = digits || fracEnd > pos + 1;
    pos = fracEnd;
  }
  if (!digits) return false;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    ++pos;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
    const std::size_t expEnd = SkipDigits(s, pos);
    if (expEnd == pos) return false;
    pos = expEnd;
  }
  return pos == s.size();
}

// Rounds the decimal digits of a non-negative fixed-point text to decimals places, half
// away from zero. The text has more than decimals places after its point.
std::string RoundDecimalText(const std::string& exact, int decimals) {
  const std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
  // The digit just after the last kept place decides the rounding. With 1 decimal, "0.2500" gives
  // digits "02", and the '5' rounds it up to "0.3". With 0 decimals, "9.7" carries to "10".
  const bool up = exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  const std::size_t intDigits = digits.size() - static_cast<std::size_t>(decimals);
  std::string out = digits.substr(0, intDigits);
  if (decimals > 0) out += "." + digits.substr(intDigits);
  return out;
}

int PatternDecimals(std::string_view pattern) {
  const std::size_t point = pattern.find('.');
  if (point == std::string_view::npos) return 0;
  int decimals = 0;
  // Counts the zeros right after the point: "0.00" gives 2, "0" gives 0.
  for (std::size_t i = point + 1; i < pattern.size() && pattern[i] == '0'; ++i) ++decimals;
  return decimals;
}

// The value by the pattern with a point; the exact binary value is written out first so
// that the rounding sees its true digits (0.25 is a tie, 0.05f is above one).
std::string FormatWithPoint(std::string_view pattern, float value) {
  const int decimals = PatternDecimals(pattern);
  const double magnitude = std::fabs(static_cast<double>(value));
  char buffer[128];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                  std::chars_format::fixed, decimals + 40);
  std::string text = RoundDecimalText(std::string(buffer, done.ptr), decimals);
  // The sign is added only when a non-zero digit remains, so -0.001 with two decimals gives
  // "0.00", not "-0.00".
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, "-");
  return text;
}

}  // namespace

bool AttributesReadable(const std::string& path) {
  struct stat info {};
  // An empty path is refused without calling stat.
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool ClearReadOnly(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  // Only the owner's write bit is added, and the other permission bits are kept: a mode of 0444
  // becomes 0644.
  if ((info.st_mode & S_IWUSR) == 0) chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
  return true;
}

bool IsActiveValue(std::string_view value) {
  constexpr std::string_view kActive = "ACTIVE";
  // The comparison ignores ASCII letter case but not length: "active" and "Active" match, and
  // "Active " does not.
  if (value.size() != kActive.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i] >= 'a' && value[i] <= 'z' ? static_cast<char>(value[i] - 32) : value[i];
    if (c != kActive[i]) return false;
  }
  return true;
}

const char* ActiveValue(bool on) { return on ? "Active" : "NOT"; }
// Only the exact form "True" reads as on; "true" reads as off.
bool IsTrueValue(std::string_view value) { return value == "True"; }
const char* TrueValue(bool on) { return on ? "True" : "False"; }

std::optional<std::int32_t> StrToIntStrict(std::string_view text) {
  text = TrimBlanks(text);
  // A plus sign is dropped only when a digit follows it. "+-5", a lone "-" and "5x" are refused,
  // and so is any value outside the 32-bit range, which from_chars reports as an error.
  if (text.size() > 1 && text.front() == '+' && IsDigit(text[1])) text.remove_prefix(1);
  if (text.empty() || !(IsDigit(text.front()) || (text.front() == '-' && text.size() > 1)))
    return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string InvalidIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

std::optional<float> ParseFloatAnySep(std::string_view text) {
  text = TrimBlanks(text);
  // A point wins when both characters appear, and the comma then makes the text invalid: "1,5"
  // reads as 1.5, and "1,000.5" is refused.
  const char sep = text.find('.') != std::string_view::npos   ? '.'
                   : text.find(',') != std::string_view::npos ? ','
                                                              : '.';
  if (!IsPlainNumber(text, sep)) return std::nullopt;
  std::string plain(text);
  for (char& c : plain) {
    if (c == sep) c = '.';
  }
  if (plain.front() == '+') plain.erase(0, 1);  // from_chars takes no plus sign
  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec == std::errc::result_out_of_range) return std::nullopt;
  if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  // Values beyond the float range are refused rather than turned into infinity: "1e39" fits a
  // double but not a float, so it gives no value.
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(value);
}

float StrToFloatAnySep(std::string_view text, IMessages& messages) {
  // Only a truly empty text is 0 without a message; text of blanks alone is trimmed to nothing,
  // fails the parse and shows the error.
  if (text.empty()) return 0;
  if (const auto value = ParseFloatAnySep(text)) return *value;
  messages.Error(kInvalidNumberFormat);
  return 0;
}

std::string FormatFloatSafe(std::string_view pattern, float value,
                            std::string_view decimalSeparator) {
  // A value that is not finite becomes "0.0" with a point, whatever the pattern and separator.
  if (!std::isfinite(value)) return "0.0";
  std::string text = FormatWithPoint(pattern, value);
  if (const std::size_t point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, decimalSeparator);
  return text;
}

std::string FormatFloatPoint(std::string_view pattern, float value) {
  // The models refuse to write a value that is not finite; this keeps the text a number.
  return FormatWithPoint(pattern, std::isfinite(value) ? value : 0.0f);
}

std::string FormatFixed6(float value) {
  char buffer[128];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                  std::chars_format::fixed, 6);
  return std::string(buffer, done.ptr);
}

// A value at least 2047 characters long counts as possibly cut.
bool MayBeCutValue(std::string_view value) { return value.size() >= 2047; }

}  // namespace karvel
