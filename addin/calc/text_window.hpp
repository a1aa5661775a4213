#pragma once
// The notes window of "StartNotepad", built with Calc's own window toolkit:
// a top window captioned "notepad" whose client area (339 x 331 pixels) is
// filled by a multi-line text field with a vertical scroll bar. One window
// for the life of the add-in; closing it only hides it, so the notes stay.
//
// Always on top: UNO offers no "topmost" attribute, and no call that puts a
// window above other applications. What it does offer is an owner: a window
// created with Calc's window as its parent is kept above Calc's window by
// the window system. So here "topmost" means owned by the Calc window (above
// Calc, not above other programs), and "ordinary" means a window of its own.
// Switching rebuilds the window with the same text, place and size.
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/XControl.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/weakref.hxx>

#include "calc/uno_strings.hpp"
#include <rtl/ref.hxx>

namespace vialtrak::calc {

class TextWindowListener;

class TextWindow {
 public:
  explicit TextWindow(css::uno::Reference<css::uno::XComponentContext> context);
  ~TextWindow();
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  // Shows the window, creating it the first time; `owner` is the frame whose
  // window keeps it on top. Nothing changes when it is shown already.
  void Show(const css::uno::Reference<css::frame::XFrame>& owner);

  // From the window's listener.
  void MiddleClicked();
  void ApplyTopmostToggle();
  void Hide();
  void Resized();
  void Moved();
  void TextChanged();
  void WindowGone();

 private:
  void Create();
  void Destroy();
  bool Alive() const { return window_.is(); }

  css::uno::Reference<css::uno::XComponentContext> context_;
  css::uno::WeakReference<css::frame::XFrame> owner_;
  css::uno::Reference<css::awt::XWindow> window_;
  css::uno::Reference<css::awt::XControl> edit_;
  rtl::Reference<TextWindowListener> listener_;
  OUString text_;  // kept as it is typed, so a rebuilt window shows it again
  // Place of the window, and size of its client area: 5085 x 4965 twips,
  // 339 x 331 pixels at 96 dpi, at creation.
  css::awt::Rectangle bounds_{120, 120, 339, 331};
  bool topmost_ = true;
  // False at creation; a middle click sets topmost to it and inverts it.
  bool topmostToggle_ = false;
  bool togglePending_ = false;
};

}  // namespace vialtrak::calc
