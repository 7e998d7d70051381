// The resource list without a window: which entries are visible under the filter, the
// entry of a row, the type text of an entry, the databases of the game's folder.
#pragma once

#include <string>
#include <vector>

#include "resdb/resource.h"

namespace karvel {

enum TResourceFilter { rfShowAll = 0, rfTextures = 1 };

bool IsVisible(const TDXResource& resource, int filter);
int VisibleResourceCount(const TResourceList& resources, int filter);
// The row-th visible entry, counted from 0 in file order; null past the end.
TDXResource* VisibleResourceAt(const TResourceList& resources, int filter, int row);
// Row of the first visible entry whose name equals name exactly; -1 when none.
int FindVisibleResource(const TResourceList& resources, int filter, const std::string& name);

// Type column text of an entry: "dxt1" to "dxt5", "raw (A8R8G8B8)", "MLB reference",
// "unknown (0x%08x)" with the format code; "" for a kind above 7.
std::string ResourceTypeText(const TDXResource& resource);

// Names for the chooser: every directory entry of folder whose name ends in "." + ext
// (letter case ignored), cut at its first ".", sorted. Empty when the folder is missing.
std::vector<std::string> ListDatabaseNames(const std::string& folder, const std::string& ext);

// folder + name + "." + ext, resolved without regard to case as Wine would.
std::string DatabasePath(const std::string& folder, const std::string& name,
                         const std::string& ext);

}  // namespace karvel
