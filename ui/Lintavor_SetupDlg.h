// The setup dialog: the selection method and the force flag, confirmed with OK.
#pragma once

#include <cstdint>

namespace lintavor {

struct TCheckBox {
  bool Checked = false;
};

// A radio group's selection: 0 to Count - 1, or -1 for none. Setting clamps the index.
class TRadioGroup {
 public:
  explicit TRadioGroup(std::int32_t count, std::int32_t index) : count_(count) {
    SetItemIndex(index);
  }
  std::int32_t ItemIndex() const { return index_; }
  void SetItemIndex(std::int32_t i) { index_ = i < -1 ? -1 : (i >= count_ ? count_ - 1 : i); }
  std::int32_t Count() const { return count_; }

 private:
  std::int32_t count_;
  std::int32_t index_ = -1;
};

class TSetDlg {
 public:
  // As defined: "LNLN" selected and cbForce ticked.
  TSetDlg();

  // Shows the dialog modally: 1 when OK (or Enter) closed it, 2 when it ended any other
  // way. Throws std::runtime_error when no window can be shown.
  int ShowModal();

  TRadioGroup rgMethod{5, 3};
  TCheckBox cbForce{true};
};

}  // namespace lintavor
