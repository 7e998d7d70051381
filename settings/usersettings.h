// The user model: the movement speed, i.e. the factor of the "MoveForwardBackward"
// bindings in [GameInputBindings0] of the player's User.ini. Each binding keeps its sign;
// the magnitude is edited for all of them together.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace karvel {

class TIniBatch;

// What loading found as the first binding's factor.
enum TMoveSpeedState {
  msNone,        // no binding, a binding without a factor, or no file: MoveSpeed is 1
  msRead,        // MoveSpeed is the first binding's factor, without its sign
  msUnreadable,  // the first binding's factor is not a number: MoveSpeed is 0
};

class TUserSettings {};

class TDXUserSettings : public TUserSettings {
 public:
  explicit TDXUserSettings(std::string path);  // MoveSpeed 1, msNone; nothing read
  TDXUserSettings(const TDXUserSettings&) = default;
  TDXUserSettings& operator=(const TDXUserSettings&) = default;

  // Loads the model from path; never fails (the result is never null and error stays
  // empty). A missing file shows the warning "PATH\r\n\r\nFile does not exist. Please run
  // Deus Ex 2 first." and nothing is read; an unreadable first factor shows
  // "Invalid number format".
  static std::unique_ptr<TDXUserSettings> Load(const std::string& path, IMessages& messages,
                                               std::string& error);

  // Called on the new model with the one in force: when MoveSpeed differs (single
  // precision), rewrites the factor of every binding of the action with this speed and the
  // binding's own sign, keeping any text after the factor, in one replacement after the
  // one-time backup. A binding whose value may have been cut when read is left alone
  // (with a warning). No binding: nothing is written. Mind msUnreadable: a page should
  // pass the current speed on unchanged unless the user set one, or every binding
  // would get the slider's idea of 0.
  // False, with one error shown through messages naming the file, when the backup or the
  // write failed; the file is then unchanged.
  bool WriteChanges(const TDXUserSettings& current, IMessages& messages) const;

  // From the listing of [GameInputBindings0]: sets MoveSpeed and the state.
  void ReadMoveSpeed(const std::vector<std::string>& listing, IMessages& messages);
  // Adds the rewritten bindings of the listing to batch; false when there is none.
  bool WriteMoveSpeed(TIniBatch& batch, const std::vector<std::string>& listing,
                      IMessages& messages) const;

  const std::string& Path() const { return FPath; }
  TMoveSpeedState MoveSpeedState() const { return FMoveSpeedState; }

  float MoveSpeed = 1;  // never negative

 private:
  std::string FPath;
  TMoveSpeedState FMoveSpeedState = msNone;
};

// The parts of a binding's value "MoveForwardBackward 1.0 | Walk": whether it is one
// (the value begins with the action as a whole word), the factor text right after the
// action ("" when there is none) and where it lies, so the text after it can be kept.
struct TMoveBinding {
  bool Found = false;
  std::string Factor;
  std::size_t FactorBegin = 0;  // in the value
  std::size_t FactorEnd = 0;
};
TMoveBinding ParseMoveBinding(std::string_view value);

}  // namespace karvel
