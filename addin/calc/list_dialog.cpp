/*
 * Builds and runs a modal office dialog from UNO control models: a prompt line, a list box of the
 * entries, and OK and Cancel push buttons, then returns the index the user chose. The dialog's
 * width follows the longest text measured in display columns, and its height follows the number of
 * entries up to a cap, after which the list scrolls. The dialog model is filled completely first,
 * then a dialog control is bound to it and given a peer under the parent window. The control is
 * disposed on every way out, including exceptions, and the chosen index is read back from the list
 * model after execute returns.
 */
#include "calc/list_dialog.hpp"

#include <com/sun/star/awt/PushButtonType.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XControl.hpp>
#include <com/sun/star/awt/XControlModel.hpp>
#include <com/sun/star/awt/XDialog.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>

#include <algorithm>

#include "calc/uno_strings.hpp"

namespace vialtrak::calc {
namespace {

namespace uno = css::uno;
namespace awt = css::awt;
using css::beans::XPropertySet;
using uno::Any;
using uno::Reference;

// Sizes in the dialog's own units (about a quarter of a character wide).
constexpr sal_Int32 kMinWidth = 150;
// Also caps the column count in DialogWidth before it is multiplied, so the sal_Int32 arithmetic
// there cannot overflow.
constexpr sal_Int32 kMaxWidth = 480;
constexpr sal_Int32 kCharWidth = 4;      // of a Latin letter; a Chinese one takes two
constexpr sal_Int32 kMostLinesShown = 12;  // a longer list scrolls
constexpr sal_Int32 kMargin = 6;
constexpr sal_Int32 kLineHeight = 10;
constexpr sal_Int32 kButtonWidth = 45;
constexpr sal_Int32 kButtonHeight = 14;

// Sets a model's position and size in dialog units; it is used for the dialog model itself as well
// as for each control.
void Place(const Reference<XPropertySet>& control, sal_Int32 x, sal_Int32 y, sal_Int32 width, sal_Int32 height) {
  control->setPropertyValue("PositionX", Any(x));
  control->setPropertyValue("PositionY", Any(y));
  control->setPropertyValue("Width", Any(width));
  control->setPropertyValue("Height", Any(height));
}

// The columns a text takes: one for a letter of two bytes or less in UTF-8,
// two for a wider one (Chinese), none for a continuation byte.
std::size_t Columns(const std::string& text) {
  // Bytes below 0x80 and lead bytes 0xC0 to 0xDF count one, lead bytes from 0xE0 up (three- and
  // four-byte letters) count two, and continuation bytes 0x80 to 0xBF count nothing: "ab" followed
  // by one three-byte letter gives 1 + 1 + 2 + 0 + 0 = 4.
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 || (byte >= 0xC0 && byte < 0xE0))
      columns += 1;
    else if (byte >= 0xE0)
      columns += 2;
  }
  return columns;
}

// Wide enough for the longest text, within bounds: long entries (names with
// their element counts and lengths) are read whole.
sal_Int32 DialogWidth(const std::string& prompt, const std::vector<std::string>& entries) {
  std::size_t widest = Columns(prompt);
  for (const std::string& entry : entries) widest = std::max(widest, Columns(entry));
  // Worked: a widest text of 30 columns wants 30 * 4 + 12 + 8 = 140, which the clamp raises to
  // 150; one of 200 columns wants 820, which is cut to 480.
  const auto wanted = static_cast<sal_Int32>(std::min<std::size_t>(widest, kMaxWidth)) * kCharWidth + 2 * kMargin + 8;
  return std::clamp(wanted, kMinWidth, kMaxWidth);
}

Reference<XPropertySet> AddControl(const Reference<css::lang::XMultiServiceFactory>& dialog, const char* service,
                                   const char* name) {
  // The model's own factory creates the control model, and inserting it by name into the same
  // model makes it part of the dialog; names must be unique within the dialog, and an object
  // without XPropertySet throws here.
  Reference<XPropertySet> control(dialog->createInstance(OUString::createFromAscii(service)), uno::UNO_QUERY_THROW);
  Reference<css::container::XNameContainer>(dialog, uno::UNO_QUERY_THROW)
      ->insertByName(OUString::createFromAscii(name), Any(control));
  return control;
}

Reference<XPropertySet> AddButton(const Reference<css::lang::XMultiServiceFactory>& dialog, const char* name,
                                  const char* label, awt::PushButtonType type, sal_Int32 x, sal_Int32 y) {
  // Buttons have a fixed size; the PushButtonType alone makes a click end the dialog with the OK
  // or Cancel result, without any listener.
  const Reference<XPropertySet> button = AddControl(dialog, "com.sun.star.awt.UnoControlButtonModel", name);
  Place(button, x, y, kButtonWidth, kButtonHeight);
  button->setPropertyValue("Label", Any(Ou(label)));
  button->setPropertyValue("PushButtonType", Any(static_cast<sal_Int16>(type)));
  return button;
}

}  // namespace

int32_t PickFromList(const Reference<uno::XComponentContext>& context, const Reference<awt::XWindowPeer>& parent,
                     const std::string& title, const std::string& prompt, const std::vector<std::string>& entries,
                     int32_t preselected) {
  const auto services = context->getServiceManager();
  const Reference<css::lang::XMultiServiceFactory> model(
      services->createInstanceWithContext("com.sun.star.awt.UnoControlDialogModel", context), uno::UNO_QUERY_THROW);
  const sal_Int32 width = DialogWidth(prompt, entries);
  // With 20 entries, lines is 12 and listHeight 124, so buttonsY is 12 + 10 + 124 = 146 and the
  // dialog is 146 + 14 + 6 = 166 high; with no entries the list is only 4 high.
  const auto lines = static_cast<sal_Int32>(std::min<std::size_t>(entries.size(), kMostLinesShown));
  const sal_Int32 listHeight = kLineHeight * lines + 4;
  const sal_Int32 buttonsY = 2 * kMargin + kLineHeight + listHeight;
  const Reference<XPropertySet> dialogProperties(model, uno::UNO_QUERY_THROW);
  Place(dialogProperties, 100, 80, width, buttonsY + kButtonHeight + kMargin);
  dialogProperties->setPropertyValue("Title", Any(Ou(title)));

  const Reference<XPropertySet> label = AddControl(model, "com.sun.star.awt.UnoControlFixedTextModel", "prompt");
  Place(label, kMargin, kMargin, width - 2 * kMargin, kLineHeight);
  label->setPropertyValue("Label", Any(Ou(prompt)));

  const Reference<XPropertySet> list = AddControl(model, "com.sun.star.awt.UnoControlListBoxModel", "entries");
  // The list starts 2 units below the prompt line and spans the same width.
  Place(list, kMargin, kMargin + kLineHeight + 2, width - 2 * kMargin, listHeight);
  uno::Sequence<OUString> items(static_cast<sal_Int32>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) items.getArray()[i] = Ou(entries[i]);
  list->setPropertyValue("StringItemList", Any(items));
  // A negative or out-of-range preselected leaves nothing marked; the index is narrowed to
  // sal_Int16, the list's index type.
  if (preselected >= 0 && preselected < static_cast<int32_t>(entries.size()))
    list->setPropertyValue("SelectedItems", Any(uno::Sequence<sal_Int16>{static_cast<sal_Int16>(preselected)}));

  // OK sits left of Cancel with one margin between them: with width 150, OK is at 150 - 102 = 48
  // and ends at 93, Cancel at 99 and ends at 144, leaving a margin of 6 to the edge.
  const Reference<XPropertySet> ok =
      AddButton(model, "ok", "确定", awt::PushButtonType_OK, width - 2 * (kButtonWidth + kMargin), buttonsY);
  // Makes Enter end the dialog as OK.
  ok->setPropertyValue("DefaultButton", Any(true));
  AddButton(model, "cancel", "取消", awt::PushButtonType_CANCEL, width - kButtonWidth - kMargin, buttonsY);

  const Reference<awt::XControl> dialog(
      services->createInstanceWithContext("com.sun.star.awt.UnoControlDialog", context), uno::UNO_QUERY_THROW);
  dialog->setModel(Reference<awt::XControlModel>(model, uno::UNO_QUERY_THROW));
  // Only after the model is complete is the real window created, as a child of the parent peer.
  dialog->createPeer(Reference<awt::XToolkit>(awt::Toolkit::create(context), uno::UNO_QUERY_THROW), parent);
  // Stays -1 unless the dialog ends with OK and a selection.
  int32_t picked = -1;
  // The dialog goes whatever happens.
  struct Disposer {
    Reference<awt::XControl> control;
    ~Disposer() {
      try {
        // Errors of dispose are swallowed because this runs in a destructor, also while an
        // exception from execute unwinds.
        Reference<css::lang::XComponent>(control, uno::UNO_QUERY_THROW)->dispose();
      } catch (const uno::Exception&) {
      }
    }
  } disposer{dialog};
  // execute blocks until the dialog ends; 1 is the result of the OK push button, while Cancel or
  // closing the window gives another value.
  if (Reference<awt::XDialog>(dialog, uno::UNO_QUERY_THROW)->execute() == 1) {
    uno::Sequence<sal_Int16> selected;
    // The selection is read from the list model, which still holds it after the dialog has ended;
    // a failed extraction leaves the sequence empty, so the result stays -1, and only the first
    // selected index is used.
    list->getPropertyValue("SelectedItems") >>= selected;
    if (selected.getLength() > 0) picked = selected[0];
  }
  return picked;
}

}  // namespace vialtrak::calc
