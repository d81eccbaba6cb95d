// Zan.dll as a client process sees it: loaded by path, its exports called.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>

namespace zan::testing {

// A path of the build machine as Windows programs under Wine spell it (Z:\...).
std::wstring WindowsPath(const char* unixPath);
// The built DLL's path as Windows spells it.
std::wstring ZanDllPath();

// Loads the server at `unixPath` for the life of the process and calls its
// DllRegisterServer, as an installer registers it; the HRESULT of that call.
HRESULT RegisterServerAt(const char* unixPath);

// The same, unloading the server afterwards, as regsvr32 does.
HRESULT RegisterServerAndUnload(const char* unixPath);

// regsvr32 with `options` on `dll` (a Windows path), in a process of its own;
// its exit code.
DWORD RunRegsvr32(const std::wstring& options, const std::wstring& dll);

// What a client reads of a failed call's error information, its texts in UTF-8.
struct ErrorInfoTexts {
    std::string Source;
    std::string Description;
    GUID Guid{};
};
// The thread's error information, taken as GetErrorInfo does; none when the
// thread has none.
std::optional<ErrorInfoTexts> TakeErrorInfo();

class ZanModule {
public:
    ZanModule();
    ~ZanModule();
    ZanModule(const ZanModule&) = delete;
    ZanModule& operator=(const ZanModule&) = delete;

    HMODULE Handle() const { return module_; }
    HRESULT CanUnloadNow() const;
    // A new object of `clsid` through the DLL's class factory.
    HRESULT Create(REFCLSID clsid, REFIID iid, void** out) const;
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) const;

private:
    HMODULE module_ = nullptr;
};

}  // namespace zan::testing
