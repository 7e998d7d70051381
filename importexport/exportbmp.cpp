/*
 * Writes a staged texture out as pictures: a BMP colour and alpha pair, or one PNG when the file
 * name ends in ".png" in any letter case. Both paths build bitmaps from the staged preview file
 * through a builder that returns 1 on success, and they add one error text for each picture not
 * written. SettingFolderOf gives the folder part of a chosen file.
 */
#include "importexport/exportbmp.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "texture/bitmap.h"
#include "texture/pngwrite.h"

namespace karvel {

namespace {

using TBuilder = int (*)(TTextureOps&, const std::string&, std::unique_ptr<TBitmap32>&,
                         TPreviewInfo*);

// Builds one bitmap with the given builder and saves it; each failure adds one error that names
// the file.
bool WritePicture(TTextureOps& ops, TBuilder build, const std::string& previewFile,
                  const std::string& file, std::vector<std::string>& errors) {
  std::unique_ptr<TBitmap32> bitmap;
  if (build(ops, previewFile, bitmap, nullptr) != 1 || !bitmap) {
    errors.push_back(file + " was not written: the staged texture could not be read");
    return false;
  }
  std::string reason;
  if (!bitmap->SaveToFile(file, reason)) {
    errors.push_back(file + " was not written: " + reason);
    return false;
  }
  return true;
}

}  // namespace

TExportResult ExportBitmapPair(TTextureOps& ops, const std::string& previewFile,
                               const std::string& file) {
  TExportResult result;
  result.ColourWritten = WritePicture(ops, &BuildColourBitmap, previewFile, file, result.Errors);
  // The alpha picture is tried even when the colour one failed, so both errors are reported.
  result.AlphaWritten =
      WritePicture(ops, &BuildAlphaBitmap, previewFile, AlphaFileName(file), result.Errors);
  return result;
}

bool IsPngFileName(const std::string& file) {
  constexpr std::string_view kPng = ".png";
  return file.size() >= kPng.size() &&
         std::equal(kPng.begin(), kPng.end(), file.end() - kPng.size(), [](char a, char b) {
           // Only the file's byte is lowered, since ".png" is already lower case: "a.PNG" matches.
           return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
         });
}

TExportResult ExportPictures(TTextureOps& ops, const std::string& previewFile,
                             const std::string& file) {
  if (!IsPngFileName(file)) return ExportBitmapPair(ops, previewFile, file);
  TExportResult result;
  std::unique_ptr<TBitmap32> bitmap;
  std::string reason;
  if (BuildColourBitmap(ops, previewFile, bitmap, nullptr) != 1 || !bitmap)
    result.Errors.push_back(file + " was not written: the staged texture could not be read");
  else if (!SavePngFile(*bitmap, file, reason))
    result.Errors.push_back(file + " was not written: " + reason);
  else
    result.ColourWritten = true;
  return result;
}

// Example: "/a/b.bmp" gives "/a", "/b.bmp" gives "/", and "b.bmp" gives "".
std::string SettingFolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return "";
  // The root keeps its separator: an empty value would read back as no folder at all.
  return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace karvel
