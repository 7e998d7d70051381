// The three settings models of Deus Ex 2 and the write of one Apply.
#pragma once

#include <memory>

#include "platform/messages.h"
#include "settings/defaultsettings.h"
#include "settings/uisettings.h"
#include "settings/usersettings.h"

namespace karvel {

// One Apply: each new model writes its changes against the current one, in the order
// HUD, engine, user; every model that wrote becomes current (the old one is dropped), so
// the next Apply compares against what is on disk. Stops at the first file that fails
// (its error shown through messages): later files are not touched, their current models
// stay, and the result is false. A pair with a null model is passed over.
bool WriteSettingsChanges(std::unique_ptr<TDXUISettings>& ui,
                          std::unique_ptr<TDXDefaultSettings>& defaults,
                          std::unique_ptr<TDXUserSettings>& user,
                          std::unique_ptr<TDXUISettings> newUI,
                          std::unique_ptr<TDXDefaultSettings> newDefaults,
                          std::unique_ptr<TDXUserSettings> newUser, IMessages& messages);

}  // namespace karvel
