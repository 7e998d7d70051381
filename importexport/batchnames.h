// The names a batch file gives, checked and turned into what the game's files hold.
// A batch file comes from anyone: its names must not reach outside the batch file's
// folder (pictures) or the game's database folder (databases).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "resdb/database.h"
#include "resdb/resource.h"

namespace karvel {

// UTF-8 text as windows-1252 bytes, the encoding of entry names in a database. None
// when the text is not valid UTF-8 or holds a character windows-1252 cannot write.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// A database name must be a plain base name: no '/' or '\', and not "." or "..".
bool IsPlainBaseName(std::string_view name);

struct TBatchImagePaths {
  std::string Picture;  // "" when the image name was refused or empty
  std::string Alpha;    // the alpha picture's path by the naming rule
  std::string Problem;  // why the image name was refused, for a message; "" otherwise
};

// The picture named by imageName (trimmed; backslashes read as '/'), relative to
// baseFolder (ending in '/'), found without regard to letter case inside that folder.
// An absolute name, or one whose ".." parts lead out of the folder, is refused with a
// Problem naming it. An empty name gives empty paths and no Problem.
TBatchImagePaths ResolveBatchImage(const std::string& baseFolder, std::string_view imageName);

// The entry named name (windows-1252 bytes) in the database at path: the first whose
// name matches exactly, else the first, in file order, that matches without regard to
// ASCII case; classified. Null when none. A file that cannot be opened shows
// "Error: cannot open PATH for reading." and gives null.
std::unique_ptr<TDXResource> FindBatchResource(const std::string& path, const std::string& name,
                                               const TInfoHeaderFactory& newInfoHeader,
                                               IMessages& messages);

}  // namespace karvel
