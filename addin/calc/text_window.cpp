/*
 * Manages a modeless top-level window holding a multi-line edit field, whose text, position and
 * size outlive the window being destroyed and rebuilt. One TextWindowListener, made with the
 * TextWindow and held by it, receives window, mouse, text, callback and disposing events and
 * forwards them through a raw back pointer that Detach clears before destruction. Show builds the
 * window on demand under an optional owner frame; a middle click schedules, through an
 * asynchronous callback, a rebuild with or without the owner's window as parent; closing only
 * hides. Text, bounds and the topmost flags live in members, so each rebuild starts from the last
 * state.
 */
#include "calc/text_window.hpp"

#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/MouseButton.hpp>
#include <com/sun/star/awt/PosSize.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/WindowAttribute.hpp>
#include <com/sun/star/awt/WindowDescriptor.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/awt/XDialog.hpp>
#include <com/sun/star/awt/XMouseListener.hpp>
#include <com/sun/star/awt/XTextComponent.hpp>
#include <com/sun/star/awt/XTextListener.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XTopWindowListener.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/awt/XWindowListener.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/implbase5.hxx>

namespace vialtrak::calc {

namespace uno = css::uno;
namespace awt = css::awt;
using uno::Reference;

// Passes the events of the window and its text field to the TextWindow,
// as long as there is one.
class TextWindowListener
    : public cppu::WeakImplHelper5<awt::XWindowListener, awt::XTopWindowListener, awt::XMouseListener,
                                   awt::XTextListener, awt::XCallback> {
 public:
  // owner_ does not own the TextWindow; the office may keep calling this listener after the
  // TextWindow ends, so Detach turns every later event into a no-op.
  explicit TextWindowListener(TextWindow* owner) : owner_(owner) {}
  void Detach() { owner_ = nullptr; }

  // XWindowListener
  void SAL_CALL windowResized(const awt::WindowEvent&) override {
    if (owner_) owner_->Resized();
  }
  void SAL_CALL windowMoved(const awt::WindowEvent&) override {
    if (owner_) owner_->Moved();
  }
  void SAL_CALL windowShown(const css::lang::EventObject&) override {}
  void SAL_CALL windowHidden(const css::lang::EventObject&) override {}
  // XTopWindowListener: closing only hides the window.
  void SAL_CALL windowClosing(const css::lang::EventObject&) override {
    if (owner_) owner_->Hide();
  }
  void SAL_CALL windowOpened(const css::lang::EventObject&) override {}
  void SAL_CALL windowClosed(const css::lang::EventObject&) override {}
  void SAL_CALL windowMinimized(const css::lang::EventObject&) override {}
  void SAL_CALL windowNormalized(const css::lang::EventObject&) override {}
  void SAL_CALL windowActivated(const css::lang::EventObject&) override {}
  void SAL_CALL windowDeactivated(const css::lang::EventObject&) override {}
  // XMouseListener: the middle button toggles topmost.
  void SAL_CALL mousePressed(const awt::MouseEvent& event) override {
    if (owner_ && (event.Buttons & awt::MouseButton::MIDDLE)) owner_->MiddleClicked();
  }
  void SAL_CALL mouseReleased(const awt::MouseEvent&) override {}
  void SAL_CALL mouseEntered(const awt::MouseEvent&) override {}
  void SAL_CALL mouseExited(const awt::MouseEvent&) override {}
  // XTextListener
  void SAL_CALL textChanged(const awt::TextEvent&) override {
    if (owner_) owner_->TextChanged();
  }
  // XCallback: the rebuild that a middle click asked for, run after the click.
  void SAL_CALL notify(const uno::Any&) override {
    if (owner_) owner_->ApplyTopmostToggle();
  }
  // XEventListener: the window went with its owner.
  void SAL_CALL disposing(const css::lang::EventObject&) override {
    if (owner_) owner_->WindowGone();
  }

 private:
  TextWindow* owner_;
};

namespace {

Reference<css::lang::XEventListener> AsEventListener(TextWindowListener* listener) {
  // The listener reaches XEventListener through several of its interfaces; casting through
  // XWindowListener picks one path, so the same reference is used for adding and for removing.
  return static_cast<awt::XWindowListener*>(listener);
}

Reference<awt::XWindowPeer> OwnerPeer(const Reference<css::frame::XFrame>& frame) {
  if (!frame.is()) return {};
  // A container window that is not a peer gives an empty reference, which means no parent.
  return Reference<awt::XWindowPeer>(frame->getContainerWindow(), uno::UNO_QUERY);
}

}  // namespace

TextWindow::TextWindow(Reference<uno::XComponentContext> context)
    : context_(std::move(context)), listener_(new TextWindowListener(this)) {}

TextWindow::~TextWindow() {
  // Detached first, so events sent while Destroy disposes the window do not call back into an
  // object being destroyed.
  listener_->Detach();
  try {
    Destroy();
  } catch (const uno::Exception&) {
    // The office is going; its windows go with it.
  }
}

void TextWindow::Show(const Reference<css::frame::XFrame>& owner) {
  // An existing window is only shown again; the owner is replaced only when building and only when
  // a frame is given, so a call without one keeps the earlier owner.
  if (!Alive()) {
    if (owner.is()) owner_ = owner;
    Create();
  }
  window_->setVisible(true);
}

void TextWindow::Create() {
  const Reference<awt::XToolkit2> toolkit = awt::Toolkit::create(context_);
  const Reference<css::frame::XFrame> owner(owner_);

  awt::WindowDescriptor descriptor;
  descriptor.Type = awt::WindowClass_TOP;
  descriptor.WindowServiceName = "modelessdialog";
  descriptor.ParentIndex = -1;
  // With topmost_ set, the owner frame's container window becomes the parent; otherwise the window
  // has none. ParentIndex -1 tells the toolkit to use Parent.
  descriptor.Parent = topmost_ ? OwnerPeer(owner) : Reference<awt::XWindowPeer>();
  descriptor.Bounds = bounds_;
  descriptor.WindowAttributes = awt::WindowAttribute::BORDER | awt::WindowAttribute::MOVEABLE |
                                awt::WindowAttribute::SIZEABLE | awt::WindowAttribute::CLOSEABLE;
  const Reference<awt::XWindowPeer> peer = toolkit->createWindow(descriptor);
  window_.set(peer, uno::UNO_QUERY_THROW);
  if (Reference<awt::XDialog> dialog{peer, uno::UNO_QUERY}; dialog.is()) dialog->setTitle("notepad");
  // Makes bounds_' width and height the client area, the same size that Resized stores, so a
  // rebuilt window keeps its client size.
  if (Reference<awt::XWindow2> window2{peer, uno::UNO_QUERY}; window2.is())
    window2->setOutputSize(awt::Size(bounds_.Width, bounds_.Height));

  const auto services = context_->getServiceManager();
  const Reference<awt::XControlModel> model(
      services->createInstanceWithContext("com.sun.star.awt.UnoControlEditModel", context_), uno::UNO_QUERY_THROW);
  const Reference<css::beans::XPropertySet> properties(model, uno::UNO_QUERY_THROW);
  properties->setPropertyValue("MultiLine", uno::Any(true));
  properties->setPropertyValue("VScroll", uno::Any(true));
  properties->setPropertyValue("HScroll", uno::Any(false));
  properties->setPropertyValue("HardLineBreaks", uno::Any(false));
  edit_.set(services->createInstanceWithContext("com.sun.star.awt.UnoControlEdit", context_), uno::UNO_QUERY_THROW);
  edit_->setModel(model);
  // The window's peer is the edit's parent, so the field is drawn inside it.
  edit_->createPeer(Reference<awt::XToolkit>(toolkit.get()), peer);
  // Restores the text kept from an earlier window.
  Reference<awt::XTextComponent>(edit_, uno::UNO_QUERY_THROW)->setText(text_);
  // Fits the field to the client area at once, before any resize event arrives.
  Resized();

  const Reference<awt::XWindow> editWindow(edit_, uno::UNO_QUERY_THROW);
  TextWindowListener* listener = listener_.get();
  editWindow->addMouseListener(listener);
  Reference<awt::XTextComponent>(edit_, uno::UNO_QUERY_THROW)->addTextListener(listener);
  window_->addWindowListener(listener);
  Reference<awt::XTopWindow>(peer, uno::UNO_QUERY_THROW)->addTopWindowListener(listener);
  // The disposing event reaches WindowGone when the window is disposed from outside.
  Reference<css::lang::XComponent>(window_, uno::UNO_QUERY_THROW)->addEventListener(AsEventListener(listener));
}

void TextWindow::Destroy() {
  if (!Alive()) return;
  const Reference<awt::XWindow> window = window_;
  const Reference<awt::XControl> edit = edit_;
  // The members are cleared before disposing, so handlers that run during disposal, such as
  // TextChanged, find edit_ empty.
  window_.clear();
  edit_.clear();
  // Removed before dispose, so disposing this window does not reach WindowGone.
  Reference<css::lang::XComponent>(window, uno::UNO_QUERY_THROW)->removeEventListener(AsEventListener(listener_.get()));
  window->removeWindowListener(listener_.get());
  if (edit.is()) Reference<css::lang::XComponent>(edit, uno::UNO_QUERY_THROW)->dispose();
  Reference<css::lang::XComponent>(window, uno::UNO_QUERY_THROW)->dispose();
}

void TextWindow::MiddleClicked() {
  // Further middle clicks before the callback runs are ignored.
  if (togglePending_) return;
  // The window is rebuilt after the click has been handled, not inside it.
  togglePending_ = true;
  // notify runs later from the office's event loop; rebuilding inside the mouse handler would
  // destroy the edit whose event is being delivered.
  awt::AsyncCallback::create(context_)->addCallback(listener_.get(), uno::Any());
}

void TextWindow::ApplyTopmostToggle() {
  togglePending_ = false;
  // topmostToggle_ flips on every applied click, whether or not topmost_ changes, and wanted is
  // its value before the flip; when it equals topmost_, the click only flips the toggle.
  const bool wanted = topmostToggle_;
  topmostToggle_ = !topmostToggle_;
  if (wanted == topmost_) return;
  topmost_ = wanted;
  // Without a window only the flag changes, and the next Show builds with it.
  if (!Alive()) return;
  // Visibility is kept across the rebuild, so a hidden window stays hidden.
  const bool visible = Reference<awt::XWindow2>(window_, uno::UNO_QUERY_THROW)->isVisible();
  Destroy();
  Create();
  window_->setVisible(visible);
}

void TextWindow::Hide() {
  if (Alive()) window_->setVisible(false);
}

// The text field fills the client area.
void TextWindow::Resized() {
  if (!Alive() || !edit_.is()) return;
  const awt::Size size = Reference<awt::XWindow2>(window_, uno::UNO_QUERY_THROW)->getOutputSize();
  Reference<awt::XWindow>(edit_, uno::UNO_QUERY_THROW)->setPosSize(0, 0, size.Width, size.Height,
                                                                   awt::PosSize::POSSIZE);
  // The client size is stored, matching setOutputSize in Create.
  bounds_.Width = size.Width;
  bounds_.Height = size.Height;
}

void TextWindow::Moved() {
  if (!Alive()) return;
  // Only the position is taken from here; the size comes from Resized.
  const awt::Rectangle place = window_->getPosSize();
  bounds_.X = place.X;
  bounds_.Y = place.Y;
}

void TextWindow::TextChanged() {
  if (edit_.is()) text_ = Reference<awt::XTextComponent>(edit_, uno::UNO_QUERY_THROW)->getText();
}

// Disposed from outside (its owner window closed): the text is kept, and the
// next "StartNotepad" builds the window again.
void TextWindow::WindowGone() {
  // Only the references are dropped, since the objects are already being disposed; text_ and
  // bounds_ remain for the next Create.
  window_.clear();
  edit_.clear();
}

}  // namespace vialtrak::calc
