// "Import Batch" in the window: the dialog and its folder, the progress window's life and
// bars, and a second click while a run goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "app/gui/mainform.h"
#include "common/tempdir.h"
#include "importexport/gui/progressfrm.h"
#include "settings/inifile.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

// QApplication keeps references to argc and argv, so they are static; the one instance is made
// once per process and never deleted.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

TEST(ProgressFormTest, StartsEmptyAndStepsByCount) {
  EnsureApp();
  TProgressForm form;
  EXPECT_EQ(form.size(), QSize(292, 130));
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form.fileLbl->text(), "");
  EXPECT_EQ(form.itemProgress->value(), 0);
  form.SetFileCount(3);
  form.SetFileText("a.ibd");
  form.SetFileText("a.ibd");
  // With a count of 3, two SetFileText calls leave the bar at 33, a third rounded down.
  EXPECT_EQ(form.fileProgress->value(), 33);
  EXPECT_EQ(form.fileLbl->text(), "a.ibd");
  // A count of 0 leaves the bar at 0 instead of dividing by it.
  form.SetItemCount(0);
  form.SetItemText("x");
  EXPECT_EQ(form.itemProgress->value(), 0);
  form.SetItemCount(2);
  form.SetItemText("y");
  EXPECT_EQ(form.itemProgress->value(), 50);
}

// Pokes the window from inside a message box, as a user could while it is open.
class TPokingMessages final : public IMessages {
 public:
  // Records each message; when Form is set it also records whether the form is busy and whether
  // the global ProgressForm exists, then clicks Import Batch again while the message is shown.
  bool Show(TMsgKind kind, const std::string& text) override {
    Shown.emplace_back(kind, text);
    if (Form) {
      Busy.push_back(Form->IsBusy());
      WithProgress.push_back(ProgressForm != nullptr);
      Form->ImportBatchBtnClick();
    }
    return true;
  }
  TMainForm* Form = nullptr;
  std::vector<std::pair<TMsgKind, std::string>> Shown;
  std::vector<bool> Busy, WithProgress;
};

class BatchImportGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    std::string error;
    ASSERT_TRUE(samplegame::WriteSampleGame(Dir / "prefix", "modder", &error)) << error;
    Env.WinePrefix = Dir / "prefix/";
    Env.Home = Dir.Path();
    Env.User = "modder";
    Env.XdgConfigHome = Dir / ".config";
    Env.XdgCacheHome = Dir / ".cache";
    TMainFormServices services;
    services.Messages = &Messages;
    services.FileDialogs = &Dialogs;
    services.Environment = Env;
    // The game chooser always answers 1, without asking.
    services.ChooseGame = [] { return 1; };
    Form = std::make_unique<TMainForm>(services);
    Form->show();
    QApplication::processEvents();
    Messages.Form = Form.get();
  }
  std::string BatchFolderKey() const {
    // "-" as the default tells a missing key apart from an empty one.
    return TIniFile(Dir / ".config/karvel/karvel.ini").ReadString("General", "BatchFolder", "-");
  }

  test::TTempDir Dir;
  TEnvironment Env;
  TPokingMessages Messages;
  TScriptedFileDialogs Dialogs;
  std::unique_ptr<TMainForm> Form;
};

TEST_F(BatchImportGuiTest, RunsTheChosenFileAndRemembersItsFolder) {
  // Dialogs has no answer queued, so the open dialog comes back cancelled.
  Form->ImportBatchBtnClick();  // cancelled: nothing happens
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Dialogs.Asked[0].Title, "Open batch import file...");
  EXPECT_EQ(Dialogs.Asked[0].Filter, "Karvel batch import files (*.xml)");
  EXPECT_EQ(Dialogs.Asked[0].DefaultExt, "xml");
  EXPECT_EQ(Dialogs.Asked[0].InitialDir, Dir / ".config/karvel");
  EXPECT_EQ(BatchFolderKey(), "-");

  // The batch names a resource Nope in Common.ibd, whose import fails.
  const std::string batch = Dir.Write("mods/batch.xml", R"(<dximport><ibdfile name="Common">
      <resource type="texture" name="Nope"><imagename>a.bmp</imagename></resource>
    </ibdfile></dximport>)");
  Dialogs.OpenAnswers = {{batch}};
  Form->ImportBatchBtnClick();
  EXPECT_EQ(Messages.Shown, (std::vector<std::pair<TMsgKind, std::string>>{
                                {mkError, "Some files failed to import in: Common.ibd"},
                                {mkWarning, "Not all files were imported successfully"}}));
  // Both messages came while the run went on, the summary after the progress window had
  // closed; the clicks meanwhile were ignored.
  EXPECT_EQ(Messages.Busy, (std::vector<bool>{true, true}));
  EXPECT_EQ(Messages.WithProgress, (std::vector<bool>{true, false}));
  // The clicks made from inside the messages opened no dialog: only this one and the first were
  // asked.
  EXPECT_EQ(Dialogs.Asked.size(), 2u);
  EXPECT_EQ(ProgressForm, nullptr);
  EXPECT_FALSE(Form->IsBusy());
  // The base folder keeps its trailing slash, while the saved key has none.
  EXPECT_EQ(Form->FBatchBaseFolder, Dir / "mods/");
  EXPECT_EQ(BatchFolderKey(), Dir / "mods");

  // A run stopped by an error in the file leaves the folder key alone.
  Messages.Form = nullptr;
  Messages.Shown.clear();
  // The ibdfile element has no name, so the run stops at it.
  const std::string stopped = Dir.Write("other/batch.xml", "<dximport><ibdfile/></dximport>");
  Dialogs.OpenAnswers = {{stopped}};
  Form->ImportBatchBtnClick();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkError);
  EXPECT_EQ(ProgressForm, nullptr);
  EXPECT_FALSE(Form->IsBusy());
  // The dialog opened in the folder remembered from the first run.
  EXPECT_EQ(Dialogs.Asked.back().InitialDir, Dir / "mods");
  EXPECT_EQ(BatchFolderKey(), Dir / "mods");
}

}  // namespace
}  // namespace karvel
