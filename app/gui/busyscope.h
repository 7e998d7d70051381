// Marks the window busy for the lifetime of one operation; the busy state is cleared on
// every way out, an escaping error included.
#pragma once

#include "app/gui/mainform.h"

namespace karvel {

class TBusyScope {
 public:
  explicit TBusyScope(TMainForm& form) : FForm(form) { FForm.SetBusy(true); }
  ~TBusyScope() { FForm.SetBusy(false); }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  TMainForm& FForm;
};

}  // namespace karvel
