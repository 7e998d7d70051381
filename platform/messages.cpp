#include "platform/messages.h"

#include <ostream>

namespace karvel {

bool TConsoleMessages::Show(TMsgKind kind, const std::string& text) {
  switch (kind) {
    case mkError: {
      // Window texts often begin with their own "Error: "; one label is enough here.
      const bool labelled = text.rfind("Error: ", 0) == 0;
      FErr << "error: " << (labelled ? text.substr(7) : text) << '\n';
      return true;
    }
    case mkWarning:
      FErr << "warning: " << text << '\n';
      return true;
    case mkConfirmation:
      FErr << text << (FConfirmAnswer ? " [yes]" : " [no]") << '\n';
      return FConfirmAnswer;
    case mkInformation:
    case mkPlain:
      break;
  }
  FErr << text << '\n';
  return true;
}

}  // namespace karvel
