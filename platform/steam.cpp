/*
 * Finds Steam library folders by reading each root's libraryfolders.vdf with a small lexer for
 * Valve's key-value text. TVdfLexer turns the text into strings and braces. ParseLibraryFolders
 * walks those tokens while tracking brace depth and keeps the path values. SteamLibraries joins
 * the roots with every parsed list and leaves it to ExistingFoldersOnce to drop what does not
 * exist and what repeats. A file is read only when it is a regular file of at most 1 MiB.
 */
#include "platform/steam.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/casefold.h"
#include "platform/paths.h"

namespace karvel {
namespace {

// Steam's own file is a few hundred bytes per library; anything far larger is not it.
constexpr std::uintmax_t kMaxLibraryFileSize = 1 << 20;

// A default token is vtEnd. Only an unclosed quote yields vtError.
enum TVdfTokenKind { vtString, vtOpen, vtClose, vtEnd, vtError };

struct TVdfToken {
  TVdfTokenKind Kind = vtEnd;
  std::string Text;
};

// Tokens of Valve's text key-values: quoted or bare strings, braces, "//" comments.
class TVdfLexer {
 public:
  explicit TVdfLexer(std::string_view text) : FText(text) {}

  // Blanks and comments are skipped first, so a token starts at a brace, a quote or any other
  // character. Any other character begins a bare string, which always takes at least that one
  // byte.
  TVdfToken Next() {
    SkipBlanks();
    if (FPos >= FText.size()) return {vtEnd, {}};
    const char c = FText[FPos];
    if (c == '{' || c == '}') {
      ++FPos;
      return {c == '{' ? vtOpen : vtClose, {}};
    }
    return c == '"' ? Quoted() : Bare();
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  void SkipBlanks() {
    while (FPos < FText.size()) {
      if (IsBlank(FText[FPos])) {
        ++FPos;
      } else if (FText.substr(FPos, 2) == "//") {
        const std::size_t end = FText.find('\n', FPos);
        FPos = end == std::string_view::npos ? FText.size() : end + 1;
      } else {
        break;
      }
    }
  }

  // Steam escapes backslashes and quotes in paths; \n and \t as in C.
  TVdfToken Quoted() {
    std::string text;
    for (++FPos; FPos < FText.size(); ++FPos) {
      char c = FText[FPos];
      if (c == '"') {
        ++FPos;
        return {vtString, std::move(text)};
      }
      // A backslash escapes the next character: n and t become newline and tab, and any other
      // character stands for itself, so "C:\\Games" reads as C:\Games. A backslash as the last
      // byte is kept literally, and the loop then ends without a closing quote.
      if (c == '\\' && FPos + 1 < FText.size()) {
        c = FText[++FPos];
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
      }
      text += c;
    }
    return {vtError, {}};  // the quote never closes
  }

  TVdfToken Bare() {
    const std::size_t start = FPos;
    // The stopping quote, blank or brace is not consumed, so it starts the next token.
    while (FPos < FText.size() && !IsBlank(FText[FPos]) && FText[FPos] != '"' &&
           FText[FPos] != '{' && FText[FPos] != '}')
      ++FPos;
    return {vtString, std::string(FText.substr(start, FPos - start))};
  }

  std::string_view FText;
  std::size_t FPos = 0;
};

bool IsNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsUsablePath(std::string_view path) {
  // Only absolute paths with no NUL byte are kept. A relative path would resolve against the
  // working folder, and a NUL would end the path early in C calls.
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

// The file's text, or nullopt when it is missing, not a regular file (a FIFO would
// block) or too large.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::error_code ec;
  // With an error_code, a failure gives false instead of throwing; links are followed.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxLibraryFileSize) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof and fail, which are expected here; only bad marks a read error.
  if (file.bad()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::vector<std::string>> ParseLibraryFolders(std::string_view text) {
  TVdfLexer lexer(text);
  const TVdfToken root = lexer.Next();
  // The root must be the name libraryfolders in any case, followed by an opening brace.
  if (root.Kind != vtString || !EqualsNoCase(root.Text, "libraryfolders")) return std::nullopt;
  if (lexer.Next().Kind != vtOpen) return std::nullopt;
  std::vector<std::string> paths;
  // depth counts open braces: 1 inside the root block, 2 inside a numbered library block. Each
  // step reads a key, then a value or an opening brace. For example, "libraryfolders" { "0" {
  // "path" "/mnt/g" "apps" { "440" "1" } } } keeps /mnt/g, while "440" at depth 3 is skipped.
  for (int depth = 1; depth > 0;) {
    const TVdfToken key = lexer.Next();
    if (key.Kind == vtClose) {
      --depth;
      continue;
    }
    // A brace or the end of the text where a key belongs rejects the file. This includes text that
    // ends before depth falls back to 0.
    if (key.Kind != vtString) return std::nullopt;
    TVdfToken value = lexer.Next();
    if (value.Kind == vtOpen) {
      ++depth;
      continue;
    }
    if (value.Kind != vtString) return std::nullopt;
    // Current layout: "N" { "path" "..." }; before 2021: "N" "..." directly.
    const bool isPath =
        (depth == 2 && EqualsNoCase(key.Text, "path")) || (depth == 1 && IsNumber(key.Text));
    if (isPath && IsUsablePath(value.Text)) paths.push_back(std::move(value.Text));
  }
  // Any token after the root's closing brace rejects the whole file.
  if (lexer.Next().Kind != vtEnd) return std::nullopt;
  return paths;
}

std::vector<std::string> SteamRoots(const TEnvironment& env) {
  if (env.Home.empty()) return {};
  const std::string flatpak = env.Home + "/.var/app/com.valvesoftware.Steam/";
  return {env.Home + "/.steam/steam", env.Home + "/.local/share/Steam",
          flatpak + ".local/share/Steam", flatpak + "data/Steam"};
}

std::vector<std::string> SteamLibraries(const TEnvironment& env) {
  const std::vector<std::string> roots = SteamRoots(env);
  // candidates starts with the roots, so they come first in search order, whether or not their
  // file can be read.
  std::vector<std::string> candidates = roots;
  for (const std::string& root : roots) {
    const auto text = ReadSmallFile(root + "/steamapps/libraryfolders.vdf");
    if (!text) continue;
    // A malformed file adds none of its paths, not even those listed before the error.
    if (auto paths = ParseLibraryFolders(*text))
      candidates.insert(candidates.end(), paths->begin(), paths->end());
  }
  // Every root names itself in its own file, and ~/.steam/steam is usually a link to
  // ~/.local/share/Steam.
  return ExistingFoldersOnce(candidates);
}

}  // namespace karvel
