// One Apply over the three models.
#include "settings/models.h"

namespace karvel {
namespace {

// Writes one new model against the current one; on success it becomes current.
template <class T>
bool WriteOne(std::unique_ptr<T>& current, std::unique_ptr<T> next, IMessages& messages) {
  if (!current || !next) return true;
  if (!next->WriteChanges(*current, messages)) return false;
  current = std::move(next);
  return true;
}

}  // namespace

bool WriteSettingsChanges(std::unique_ptr<TDXUISettings>& ui,
                          std::unique_ptr<TDXDefaultSettings>& defaults,
                          std::unique_ptr<TDXUserSettings>& user,
                          std::unique_ptr<TDXUISettings> newUI,
                          std::unique_ptr<TDXDefaultSettings> newDefaults,
                          std::unique_ptr<TDXUserSettings> newUser, IMessages& messages) {
  return WriteOne(ui, std::move(newUI), messages) &&
         WriteOne(defaults, std::move(newDefaults), messages) &&
         WriteOne(user, std::move(newUser), messages);
}

}  // namespace karvel
