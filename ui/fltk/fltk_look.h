// The colours and fonts the FLTK backend draws the forms with: the classic look of the
// forms' design, in the closest that FLTK and the installed fonts offer.
#pragma once

#include <FL/Enumerations.H>

#include "ui/form_def.h"

namespace lintavor::fltk {

// The platform colour of a named one.
Fl_Color ColorOf(TColorName name);

// The 3D edge colours: the light and dark sides of a bevel.
Fl_Color HighlightColor();
Fl_Color ShadowColor();
Fl_Color DarkShadowColor();
Fl_Color WindowColor();  // the background of text fields

// The face for the form's font with the given style bits (only fsBold changes the face;
// fsUnderline is drawn by the widget). "MS Sans Serif" maps to Liberation Sans, which has
// nearly its metrics.
Fl_Font FontOf(const TFormDef& form, std::uint8_t style);

// The pixel size for the form's font: its character height.
int FontSizeOf(const TFormDef& form);

}  // namespace lintavor::fltk
