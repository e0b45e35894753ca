// The X display that FLTK draws on.
#pragma once

namespace lintavor {

// True when FLTK has a display: the one it already holds, or one opened now from the
// environment of the process. FLTK keeps an opened display for the rest of the process.
// Never exits the process: the display is opened here, not by FLTK, which would exit
// when there is none.
bool ConnectFltkDisplay();

}  // namespace lintavor
