#include "ui/win32/win32_form.h"

#include <stdexcept>

#include "ui/bitmap8.h"
#include "ui/radio_layout.h"
#include "ui/win32/dib_picture.h"
#include "ui/win32/modal_loop.h"

namespace lintavor::win32 {
namespace {

constexpr const char* kPanelClass = "LintavorPanel";
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL, which Enter and Escape send

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

COLORREF ColorOf(TColorName color) {
  switch (color) {
    case clBtnFace:
      return GetSysColor(COLOR_BTNFACE);
    case clBlue:
      return RGB(0, 0, 255);
    case clWindowText:
      break;
  }
  return GetSysColor(COLOR_WINDOWTEXT);
}

int CALLBACK NoteFontFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The definition's face where this system has it, else the system's dialog font.
void ChooseFace(const char* face, char (&chosen)[LF_FACESIZE]) {
  LOGFONTA wanted{};
  lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
  wanted.lfCharSet = DEFAULT_CHARSET;
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExA(screen, &wanted, NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  if (found) {
    lstrcpynA(chosen, face, LF_FACESIZE);
    return;
  }
  LOGFONTA fallback{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof fallback, &fallback);
  lstrcpynA(chosen, fallback.lfFaceName, LF_FACESIZE);
}

bool IsGroup(TComponentKind kind) {
  return kind == TComponentKind::GroupBox || kind == TComponentKind::RadioGroup;
}

}  // namespace

TWin32Form::TWin32Form(const TFormDef& def) : def_(def), instance_(ThisModule()) {
  WNDCLASSEXA form_class{};
  form_class.cbSize = sizeof form_class;
  form_class.lpfnWndProc = FormProc;
  form_class.hInstance = instance_;
  form_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  form_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  form_class.lpszClassName = def_.ClassName;
  WNDCLASSEXA panel_class = form_class;
  panel_class.lpfnWndProc = PanelProc;
  panel_class.lpszClassName = kPanelClass;
  // A class that is still registered (another form lives) is as good as a new one.
  RegisterClassExA(&form_class);
  RegisterClassExA(&panel_class);
  try {
    Build();
  } catch (...) {
    Release();
    throw;
  }
}

TWin32Form::~TWin32Form() { Release(); }

void TWin32Form::Release() {
  if (form_ != nullptr) {
    // The window is going for good, not ending the modal display.
    SetWindowLongPtrA(form_, GWLP_USERDATA, 0);
    DestroyWindow(form_);
    form_ = nullptr;
  }
  for (HFONT& font : fonts_) {
    if (font != nullptr) DeleteObject(font);
    font = nullptr;
  }
  if (picture_ != nullptr) DeleteObject(picture_);
  picture_ = nullptr;
  // The classes go with the form, so that an unloaded library leaves no class behind whose
  // window procedure is gone. This fails harmlessly while another form still uses them.
  UnregisterClassA(def_.ClassName, instance_);
  UnregisterClassA(kPanelClass, instance_);
}

void TWin32Form::Build() {
  const DWORD style = WS_POPUP | WS_CAPTION;
  const DWORD ex_style =
      WS_EX_CONTROLPARENT | (def_.BorderStyle == bsToolWindow ? WS_EX_TOOLWINDOW : 0);
  RECT frame{0, 0, def_.ClientWidth, def_.ClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  form_ = CreateWindowExA(ex_style, def_.ClassName, def_.Caption, style, def_.Left, def_.Top,
                          frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                          instance_, this);
  if (form_ == nullptr) throw std::runtime_error("the form's window cannot be created");

  char face[LF_FACESIZE];
  ChooseFace(def_.Font.Name, face);
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(def_.Font.Points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  for (int s = 0; s < 4; ++s) {
    fonts_[s] =
        CreateFontA(height, 0, 0, 0, (s & fsBold) ? FW_BOLD : FW_NORMAL, FALSE,
                    (s & fsUnderline) ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (fonts_[s] == nullptr) throw std::runtime_error("the form's font cannot be created");
  }
  text_height_ = TextSize("Ag", fonts_[fsRegular]).cy;

  for (const TComponentDef& c : def_.Components) CreateComponent(c);
}

// Panels hold their children. A group box is a plain BUTTON that cannot pass on its
// children's notifications, so its children are the group's siblings, placed over it.
void TWin32Form::HostOf(const TComponentDef& c, HWND* host, POINT* origin) const {
  *host = form_;
  *origin = {0, 0};
  if (c.Parent == nullptr) return;
  const TControl* parent = FindByName(c.Parent);
  if (parent == nullptr) throw std::logic_error("a component comes before its parent");
  if (!IsGroup(parent->Def->Kind)) {
    *host = parent->Window;
    return;
  }
  HostOf(*parent->Def, host, origin);
  origin->x += parent->Def->Left;
  origin->y += parent->Def->Top;
}

void TWin32Form::CreateComponent(const TComponentDef& c) {
  HWND host;
  POINT at;
  HostOf(c, &host, &at);
  const RECT place{at.x + c.Left, at.y + c.Top, at.x + c.Left + c.Width, at.y + c.Top + c.Height};
  // Every windowed control but a radio item starts a group of the dialog manager, so that
  // the arrow keys move only within the radio group. A group box paints only its frame and
  // the controls placed over it, so no window clips its children, and only labels (which
  // overlap) clip their siblings.
  const DWORD child = WS_CHILD | WS_VISIBLE;
  switch (c.Kind) {
    case TComponentKind::Panel:
      CreateChild(c, kPanelClass, child, WS_EX_CONTROLPARENT, c.Caption, place, host, -1);
      break;
    case TComponentKind::GroupBox:
      CreateChild(c, "BUTTON", child | WS_GROUP | BS_GROUPBOX, 0, c.Caption, place, host, -1);
      break;
    case TComponentKind::RadioGroup:
      CreateChild(c, "BUTTON", child | WS_GROUP | BS_GROUPBOX, 0, c.Caption, place, host, -1);
      CreateRadioItems(c, host, {place.left, place.top});
      break;
    case TComponentKind::CheckBox: {
      HWND box = CreateChild(c, "BUTTON", child | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                             c.Caption, place, host, -1);
      SendMessageA(box, BM_SETCHECK, c.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    }
    case TComponentKind::Button:
      CreateChild(c, "BUTTON",
                  child | WS_GROUP | WS_TABSTOP | (c.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0,
                  c.Caption, place, host, -1);
      break;
    case TComponentKind::Label: {
      // Labels are drawn in the order of the definition, a later one over an earlier one.
      HWND label =
          CreateChild(c, "STATIC", child | WS_CLIPSIBLINGS | SS_LEFT | (c.OnClick ? SS_NOTIFY : 0),
                      0, c.Caption, place, host, -1);
      SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (c.AutoSize) SetLabelCaption(c.Name, c.Caption);
      break;
    }
    case TComponentKind::Image:
      if (c.Picture != nullptr) picture_ = CreatePictureBitmap(*c.Picture);
      CreateChild(c, "STATIC", child | SS_OWNERDRAW, 0, "",
                  c.AutoSize && c.Picture != nullptr
                      ? RECT{place.left, place.top, place.left + c.Picture->Width,
                             place.top + c.Picture->Height}
                      : place,
                  host, -1);
      break;
    case TComponentKind::Memo:
      // Without scroll bars or horizontal scrolling the memo wraps long lines.
      CreateChild(c, "EDIT", child | WS_GROUP | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_WANTRETURN,
                  WS_EX_CLIENTEDGE, "", place, host, -1);
      break;
  }
}

void TWin32Form::CreateRadioItems(const TComponentDef& c, HWND host, POINT at) {
  const int count = static_cast<int>(c.Items.size());
  for (int i = 0; i < count; ++i) {
    const TRect r = RadioItemRect(c, text_height_, i);
    const RECT item{at.x + r.Left, at.y + r.Top, at.x + r.Left + r.Width, at.y + r.Top + r.Height};
    const DWORD first = i == 0 ? WS_GROUP | WS_TABSTOP : 0;
    HWND radio = CreateChild(c, "BUTTON", WS_CHILD | WS_VISIBLE | first | BS_AUTORADIOBUTTON, 0,
                             c.Items[i], item, host, i);
    SendMessageA(radio, BM_SETCHECK, i == c.ItemIndex ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

HWND TWin32Form::CreateChild(const TComponentDef& c, const char* cls, DWORD style, DWORD ex_style,
                             const char* text, RECT place, HWND host, int item) {
  const int id = kFirstControlId + static_cast<int>(controls_.size());
  controls_.reserve(controls_.size() + 1);  // a failure here comes before the window exists
  HWND window =
      CreateWindowExA(ex_style, cls, text, style, place.left, place.top, place.right - place.left,
                      place.bottom - place.top, host,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (window == nullptr) throw std::runtime_error("a control of the form cannot be created");
  controls_.push_back({&c, window, item});
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c)), FALSE);
  return window;
}

HFONT TWin32Form::FontFor(const TComponentDef& c) { return fonts_[c.FontStyle & 3]; }

SIZE TWin32Form::TextSize(const std::string& text, HFONT font) const {
  SIZE size{0, 0};
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font);
  GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &size);
  if (text.empty()) {
    TEXTMETRICA metrics;
    GetTextMetricsA(screen, &metrics);
    size.cy = metrics.tmHeight;
  }
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return size;
}

const TWin32Form::TControl* TWin32Form::Find(HWND window) const {
  for (const TControl& c : controls_) {
    if (c.Window == window) return &c;
  }
  return nullptr;
}

const TWin32Form::TControl* TWin32Form::FindById(int id) const {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(controls_.size())) return nullptr;
  return &controls_[index];
}

const TWin32Form::TControl* TWin32Form::FindByName(std::string_view name, int item) const {
  for (const TControl& c : controls_) {
    if (c.Item == item && name == c.Def->Name) return &c;
  }
  return nullptr;
}

HWND TWin32Form::Control(std::string_view name) const {
  const TControl* c = FindByName(name);
  return c != nullptr ? c->Window : nullptr;
}

HWND TWin32Form::RadioItem(std::string_view group, int i) const {
  const TControl* c = i >= 0 ? FindByName(group, i) : nullptr;
  return c != nullptr ? c->Window : nullptr;
}

void TWin32Form::SetLabelCaption(std::string_view name, const std::string& caption) {
  const TControl* c = FindByName(name);
  if (c == nullptr) return;
  SetWindowTextA(c->Window, caption.c_str());
  if (!c->Def->AutoSize) return;
  const SIZE size = TextSize(caption, FontFor(*c->Def));
  SetWindowPos(c->Window, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Form::SetMemoLines(std::string_view name, const std::vector<std::string>& lines) {
  const TControl* c = FindByName(name);
  if (c == nullptr) return;
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  SetWindowTextA(c->Window, text.c_str());
}

bool TWin32Form::Checked(std::string_view check_box) const {
  HWND box = Control(check_box);
  return box != nullptr && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TWin32Form::SetChecked(std::string_view check_box, bool checked) {
  HWND box = Control(check_box);
  if (box != nullptr) SendMessageA(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int TWin32Form::ItemIndex(std::string_view group) const {
  for (int i = 0; HWND item = RadioItem(group, i); ++i) {
    if (SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
  }
  return -1;
}

void TWin32Form::SetItemIndex(std::string_view group, int index) {
  for (int i = 0; HWND item = RadioItem(group, i); ++i) {
    SendMessageA(item, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// The first control of the tab order; in the radio group, its selected item.
HWND TWin32Form::FirstControl() const {
  HWND first = GetNextDlgTabItem(form_, nullptr, FALSE);
  const TControl* c = first != nullptr ? Find(first) : nullptr;
  if (c != nullptr && c->Item >= 0) {
    const int selected = ItemIndex(c->Def->Name);
    if (selected >= 0) first = RadioItem(c->Def->Name, selected);
  }
  return first;
}

// The push button that Enter presses: the focused one, else the default one, else none.
HWND TWin32Form::ActiveButton() const {
  const TControl* focused = Find(GetFocus());
  if (focused != nullptr && focused->Def->Kind == TComponentKind::Button) return focused->Window;
  for (const TControl& c : controls_) {
    if (c.Def->Kind == TComponentKind::Button && c.Def->Default) return c.Window;
  }
  return nullptr;
}

// The active button shows the default frame, the others none. The dialog manager strips
// the frame from every button when it moves the focus and gives it back only to buttons
// that are the form's own children, which ours are not.
void TWin32Form::ShowActiveButton() const {
  const HWND active = ActiveButton();
  for (const TControl& c : controls_) {
    if (c.Def->Kind != TComponentKind::Button) continue;
    const LONG_PTR style = GetWindowLongPtrA(c.Window, GWL_STYLE) & BS_TYPEMASK;
    const LONG_PTR wanted = c.Window == active ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (style != wanted) SendMessageA(c.Window, BM_SETSTYLE, wanted, TRUE);
  }
}

// As the dialog manager moves the focus: the text of an edit control is selected.
void TWin32Form::MoveFocus(HWND target) {
  if (target == nullptr) return;
  if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageA(target, EM_SETSEL, 0, -1);
  }
  SetFocus(target);
  ShowActiveButton();
}

// The focus goes back to the control that had it, or to the first one.
void TWin32Form::RestoreFocus() {
  HWND target = last_focus_ != nullptr && IsWindow(last_focus_) && IsChild(form_, last_focus_)
                    ? last_focus_
                    : FirstControl();
  if (target != nullptr) SetFocus(target);
  ShowActiveButton();
}

int TWin32Form::ShowModal() {
  RECT frame;
  GetWindowRect(form_, &frame);
  int left = def_.Left;
  int top = def_.Top;
  if (def_.Position == poScreenCenter) {
    left = (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
  }
  SetWindowPos(form_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  modal_result_ = 0;
  last_focus_ = nullptr;
  return RunModal(form_, FirstControl(), modal_result_, [this] { ShowActiveButton(); });
}

TWin32Form* TWin32Form::FormOf(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  return reinterpret_cast<TWin32Form*>(GetWindowLongPtrA(root, GWLP_USERDATA));
}

LRESULT CALLBACK TWin32Form::FormProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TWin32Form*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->form_ = window;
  }
  TWin32Form* form = reinterpret_cast<TWin32Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcA(window, msg, wp, lp);
  return form->Handle(msg, wp, lp);
}

// A panel paints itself and passes its children's notifications to the form, and their
// requests to the dialog manager: a multi-line edit asks its parent to move the focus on
// Tab and Shift+Tab.
LRESULT CALLBACK TWin32Form::PanelProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  TWin32Form* form = FormOf(window);
  if (form == nullptr) return DefWindowProcA(window, msg, wp, lp);
  switch (msg) {
    case WM_NEXTDLGCTL:
    case DM_GETDEFID:
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return form->Handle(msg, wp, lp);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      form->PaintPanel(window);
      return 0;
    case WM_CLOSE:
      // A multi-line edit sends its parent WM_CLOSE on Escape; a panel is never closed.
      return 0;
    default:
      return DefWindowProcA(window, msg, wp, lp);
  }
}

LRESULT TWin32Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(wp, lp);
      return 0;
    case DM_GETDEFID: {
      // Asked on Enter: the button it presses.
      const HWND active = ActiveButton();
      return active != nullptr ? MAKELRESULT(GetDlgCtrlID(active), DC_HASDEFID) : 0;
    }
    case WM_NEXTDLGCTL:
      // wp is the control to focus when lp says so, else whether to go backwards.
      MoveFocus(LOWORD(lp) != 0 ? reinterpret_cast<HWND>(wp)
                                : GetNextDlgTabItem(form_, GetFocus(), wp != 0));
      return 0;
    case WM_ACTIVATE:
      // Left alone, activation would give the focus to the form itself, where no key does
      // anything: a window manager activates the form again after it is shown.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(form_, focus)) last_focus_ = focus;
      } else {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels and buttons are opaque in the form's colour, their text in their own.
      const TControl* c = Find(reinterpret_cast<HWND>(lp));
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, ColorOf(c != nullptr ? c->Def->FontColor : clWindowText));
      SetBkColor(dc, ColorOf(def_.Color));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DRAWITEM:
      DrawImage(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_SETCURSOR: {
      const TControl* c = Find(reinterpret_cast<HWND>(wp));
      if (c != nullptr && c->Def->Cursor == crHandPoint) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_CLOSE:
      // Only a button with a modal result closes the form: not Alt+F4, not the system.
      return 0;
    case WM_DESTROY:
      if (modal_result_ == 0) modal_result_ = kModalCancel;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(form_, msg, wp, lp);
}

// Clicks of buttons and labels, and the dialog manager's Enter (the default button's id)
// and Escape (IDCANCEL, which a cancel button would answer).
void TWin32Form::OnCommand(WPARAM wp, LPARAM /*lp*/) {
  if (HIWORD(wp) != BN_CLICKED) return;
  const int id = LOWORD(wp);
  const TControl* c = FindById(id);
  if (id == IDCANCEL) {
    for (const TControl& cancel : controls_) {
      if (cancel.Def->Kind == TComponentKind::Button && cancel.Def->Cancel) c = &cancel;
    }
  }
  if (c == nullptr) return;
  if (c->Def->Kind == TComponentKind::Button && c->Def->ModalResult != 0) {
    modal_result_ = c->Def->ModalResult;
    // A click sent (not posted) to the button leaves the loop waiting for a message.
    PostMessageA(form_, WM_NULL, 0, 0);
  } else if (c->Def->OnClick != nullptr && on_click_) {
    // Windows called us: nothing may be thrown back through it. A handler that fails has
    // nothing to report; the form stays as it was.
    try {
      on_click_(c->Def->OnClick);
    } catch (...) {
    }
  }
}

void TWin32Form::PaintPanel(HWND panel) const {
  const TControl* c = Find(panel);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(panel, &paint);
  RECT area;
  GetClientRect(panel, &area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  if (c != nullptr) {
    HGDIOBJ previous = SelectObject(dc, fonts_[fsRegular]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorOf(c->Def->FontColor));
    DrawTextA(dc, c->Def->Caption, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, previous);
    // A raised bevel is light above and left, dark below and right; a lowered one the
    // other way round.
    if (c->Def->BevelOuter != bvNone) {
      const UINT edge = c->Def->BevelOuter == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER;
      for (int i = 0; i < c->Def->BevelWidth; ++i) {
        DrawEdge(dc, &area, edge, BF_RECT);
        InflateRect(&area, -1, -1);
      }
    }
  }
  EndPaint(panel, &paint);
}

// The panel's colour first, so that it shows where the picture is transparent (the one
// picture of these forms is drawn transparently).
void TWin32Form::DrawImage(const DRAWITEMSTRUCT& item) const {
  const TControl* c = Find(item.hwndItem);
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (c == nullptr || c->Def->Picture == nullptr || picture_ == nullptr) return;
  DrawPictureTransparent(item.hDC, item.rcItem.left, item.rcItem.top, picture_, *c->Def->Picture);
}

}  // namespace lintavor::win32
