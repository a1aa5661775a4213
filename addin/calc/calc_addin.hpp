#pragma once
// The add-in in a running Calc: one for the life of the office, shared by
// every window. It owns the host over UNO and the add-in's state (the
// alignment, the lists of the last commands, the DXF writer, the notes
// window), and runs the clicks.
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>

namespace vialtrak::calc {

// Runs the command of `tag` for the document of `frame`, as a click on its
// button does. Never throws: a failure that escapes the command is shown in
// a message box, since an exception must not reach the office.
void Click(const css::uno::Reference<css::uno::XComponentContext>& context,
           const css::uno::Reference<css::frame::XFrame>& frame, const std::string& tag) noexcept;

}  // namespace vialtrak::calc
