// Zan.dll as a client process sees it: loaded by path, its exports called.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace zan::testing {

// A path of the build machine as Windows programs under Wine spell it (Z:\...).
std::wstring WindowsPath(const char* unixPath);
// The built DLL's path as Windows spells it.
std::wstring ZanDllPath();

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
