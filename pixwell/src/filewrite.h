// Whole files written so that no half-written file is ever left under the final name.
#pragma once

#include <cstdint>
#include <vector>

namespace pixwell::detail {

// Writes bytes to a new file in fileName's folder, then renames it over fileName.
// False when any step fails; the temporary file is removed and fileName is untouched.
bool WriteWholeFile(const char* fileName, const std::vector<std::uint8_t>& bytes);

}  // namespace pixwell::detail
