// Where a radio group places its items: in Columns columns, each filled from top to
// bottom before the next, below the group's caption.
#pragma once

#include "ui/form_def.h"

namespace lintavor {

struct TRect {
  int Left, Top, Width, Height;
};

// The rectangle of item index of group (kind RadioGroup), relative to the group's
// top-left corner; text_height is the height of the group's font in pixels.
TRect RadioItemRect(const TComponentDef& group, int text_height, int index);

}  // namespace lintavor
