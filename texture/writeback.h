// Writing a picture (and its alpha picture) back into a texture entry of a database.
#pragma once

#include <string>

#include "resdb/resource.h"
#include "texture/textureops.h"

namespace karvel {

// Replaces the level data of the entry's payload with the picture converted to the
// entry's own format (DXT1..DXT5 or raw A8R8G8B8) with a freshly built chain. Only the
// levels of the payload's own level walk are written, each gap and everything else in
// the file keeps its bytes. Every conversion happens before the database's one-time
// backup (".bak") is made and before the first byte is written. Returns true when every
// level was written; false on any failure, with the failure's message shown through
// ops.Messages() (none for a missing picture or an entry that is not a texture).
bool WriteTextureBack(TTextureOps& ops, const std::string& databaseFile,
                      const std::string& pictureFile, const std::string& alphaPictureFile,
                      const TDXResource& resource);

}  // namespace karvel
