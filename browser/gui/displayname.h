// Entry names are 8-bit Windows text: shown decoded as windows-1252, kept as bytes.
#pragma once

#include <QString>
#include <string>

#include "platform/windows1252.h"

namespace karvel {

inline QString DisplayName(const std::string& bytes) {
  return QString::fromStdString(Windows1252ToUtf8(bytes));
}

}  // namespace karvel
