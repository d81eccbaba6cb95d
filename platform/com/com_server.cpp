#include "platform/com/com_server.hpp"

#include <windows.h>

#include "platform/com/com_error.hpp"
#include "platform/os_win.hpp"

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

std::wstring Hex(unsigned value) {
    wchar_t text[16];
    swprintf(text, 16, L"%x", value);
    return text;
}

// TypeLib\{libid}\major.minor, the version in hex as the registry spells it.
std::wstring TypeLibKey(const TLIBATTR& library) {
    return L"TypeLib\\" + GuidText(library.guid) + L"\\" + Hex(library.wMajorVerNum) + L"." + Hex(library.wMinorVerNum);
}

// The library's entry for one locale, which holds one path per system (win32, win64).
std::wstring LocaleKey(const TLIBATTR& library, LCID lcid) { return TypeLibKey(library) + L"\\" + Hex(lcid); }

const wchar_t* SystemName(SYSKIND kind) { return kind == SYS_WIN64 ? L"win64" : L"win32"; }

LSTATUS DeleteTree(const std::wstring& key) {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    return status;
}

// Wine's Automation marshaler looks a library up under the neutral locale
// only; a library of another locale is entered there as well. Windows finds
// it either way.
std::vector<LCID> EntryLocales(const TLIBATTR& library) {
    if (library.lcid == 0) return {0};
    return {library.lcid, 0};
}

LSTATUS RegisterNeutralEntry(ITypeLib* library, const std::wstring& path) {
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes))) return ERROR_INVALID_DATA;
    const std::wstring key = LocaleKey(*attributes, 0) + L"\\" + SystemName(attributes->syskind);
    const bool neutral = attributes->lcid == 0;
    library->ReleaseTLibAttr(attributes);
    return neutral ? ERROR_SUCCESS : SetValue(key, nullptr, path);
}

// Whether the library is entered for another system too: the 32-bit and the
// 64-bit DLL register it under one key, which both registry views share, as
// they share the ProgIDs and, under Wine, the interface keys.
bool RegisteredForAnotherSystem(const TLIBATTR& library) {
    for (const LCID lcid : EntryLocales(library)) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, LocaleKey(library, lcid).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        bool other = false;
        wchar_t name[256];
        for (DWORD i = 0; !other; ++i) {
            DWORD length = 256;
            if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            other = wcscmp(name, SystemName(library.syskind)) != 0;
        }
        RegCloseKey(key);
        if (other) return true;
    }
    return false;
}

// This system's entries of a library that stays registered for another.
HRESULT UnregisterOwnEntries(const TLIBATTR& library) {
    for (const LCID lcid : EntryLocales(library)) {
        const std::wstring key = LocaleKey(library, lcid);
        if (const LSTATUS status = DeleteTree(key + L"\\" + SystemName(library.syskind)); status != ERROR_SUCCESS)
            return FromStatus(status);
        // Goes only once it is empty.
        RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    }
    return S_OK;
}

// The whole library: the neutral entry, then what RegisterTypeLib made (the
// interface keys, under Wine in both views, and the version key).
HRESULT UnregisterLibrary(const TLIBATTR& library) {
    if (library.lcid != 0) {
        if (const LSTATUS status = DeleteTree(LocaleKey(library, 0)); status != ERROR_SUCCESS)
            return FromStatus(status);
    }
    // Already gone counts as done (Wine's UnRegisterTypeLib fails with E_INVALIDARG then).
    if (!KeyExists(TypeLibKey(library))) return S_OK;
    const HRESULT hr = UnRegisterTypeLib(library.guid, library.wMajorVerNum, library.wMinorVerNum, library.lcid,
                                         library.syskind);
    return hr == TYPE_E_REGISTRYACCESS || hr == TYPE_E_LIBNOTREGISTERED ? S_OK : hr;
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
        const auto library = ThisModuleTypeLibrary();
        TLIBATTR* attributes = nullptr;
        if (library && FAILED(library->GetLibAttr(&attributes))) attributes = nullptr;
        // What the DLL of the other bitness shares with ours stays while it is
        // registered; the CLSID keys are each registry view's own.
        const bool shared = attributes && RegisteredForAnotherSystem(*attributes);
        HRESULT result = S_OK;
        for (const auto& served : classes) {
            if (const LSTATUS status = DeleteTree(L"CLSID\\" + GuidText(*served.Clsid)); status != ERROR_SUCCESS)
                result = FromStatus(status);
            if (shared) continue;
            if (const LSTATUS status = DeleteTree(std::wstring(served.ProgId)); status != ERROR_SUCCESS)
                result = FromStatus(status);
        }
        if (attributes) {
            const HRESULT hr = shared ? UnregisterOwnEntries(*attributes) : UnregisterLibrary(*attributes);
            library->ReleaseTLibAttr(attributes);
            if (FAILED(hr)) result = hr;
        }
        return result;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace zan::com
