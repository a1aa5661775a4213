/*
 * Implements the office's dispatch interfaces for the add-in's command URLs. The frame passed at
 * initialization is kept as a weak reference; queryDispatch answers with this object for any URL
 * in which TagOfUrl finds a tag, and dispatch hands that tag, the component context and the frame
 * to Click. A status listener is told once, when it registers, that the command is enabled, and is
 * not kept afterwards.
 */
#include "calc/protocol_handler.hpp"

#include <com/sun/star/frame/FeatureStateEvent.hpp>
#include <com/sun/star/frame/XStatusListener.hpp>

#include "calc/calc_addin.hpp"
#include "calc/toolbar_names.hpp"
#include "calc/uno_strings.hpp"

namespace vialtrak::calc {

namespace uno = css::uno;
using uno::Reference;

uno::Sequence<OUString> ProtocolHandler::ServiceNames() {
  const OUString service("com.sun.star.frame.ProtocolHandler");
  return uno::Sequence<OUString>(&service, 1);
}

void ProtocolHandler::initialize(const uno::Sequence<uno::Any>& arguments) {
  Reference<css::frame::XFrame> frame;
  // A first argument that is not a frame leaves frame_ as it was.
  if (arguments.getLength() > 0 && (arguments[0] >>= frame)) frame_ = frame;
}

Reference<css::frame::XDispatch> ProtocolHandler::queryDispatch(const css::util::URL& url, const OUString&, sal_Int32) {
  // An empty tag means the URL is not one of ours; the empty reference lets the office look for
  // another handler.
  if (TagOfUrl(Utf8(url.Complete)).empty()) return {};
  return this;
}

uno::Sequence<Reference<css::frame::XDispatch>> ProtocolHandler::queryDispatches(
    const uno::Sequence<css::frame::DispatchDescriptor>& requests) {
  uno::Sequence<Reference<css::frame::XDispatch>> dispatches(requests.getLength());
  auto* out = dispatches.getArray();
  // One answer per request, in request order, empty where the URL is not ours.
  for (sal_Int32 i = 0; i < requests.getLength(); ++i)
    out[i] = queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
  return dispatches;
}

void ProtocolHandler::dispatch(const css::util::URL& url, const uno::Sequence<css::beans::PropertyValue>&) {
  const std::string complete = Utf8(url.Complete);
  const std::string tag(TagOfUrl(complete));
  if (tag.empty()) return;
  // If the frame has gone, the reference taken from the weak one is empty.
  Click(context_, Reference<css::frame::XFrame>(frame_), tag);
}

void ProtocolHandler::addStatusListener(const Reference<css::frame::XStatusListener>& listener,
                                        const css::util::URL& url) {
  if (!listener.is()) return;
  css::frame::FeatureStateEvent state;
  state.Source = static_cast<cppu::OWeakObject*>(this);
  state.FeatureURL = url;
  state.IsEnabled = true;
  // Requery false: no later status update follows for this listener.
  state.Requery = false;
  listener->statusChanged(state);
}

OUString ProtocolHandler::getImplementationName() { return OUString::createFromAscii(kProtocolHandlerName); }

sal_Bool ProtocolHandler::supportsService(const OUString& name) {
  for (const OUString& service : ServiceNames())
    if (service == name) return true;
  return false;
}

uno::Sequence<OUString> ProtocolHandler::getSupportedServiceNames() { return ServiceNames(); }

}  // namespace vialtrak::calc
