#pragma once
// A modal dialog of the office with a list to pick one entry from, and the
// buttons OK and Cancel.
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vialtrak::calc {

// The index of the entry picked, or -1 when the dialog was cancelled or
// closed with nothing picked. `preselected` is marked when the dialog opens.
int32_t PickFromList(const css::uno::Reference<css::uno::XComponentContext>& context,
                     const css::uno::Reference<css::awt::XWindowPeer>& parent, const std::string& title,
                     const std::string& prompt, const std::vector<std::string>& entries, int32_t preselected);

}  // namespace vialtrak::calc
