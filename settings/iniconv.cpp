#include "settings/iniconv.h"

namespace karvel {
bool AttributesReadable(const std::string&) { return false; }
bool ClearReadOnly(const std::string&) { return false; }
bool IsActiveValue(std::string_view) { return false; }
const char* ActiveValue(bool on) { return on ? "Active" : "NOT"; }
bool IsTrueValue(std::string_view value) { return value == "True"; }
const char* TrueValue(bool on) { return on ? "True" : "False"; }
std::optional<std::int32_t> StrToIntStrict(std::string_view) { return std::nullopt; }
std::string InvalidIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}
std::optional<float> ParseFloatAnySep(std::string_view) { return std::nullopt; }
float StrToFloatAnySep(std::string_view, IMessages&) { return 0; }
std::string FormatFloatSafe(std::string_view, float, std::string_view) { return "0.0"; }
std::string FormatFloatPoint(std::string_view, float) { return "0.0"; }
std::string FormatFixed6(float) { return "0.000000"; }
bool MayBeCutValue(std::string_view value) { return value.size() >= 2047; }
}  // namespace karvel
