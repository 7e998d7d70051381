// "Export All Textures..." on the list's context menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <cctype>
#include <filesystem>

#include "app/gui/mainform.h"
#include "gui/browsefixture.h"
#include "importexport/gui/progressfrm.h"
#include "texture/bitmap.h"

namespace karvel {
namespace {

class ExportAllGuiTest : public test::TBrowseFixture {
 protected:
  static bool EnabledWhenShown(TMainForm& form) {
    emit form.c->aboutToShow();
    return form.ExportAllItem->isEnabled();
  }
};

TEST_F(ExportAllGuiTest, ExportsTheOpenDatabaseIntoTheChosenFolder) {
  auto form = Start();
  const QList<QAction*> items = form->c->actions();
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Copy Name to Clipboard"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("Export All Textures..."));
  EXPECT_FALSE(EnabledWhenShown(*form));  // no database open
  Open(*form, "Gui");
  EXPECT_TRUE(EnabledWhenShown(*form));
  ClickRow(*form, Row(*form, "banner"));
  const std::int32_t banner = form->FShownOffset;
  ASSERT_GE(banner, 0);

  // Cancelled: nothing written, nothing said.
  form->ExportAllItem->trigger();
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Dialogs.Asked[0].Title, "Export All Textures To...");
  EXPECT_TRUE(Messages.Shown.empty());

  const std::string folder = Dir / "export";
  Dialogs.FolderAnswers = {folder};
  form->ExportAllItem->trigger();
  for (const char* file : {"R&D sign.bmp", "R&D sign_alpha.bmp", "banner.bmp", "banner_alpha.bmp",
                           "wall.bmp", "wall_2.bmp", "Gui.xml"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + file)) << file;
  }
  // One summary: the second "wall" is written but the batch file cannot reach it.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkWarning);
  EXPECT_NE(Messages.Shown[0].second.find("4 of 4 textures were exported"), std::string::npos)
      << Messages.Shown[0].second;
  const std::string ini = IniText();
  const std::size_t key = ini.find("ExportFolder=" + folder);
  ASSERT_NE(key, std::string::npos) << ini;
  EXPECT_TRUE(std::isspace(ini.at(key + 13 + folder.size()))) << ini;  // no trailing '/'

  EXPECT_FALSE(form->IsBusy());
  EXPECT_EQ(ProgressForm, nullptr);
  // The staging files hold the shown texture again, not the last one exported.
  EXPECT_EQ(form->FShownOffset, banner);
  std::unique_ptr<TBitmap32> staged;
  ASSERT_EQ(BuildColourBitmap(*form->D3DDevice, form->PreviewFile, staged), 1);
  EXPECT_EQ(staged->Width(), 512u);

  // Busy: the item does nothing, not even ask.
  form->SetBusy(true);
  EXPECT_FALSE(EnabledWhenShown(*form));
  form->ExportAllClick();
  form->SetBusy(false);
  EXPECT_EQ(Dialogs.Asked.size(), 2u);
}

}  // namespace
}  // namespace karvel
