// Helpers shared by Pixwell's picture readers.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "pixwell/picture.h"

namespace pixwell {

inline TPictureResult PictureFailure(TPictureError error, std::string reason) {
  TPictureResult result;
  result.Error = error;
  result.Reason = std::move(reason);
  return result;
}

// Empty when both sides are usable, otherwise the failure to return. kind names the file
// kind in the reason ("BMP").
inline TPictureResult CheckSides(std::uint64_t width, std::uint64_t height, const char* kind) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) {
    return PictureFailure(peInvalidData,
                          std::string(kind) + " picture has a zero side (" + size + ")");
  }
  if (width > kMaxTextureSide || height > kMaxTextureSide) {
    return PictureFailure(peTooLarge, std::string(kind) + " picture of " + size +
                                          " is larger than " + std::to_string(kMaxTextureSide) +
                                          " texels a side");
  }
  return {};
}

// Runs a reader, turning a failed allocation into a result: no exception leaves Pixwell.
template <class TRead>
TPictureResult GuardAllocation(TRead&& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return PictureFailure(peOutOfMemory, "not enough memory to load the picture");
  }
}

}  // namespace pixwell
