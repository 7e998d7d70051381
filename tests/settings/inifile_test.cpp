/*
 * Checks TIniFile, which applies the ini:: edits to a file on disk. A real change replaces the
 * file through a rename, giving a new inode, keeps its permission bits and leaves no temporary
 * behind; an edit that changes nothing writes nothing at all. Read-only files, invalid values and
 * missing folders fail with an error naming the path and leave the disk as it was, and a missing
 * file is created only by a write. Links are written through to their target, UTF-16LE files stay
 * UTF-16LE, and a batch replaces the file once or not at all.
 */
#include "settings/inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/tempdir.h"

namespace karvel {
namespace {

using test::ReadFile;
using test::TTempDir;

// Fails the test when stat fails, and then returns a zero-initialized record.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

// A top comment and one section whose trailing blank line is removed together with the section
// when the section is erased.
const std::string kUserIni = "; player settings\r\n[Engine.Input]\r\nFire=LeftMouse\r\n\r\n";

TEST(IniFile, WritesKeyByKeyAndKeepsTheFile) {
  TTempDir temp;
  const std::string path = temp.Write("User.ini", kUserIni);
  // An unusual mode, so the test can check that the rename carries it over.
  chmod(path.c_str(), 0640);
  TIniFile ini(path);
  const auto before = StatOf(path);

  // The value the key holds already: no write at all (same inode, same bytes).
  ASSERT_TRUE(ini.WriteString("engine.input", "FIRE", "LeftMouse"));
  // FIRE already holds LeftMouse under names that differ only in case, so the file keeps its
  // inode.
  EXPECT_EQ(StatOf(path).st_ino, before.st_ino);

  ASSERT_TRUE(ini.WriteString("Engine.Input", "Jump", "Space"));
  const auto after = StatOf(path);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced through a rename
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(path),
            "; player settings\r\n[Engine.Input]\r\nFire=LeftMouse\r\nJump=Space\r\n\r\n");
  EXPECT_EQ(ini.ReadSectionValues("engine.input"),
            (std::vector<std::string>{"Fire=LeftMouse", "Jump=Space"}));
  EXPECT_EQ(ini.ReadString("Engine.Input", "jump", ""), "Space");

  ASSERT_TRUE(ini.DeleteKey("Engine.Input", "Jump"));
  ASSERT_TRUE(ini.EraseSection("Engine.Input"));
  // Erasing the section also removes its trailing blank line, which leaves only the top comment.
  EXPECT_EQ(ReadFile(path), "; player settings\r\n");
  // Nothing but the file itself in the folder: no temporary left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(IniFile, ReadOnlyFileIsRefusedAndUnchanged) {
  TTempDir temp;
  const std::string path = temp.Write("System/Default.ini", kUserIni);
  chmod(path.c_str(), 0444);
  TIniFile ini(path);
  const TIniResult result = ini.WriteString("Engine.Input", "Fire", "RightMouse");
  EXPECT_FALSE(result);
  EXPECT_EQ(result.Error, "could not write " + path + ": the file is read-only");
  EXPECT_EQ(ReadFile(path), kUserIni);
  // The value is already there and needs no write, so even the read-only file reports success.
  EXPECT_TRUE(ini.WriteString("Engine.Input", "Fire", "LeftMouse"));  // nothing to write

  // A value holding a line break is refused, and the file it names is never created.
  const TIniResult bad = TIniFile(temp.Path() + "x.ini").WriteString("S", "K", "a\r\nb");
  EXPECT_FALSE(bad);
  EXPECT_NE(bad.Error.find(temp.Path() + "x.ini"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temp.Path() + "x.ini"));
}

TEST(IniFile, MissingFileIsCreatedOnWriteOnly) {
  TTempDir temp;
  TIniFile ini(temp.Path() + "karvel.ini");
  EXPECT_TRUE(ini.ReadSectionValues("General").empty());
  EXPECT_EQ(ini.ReadString("General", "ImportFolder", "c:\\"), "c:\\");
  // Deleting from a missing file succeeds and still creates nothing.
  ASSERT_TRUE(ini.DeleteKey("General", "ImportFolder"));
  EXPECT_FALSE(std::filesystem::exists(ini.Path()));
  ASSERT_TRUE(ini.WriteString("General", "ImportFolder", "/home/u/in"));
  EXPECT_EQ(ReadFile(ini.Path()), "[General]\r\nImportFolder=/home/u/in\r\n");

  const TIniResult noFolder = TIniFile(temp.Path() + "none/karvel.ini").WriteString("G", "K", "V");
  EXPECT_FALSE(noFolder);
  // Only the start of the error is fixed; the reason that follows it is not checked.
  EXPECT_EQ(noFolder.Error.rfind("could not write " + temp.Path() + "none/karvel.ini: ", 0), 0u);
}

TEST(IniFile, LinkIsWrittenThrough) {
  TTempDir temp;
  const std::string real = temp.Write("game/User.ini", kUserIni);
  std::filesystem::create_symlink(real, temp.Path() + "User.ini");
  ASSERT_TRUE(TIniFile(temp.Path() + "User.ini").WriteString("Engine.Input", "Fire", "X"));
  // The link itself stays a link, and only the target's bytes change.
  EXPECT_TRUE(std::filesystem::is_symlink(temp.Path() + "User.ini"));
  EXPECT_EQ(ReadFile(real), "; player settings\r\n[Engine.Input]\r\nFire=X\r\n\r\n");
}

// Turns ASCII text into UTF-16LE bytes: the two-byte byte order mark, then each character followed
// by a zero byte.
std::string Utf16Le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out.append({c, '\0'});
  return out;
}

TEST(IniFile, Utf16FileStaysUtf16) {
  TTempDir temp;
  const std::string path = temp.Write("User.ini", Utf16Le("[S]\r\nA=1\r\n"));
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "A", ""), "1");
  ASSERT_TRUE(ini.WriteString("S", "B", "2"));
  EXPECT_EQ(ReadFile(path), Utf16Le("[S]\r\nA=1\r\nB=2\r\n"));

  // The same TIniFile is expected to see the rewritten bytes, whose trailing unit cannot be
  // converted, so the write fails.
  temp.Write("User.ini", Utf16Le("[S]\r\nA=1\r\n") + std::string("\x00\xD8", 2));  // lone surrogate
  EXPECT_FALSE(ini.WriteString("S", "A", "2"));
}

TEST(IniFile, BatchReplacesTheFileOnceOrNotAtAll) {
  TTempDir temp;
  const std::string path = temp.Write("Default.ini", kUserIni);
  chmod(path.c_str(), 0444);
  TIniFile ini(path);
  TIniBatch batch;
  batch.WriteString("Engine.Input", "Fire", "RightMouse");
  batch.WriteString("Engine.Input", "Jump", "Space");
  // A copy, so the invalid edit added next leaves batch itself valid.
  TIniBatch bad = batch;
  bad.WriteString("Engine.Input", "Bad", "a\nb");
  // Even with leave to clear read-only, an invalid batch changes neither the bytes nor the mode.
  EXPECT_FALSE(ini.WriteBatch(bad, /*clearReadOnly=*/true));  // one invalid edit: none made
  EXPECT_EQ(StatOf(path).st_mode & 0777, 0444u);
  EXPECT_FALSE(ini.WriteBatch(batch));  // read-only without leave to clear it
  EXPECT_EQ(ReadFile(path), kUserIni);

  ASSERT_TRUE(ini.WriteBatch(batch, /*clearReadOnly=*/true));
  EXPECT_EQ(ReadFile(path),
            "; player settings\r\n[Engine.Input]\r\nFire=RightMouse\r\n"
            "Jump=Space\r\n\r\n");
  // Clearing read-only left the file with mode 0644.
  EXPECT_EQ(StatOf(path).st_mode & 0777, 0644u);
  const ino_t after = StatOf(path).st_ino;
  ASSERT_TRUE(ini.WriteBatch(batch));  // the same values again: no write
  EXPECT_EQ(StatOf(path).st_ino, after);
}

TEST(IniFile, LongestFileNameCanBeWritten) {
  TTempDir temp;
  // 251 bytes plus ".ini" make a 255-byte name, the usual longest allowed, so the write must
  // manage without any longer name beside it.
  const std::string path = temp.Write(std::string(251, 'n') + ".ini", "[S]\r\n");
  ASSERT_TRUE(TIniFile(path).WriteString("S", "K", "1"));
  EXPECT_EQ(ReadFile(path), "[S]\r\nK=1\r\n");
}

}  // namespace
}  // namespace karvel
