// The forms with the keyboard alone, as one table for both toolkits: each keyboard test
// (FLTK under X, Win32 under Wine) types these keys in its own way and checks the same
// focus after each. The form takes the focus when it appears, so the keys go straight to
// it; Enter and Space on the focused Close end the bug form; Tab and Shift+Tab go round
// each form's tab order, out of the memo too, and wrap at both ends; Enter confirms the
// setup dialog from any control; Escape and the close request leave either form open.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/methods.h"

namespace lintavor::testing {

enum class TKey { Enter, KeypadEnter, Space, Tab, ShiftTab, Down, Escape, CloseRequest };

// A key and the control that has the focus after it, by its text ("mBug" for the memo);
// kClosed when the key ends the form.
struct TKeyStep {
  TKey Key;
  const char* FocusAfter;
};

inline constexpr const char* kClosed = nullptr;

struct TKeyCase {
  const char* Name;
  bool BugForm;  // else the setup dialog
  const char* FocusFirst;
  std::vector<TKeyStep> Steps;
  int MethodAfter = -1;  // the setup dialog's method once confirmed
};

inline std::ostream& operator<<(std::ostream& out, const TKeyCase& c) { return out << c.Name; }

inline const std::vector<TKeyCase>& KeyCases() {
  using K = TKey;
  constexpr const char* kForce = "Force stripification";
  static const std::vector<TKeyCase> cases = {
      {"BugEnterOnClose", true, "Close", {{K::Enter, kClosed}}},
      {"BugKeypadEnterOnClose", true, "Close", {{K::KeypadEnter, kClosed}}},
      {"BugSpaceOnClose", true, "Close", {{K::Space, kClosed}}},
      {"BugTabWrapsForwards",
       true,
       "Close",
       {{K::Tab, "mBug"},
        {K::Tab, "Close"},
        {K::Tab, "mBug"},
        {K::Tab, "Close"},
        {K::Enter, kClosed}}},
      {"BugShiftTabWrapsBackwards",
       true,
       "Close",
       {{K::ShiftTab, "mBug"},
        {K::ShiftTab, "Close"},
        {K::ShiftTab, "mBug"},
        {K::ShiftTab, "Close"},
        {K::Space, kClosed}}},
      {"BugBackFromTheMemoEnterCloses",
       true,
       "Close",
       {{K::Tab, "mBug"}, {K::ShiftTab, "Close"}, {K::KeypadEnter, kClosed}}},
      {"BugEscapeAndTheCloseRequestLeaveItOpen",
       true,
       "Close",
       {{K::Escape, "Close"},
        {K::CloseRequest, "Close"},
        {K::Tab, "mBug"},
        {K::Escape, "mBug"},
        {K::CloseRequest, "mBug"},
        {K::ShiftTab, "Close"},
        {K::Enter, kClosed}}},
      {"SetupTabWrapsForwards",
       false,
       "LNLN",
       {{K::Tab, kForce},
        {K::Tab, "OK"},
        {K::Tab, "LNLN"},
        {K::Tab, kForce},
        {K::Tab, "OK"},
        {K::Enter, kClosed}},
       kDefaultMethod},
      {"SetupShiftTabWrapsBackwards",
       false,
       "LNLN",
       {{K::ShiftTab, "OK"},
        {K::ShiftTab, kForce},
        {K::ShiftTab, "LNLN"},
        {K::ShiftTab, "OK"},
        {K::Enter, kClosed}},
       kDefaultMethod},
      {"SetupEnterFromTheMethod", false, "LNLN", {{K::Enter, kClosed}}, kDefaultMethod},
      {"SetupEnterFromAnotherMethod",
       false,
       "LNLN",
       {{K::Down, "LNLS"}, {K::KeypadEnter, kClosed}},
       kLNLS},
      {"SetupEnterFromForce",
       false,
       "LNLN",
       {{K::Tab, kForce}, {K::Enter, kClosed}},
       kDefaultMethod},
      {"SetupKeypadEnterFromForce",
       false,
       "LNLN",
       {{K::ShiftTab, "OK"}, {K::ShiftTab, kForce}, {K::KeypadEnter, kClosed}},
       kDefaultMethod},
      {"SetupEnterFromOk",
       false,
       "LNLN",
       {{K::Tab, kForce}, {K::Tab, "OK"}, {K::Enter, kClosed}},
       kDefaultMethod},
      {"SetupEscapeAndTheCloseRequestLeaveItOpen",
       false,
       "LNLN",
       {{K::Escape, "LNLN"},
        {K::CloseRequest, "LNLN"},
        {K::Tab, kForce},
        {K::Escape, kForce},
        {K::CloseRequest, kForce},
        {K::Enter, kClosed}},
       kDefaultMethod},
  };
  return cases;
}

// The focus the steps of c should leave, one entry before the first key and one after each
// key that leaves the form open.
inline std::vector<std::string> FocusWanted(const TKeyCase& c) {
  std::vector<std::string> wanted = {c.FocusFirst};
  for (const TKeyStep& step : c.Steps) {
    if (step.FocusAfter != kClosed) wanted.push_back(step.FocusAfter);
  }
  return wanted;
}

}  // namespace lintavor::testing
