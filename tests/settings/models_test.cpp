// The three settings models over fixture files: what they load, and that a write-back
// changes exactly the bytes it must.
#include "settings/models.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/lockedfolder.h"
#include "common/tempdir.h"
#include "settings/inifile.h"
#include "tools/samplegame/contents.h"

namespace karvel {
namespace {

using test::ReadFile;
using test::TTempDir;

// Reads a fixture from the settings folder under the path in the KARVEL_TEST_DATA macro.
std::string Fixture(const std::string& name) {
  return ReadFile(std::string(KARVEL_TEST_DATA) + "/settings/" + name);
}

// A game folder with the three fixture files under their game names.
struct TGameFiles {
  // Temp is declared first because members are initialized in declaration order, so it exists
  // before the members below write into it. Each string then holds the full path of the file
  // written.
  TTempDir Temp;
  std::string UI = Temp.Write("System/DX2UI.ini", Fixture("DX2UI.ini"));
  std::string Default = Temp.Write("System/Default.ini", Fixture("Default.ini"));
  std::string User = Temp.Write("Documents/User.ini", Fixture("User.ini"));
};

// Loads a model of type T and fails the test unless Load returned a model and left error empty.
// The result can still be null, so callers ASSERT on it.
template <class T>
std::unique_ptr<T> LoadOk(const std::string& path, TRecorderMessages& messages) {
  std::string error;
  auto model = T::Load(path, messages, error);
  EXPECT_TRUE(model) << error;
  EXPECT_TRUE(error.empty()) << error;
  return model;
}

// Gives 0 when stat fails, because the record starts zeroed. Tests use it to tell an untouched
// file, which keeps its inode, from a replaced one.
ino_t Inode(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

// HUD

TEST(UISettings, LoadsFlagsAndCustomDatalink) {
  TGameFiles game;
  TRecorderMessages messages;
  const auto ui = LoadOk<TDXUISettings>(game.UI, messages);
  ASSERT_TRUE(ui);
  EXPECT_FALSE(ui->Reticle);  // NOT
  EXPECT_TRUE(ui->Compass);   // "active", the first of two keys
  EXPECT_TRUE(ui->HealthBar);
  EXPECT_FALSE(ui->Ammo);          // "yes"
  EXPECT_FALSE(ui->BioEnergyBar);  // no section
  EXPECT_TRUE(ui->InnerFrame);     // "ACTIVE"
  // 300 and 50 match neither the default place nor the bottom place, so the mode reads as custom.
  EXPECT_EQ(ui->DatalinkMode, dlmCustom);
  EXPECT_EQ(ui->DatalinkX, 300);
  EXPECT_EQ(ui->DatalinkY, 50);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(UISettings, WriteBackChangesOnlyTheDifferences) {
  TGameFiles game;
  TRecorderMessages messages;
  const auto ui = LoadOk<TDXUISettings>(game.UI, messages);
  // WriteChanges gets the loaded model as the old state and must write only the fields in which
  // next differs from it.
  TDXUISettings next(*ui);
  next.Reticle = true;
  next.Compass = false;
  next.BioEnergyBar = true;  // a section the file lacks goes at its end
  next.DatalinkMode = dlmDefault;
  ASSERT_TRUE(next.WriteChanges(*ui, messages));
  EXPECT_EQ(ReadFile(game.UI), Fixture("DX2UI.changed.ini"));
  // Before writing, the original bytes are kept in a .bak file beside it.
  EXPECT_EQ(ReadFile(game.UI + ".bak"), Fixture("DX2UI.ini"));
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(UISettings, DatalinkModesWriteTheirPlace) {
  struct TCase {
    const char* Name;
    const char* Before;  // Pos_X, Pos_Y of the file
    TDatalinkMode Mode;
    int X, Y;
    const char* After;  // "" when the file must not be written
  };
  // Each case loads a file at the Before place, sets the new mode and position, and expects either
  // the After place or no write. Per the table, the default mode writes 198,90 and the bottom mode
  // writes 10,400, whatever X and Y were set to.
  const TCase cases[] = {
      {"default over default", "198\r\nPos_Y=90", dlmDefault, 198, 90, ""},
      {"custom to default", "300\r\nPos_Y=50", dlmDefault, 300, 50, "198\r\nPos_Y=90"},
      {"custom to bottom", "300\r\nPos_Y=50", dlmBottom, 300, 50, "10\r\nPos_Y=400"},
      {"custom moved down", "300\r\nPos_Y=50", dlmCustom, 300, 60, "300\r\nPos_Y=60"},
      {"default to custom", "198\r\nPos_Y=90", dlmCustom, 300, 50, "300\r\nPos_Y=50"},
      {"default with Y 100 is custom", "198\r\nPos_Y=100", dlmCustom, 198, 100, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir temp;
    // Before and After hold only the text after Pos_X=, so head plus either one is the whole file.
    const std::string head = "[DatalinkWindow.TimeDelayedTextWindow]\r\nPos_X=";
    const std::string path = temp.Write("DX2UI.ini", head + c.Before + "\r\n");
    TRecorderMessages messages;
    const auto ui = LoadOk<TDXUISettings>(path, messages);
    ASSERT_TRUE(ui);
    TDXUISettings next(*ui);
    next.DatalinkMode = c.Mode;
    next.DatalinkX = c.X;
    next.DatalinkY = c.Y;
    const ino_t before = Inode(path);
    ASSERT_TRUE(next.WriteChanges(*ui, messages));
    // An empty After means no write, checked by the inode staying the same.
    if (*c.After == '\0') {
      EXPECT_EQ(Inode(path), before);
    } else {
      EXPECT_EQ(ReadFile(path), head + c.After + "\r\n");
    }
  }
}

TEST(UISettings, UnloadableFilesSayWhy) {
  TTempDir temp;
  TRecorderMessages messages;
  std::string error;
  // A missing file fails to load, and the error is the read-only message with the path.
  EXPECT_FALSE(TDXUISettings::Load(temp / "DX2UI.ini", messages, error));
  EXPECT_EQ(error, "Could not switch off read-only attribute on: " + temp / "DX2UI.ini");
  const std::string path = temp.Write("DX2UI.ini", "[Compass]\r\nActive=Active\r\n");
  // With no datalink section, Pos_X reads as an empty string that is no integer; the error quotes
  // the value and names the key.
  EXPECT_FALSE(TDXUISettings::Load(path, messages, error));  // no datalink section
  EXPECT_NE(error.find("'' is not a valid integer value"), std::string::npos) << error;
  EXPECT_NE(error.find("Pos_X"), std::string::npos) << error;
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(UISettings, ReadOnlyIsClearedOnlyWhenWriting) {
  TGameFiles game;
  chmod(game.UI.c_str(), 0444);
  TRecorderMessages messages;
  const auto ui = LoadOk<TDXUISettings>(game.UI, messages);
  struct stat info {};
  stat(game.UI.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0444u);  // loading leaves the protection alone
  ASSERT_TRUE(TDXUISettings(*ui).WriteChanges(*ui, messages));  // nothing to write
  stat(game.UI.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  TDXUISettings next(*ui);
  next.Ammo = true;
  // If the write fails, the first message shown is printed.
  ASSERT_TRUE(next.WriteChanges(*ui, messages)) << messages.Shown.at(0).second;
  stat(game.UI.c_str(), &info);
  // The write cleared read-only and left mode 0644.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // True is written as Active under [Ammo].
  EXPECT_NE(ReadFile(game.UI).find("[Ammo]\r\nActive=Active\r\n"), std::string::npos);
}

// Engine

TEST(DefaultSettings, LoadsValuesAndFontMappings) {
  TGameFiles game;
  TRecorderMessages messages;
  const auto def = LoadOk<TDXDefaultSettings>(game.Default, messages);
  ASSERT_TRUE(def);
  EXPECT_TRUE(messages.Shown.empty());
  EXPECT_EQ(def->CacheSize, 32);  // the comment after ';' is no part of the number
  EXPECT_TRUE(def->DetailTextures);
  EXPECT_FALSE(def->Trilinear);
  EXPECT_TRUE(def->VolumetricLighting);
  EXPECT_FALSE(def->ManualRefreshRate);
  EXPECT_EQ(def->RefreshRate, 60);
  EXPECT_EQ(def->MouseLagThreshold, 3);
  EXPECT_EQ(def->Anisotropy, 2);
  EXPECT_TRUE(def->Overbright);
  EXPECT_EQ(def->Gamma, 1.2f);  // "1,2"
  EXPECT_EQ(def->HUDFieldOfView, 65);
  EXPECT_EQ(def->BarkDelay, 4.9f);
  EXPECT_TRUE(def->IntroMoviesShown);
  EXPECT_EQ(def->IntroMovieList, "Legal.bik;Logo.bik");
  EXPECT_EQ(def->TurretGamma, 1.5f);
  EXPECT_FALSE(def->DirectMenuToggle);  // "menuback": the comparison is exact

  // Taken: names with "__d" not beginning with lower-case "font", each once.
  struct TFont {
    const char* Name;
    const char* Font;
    float Scale, Leading;
    bool Writable;
  };
  // Expected in file order. A fourth field or a missing leading still loads the entry, with
  // leading 0 in the second case, but marks it not writable.
  const TFont fonts[] = {
      {"HudFont12__d", "Tahoma", 1.0f, 0.9f, true},
      {"SmallFont10__d", "Verdana", 0.55f, 0.75f, true},  // runs of commas as one
      {"FontTitle__d", "Arial Black", 1.0f, 1.0f, true},
      {"Convo__d", "Georgia", 0.7f, 0.9f, false},  // a fourth field
      {"Help__d", "Georgia", 0.7f, 0.0f, false},   // no leading
  };
  // FontTitle__d counts because only a lower-case "font" start excludes a name.
  ASSERT_EQ(def->FontCount(), 5);
  for (int i = 0; i < def->FontCount(); ++i) {
    const TDXFontInstance& f = def->FontAt(i);
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(f.Name, fonts[i].Name);
    EXPECT_EQ(f.Font, fonts[i].Font);
    EXPECT_EQ(f.Scale, fonts[i].Scale);
    EXPECT_EQ(f.Leading, fonts[i].Leading);
    EXPECT_EQ(f.Writable, fonts[i].Writable);
  }
}

// A factor that fits as read but not as written with two decimals is never written: the
// next load would no longer take the entry as its own (found by fuzzing).
TEST(DefaultSettings, AFactorTooLongOnceWrittenIsNotWritable) {
  // The mappings come from a listing passed in directly rather than one read from the file.
  TDXDefaultSettings def("Default.ini");
  def.ReadFontMappings({"HudFont12__d=Tahoma,1,3333333333330.9", "Small__d=Verdana,0.55,0.75"});
  ASSERT_EQ(def.FontCount(), 2);
  EXPECT_FALSE(def.FontAt(0).Writable);
  EXPECT_TRUE(def.FontAt(1).Writable);
}

// Changes the engine file twice: intro movies off, menu toggle on and some values; then
// back, after the player rebound one of the toggle's keys by hand.
TEST(DefaultSettings, WriteBackAndSwitchBack) {
  TGameFiles game;
  TRecorderMessages messages;
  const auto def = LoadOk<TDXDefaultSettings>(game.Default, messages);
  ASSERT_TRUE(def);
  // next starts as a copy of the loaded model; Default.changed.ini holds the exact bytes the write
  // must give.
  TDXDefaultSettings next(*def);
  next.CacheSize = 64;
  next.Gamma = 1.3f;
  next.IntroMoviesShown = false;
  next.DirectMenuToggle = true;
  next.FontAt(1).Scale = 0.6f;
  EXPECT_EQ(def->FontAt(1).Scale, 0.55f);  // the copy has its own entries
  ASSERT_TRUE(next.WriteChanges(*def, messages));
  EXPECT_EQ(ReadFile(game.Default), Fixture("Default.changed.ini"));
  EXPECT_EQ(ReadFile(game.Default + ".bak"), Fixture("Default.ini"));

  std::string text = ReadFile(game.Default);
  const std::string mine = "N=ToggleDataVaultWindow\r\n";
  text.replace(text.find(mine), mine.size(), "N=OpenMap\r\n");  // the player's own binding
  // Writes the edited text straight to disk, so the next load sees the binding the player changed.
  test::WriteFile(game.Default, text);
  const auto changed = LoadOk<TDXDefaultSettings>(game.Default, messages);
  ASSERT_TRUE(changed);
  EXPECT_FALSE(changed->IntroMoviesShown);
  EXPECT_EQ(changed->IntroMovieList, "Legal.bik;Logo.bik");  // from the parked key
  EXPECT_TRUE(changed->DirectMenuToggle);
  TDXDefaultSettings back(*changed);
  back.IntroMoviesShown = true;
  back.DirectMenuToggle = false;
  // Switching back must keep the player's own binding, per Default.reverted.ini.
  ASSERT_TRUE(back.WriteChanges(*changed, messages));
  EXPECT_EQ(ReadFile(game.Default), Fixture("Default.reverted.ini"));
  // The second write leaves the existing backup alone: it still holds the original fixture, not
  // the text from after the first write.
  EXPECT_EQ(ReadFile(game.Default + ".bak"), Fixture("Default.ini"));
  EXPECT_TRUE(messages.Shown.empty());
}

// An empty movie list with no parked key loads as movies off with an empty list. Writing an
// unchanged copy still adds an empty ShortIntroMovies__d_bak right after LoadingMovie.
TEST(DefaultSettings, EmptyIntroMoviesWithoutParkedList) {
  TTempDir temp;
  std::string text = Fixture("Default.ini");
  const std::string movies = "ShortIntroMovies__d=Legal.bik;Logo.bik\r\n";
  text.replace(text.find(movies), movies.size(), "ShortIntroMovies__d=\r\n");
  const std::string path = temp.Write("Default.ini", text);
  TRecorderMessages messages;
  const auto def = LoadOk<TDXDefaultSettings>(path, messages);
  ASSERT_TRUE(def);
  EXPECT_FALSE(def->IntroMoviesShown);
  EXPECT_EQ(def->IntroMovieList, "");
  ASSERT_TRUE(TDXDefaultSettings(*def).WriteChanges(*def, messages));
  EXPECT_NE(ReadFile(path).find("LoadingMovie=Loading.bik\r\nShortIntroMovies__d_bak=\r\n"),
            std::string::npos);
}

TEST(DefaultSettings, ValuesThatCannotBeReadOrKept) {
  // Error is the expected start of the load error, and "" when loading must succeed; Message is
  // the one message shown, if any.
  struct TCase {
    const char* Name;
    const char* From;
    const char* To;
    const char* Error;  // "" when loading goes on
    const char* Message;
  };
  // The cache-size case renames the key, so CacheSizeMegs is missing and reads as empty. A bad
  // gamma is reported as a message while loading goes on.
  const TCase cases[] = {
      {"refresh rate not a number", "ManualRefreshRateHz=60", "ManualRefreshRateHz=60 Hz",
       "'60 Hz' is not a valid integer value (\"ManualRefreshRateHz\"", ""},
      {"cache size missing", "CacheSizeMegs=32 ; raise to 64 with 512 MB", "CacheSizeMeg=32",
       "'' is not a valid integer value (\"CacheSizeMegs\"", ""},
      {"gamma not a number", "Gamma=1,2", "Gamma=bright", "", "Invalid number format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir temp;
    std::string text = Fixture("Default.ini");
    text.replace(text.find(c.From), std::string_view(c.From).size(), c.To);
    const std::string path = temp.Write("Default.ini", text);
    TRecorderMessages messages;
    std::string error;
    const auto def = TDXDefaultSettings::Load(path, messages, error);
    // A load error must come with a null model, and a successful load with a model.
    EXPECT_EQ(def == nullptr, *c.Error != '\0');
    EXPECT_EQ(error.substr(0, std::string_view(c.Error).size()), c.Error);
    if (*c.Message != '\0') {
      ASSERT_EQ(messages.Shown.size(), 1u);
      EXPECT_EQ(messages.Shown[0].second, c.Message);
    }
    // Loading never rewrites the file, whether it succeeded or failed.
    EXPECT_EQ(ReadFile(path), text);
  }
  TRecorderMessages messages;
  std::string error;
  TTempDir temp;
  // A missing engine file fails to load and also records a warning, unlike the HUD model, which
  // only reports an error.
  EXPECT_FALSE(TDXDefaultSettings::Load(temp / "Default.ini", messages, error));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0], std::make_pair(mkWarning,
                                              "Could not switch off read-only "
                                              "attribute on: " +
                                                  temp / "Default.ini"));
}

// A value the reader cut at 2047 bytes is not written back: the end it lost would be gone.
TEST(DefaultSettings, CutValuesAreNotWrittenBack) {
  // A 3000-byte movie list and a font entry longer than 2047 bytes are both cut on reading.
  TTempDir temp;
  std::string text = Fixture("Default.ini");
  const std::string longList(3000, 'm');
  const std::string movies = "ShortIntroMovies__d=Legal.bik;Logo.bik";
  text.replace(text.find(movies), movies.size(), "ShortIntroMovies__d=" + longList);
  const std::string font = "HudFont12__d=Tahoma,1,0.9";
  // The tail is 3000 blanks and then x, so the 2047-byte cut falls inside the blanks and the x is
  // lost.
  text.replace(text.find(font), font.size(), font + "," + std::string(3000, ' ') + "x");
  const std::string path = temp.Write("Default.ini", text);
  TRecorderMessages messages;
  const auto def = LoadOk<TDXDefaultSettings>(path, messages);
  ASSERT_TRUE(def);
  EXPECT_FALSE(def->FontAt(0).Writable);
  TDXDefaultSettings next(*def);
  next.IntroMoviesShown = false;
  ASSERT_TRUE(next.WriteChanges(*def, messages));
  const std::string after = ReadFile(path);
  EXPECT_NE(after.find("ShortIntroMovies__d=" + longList + "\r\n"), std::string::npos);
  // Switching movies off would park the list under _bak, but a cut list is left as it was and no
  // _bak key appears.
  EXPECT_EQ(after.find("ShortIntroMovies__d_bak"), std::string::npos);
  EXPECT_NE(after.find(font + "," + std::string(3000, ' ') + "x\r\n"), std::string::npos);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].first, mkWarning);
}

// User

TEST(UserSettings, BindingsKeepTheirSignAndWhatFollowsTheFactor) {
  TGameFiles game;
  TRecorderMessages messages;
  const auto user = LoadOk<TDXUserSettings>(game.User, messages);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->MoveSpeed, 0.5f);  // the first binding, -0.5, without its sign
  EXPECT_EQ(user->MoveSpeedState(), msRead);

  TDXUserSettings same(*user);
  const ino_t before = Inode(game.User);
  ASSERT_TRUE(same.WriteChanges(*user, messages));  // unchanged: only the backup
  EXPECT_EQ(Inode(game.User), before);
  EXPECT_EQ(ReadFile(game.User + ".bak"), Fixture("User.ini"));

  TDXUserSettings next(*user);
  next.MoveSpeed = 0.8f;
  ASSERT_TRUE(next.WriteChanges(*user, messages));
  // Only the factor text changes: the sign and whatever follows the factor stay in place.
  EXPECT_EQ(ReadFile(game.User), Fixture("User.changed.ini"));
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(UserSettings, FirstFactorDecidesTheState) {
  struct TCase {
    const char* Bindings;
    float Speed;
    TMoveSpeedState State;
    const char* Written;  // at speed 1.2; "" when the file stays as it is
  };
  // Only the action spelled exactly MoveForwardBackward counts, followed by a blank, a sign or
  // '|'. The first such binding decides: with no factor, speed 1 and msNone even if a later one
  // has -0.3; with an unreadable factor, speed 0, msUnreadable and one message. A comma decimal
  // such as 0,3 reads as 0.3. Writing sets every counted binding to the new speed with six
  // decimals, keeping its sign, its blanks and any |suffix.
  const TCase cases[] = {
      {"W=MoveForwardBackward fast\r\nS=MoveForwardBackward -1\r\n", 0.0f, msUnreadable,
       "W=MoveForwardBackward 1.200000\r\nS=MoveForwardBackward -1.200000\r\n"},
      {"W=MoveForwardBackward\r\nS=MoveForwardBackward -0.3\r\n", 1.0f, msNone,
       "W=MoveForwardBackward 1.200000\r\nS=MoveForwardBackward -1.200000\r\n"},
      {"W=MoveForwardBackwardX 0.3\r\nS=MoveForwardBackward  -0,3|Walk\r\n", 0.3f, msRead,
       "W=MoveForwardBackwardX 0.3\r\nS=MoveForwardBackward  -1.200000|Walk\r\n"},
      {"W=MoveForwardBackward-1\r\n", 1.0f, msRead, "W=MoveForwardBackward -1.200000\r\n"},
      {"W=MoveForwardBackward|Walk\r\n", 1.0f, msNone, "W=MoveForwardBackward 1.200000|Walk\r\n"},
      {"W=Walk\r\n", 1.0f, msNone, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bindings);
    TTempDir temp;
    const std::string head = "[GameInputBindings0]\r\n";
    const std::string path = temp.Write("User.ini", head + c.Bindings);
    TRecorderMessages messages;
    const auto user = LoadOk<TDXUserSettings>(path, messages);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->MoveSpeed, c.Speed);
    EXPECT_EQ(user->MoveSpeedState(), c.State);
    EXPECT_EQ(messages.Shown.size(), c.State == msUnreadable ? 1u : 0u);
    TDXUserSettings next(*user);
    next.MoveSpeed = 1.2f;
    ASSERT_TRUE(next.WriteChanges(*user, messages));
    // An empty Written means the bindings must stay exactly as loaded.
    EXPECT_EQ(ReadFile(path), head + (*c.Written ? c.Written : c.Bindings));
  }
}

TEST(UserSettings, MissingFileIsReportedAndNeverCreated) {
  TTempDir temp;
  TRecorderMessages messages;
  // A missing user file still loads, with one warning asking the user to start the game first.
  const auto user = LoadOk<TDXUserSettings>(temp / "User.ini", messages);
  ASSERT_TRUE(user);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0],
            std::make_pair(mkWarning, temp / "User.ini" +
                                          "\r\n\r\nFile does not exist. Please run Deus Ex 2 "
                                          "first."));
  TDXUserSettings next(*user);
  next.MoveSpeed = 0.8f;
  ASSERT_TRUE(next.WriteChanges(*user, messages));
  // Neither the file nor a backup is created, so the folder stays empty.
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

// The sample game's files are what the models expect of a real install.
TEST(SettingsModels, LoadTheSampleGame) {
  TTempDir temp;
  TRecorderMessages messages;
  const auto ui =
      LoadOk<TDXUISettings>(temp.Write("DX2UI.ini", samplegame::DX2UIIniText()), messages);
  const auto def =
      LoadOk<TDXDefaultSettings>(temp.Write("Default.ini", samplegame::DefaultIniText()), messages);
  const auto user =
      LoadOk<TDXUserSettings>(temp.Write("User.ini", samplegame::UserIniText()), messages);
  ASSERT_TRUE(ui && def && user);
  EXPECT_TRUE(messages.Shown.empty());
  EXPECT_EQ(ui->DatalinkMode, dlmDefault);
  EXPECT_EQ(def->CacheSize, 32);
  EXPECT_TRUE(def->IntroMoviesShown);
  EXPECT_GE(def->FontCount(), 5);
  for (int i = 0; i < def->FontCount(); ++i) EXPECT_TRUE(def->FontAt(i).Writable);
  EXPECT_EQ(user->MoveSpeedState(), msRead);
  EXPECT_EQ(user->MoveSpeed, 1.0f);
}

// Failures

TEST(SettingsWrite, NoBackupNoWrite) {
  TGameFiles game;
  TRecorderMessages messages;
  const auto ui = LoadOk<TDXUISettings>(game.UI, messages);
  ASSERT_TRUE(ui);
  // Locks the System folder so that neither a backup nor a replacement can be made there; where no
  // lock is possible, the test is skipped.
  test::TLockedFolder lock(game.Temp / "System");
  if (!lock.Locked()) GTEST_SKIP() << "no way to lock a folder here";
  EXPECT_TRUE(TDXUISettings(*ui).WriteChanges(*ui, messages));  // nothing to write
  TDXUISettings next(*ui);
  next.Compass = false;
  // The real change fails at the backup step, and the original file keeps its bytes.
  EXPECT_FALSE(next.WriteChanges(*ui, messages));
  lock.Unlock();
  EXPECT_EQ(ReadFile(game.UI), Fixture("DX2UI.ini"));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].first, mkError);
  EXPECT_NE(messages.Shown[0].second.find("could not back up " + game.UI), std::string::npos)
      << messages.Shown[0].second;
}

// The engine file cannot be written: the HUD file written before it stays written and
// its model becomes current; the user file after it is not touched.
TEST(SettingsWrite, FailedFileStopsTheApply) {
  TGameFiles game;
  // Default.ini leads into a folder where nothing can be replaced; its backup can be made.
  const std::string real = game.Temp.Write("Locked/Default.ini", Fixture("Default.ini"));
  std::filesystem::remove(game.Default);
  // Default.ini in System becomes a link to the copy in Locked, so its backup lands beside the
  // link, where the folder is still writable.
  std::filesystem::create_symlink(real, game.Default);
  TRecorderMessages messages;
  auto ui = LoadOk<TDXUISettings>(game.UI, messages);
  auto def = LoadOk<TDXDefaultSettings>(game.Default, messages);
  auto user = LoadOk<TDXUserSettings>(game.User, messages);
  ASSERT_TRUE(ui && def && user);
  auto newUI = std::make_unique<TDXUISettings>(*ui);
  newUI->Ammo = true;
  auto newDef = std::make_unique<TDXDefaultSettings>(*def);
  newDef->CacheSize = 16;
  auto newUser = std::make_unique<TDXUserSettings>(*user);
  newUser->MoveSpeed = 0.8f;
  // Raw pointers kept so the test can tell afterwards which models WriteSettingsChanges swapped
  // in.
  const TDXUISettings* writtenUI = newUI.get();
  const TDXDefaultSettings* oldDef = def.get();
  const TDXUserSettings* oldUser = user.get();

  test::TLockedFolder lock(game.Temp / "Locked");
  if (!lock.Locked()) GTEST_SKIP() << "no way to lock a folder here";
  // The HUD file is written before the engine file, and the user file after it. A file that
  // succeeds moves its new model into the matching current pointer; the engine failure stops the
  // rest.
  EXPECT_FALSE(WriteSettingsChanges(ui, def, user, std::move(newUI), std::move(newDef),
                                    std::move(newUser), messages));
  lock.Unlock();
  EXPECT_EQ(ui.get(), writtenUI);
  EXPECT_EQ(def.get(), oldDef);
  EXPECT_EQ(user.get(), oldUser);
  EXPECT_NE(ReadFile(game.UI), Fixture("DX2UI.ini"));
  EXPECT_EQ(ReadFile(real), Fixture("Default.ini"));
  EXPECT_EQ(ReadFile(game.Default + ".bak"), Fixture("Default.ini"));
  EXPECT_EQ(ReadFile(game.User), Fixture("User.ini"));
  // The user file was never reached, so it has no backup either.
  EXPECT_FALSE(std::filesystem::exists(game.User + ".bak"));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].first, mkError);
  EXPECT_NE(messages.Shown[0].second.find(game.Default), std::string::npos);
}

}  // namespace
}  // namespace karvel
