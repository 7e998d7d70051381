// Pieces shared by the staging, bitmap, write-back and command-line tests: a private
// cache folder for the staging files, and databases of generated texture entries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "platform/environment.h"
#include "texture/payload.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::test {

// Points the cache folder into a temporary folder for the length of a test and removes
// the staging files afterwards.
class TCacheScope {
 public:
  TCacheScope() : FSaved(CurrentEnvironment()) {
    TEnvironment env = FSaved;
    env.XdgCacheHome = FDir / "cache";
    SetCurrentEnvironment(env);
  }
  ~TCacheScope() {
    RemoveStagingFiles();
    SetCurrentEnvironment(FSaved);
  }
  TCacheScope(const TCacheScope&) = delete;
  TCacheScope& operator=(const TCacheScope&) = delete;
  std::string Folder() const { return FDir / "cache/karvel/"; }

 private:
  TTempDir FDir;
  TEnvironment FSaved;
};

struct TTextureEntry {
  std::string Name;
  std::uint32_t FormatCode;
  std::uint32_t Width, Height;
  samplegame::TPattern Pattern = samplegame::ptBricks;
  samplegame::TAlphaShape Alpha = samplegame::asSoft;
};

inline samplegame::TPicture PictureOf(const TTextureEntry& e) {
  return samplegame::MakePicture(e.Pattern, e.Alpha, e.Width, e.Height, 7);
}

// A Deus Ex 2 database of the entries, payloads back to back after the index.
inline void WriteTextureDatabase(const std::string& path, const std::vector<TTextureEntry>& list) {
  std::vector<samplegame::TSampleEntry> entries;
  for (const TTextureEntry& e : list)
    entries.push_back({e.Name, samplegame::BuildTexturePayload(e.FormatCode, PictureOf(e))});
  std::string error;
  ASSERT_TRUE(samplegame::WriteDatabase(path, samplegame::kDX2HeaderSize, entries, &error))
      << error;
}

}  // namespace karvel::test
