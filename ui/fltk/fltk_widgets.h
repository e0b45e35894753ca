// FLTK widgets that draw the forms' components in the classic look of their design.
// Each takes its component's definition and the form's look; positions are in window
// coordinates, as FLTK places every widget of a window.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <string>

#include "ui/bitmap8.h"
#include "ui/form_def.h"

namespace lintavor::fltk {

// A panel: its colour, an outer bevel and its caption in the middle, under its children.
class TFlPanel : public Fl_Group {
 public:
  TFlPanel(int x, int y, const TComponentDef& def, const TFormDef& form);
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  TBevel bevel_;
  int bevel_width_;
};

// A group box or a radio group: an etched frame with the caption, opaque, at its top left.
class TFlFrame : public Fl_Group {
 public:
  TFlFrame(int x, int y, const TComponentDef& def, const TFormDef& form);
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  int text_height_;
};

// A push button; the default one is framed in black and pressed by Enter.
class TFlButton : public Fl_Button {
 public:
  TFlButton(int x, int y, const TComponentDef& def, const TFormDef& form);
  int ModalResult() const { return modal_result_; }
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  bool default_;
  int modal_result_;
};

// A radio group's item: a sunken round mark, dotted in the middle when selected, and the
// item's text to its right. The group is one stop of the tab order, at its selected item
// (the first when none is selected), and the arrow keys select the next or previous item.
class TFlRadioItem : public Fl_Round_Button {
 public:
  TFlRadioItem(int x, int y, int w, int h, const char* text, const TComponentDef& group,
               const TFormDef& form);
  int handle(int event) override;

 protected:
  void draw() override;
};

// A check box: a sunken white square with a tick when checked, and the caption to its right.
class TFlCheckBox : public Fl_Check_Button {
 public:
  TFlCheckBox(int x, int y, const TComponentDef& def, const TFormDef& form);

 protected:
  void draw() override;
};

// An opaque label that sizes itself to its text; it may be underlined, show the hand
// cursor and report a click.
class TFlLabel : public Fl_Widget {
 public:
  TFlLabel(int x, int y, const TComponentDef& def, const TFormDef& form);
  // Changes the text; an auto-sized label grows or shrinks to its right.
  void Text(std::string text);
  const std::string& Text() const { return text_; }
  void OnClick(std::function<void()> click) { click_ = std::move(click); }
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  void FitToText();

  std::string text_;
  bool underline_;
  bool auto_size_;
  bool hand_cursor_;
  std::function<void()> click_;
};

// A palette picture; when transparent, the pixels of its bottom-left colour are left out.
class TFlPicture : public Fl_Widget {
 public:
  TFlPicture(int x, int y, const TComponentDef& def);

 protected:
  void draw() override;

 private:
  const TBitmap8& picture_;
  bool transparent_;
};

// Owns a memo's text buffer; a base of TFlMemo so that the buffer outlives the editor,
// whose destructor still detaches from it.
struct TFlMemoBuffer {
  Fl_Text_Buffer Buffer;
};

// A memo: editable, selectable and copyable text that wraps at the edge, without scroll
// bars; Tab moves the focus on.
class TFlMemo : private TFlMemoBuffer, public Fl_Text_Editor {
 public:
  TFlMemo(int x, int y, const TComponentDef& def, const TFormDef& form);
  // The text as lines, one per entry, and back.
  void Lines(const std::vector<std::string>& lines);
  std::vector<std::string> Lines() const;
  int handle(int event) override;
};

}  // namespace lintavor::fltk
