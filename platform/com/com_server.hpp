// The in-process server side shared by our DLLs: the class factory and the
// registration of classes and of the module's own type library.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com_object.hpp"

namespace zan::com {

// The type library of the module that the calling code is linked into
// (resource TYPELIB 1); null when it has none.
ComPtr<ITypeLib> ThisModuleTypeLibrary();

// A failed creation comes back with error information: the creation's own
// error, or none (cleared) for a refusal of the factory or of the new object.
class ClassFactory : public ComObjectWithErrorInfo<IClassFactory> {
public:
    // Makes a new object and answers it for `iid`.
    using Create = HRESULT (*)(REFIID iid, void** out);
    explicit ClassFactory(Create create) noexcept : create_(create) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    Create create_;
};

// Hands out the factory of `clsid` from `classes` (CLASS_E_CLASSNOTAVAILABLE otherwise).
struct ServedClass {
    const CLSID* Clsid;
    ClassFactory::Create Create;
    std::wstring_view ProgId;
    std::wstring_view Name;
};
HRESULT GetClassObject(const std::vector<ServedClass>& classes, REFCLSID clsid, REFIID iid, void** out) noexcept;

// Registers the classes (apartment-threaded, in this module) under
// HKEY_CLASSES_ROOT with their ProgIDs, and this module's type library;
// Unregister removes both. Both may run any number of times. While the same
// library stays registered for the other bitness (the 32-bit and the 64-bit
// DLL side by side), Unregister removes only this bitness' class keys and
// library entries, and leaves the keys the two share.
HRESULT RegisterServer(const std::vector<ServedClass>& classes, REFGUID libId) noexcept;
HRESULT UnregisterServer(const std::vector<ServedClass>& classes) noexcept;

}  // namespace zan::com
