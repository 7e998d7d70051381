// Text inside the games' files (entry names, INI values) is 8-bit Windows text. It is
// kept, compared and written back as the bytes it is; only what a person sees (the list,
// menus, the clipboard) is decoded.
#pragma once

#include <string>
#include <string_view>

namespace karvel {

// windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 code points Windows maps them to, so nothing is lost.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace karvel
