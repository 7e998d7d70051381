// What the three settings models share about the game's INI files: the read-only bit,
// the boolean and number forms, and the conversions. No process-wide locale is read or
// changed: the decimal separator for display is an argument, the game files always get
// a point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backup.h"
#include "platform/messages.h"

namespace karvel {

inline constexpr const char* kInvalidNumberFormat = "Invalid number format";
inline constexpr const char* kReadOnlyWarning = "Could not switch off read-only attribute on: ";

// False when the file's attributes cannot be read (no such file, no access).
bool AttributesReadable(const std::string& path);
// Adds the owner's write permission. False when the attributes cannot be read; whether
// the permission could be changed is not examined (a later write reports it).
bool ClearReadOnly(const std::string& path);

// Booleans of System/DX2UI.ini: "Active" and "NOT"; read as true when the value in upper
// case is "ACTIVE".
bool IsActiveValue(std::string_view value);
const char* ActiveValue(bool on);
// Booleans of System/Default.ini: "True" and "False"; true only for exactly "True".
bool IsTrueValue(std::string_view value);
const char* TrueValue(bool on);

// Strict integer: optional blanks around an optional sign and decimal digits that fit in
// 32 bits. Empty text is an error.
std::optional<std::int32_t> StrToIntStrict(std::string_view text);
// The conversion's error text for text: 'TEXT' is not a valid integer value.
std::string InvalidIntegerMessage(std::string_view text);

// A number in either notation: when the text holds a '.', the point is the decimal
// separator; otherwise a ',' is. Blanks around it, a sign and an exponent are accepted;
// thousands separators, "inf", "nan" and values that are not finite in single precision
// are not. Nullopt for an empty or invalid text.
std::optional<float> ParseFloatAnySep(std::string_view text);
// As ParseFloatAnySep, but an empty text gives 0 silently, and an invalid one shows the
// error "Invalid number format" and gives 0.
float StrToFloatAnySep(std::string_view text, IMessages& messages);

// Formats value by a pattern "0", "0.0", "0.00"...: at least one integer digit and as many
// decimals as the pattern has zeros after its point, rounded half away from zero (a value
// that rounds to zero has no minus sign). FormatFloatSafe puts decimalSeparator (the
// user's) between them and gives "0.0" when the value is not finite; FormatFloatPoint
// always a point, for the game's files.
std::string FormatFloatSafe(std::string_view pattern, float value,
                            std::string_view decimalSeparator);
std::string FormatFloatPoint(std::string_view pattern, float value);
// Six decimals with a point, as "%1.6f" gives it in the C locale (1.2 -> "1.200000").
std::string FormatFixed6(float value);

// A value the reader cut at its 2048-byte buffer: it cannot be told from a longer one, so
// it is never written back.
bool MayBeCutValue(std::string_view value);

}  // namespace karvel
