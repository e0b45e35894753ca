// The setup dialog and the bug form as real windows under Windows, shown through
// lintavor.dll. A second thread plays the user while the export runs its modal loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/module/bad_inputs.h"
#include "tests/module/loaded_module.h"
#include "tests/windows/window_driver.h"

namespace lintavor::testing {
namespace {

constexpr const char* kSetupCaption = "Stripification Setup";
constexpr const char* kBugCaption = "Bug alert!";

// The bytes of a block's 5-byte record, and its Size.
std::vector<int> RecordBytes(const TSetupBlock* block) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(block->Data.get());
  return {block->Size, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
}

bool IsChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

class DllSetupDialog : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(Module().FreeSetupData(result_), 0);
    ReleaseBlock(given_);
  }

  // Shows the dialog through Lintavor_SETUP_FUNC while user plays it.
  void Show(const std::function<void(HWND)>& user) {
    Module();
    TUser part([&] {
      HWND dialog = WaitForWindow("TSetDlg", kSetupCaption);
      EXPECT_NE(dialog, nullptr) << "no setup dialog";
      if (dialog != nullptr) user(dialog);
    });
    result_ = Module().Setup(given_.Block);
  }

  HWND Item(HWND dialog, const char* text) {
    HWND item = FindDescendant(dialog, "Button", text);
    EXPECT_NE(item, nullptr) << text;
    return item;
  }

  const DWORD ui_ = GetCurrentThreadId();  // the thread that runs the modal loop
  THostBlock given_;
  TSetupBlock* result_ = nullptr;
};

TEST_F(DllSetupDialog, AppearsCentredWithItsCaptionAndEnterConfirmsIt) {
  Show([&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), kSetupCaption);
    const SIZE client = ClientSize(dialog);
    EXPECT_EQ(client.cx, 270);
    EXPECT_EQ(client.cy, 128);
    const RECT frame = FrameRect(dialog);
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    EXPECT_TRUE(IsChecked(Item(dialog, "LNLN")));
    EXPECT_TRUE(IsChecked(Item(dialog, "Force stripification")));
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(Item(dialog, "OK"), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);
    PressKey(ui_, VK_RETURN);
  });
  ASSERT_NE(result_, nullptr);
  EXPECT_EQ(RecordBytes(result_), (std::vector<int>{5, 1, 3, 0, 0, 0}));
}

// Keys and commands queue up in order: if Escape or a close had ended the dialog, the
// arrow key and Enter after them would find no dialog and no block would come back.
TEST_F(DllSetupDialog, EscapeAndCloseCommandsLeaveItOpen) {
  Show([&](HWND dialog) {
    PressKey(ui_, VK_ESCAPE);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    PressKey(ui_, VK_DOWN);
    PressKey(ui_, VK_RETURN);
  });
  ASSERT_NE(result_, nullptr);
  EXPECT_EQ(RecordBytes(result_), (std::vector<int>{5, 1, 4, 0, 0, 0}));
}

TEST_F(DllSetupDialog, ShowsTheGivenBlockAndReturnsTheClickedChoiceInANewOne) {
  given_ = MakeBlock(0, 2);
  const TSnapshot before = Snapshot(THostInput{}, given_.Block);
  Show([&](HWND dialog) {
    EXPECT_TRUE(IsChecked(Item(dialog, "LS")));
    EXPECT_FALSE(IsChecked(Item(dialog, "Force stripification")));
    ClickButton(Item(dialog, "RN"));
    ClickButton(Item(dialog, "Force stripification"));
    ClickButton(Item(dialog, "OK"));
  });
  ASSERT_NE(result_, nullptr);
  EXPECT_NE(result_, given_.Block);
  EXPECT_EQ(RecordBytes(result_), (std::vector<int>{5, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Snapshot(THostInput{}, given_.Block), before);
}

TEST_F(DllSetupDialog, DisablesTheThreadsOtherWindowsWhileItIsOpen) {
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                              100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  Show([&](HWND) {
    EXPECT_FALSE(IsWindowEnabled(host));
    PressKey(ui_, VK_RETURN);
  });
  EXPECT_NE(result_, nullptr);
  EXPECT_TRUE(IsWindowEnabled(host));
  DestroyWindow(host);
}

// The host's application is quitting: the dialog ends without a block and the quit
// message is left for the host's own loop.
TEST_F(DllSetupDialog, AQuitMessageEndsItWithoutABlockAndIsPassedOn) {
  Show([&](HWND) { PostThreadMessageA(ui_, WM_QUIT, 7, 0); });
  EXPECT_EQ(result_, nullptr);
  MSG quit;
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7u);
}

// What the user saw of a bug form.
struct TSeenBug {
  RECT Frame{};
  SIZE Client{};
  bool ShowsVersion = false;
  std::string Memo;
};

// Runs the module on input and block; the user reads the bug form, does more if asked,
// and closes it with Close.
TSeenBug RunIntoBugForm(THostInput& input, THostBlock& block,
                        const std::function<void(HWND)>& more = {}) {
  Module();
  TSeenBug seen;
  TDataList* result = nullptr;
  {
    TUser user([&] {
      HWND form = WaitForWindow("TBUGform", kBugCaption);
      EXPECT_NE(form, nullptr) << "no bug form";
      if (form == nullptr) return;
      seen.Frame = FrameRect(form);
      seen.Client = ClientSize(form);
      seen.ShowsVersion =
          FindDescendant(form, "Static", "Lintavor version 0.8.2 (5/2002)") != nullptr;
      seen.Memo = TextOf(FindDescendant(form, "Edit", nullptr));
      if (more) more(form);
      HWND close = FindDescendant(form, "Button", "Close");
      EXPECT_NE(close, nullptr);
      ClickButton(close);
      EXPECT_TRUE(WaitUntilClosed(form));
    });
    result = Module().Main(block.Block, input.List, nullptr);
  }
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(input.Item->Mark, 0);
  EXPECT_EQ(Module().FreeData(nullptr), 0);
  return seen;
}

std::string CrLfJoined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

class DllBugForm : public ::testing::TestWithParam<TBadInput> {
 protected:
  void TearDown() override {
    ReleaseInput(input_);
    ReleaseBlock(block_);
  }
  THostInput input_;
  THostBlock block_;
};

// Every malformed input ends in the bug form with its phase's lines, the input unchanged.
TEST_P(DllBugForm, ShowsThePhasesLinesAndCloseEndsIt) {
  GetParam().Make(input_, block_);
  const TSnapshot before = Snapshot(input_, block_.Block);
  const TSeenBug seen = RunIntoBugForm(input_, block_);
  EXPECT_EQ(seen.Frame.left, 366);
  EXPECT_EQ(seen.Frame.top, 164);
  EXPECT_EQ(seen.Client.cx, 442);
  EXPECT_EQ(seen.Client.cy, 362);
  EXPECT_TRUE(seen.ShowsVersion);
  EXPECT_EQ(seen.Memo, CrLfJoined(*GetParam().Lines));
  EXPECT_EQ(Snapshot(input_, block_.Block), before);
}

INSTANTIATE_TEST_SUITE_P(BadInputs, DllBugForm, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return info.param.Name; });

// The last line of the about text is the contact address.
std::string ContactAddressOfModule() {
  const std::string about = Module().Help();
  return about.substr(about.rfind("\r\n") + 2);
}

std::vector<std::string> RecordedMailtos() {
  std::ifstream log(LINTAVOR_MAILTO_LOG);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

// The shell runs the mailto handler that the test set-up registered: a recorder of its
// argument. Each click asks again, and the form stays open and modal.
TEST(DllBugFormLink, EachClickOpensTheContactAddressAndTheFormStays) {
  std::remove(LINTAVOR_MAILTO_LOG);
  const std::string mailto = "mailto:" + ContactAddressOfModule();
  THostInput input = MakeInput(MakeGrid2x2());
  THostBlock block = MakeBlockWithoutRecord();
  RunIntoBugForm(input, block, [&](HWND form) {
    HWND link = FindDescendant(form, "Static", "e-mail");
    ASSERT_NE(link, nullptr);
    for (std::size_t clicks = 1; clicks <= 2; ++clicks) {
      ClickControl(link);
      const auto deadline = GetTickCount() + 20000;
      while (RecordedMailtos().size() < clicks && GetTickCount() < deadline) Sleep(50);
      EXPECT_EQ(RecordedMailtos(), std::vector<std::string>(clicks, mailto));
      EXPECT_TRUE(IsWindowVisible(form));
    }
  });
  ReleaseInput(input);
  ReleaseBlock(block);
}

}  // namespace
}  // namespace lintavor::testing
