// The forms in FLTK windows. Each call builds the window from the form's definition, shows
// it modally, reads the user's changes back into the form and destroys the window.
// FLTK must have its display (ConnectFltkDisplay). No X11 header may come before this one:
// Xlib's macros (Button1, None) clash with the forms' names.
#pragma once

#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"

namespace lintavor::fltk {

// The setup dialog preset from dialog's rgMethod and cbForce; 1 when OK or Enter closed it.
int ShowSetupWindow(TSetDlg& dialog);

// The bug form with form's captions and memo lines; 1 when Close ended it. A click on the
// link runs form.Label4Click() and leaves the form open.
int ShowBugWindow(TBUGform& form);

}  // namespace lintavor::fltk
