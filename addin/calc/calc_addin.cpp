#include "calc/calc_addin.hpp"

#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XTerminateListener.hpp>
#include <cppuhelper/implbase1.hxx>

#include "calc/uno_host.hpp"
#include "shell/addin.hpp"

namespace vialtrak::calc {
namespace {

namespace uno = css::uno;
using uno::Reference;

// Takes the notes window down and unlocks documents while the office can
// still do it.
class ShutdownListener : public cppu::WeakImplHelper1<css::frame::XTerminateListener> {
 public:
  explicit ShutdownListener(UnoHost& host) : host_(host) {}
  void SAL_CALL queryTermination(const css::lang::EventObject&) override {}
  void SAL_CALL notifyTermination(const css::lang::EventObject&) override { host_.Shutdown(); }
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

 private:
  UnoHost& host_;
};

struct CalcAddin {
  explicit CalcAddin(const Reference<uno::XComponentContext>& context) : host(context), addin(host) {
    try {
      css::frame::Desktop::create(context)->addTerminateListener(new ShutdownListener(host));
    } catch (const uno::Exception&) {
      // Without the notice the window simply goes with the office.
    }
  }
  UnoHost host;
  Addin addin;
};

// Made on the first click and never destroyed: the office may unload the
// library late in its shutdown, when UNO objects can no longer be released.
CalcAddin& Instance(const Reference<uno::XComponentContext>& context) {
  static CalcAddin* const instance = new CalcAddin(context);
  return *instance;
}

}  // namespace

void Click(const Reference<uno::XComponentContext>& context, const Reference<css::frame::XFrame>& frame,
           const std::string& tag) noexcept {
  try {
    CalcAddin& addin = Instance(context);
    UnoHost::ClickScope scope(addin.host, frame);
    // The click has shown how it ended in its boxes and its status text.
    static_cast<void>(Button_Click(addin.addin, tag));
  } catch (...) {
    // The click has shown its failure and handed the status bar back; when
    // not even the host could be made, there is nothing to show it with.
  }
}

}  // namespace vialtrak::calc
