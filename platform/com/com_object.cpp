#include "platform/com/com_object.hpp"

#include "platform/com/com_server.hpp"
#include "platform/os_win.hpp"

#include <windows.h>

#include <mutex>
#include <string>

namespace zan::com {

namespace {

std::atomic<long> moduleLocks{0};

// The library that HKCR\Interface\{iid}\TypeLib names.
ComPtr<ITypeLib> RegisteredLibraryOf(REFIID iid) {
    wchar_t iidText[40];
    StringFromGUID2(iid, iidText, 40);
    const std::wstring key = std::wstring(L"Interface\\") + iidText + L"\\TypeLib";
    wchar_t libId[40] = {};
    wchar_t version[16] = {};
    DWORD size = sizeof libId;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, libId, &size) != ERROR_SUCCESS)
        return {};
    size = sizeof version;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Version", RRF_RT_REG_SZ, nullptr, version, &size) !=
        ERROR_SUCCESS)
        return {};
    GUID lib{};
    if (FAILED(CLSIDFromString(libId, &lib))) return {};
    wchar_t* minor = nullptr;
    const auto major = static_cast<WORD>(wcstoul(version, &minor, 16));
    const auto minorNumber = static_cast<WORD>(*minor == L'.' ? wcstoul(minor + 1, nullptr, 16) : 0);
    ComPtr<ITypeLib> library;
    LoadRegTypeLib(lib, major, minorNumber, LOCALE_NEUTRAL, library.Put());
    return library;
}

ComPtr<ITypeLib> PrivateTypeLibrary() {
    ComPtr<ITypeLib> library;
    LoadTypeLibEx((platform::ThisModulePath() + L"\\2").c_str(), REGKIND_NONE, library.Put());
    return library;
}

}  // namespace

void LockModule() noexcept { ++moduleLocks; }
void UnlockModule() noexcept { --moduleLocks; }
long ModuleLocks() noexcept { return moduleLocks; }

HRESULT LookUpTypeInfo(REFIID iid, ITypeInfo** typeInfo) noexcept {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    // Kept for the life of the process: releasing them at unload could come
    // after the process's COM has gone.
    static auto& own = *new ComPtr<ITypeLib>(ThisModuleTypeLibrary());
    // Resource TYPELIB 2: a library private to the module, never registered.
    static auto& internal = *new ComPtr<ITypeLib>(PrivateTypeLibrary());
    // One lookup at a time: an interface is looked up once, until it is found.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    ComPtr<ITypeInfo> info;
    if (own) own->GetTypeInfoOfGuid(iid, info.Put());
    if (!info && internal) internal->GetTypeInfoOfGuid(iid, info.Put());
    if (!info) {
        if (const auto registered = RegisteredLibraryOf(iid)) registered->GetTypeInfoOfGuid(iid, info.Put());
    }
    if (!info) return TYPE_E_ELEMENTNOTFOUND;
    *typeInfo = info.Detach();
    return S_OK;
}

}  // namespace zan::com
