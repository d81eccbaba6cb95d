// Zan.dll as a client process sees it: loaded by path, its exports called.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>

namespace zan::testing {

// A path of the build machine as Windows programs under Wine spell it (Z:\...).
std::wstring WindowsPath(const char* unixPath);
// Whether two Windows paths are the same, letter case aside.
bool SamePath(const std::wstring& a, const std::wstring& b);
// A GUID as the registry spells it, braces included.
std::wstring GuidText(REFGUID guid);
// The built DLL's path as Windows spells it.
std::wstring ZanDllPath();

// Loads the server at `unixPath` for the life of the process and calls its
// DllRegisterServer, as an installer registers it; the HRESULT of that call.
HRESULT RegisterServerAt(const char* unixPath);

// The same, unloading the server afterwards, as regsvr32 does.
HRESULT RegisterServerAndUnload(const char* unixPath);

// A command line run to its end in a process of its own: its exit code and
// what it wrote to its standard output and error.
struct ProgramRun {
    DWORD ExitCode = 1;
    std::string Output;
};
ProgramRun RunProgram(std::wstring commandLine);

// regsvr32 with `options` on `dll` (a Windows path), in a process of its own;
// its exit code. By default the regsvr32 of the caller's bitness.
DWORD RunRegsvr32(const std::wstring& options, const std::wstring& dll, const std::wstring& regsvr32 = L"regsvr32.exe");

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
