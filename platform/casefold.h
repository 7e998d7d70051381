// Comparing names without regard to letter case, as Windows and Wine do for registry
// keys, file names and INI names. Text is taken as UTF-8; bytes that are not valid UTF-8
// (an ANSI INI file) compare as themselves.
#pragma once

#include <string>
#include <string_view>

namespace karvel {

// Folds ASCII and the common European letters (Latin-1, Latin Extended-A, Greek,
// Cyrillic) to lower case; other characters are kept.
std::string FoldCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Appends the code point c to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace karvel
