// The message-box interface: the window shows Qt boxes, karvel-cli prints, tests record.
// Core code reports to the user only through this interface.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace karvel {

enum TMsgKind { mkError, mkWarning, mkInformation, mkConfirmation, mkPlain };

class IMessages {
 public:
  virtual ~IMessages() = default;
  // Shows text modally. Returns true for OK or Yes; only a confirmation can answer false.
  virtual bool Show(TMsgKind kind, const std::string& text) = 0;

  void Error(const std::string& text) { Show(mkError, text); }
  void Warning(const std::string& text) { Show(mkWarning, text); }
  void Information(const std::string& text) { Show(mkInformation, text); }
  void Plain(const std::string& text) { Show(mkPlain, text); }
  bool Confirm(const std::string& text) { return Show(mkConfirmation, text); }
};

// Console: every message goes to err, so that the result lines a command prints on its
// own output stay apart from them: errors as "error: TEXT", warnings as "warning: TEXT",
// the rest as the text. A confirmation is answered with ConfirmAnswer (scripts cannot be
// asked). out is not written; it is taken so that callers name both streams.
class TConsoleMessages final : public IMessages {
 public:
  TConsoleMessages(std::ostream& /*out*/, std::ostream& err, bool confirmAnswer = false)
      : FErr(err), FConfirmAnswer(confirmAnswer) {}
  bool Show(TMsgKind kind, const std::string& text) override;

 private:
  std::ostream& FErr;
  bool FConfirmAnswer;
};

// Records every message; answers confirmations with ConfirmAnswer.
class TRecorderMessages final : public IMessages {
 public:
  bool Show(TMsgKind kind, const std::string& text) override {
    Shown.emplace_back(kind, text);
    return kind == mkConfirmation ? ConfirmAnswer : true;
  }
  std::vector<std::pair<TMsgKind, std::string>> Shown;
  bool ConfirmAnswer = true;
};

}  // namespace karvel
