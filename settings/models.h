// The three settings models of Deus Ex 2. They are filled in with the Settings page; the
// profile and the window already own them.
#pragma once

namespace karvel {

class TDXUISettings {};
class TDXDefaultSettings {};
class TDXUserSettings {};

}  // namespace karvel
