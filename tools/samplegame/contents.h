// Text files of the sample install. Internal to the generator.
#pragma once

#include <string>
#include <string_view>

namespace karvel::samplegame {

// The game's INI files as the game ships them: CRLF line ends, comments, blank lines and
// sections the tool never reads around the ones it does.
std::string DX2UIIniText();
std::string DefaultIniText();
std::string UserIniText();

// The prefix's registry files as Wine writes them (LF line ends).
std::string SystemRegText();
std::string UserRegText(std::string_view login);

}  // namespace karvel::samplegame
