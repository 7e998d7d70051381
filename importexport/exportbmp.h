// The export's file work: the colour and alpha BMP pictures of a staged texture (or one
// RGBA PNG), and the
// folder that the next export (or import) offers.
#pragma once

#include <string>
#include <vector>

#include "texture/textureops.h"

namespace karvel {

struct TExportResult {
  bool ColourWritten = false;
  bool AlphaWritten = false;
  std::vector<std::string> Errors;  // one line for each picture not written, naming it
  bool WroteAnything() const { return ColourWritten || AlphaWritten; }
};

// Writes the staged texture's colour picture to file and its alpha picture to
// AlphaFileName(file), both 32-bit BMP through a temporary file and a rename. Each is
// tried whatever became of the other. Shows no message.
TExportResult ExportBitmapPair(TTextureOps& ops, const std::string& previewFile,
                               const std::string& file);

// Whether file names a PNG picture: its name ends in ".png", in any letter case.
bool IsPngFileName(const std::string& file);

// The export of a chosen file name: one RGBA PNG holding colour and alpha when the name
// is a PNG name (no alpha picture then), else ExportBitmapPair. Shows no message.
TExportResult ExportPictures(TTextureOps& ops, const std::string& previewFile,
                             const std::string& file);

// The folder of a chosen file without its trailing '/' ("/art/wall.bmp" -> "/art"), as
// the tool settings keep it; "/" for a file in the root, "" for a name without folder.
std::string SettingFolderOf(const std::string& file);

}  // namespace karvel
