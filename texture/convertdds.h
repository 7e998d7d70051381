// Pictures to DDS files: the picture loaded with its full chain rebuilt, compressed
// (DXT1 by default) and saved beside it.
#pragma once

#include <cstdint>
#include <string>

#include "pixwell/engine.h"
#include "texture/textureops.h"

namespace karvel {

// The picture's name with its last extension replaced by ".dds" ("wall.old.bmp" ->
// "wall.old.dds"); a name without extension gets ".dds" appended. A dot in a folder
// name is not an extension.
std::string DdsNameFor(const std::string& path);

// Writes outputFile as a texture of the picture's size and full chain in format (DXT1
// to DXT5 or A8R8G8B8). False when the picture is no regular file once links are
// followed (no message: it counts as missing), when outputFile is the picture itself (an
// error naming it; the picture is untouched), when it cannot be loaded (the load's
// message) or a step fails; an existing output file is replaced only by a complete one.
// At most the picture's texture and one A8R8G8B8 copy or the output are held at once;
// the output is written level by level.
bool ConvertBmpToDds(TTextureOps& ops, const std::string& pictureFile,
                     const std::string& outputFile, std::uint32_t format = pixwell::D3DFMT_DXT1);

}  // namespace karvel
