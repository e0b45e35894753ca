#include "ui/radio_layout.h"

namespace lintavor {

TRect RadioItemRect(const TComponentDef& group, int text_height, int index) {
  const int count = static_cast<int>(group.Items.size());
  const int columns = group.Columns < 1 ? 1 : group.Columns;
  const int per_column = (count + columns - 1) / columns;
  // The caption takes the first text line; 5 pixels are the frame below the items.
  const int items_height = group.Height - text_height - 5;
  const int item_height = items_height / per_column;
  const int top_margin = text_height + 1 + (items_height % per_column) / 2;
  const int item_width = (group.Width - 10) / columns;
  return TRect{(index / per_column) * item_width + 8,
               (index % per_column) * item_height + top_margin, item_width, item_height};
}

}  // namespace lintavor
