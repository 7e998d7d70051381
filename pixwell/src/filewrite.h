// Whole files written so that no half-written file is ever left under the final name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

namespace pixwell::detail {

// Writes a new file in fileName's folder, then renames it over fileName. write gets the
// open temporary file and says whether all went well. False when any step fails; the
// temporary file is then removed and fileName is untouched.
bool WriteFileAtomically(const char* fileName, const std::function<bool(std::FILE*)>& write);

}  // namespace pixwell::detail
