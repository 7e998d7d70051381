// system.reg and user.reg as Wine writes them: a header, then one block per key with a
// "[path] seconds" line, a "#time=" line (FILETIME in hex) and the values sorted by name.
#include <cstdint>
#include <cstdio>

#include "tools/samplegame/contents.h"

namespace karvel::samplegame {

namespace {

// Fixed times, so the output is the same on every run.
constexpr std::uint64_t kKeySeconds = 1700000000;
constexpr std::uint64_t kUnixToFileTime = 11644473600;  // seconds from 1601 to 1970

// "\\" for a backslash, "\"" for a quote, "\x.." above 127, as Wine escapes strings.
std::string RegEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte > 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string KeyBlock(std::string_view path, std::uint64_t secondsOffset, std::string_view values) {
  const std::uint64_t seconds = kKeySeconds + secondsOffset;
  const std::uint64_t fileTime = (seconds + kUnixToFileTime) * 10000000 + 4213377;
  char line[64];
  std::snprintf(line, sizeof line, "] %llu\n#time=%llx\n", static_cast<unsigned long long>(seconds),
                static_cast<unsigned long long>(fileTime));
  return "\n[" + RegEscape(path) + line + std::string(values);
}

std::string StringValue(std::string_view name, std::string_view value) {
  return "\"" + RegEscape(name) + "\"=\"" + RegEscape(value) + "\"\n";
}

}  // namespace

// Keys come in Wine's order: depth first, siblings sorted without regard to case.
std::string SystemRegText() {
  std::string text =
      "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n"
      "#arch=win64\n";
  text += KeyBlock("Software\\Microsoft\\Windows\\CurrentVersion", 0,
                   StringValue("CommonFilesDir", "C:\\Program Files\\Common Files") +
                       StringValue("ProgramFilesDir", "C:\\Program Files"));
  text += KeyBlock("Software\\Microsoft\\Windows NT\\CurrentVersion", 0,
                   "\"CurrentBuild\"=\"19045\"\n\"CurrentMajorVersionNumber\"=dword:0000000a\n" +
                       StringValue("ProductName", "Windows 10 Pro"));
  text += KeyBlock("Software\\Wow6432Node\\Ion Storm\\Deus Ex - Invisible War", 41,
                   StringValue("ION_ROOT_PC", "C:\\Games\\Deus Ex Invisible War\\"));
  text += KeyBlock("Software\\Wow6432Node\\Ion Storm\\Thief - Deadly Shadows", 97,
                   StringValue("ION_ROOT", "C:\\Games\\Thief Deadly Shadows\\"));
  text += KeyBlock("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion", 0,
                   StringValue("ProgramFilesDir", "C:\\Program Files (x86)"));
  return text;
}

std::string UserRegText(std::string_view login) {
  std::string text =
      "WINE REGISTRY Version 2\n;; All keys relative to "
      "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n";
  text += KeyBlock("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                   StringValue("Personal", "C:\\users\\" + std::string(login) + "\\Documents"));
  return text;
}

}  // namespace karvel::samplegame
