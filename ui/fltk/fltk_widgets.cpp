#include "ui/fltk/fltk_widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>

#include "ui/fltk/fltk_look.h"

namespace lintavor::fltk {
namespace {

// Lines of the given width along the edges: top_left on the top and left, bottom_right on
// the bottom and right, which also take the two corners where they meet.
void DrawEdges(int x, int y, int w, int h, Fl_Color top_left, Fl_Color bottom_right, int width) {
  for (int i = 0; i < width; ++i) {
    fl_color(top_left);
    fl_xyline(x + i, y + i, x + w - 1 - i);
    fl_yxline(x + i, y + i, y + h - 1 - i);
    fl_color(bottom_right);
    fl_xyline(x + i, y + h - 1 - i, x + w - 1 - i);
    fl_yxline(x + w - 1 - i, y + i, y + h - 1 - i);
  }
}

void UseFormFont(Fl_Widget& widget, const TComponentDef& def, const TFormDef& form) {
  widget.labelfont(FontOf(form, def.FontStyle));
  widget.labelsize(FontSizeOf(form));
  widget.labelcolor(ColorOf(def.FontColor));
  widget.color(ColorOf(form.Color));
}

constexpr int kMarkSize = 13;  // the side of a radio item's or a check box's mark

// The text of a radio item or check box right of its mark, with the dotted focus frame
// around the text while it has the focus.
void DrawMarkText(Fl_Button& button) {
  fl_font(button.labelfont(), button.labelsize());
  const int text_x = button.x() + kMarkSize + 4;
  const int baseline = button.y() + (button.h() + fl_height()) / 2 - fl_descent();
  fl_color(button.labelcolor());
  fl_draw(button.label(), text_x, baseline);
  if (Fl::focus() == &button) {
    const int width = static_cast<int>(fl_width(button.label()) + 0.5);
    fl_line_style(FL_DOT);
    fl_rect(text_x - 1, baseline - fl_height() + fl_descent(), width + 3, fl_height() + 1);
    fl_line_style(0);
  }
}

bool IsEnter(int key) { return key == FL_Enter || key == FL_KP_Enter; }

// FLTK's groups take an Enter that none of their children wanted as a move of the focus,
// so it would never reach the default button in another group. Here Enter only goes to
// the children, and on to the rest of the window when they leave it.
int HandleInGroup(Fl_Group& group, int event) {
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && IsEnter(Fl::event_key())) {
    for (int i = 0; i < group.children(); ++i) {
      Fl_Widget& child = *group.child(i);
      if (child.takesevents() && child.handle(FL_SHORTCUT)) return 1;
    }
    return 0;
  }
  return group.Fl_Group::handle(event);
}

}  // namespace

TFlPanel::TFlPanel(int x, int y, const TComponentDef& def, const TFormDef& form)
    : Fl_Group(x, y, def.Width, def.Height, def.Caption),
      bevel_(def.BevelOuter),
      bevel_width_(def.BevelWidth) {
  UseFormFont(*this, def, form);
  align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);  // the panel draws its caption itself
}

int TFlPanel::handle(int event) { return HandleInGroup(*this, event); }

void TFlPanel::draw() {
  if ((damage() & ~FL_DAMAGE_CHILD) != 0) {
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    if (bevel_ == bvRaised)
      DrawEdges(x(), y(), w(), h(), HighlightColor(), ShadowColor(), bevel_width_);
    if (bevel_ == bvLowered)
      DrawEdges(x(), y(), w(), h(), ShadowColor(), HighlightColor(), bevel_width_);
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    fl_draw(label(), x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
  }
  draw_children();
}

TFlFrame::TFlFrame(int x, int y, const TComponentDef& def, const TFormDef& form)
    : Fl_Group(x, y, def.Width, def.Height, def.Caption), text_height_(form.Font.TextHeight) {
  UseFormFont(*this, def, form);
  align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);  // the frame draws its caption itself
}

int TFlFrame::handle(int event) { return HandleInGroup(*this, event); }

void TFlFrame::draw() {
  if ((damage() & ~FL_DAMAGE_CHILD) != 0) {
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    // An etched line: a light frame one pixel down and right of a dark one, starting
    // half a text line down so that the caption sits across it.
    const int top = y() + text_height_ / 2 - 1;
    const int height = h() - (top - y()) - 1;
    fl_color(HighlightColor());
    fl_rect(x() + 1, top + 1, w() - 1, height);
    fl_color(ShadowColor());
    fl_rect(x(), top, w() - 1, height);
    if (label() != nullptr && *label() != '\0') {
      fl_font(labelfont(), labelsize());
      const int width = static_cast<int>(fl_width(label()) + 0.5);
      fl_color(color());
      fl_rectf(x() + 8, y(), width, text_height_);
      fl_color(labelcolor());
      fl_draw(label(), x() + 8, y() + fl_height() - fl_descent());
    }
  }
  draw_children();
}

TFlButton::TFlButton(int x, int y, const TComponentDef& def, const TFormDef& form)
    : Fl_Button(x, y, def.Width, def.Height, def.Caption),
      default_(def.Default),
      modal_result_(def.ModalResult) {
  UseFormFont(*this, def, form);
}

int TFlButton::handle(int event) {
  // Enter presses the focused button, or else the default one.
  const bool focused_enter = event == FL_KEYBOARD && Fl::focus() == this;
  const bool default_enter = event == FL_SHORTCUT && default_;
  if ((focused_enter || default_enter) && IsEnter(Fl::event_key())) {
    do_callback();
    return 1;
  }
  return Fl_Button::handle(event);
}

void TFlButton::draw() {
  int x0 = x(), y0 = y(), w0 = w(), h0 = h();
  fl_color(color());
  fl_rectf(x0, y0, w0, h0);
  if (default_) {
    fl_color(fl_rgb_color(0, 0, 0));
    fl_rect(x0, y0, w0, h0);
    x0 += 1, y0 += 1, w0 -= 2, h0 -= 2;
  }
  const bool down = value() != 0;
  if (down) {
    fl_color(ShadowColor());
    fl_rect(x0, y0, w0, h0);
  } else {
    DrawEdges(x0, y0, w0, h0, HighlightColor(), DarkShadowColor(), 1);
    DrawEdges(x0 + 1, y0 + 1, w0 - 2, h0 - 2, color(), ShadowColor(), 1);
  }
  fl_font(labelfont(), labelsize());
  fl_color(labelcolor());
  const int shift = down ? 1 : 0;
  fl_draw(label(), x() + shift, y() + shift, w(), h(), FL_ALIGN_CENTER, nullptr, 0);
  if (Fl::focus() == this) {
    fl_line_style(FL_DOT);
    fl_color(fl_rgb_color(0, 0, 0));
    fl_rect(x() + 4, y() + 4, w() - 8, h() - 8);
    fl_line_style(0);
  }
}

TFlRadioItem::TFlRadioItem(int x, int y, int w, int h, const char* text, const TComponentDef& group,
                           const TFormDef& form)
    : Fl_Round_Button(x, y, w, h, text) {
  UseFormFont(*this, group, form);
  type(FL_RADIO_BUTTON);
}

int TFlRadioItem::handle(int event) {
  Fl_Group& group = *parent();
  const int self = group.find(this);
  if (event == FL_FOCUS && Fl::event() != FL_PUSH) {
    // Tabbing in stops at the selected item only, or at the first when none is selected.
    int selected = -1;
    for (int i = 0; i < group.children() && selected < 0; ++i) {
      if (static_cast<Fl_Button*>(group.child(i))->value() != 0) selected = i;
    }
    if (self != (selected < 0 ? 0 : selected)) return 0;
  }
  if (event == FL_KEYBOARD) {
    const int key = Fl::event_key();
    const int step =
        key == FL_Down || key == FL_Right ? 1 : (key == FL_Up || key == FL_Left ? -1 : 0);
    if (step != 0) {
      const int count = group.children();
      auto& next = *static_cast<TFlRadioItem*>(group.child((self + step + count) % count));
      next.setonly();
      Fl::focus(&next);
      group.redraw();
      return 1;
    }
  }
  return Fl_Round_Button::handle(event);
}

void TFlRadioItem::draw() {
  fl_color(color());
  fl_rectf(x(), y(), w(), h());
  const int mx = x(), my = y() + (h() - kMarkSize) / 2;
  // Two rings, each dark on its upper left half and light on its lower right half.
  fl_color(ShadowColor());
  fl_pie(mx, my, kMarkSize - 1, kMarkSize - 1, 45, 225);
  fl_color(HighlightColor());
  fl_pie(mx, my, kMarkSize - 1, kMarkSize - 1, 225, 405);
  fl_color(DarkShadowColor());
  fl_pie(mx + 1, my + 1, kMarkSize - 3, kMarkSize - 3, 45, 225);
  fl_color(color());
  fl_pie(mx + 1, my + 1, kMarkSize - 3, kMarkSize - 3, 225, 405);
  fl_color(WindowColor());
  fl_pie(mx + 2, my + 2, kMarkSize - 5, kMarkSize - 5, 0, 360);
  if (value() != 0) {
    fl_color(ColorOf(clWindowText));
    fl_pie(mx + 4, my + 4, kMarkSize - 9, kMarkSize - 9, 0, 360);
  }
  DrawMarkText(*this);
}

TFlCheckBox::TFlCheckBox(int x, int y, const TComponentDef& def, const TFormDef& form)
    : Fl_Check_Button(x, y, def.Width, def.Height, def.Caption) {
  UseFormFont(*this, def, form);
}

void TFlCheckBox::draw() {
  fl_color(color());
  fl_rectf(x(), y(), w(), h());
  const int mx = x(), my = y() + (h() - kMarkSize) / 2;
  DrawEdges(mx, my, kMarkSize, kMarkSize, ShadowColor(), HighlightColor(), 1);
  DrawEdges(mx + 1, my + 1, kMarkSize - 2, kMarkSize - 2, DarkShadowColor(), color(), 1);
  fl_color(WindowColor());
  fl_rectf(mx + 2, my + 2, kMarkSize - 4, kMarkSize - 4);
  if (value() != 0) {
    // The tick: three pixels thick, down to the left foot, then up to the right.
    fl_color(ColorOf(clWindowText));
    for (int i = 0; i < 3; ++i) {
      fl_line(mx + 3, my + 5 + i, mx + 5, my + 7 + i);
      fl_line(mx + 5, my + 7 + i, mx + 9, my + 3 + i);
    }
  }
  DrawMarkText(*this);
}

TFlLabel::TFlLabel(int x, int y, const TComponentDef& def, const TFormDef& form)
    : Fl_Widget(x, y, def.Width, def.Height),
      text_(def.Caption),
      underline_((def.FontStyle & fsUnderline) != 0),
      auto_size_(def.AutoSize),
      hand_cursor_(def.Cursor == crHandPoint) {
  UseFormFont(*this, def, form);
  FitToText();
}

void TFlLabel::Text(std::string text) {
  text_ = std::move(text);
  FitToText();
  redraw();
}

void TFlLabel::FitToText() {
  if (!auto_size_) return;
  fl_font(labelfont(), labelsize());
  size(static_cast<int>(fl_width(text_.c_str()) + 0.5), h());
}

int TFlLabel::handle(int event) {
  switch (event) {
    case FL_ENTER:
      if (!hand_cursor_ && !click_) return 0;
      if (hand_cursor_) window()->cursor(FL_CURSOR_HAND);
      return 1;
    case FL_LEAVE:
      if (hand_cursor_) window()->cursor(FL_CURSOR_DEFAULT);
      return 1;
    case FL_PUSH:
      return click_ ? 1 : 0;
    case FL_RELEASE:
      // A click is a press and a release over the label.
      if (click_ && Fl::event_inside(this)) click_();
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

void TFlLabel::draw() {
  fl_color(color());
  fl_rectf(x(), y(), w(), h());
  fl_font(labelfont(), labelsize());
  fl_color(labelcolor());
  const int baseline = y() + fl_height() - fl_descent();
  fl_draw(text_.c_str(), x(), baseline);
  if (underline_) {
    fl_xyline(x(), baseline + 1, x() + static_cast<int>(fl_width(text_.c_str()) + 0.5) - 1);
  }
}

TFlPicture::TFlPicture(int x, int y, const TComponentDef& def)
    : Fl_Widget(x, y, def.AutoSize ? def.Picture->Width : def.Width,
                def.AutoSize ? def.Picture->Height : def.Height),
      picture_(*def.Picture),
      transparent_(def.Transparent) {}

void TFlPicture::draw() {
  // Runs of one colour along each row; transparent runs are skipped, so the parent's
  // background, already drawn, shows through.
  const std::uint8_t clear = picture_.TransparentIndex();
  for (int row = 0; row < picture_.Height && row < h(); ++row) {
    int col = 0;
    while (col < picture_.Width && col < w()) {
      const std::uint8_t index = picture_.At(col, row);
      int end = col + 1;
      while (end < picture_.Width && end < w() && picture_.At(end, row) == index) ++end;
      if (!transparent_ || index != clear) {
        const TRgb rgb = picture_.Palette[index];
        fl_color(fl_rgb_color(rgb.R, rgb.G, rgb.B));
        fl_rectf(x() + col, y() + row, end - col, 1);
      }
      col = end;
    }
  }
}

TFlMemo::TFlMemo(int x, int y, const TComponentDef& def, const TFormDef& form)
    : Fl_Text_Editor(x, y, def.Width, def.Height) {
  buffer(&Buffer);
  box(FL_DOWN_BOX);
  color(WindowColor());
  textfont(FontOf(form, def.FontStyle));
  textsize(FontSizeOf(form));
  textcolor(ColorOf(def.FontColor));
  wrap_mode(WRAP_AT_BOUNDS, 0);
  // Without a width the scroll bars take no room and show nothing; the text still
  // scrolls with the cursor.
  scrollbar_width(0);
}

int TFlMemo::handle(int event) {
  // Tab and Shift+Tab (which some keyboards send as a key of its own) are left to the
  // window, which moves the focus on, instead of typed into the text.
  constexpr int kIsoLeftTab = 0xfe20;
  const int key = Fl::event_key();
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && (key == FL_Tab || key == kIsoLeftTab)) {
    return 0;
  }
  return Fl_Text_Editor::handle(event);
}

void TFlMemo::Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  Buffer.text(text.c_str());
}

std::vector<std::string> TFlMemo::Lines() const {
  char* raw = Buffer.text();
  const std::string text = raw;
  std::free(raw);
  // A final line break ends the last line rather than starting an empty one.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace lintavor::fltk
