/*
 * Checks the bug form without opening a window: a scripted presenter stands in for the screen,
 * plays the user's answers and records what the form hands it. Each test that shows the form
 * builds the presenter first, because ShowModal and CurrentPresenter reach it without being given
 * it. Answers queued with ScriptBug are used up in order by the next ShowModal. The tests then
 * read the recorded bugs, mailto addresses and messages.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/scripted_presenter.h"
#include "ui/bug.h"

namespace lintavor {
namespace {

using testing::TScriptedPresenter;

TEST(BugForm, StartsWithModuleAndAnEmptyMemo) {
  TBUGform form;
  EXPECT_EQ(form.lModule.Caption, "module");
  EXPECT_TRUE(form.mBug.Lines.empty());
}

// The backends show the labels that the definition lists, each with the form's caption.
TEST(BugForm, LabelsAreTheDefinitionsInItsOrder) {
  TBUGform form;
  std::vector<std::string> defined;
  for (const TComponentDef& def : BUGformDefinition().Components) {
    if (def.Kind == TComponentKind::Label) defined.push_back(def.Name);
  }
  std::vector<std::string> labels;
  for (const TLabel* label : form.Labels()) labels.push_back(label->Def->Name);
  EXPECT_EQ(labels, defined);
  EXPECT_EQ(labels, (std::vector<std::string>{"Label1", "lModule", "Label2", "Label3", "Label4"}));
  // Compares addresses, not names: the entry must be the form's own member, so that a caption set
  // on lModule is the one read through Labels().
  EXPECT_EQ(form.Labels()[1], &form.lModule);
}

TEST(BugForm, ShowsVersionLineAndLinesInOrderAndCloseGivesOne) {
  TScriptedPresenter presenter;
  TBUGform form;
  form.lModule.Caption = "Lintavor version 0.8.2 (5/2002)";
  form.mBug.Lines = {"where: Lintavor_MAIN_MODULE_FUNC", "part: Setup parameters", "third"};
  EXPECT_EQ(form.ShowModal(), 1);
  ASSERT_EQ(presenter.Bugs.size(), 1u);
  EXPECT_EQ(presenter.Bugs[0].Caption, "Bug alert!");
  EXPECT_EQ(presenter.Bugs[0].Module, "Lintavor version 0.8.2 (5/2002)");
  EXPECT_EQ(presenter.Bugs[0].Lines, form.mBug.Lines);
}

TEST(BugForm, EveryLinkClickAsksAgainWithTheMailtoAddress) {
  TScriptedPresenter presenter;
  // A link click does not end the dialog, only the OK does, so one ShowModal must record two
  // addresses.
  presenter.ScriptBug({testing::ClickLink(), testing::ClickLink(), testing::PressOK()});
  TBUGform form;
  EXPECT_EQ(form.ShowModal(), 1);
  const std::string expected = std::string("mailto:") + ContactAddress;
  EXPECT_EQ(presenter.Mailtos, (std::vector<std::string>{expected, expected}));
}

TEST(BugForm, ScriptedFailureThrowsAndErrorBoxesAreRecorded) {
  TScriptedPresenter presenter;
  presenter.ScriptBug({testing::Fail()});
  TBUGform form;
  EXPECT_THROW(form.ShowModal(), std::runtime_error);
  CurrentPresenter().ErrorBox("Error", "Memory error");
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(presenter.Messages[0].Caption, "Error");
  EXPECT_EQ(presenter.Messages[0].Text, "Memory error");
}

TEST(BugForm, ContactAddressIsOnExampleOrg) {
  const std::string address = ContactAddress;
  EXPECT_NE(address.find('@'), std::string::npos);
  EXPECT_TRUE(address.ends_with("@example.org"));
}

}  // namespace
}  // namespace lintavor
