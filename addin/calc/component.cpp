// The UNO component entries of libVialtrak.so: the office asks them for the
// factory of the protocol handler named in vialtrak.components.
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <uno/environment.h>
#include <uno/lbnames.h>

#include "calc/protocol_handler.hpp"

namespace {

namespace uno = css::uno;

// Each call makes a new handler over the given context. The cast picks the single XInterface base
// for the Reference.
uno::Reference<uno::XInterface> SAL_CALL CreateProtocolHandler(const uno::Reference<uno::XComponentContext>& context) {
  return static_cast<cppu::OWeakObject*>(new vialtrak::calc::ProtocolHandler(context));
}

rtl::OUString SAL_CALL ProtocolHandlerName() { return rtl::OUString::createFromAscii(vialtrak::calc::kProtocolHandlerName); }

uno::Sequence<rtl::OUString> SAL_CALL ProtocolHandlerServices() { return vialtrak::calc::ProtocolHandler::ServiceNames(); }

// The one implementation, followed by the all-null entry that ends the table for
// component_getFactoryHelper.
cppu::ImplementationEntry const kEntries[] = {
    {CreateProtocolHandler, ProtocolHandlerName, ProtocolHandlerServices, cppu::createSingleComponentFactory, nullptr,
     0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

extern "C" {

// The helper answers with the factory of the entry whose name matches implementationName, and with
// null for any other name.
SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* implementationName, void* serviceManager,
                                                void* registryKey) {
  return cppu::component_getFactoryHelper(implementationName, serviceManager, registryKey, kEntries);
}

// Tells the loader that the library uses the C++ binding it was compiled with.
SAL_DLLPUBLIC_EXPORT void component_getImplementationEnvironment(const char** environmentTypeName,
                                                                 uno_Environment**) {
  *environmentTypeName = CPPU_CURRENT_LANGUAGE_BINDING_NAME;
}

}  // extern "C"
