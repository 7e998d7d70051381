// "Restore Original Database..." on the list's context menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/gui/mainform.h"
#include "gui/browsefixture.h"

namespace karvel {
namespace {

// Checks the restore action's enabled state and what happens when it is declined or accepted.
class RestoreTest : public test::TBrowseFixture {
 protected:
  // Finds the action by its exact text among c's actions; null when none matches.
  static QAction* Item(TMainForm& form) {
    for (QAction* item : form.c->actions()) {
      if (item->text() == QStringLiteral("Restore Original Database...")) return item;
    }
    return nullptr;
  }
  // Emits aboutToShow first so its handlers have run before the state is read; the action must
  // exist, as Item's result is dereferenced.
  static bool EnabledWhenShown(TMainForm& form) {
    emit form.c->aboutToShow();
    return Item(form)->isEnabled();
  }
};

TEST_F(RestoreTest, PutsTheBackupBackAfterAConfirmationAndReloads) {
  auto form = Start();
  ASSERT_NE(Item(*form), nullptr);
  EXPECT_FALSE(EnabledWhenShown(*form));  // no database open
  Open(*form, "Gui");
  EXPECT_FALSE(EnabledWhenShown(*form));  // no backup yet
  const std::string db = form->FCurrentDatabasePath;
  std::string error;
  // A one-entry backup beside the database makes the action available and lets a restore be told
  // apart from the modified file.
  ASSERT_TRUE(samplegame::WriteDatabase(db + ".bak", samplegame::kDX2HeaderSize,
                                        {test::Flat("floor", test::kDXT1, 8, 8, 0xff000000)},
                                        &error))
      << error;
  const std::string modified = test::ReadFile(db);
  const std::string original = test::ReadFile(db + ".bak");
  ClickRow(*form, Row(*form, "banner"));
  ASSERT_TRUE(form->PreviewBitmap);
  EXPECT_TRUE(EnabledWhenShown(*form));

  // Declining leaves the file, the list's four rows and the message count of one confirmation
  // unchanged.
  Messages.ConfirmAnswer = false;
  Item(*form)->trigger();
  EXPECT_EQ(test::ReadFile(db), modified);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkConfirmation);
  const std::string question = Messages.Shown[0].second;
  // The question names the database and its backup, each on its own line.
  EXPECT_NE(question.find(db + "\n"), std::string::npos) << question;
  EXPECT_NE(question.find(db + ".bak?"), std::string::npos) << question;
  EXPECT_EQ(form->GetVisibleResourceCount(), 4);

  Messages.ConfirmAnswer = true;
  Item(*form)->trigger();
  // Accepting copies the backup over the database and keeps the backup itself.
  EXPECT_EQ(test::ReadFile(db), original);
  EXPECT_EQ(test::ReadFile(db + ".bak"), original);
  EXPECT_EQ(Messages.Shown.size(), 2u);  // the question only: no error
  // The list and the preview come from the restored file.
  EXPECT_EQ(form->GetVisibleResourceCount(), 1);
  EXPECT_EQ(Row(*form, "floor"), 0);
  EXPECT_FALSE(form->PreviewBitmap);
  EXPECT_FALSE(form->IsBusy());
}

}  // namespace
}  // namespace karvel
