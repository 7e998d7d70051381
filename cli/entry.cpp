/*
 * Looks up one entry of a resource database for the texture commands. ExtensionOf picks the
 * database kind from the path. FindTextureEntry then checks the factory, the file, the entry and
 * its kind, in that order, and stops at the first failure with a null result.
 */
#include "cli/entry.h"

#include "platform/paths.h"
#include "resdb/database.h"

namespace karvel::cli {

namespace {

// Only '/' separates folders here: "a.b/file" has its dot before the slash and yields an empty
// extension.
std::string ExtensionOf(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

std::unique_ptr<TDXResource> FindTextureEntry(const std::string& database, const std::string& name,
                                              bool allowRaw, TCliContext& context) {
  const TInfoHeaderFactory factory = InfoHeaderFactoryForExtension(ExtensionOf(database));
  if (!factory) {
    context.Messages.Error(database +
                           ": not a resource database (the extension must be ibd or ibt)");
    return nullptr;
  }
  if (!FileExists(database)) {
    context.Messages.Error(database + ": file not found");
    return nullptr;
  }
  std::unique_ptr<TDXResource> entry = FindResource(database, name, factory, context.Messages);
  if (!entry) {
    context.Messages.Error("\"" + name + "\": no such entry in " + database);
    return nullptr;
  }
  // With allowRaw the message names kinds 1 to 6 and adds raw; without it, kinds 1 to 5.
  if (!IsTextureKind(entry->Kind) && !(allowRaw && entry->Kind == rkRaw)) {
    context.Messages.Error("\"" + entry->Name + "\" is not a texture of kinds " +
                           (allowRaw ? "1 to 6" : "1 to 5") + " (DXT1 to DXT5" +
                           (allowRaw ? ", raw" : "") + ")");
    return nullptr;
  }
  return entry;
}

}  // namespace karvel::cli
