// The components a form declares as fields. Each knows its entry in the form's definition;
// the ones that code reads or sets also hold that state, which a presenter shows in the
// window and reads back when the window closes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/form_def.h"

namespace lintavor {

struct TComponent {
  const TComponentDef* Def = nullptr;
};

struct TPanel : TComponent {};
struct TGroupBox : TComponent {};
struct TButton : TComponent {};
struct TImage : TComponent {};

struct TLabel : TComponent {
  std::string Caption;
};

struct TMemo : TComponent {
  std::vector<std::string> Lines;
};

struct TCheckBox : TComponent {
  bool Checked = false;
};

// A radio group's selection: 0 to Count - 1, or -1 for none. Setting clamps the index.
class TRadioGroup : public TComponent {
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

// The entry of the component called name in form; throws std::logic_error when there is none,
// which only a definition that does not match its form's fields can cause.
inline const TComponentDef* FindComponent(const TFormDef& form, const char* name) {
  const TComponentDef* def = form.Find(name);
  if (def == nullptr)
    throw std::logic_error(std::string("no component ") + name + " in " + form.Resource);
  return def;
}

}  // namespace lintavor
