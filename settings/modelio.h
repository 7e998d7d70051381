// Steps that the three models share when they load and write their files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "settings/inifile.h"

namespace karvel::settingsio {

// The listing of a section in text (one read of the file for the whole load).
std::vector<std::string> Listing(std::string_view text, std::string_view section);

// An integer value of the listing; nullopt with error set (the conversion's message,
// the key and the file) when it is missing or not an integer.
std::optional<std::int32_t> ReadInteger(std::string_view value, std::string_view key,
                                        const std::string& path, std::string& error);

// Backs the file up once and writes the batch in one replacement, clearing the read-only
// bit only then. With an empty batch the backup is still attempted but its failure does
// not matter: nothing is written. False, with one error shown, when the backup or the
// write failed; the file is unchanged then.
bool WriteWithBackup(const std::string& path, const TIniBatch& batch, IMessages& messages);

}  // namespace karvel::settingsio
