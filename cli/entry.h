// Finding one entry of a database for the texture commands (info, export, import).
#pragma once

#include <memory>
#include <string>

#include "cli/commands.h"
#include "resdb/resource.h"

namespace karvel::cli {

// The first entry named name (any letter case), as the window's FindResource finds it,
// when its kind is one the command takes: kinds 1 to 5, and 6 as well with allowRaw.
// Otherwise null after a message naming the entry (or the database) on the error stream.
std::unique_ptr<TDXResource> FindTextureEntry(const std::string& database, const std::string& name,
                                              bool allowRaw, TCliContext& context);

}  // namespace karvel::cli
