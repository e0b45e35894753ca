#include "ui/radio_layout.h"

namespace lintavor {

TRect RadioItemRect(const TComponentDef& group, int textHeight, int index) {
  const int count = static_cast<int>(group.Items.size());
  const int columns = group.Columns < 1 ? 1 : group.Columns;
  const int perColumn = (count + columns - 1) / columns;
  // The caption takes the first text line; 5 pixels are the frame below the items.
  const int itemsHeight = group.Height - textHeight - 5;
  const int itemHeight = itemsHeight / perColumn;
  const int topMargin = textHeight + 1 + (itemsHeight % perColumn) / 2;
  const int itemWidth = (group.Width - 10) / columns;
  return TRect{(index / perColumn) * itemWidth + 8, (index % perColumn) * itemHeight + topMargin,
               itemWidth, itemHeight};
}

}  // namespace lintavor
