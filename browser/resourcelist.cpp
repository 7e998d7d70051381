/*
 * Maps the flat entry list to the view's rows under a filter, and lists a folder's database files.
 * Each row function walks the list in file order, skipping null entries and those the filter
 * hides, so a row number means the same in VisibleResourceCount, VisibleResourceAt and
 * FindVisibleResource. Each call is a linear scan of the whole list. The database helpers match
 * extensions without regard to letter case and return sorted stems.
 */
#include "browser/resourcelist.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/paths.h"

namespace karvel {

bool IsVisible(const TDXResource& resource, int filter) {
  // Any filter value other than rfTextures shows every entry.
  return filter != rfTextures || IsTextureKind(resource.Kind);
}

int VisibleResourceCount(const TResourceList& resources, int filter) {
  return static_cast<int>(std::count_if(resources.begin(), resources.end(), [&](const auto& r) {
    return r && IsVisible(*r, filter);
  }));
}

TDXResource* VisibleResourceAt(const TResourceList& resources, int filter, int row) {
  // Negative rows give null at once; rows at or past the visible count fall through the loop to
  // null.
  if (row < 0) return nullptr;
  int seen = 0;
  for (const auto& resource : resources) {
    if (!resource || !IsVisible(*resource, filter)) continue;
    // With entries A (texture), B (not a texture), C (texture) under rfTextures, row 1 skips B and
    // returns C.
    if (seen == row) return resource.get();
    ++seen;
  }
  return nullptr;
}

int FindVisibleResource(const TResourceList& resources, int filter, const std::string& name) {
  int seen = 0;
  for (const auto& resource : resources) {
    if (!resource || !IsVisible(*resource, filter)) continue;
    if (resource->Name == name) return seen;
    ++seen;
  }
  return -1;
}

std::string ResourceTypeText(const TDXResource& resource) {
  switch (resource.Kind) {
    case rkUnknown: {
      char text[32];
      // The buffer fits the 20 characters of "unknown (0x", eight hex digits and ")" plus the
      // terminator.
      std::snprintf(text, sizeof text, "unknown (0x%08x)", resource.FormatCode);
      return text;
    }
    case rkDXT1:
      return "dxt1";
    case rkDXT2:
      return "dxt2";
    case rkDXT3:
      return "dxt3";
    case rkDXT4:
      return "dxt4";
    case rkDXT5:
      return "dxt5";
    case rkRaw:
      return "raw (A8R8G8B8)";
    case rkMLBReference:
      return "MLB reference";
    default:
      return "";
  }
}

namespace {

bool EndsWithExtension(const std::string& name, const std::string& ext) {
  // The name must be longer than ext to leave room for the dot: with ext "ibd", "a.ibd" puts the
  // dot at index 1.
  if (name.size() < ext.size() + 1) return false;
  const std::size_t dot = name.size() - ext.size() - 1;
  if (name[dot] != '.') return false;
  return std::equal(ext.begin(), ext.end(), name.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
                    [](char a, char b) {
                      // Casting to unsigned char keeps std::tolower defined for bytes above 127.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

std::vector<std::string> ListDatabaseNames(const std::string& folder, const std::string& ext) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec);
  // The error_code constructor turns a missing or unreadable folder into an empty list instead of
  // an exception.
  if (ec) return names;
  for (const auto& entry : it) {
    const std::string file = entry.path().filename().string();
    if (!EndsWithExtension(file, ext)) continue;
    // Cutting at the first dot lists "map.v2.ibd" as "map".
    names.push_back(file.substr(0, file.find('.')));
  }
  // The file system's own order is arbitrary on Linux; a sorted chooser is what a user
  // expects to scan.
  std::sort(names.begin(), names.end());
  return names;
}

std::string DatabasePath(const std::string& folder, const std::string& name,
                         const std::string& ext) {
  // The folder is joined as it stands, so it must end with a separator to name a file inside it.
  return ResolveCaseInsensitive(folder + name + "." + ext);
}

}  // namespace karvel
