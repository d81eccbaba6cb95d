#include "platform/com/com_server.hpp"

#include <windows.h>

#include "platform/com/com_error.hpp"
#include "platform/this_module_win.hpp"

namespace zan::com {

namespace {

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

LSTATUS SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

HRESULT FromStatus(LSTATUS status) { return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status); }

HRESULT RegisterClassKeys(const ServedClass& served, const std::wstring& libId, const std::wstring& path) {
    const std::wstring clsidKey = L"CLSID\\" + GuidText(*served.Clsid);
    const std::wstring name(served.Name);
    const std::wstring progId(served.ProgId);
    for (const LSTATUS status : {
             SetValue(clsidKey, nullptr, name),
             SetValue(clsidKey + L"\\InprocServer32", nullptr, path),
             SetValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"),
             SetValue(clsidKey + L"\\ProgID", nullptr, progId),
             SetValue(clsidKey + L"\\TypeLib", nullptr, libId),
             SetValue(progId, nullptr, name),
             SetValue(progId + L"\\CLSID", nullptr, GuidText(*served.Clsid)),
         }) {
        if (status != ERROR_SUCCESS) return FromStatus(status);
    }
    return S_OK;
}

bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// TypeLib\{libid}\major.minor, the version in hex as the registry spells it.
std::wstring TypeLibKey(const TLIBATTR& library) {
    wchar_t version[16];
    swprintf(version, 16, L"%x.%x", library.wMajorVerNum, library.wMinorVerNum);
    return L"TypeLib\\" + GuidText(library.guid) + L"\\" + version;
}

LSTATUS DeleteTree(const std::wstring& key) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    return status;
}

// Wine's Automation marshaler looks a library up under the neutral locale
// only; a library of another locale is entered there as well. Windows finds
// it either way.
std::wstring NeutralEntryKey(const TLIBATTR& library) { return TypeLibKey(library) + L"\\0"; }

LSTATUS RegisterNeutralEntry(ITypeLib* library, const std::wstring& path) {
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes))) return ERROR_INVALID_DATA;
    const std::wstring key = NeutralEntryKey(*attributes) +
                             (attributes->syskind == SYS_WIN64 ? L"\\win64" : L"\\win32");
    const bool neutral = attributes->lcid == 0;
    library->ReleaseTLibAttr(attributes);
    return neutral ? ERROR_SUCCESS : SetValue(key, nullptr, path);
}

}  // namespace

ComPtr<ITypeLib> ThisModuleTypeLibrary() {
    ComPtr<ITypeLib> library;
    LoadTypeLibEx(platform::ThisModulePath().c_str(), REGKIND_NONE, library.Put());
    return library;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return WithoutErrorInfo(E_POINTER);
    *out = nullptr;
    if (outer) return WithoutErrorInfo(CLASS_E_NOAGGREGATION);
    return create_(iid, out);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    if (lock)
        LockModule();
    else
        UnlockModule();
    return S_OK;
}

HRESULT GetClassObject(const std::vector<ServedClass>& classes, REFCLSID clsid, REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const auto& served : classes) {
        if (IsEqualCLSID(*served.Clsid, clsid)) {
            auto factory = ComPtr<IClassFactory>::Adopt(new (std::nothrow) ClassFactory(served.Create));
            if (!factory) return E_OUTOFMEMORY;
            factory->AddRef();
            return factory->QueryInterface(iid, out);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT RegisterServer(const std::vector<ServedClass>& classes, REFGUID libId) noexcept {
    try {
        const std::wstring path = platform::ThisModulePath();
        // REGKIND_REGISTER would record a \\?\ path under Wine; register the plain one.
        const auto library = ThisModuleTypeLibrary();
        if (!library) return TYPE_E_CANTLOADLIBRARY;
        if (const HRESULT hr = RegisterTypeLib(library.Get(), const_cast<OLECHAR*>(path.c_str()), nullptr); FAILED(hr))
            return hr;
        if (const LSTATUS status = RegisterNeutralEntry(library.Get(), path); status != ERROR_SUCCESS)
            return FromStatus(status);
        for (const auto& served : classes) {
            if (const HRESULT hr = RegisterClassKeys(served, GuidText(libId), path); FAILED(hr)) return hr;
        }
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterServer(const std::vector<ServedClass>& classes) noexcept {
    try {
        HRESULT result = S_OK;
        for (const auto& served : classes) {
            for (const auto& key : {L"CLSID\\" + GuidText(*served.Clsid), std::wstring(served.ProgId)}) {
                if (const LSTATUS status = DeleteTree(key); status != ERROR_SUCCESS) result = FromStatus(status);
            }
        }
        if (const auto library = ThisModuleTypeLibrary()) {
            TLIBATTR* attributes = nullptr;
            if (SUCCEEDED(library->GetLibAttr(&attributes))) {
                if (attributes->lcid != 0) {
                    if (const LSTATUS status = DeleteTree(NeutralEntryKey(*attributes)); status != ERROR_SUCCESS)
                        result = FromStatus(status);
                }
                // Already gone counts as done (Wine's UnRegisterTypeLib fails with E_INVALIDARG then).
                const HRESULT hr = KeyExists(TypeLibKey(*attributes))
                                       ? UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum,
                                                           attributes->wMinorVerNum, attributes->lcid,
                                                           attributes->syskind)
                                       : S_OK;
                library->ReleaseTLibAttr(attributes);
                if (FAILED(hr) && hr != TYPE_E_REGISTRYACCESS && hr != TYPE_E_LIBNOTREGISTERED) result = hr;
            }
        }
        return result;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace zan::com
