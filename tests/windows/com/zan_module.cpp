#include "tests/windows/com/zan_module.hpp"

#include <stdexcept>

#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"

namespace zan::testing {

namespace {

template <class Function>
Function Export(HMODULE module, const char* name) {
    auto* address = GetProcAddress(module, name);
    if (!address) throw std::runtime_error(std::string("Zan.dll does not export ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace

std::wstring WindowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char c : std::string(unixPath)) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

std::wstring ZanDllPath() { return WindowsPath(ZAN_DLL); }

HRESULT RegisterServerAt(const char* unixPath) {
    HMODULE module = LoadLibraryW(WindowsPath(unixPath).c_str());
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    return Export<HRESULT(STDAPICALLTYPE*)()>(module, "DllRegisterServer")();
}

HRESULT RegisterServerAndUnload(const char* unixPath) {
    HMODULE module = LoadLibraryW(WindowsPath(unixPath).c_str());
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    const HRESULT hr = Export<HRESULT(STDAPICALLTYPE*)()>(module, "DllRegisterServer")();
    FreeLibrary(module);
    return hr;
}

DWORD RunRegsvr32(const std::wstring& options, const std::wstring& dll) {
    std::wstring command = L"regsvr32.exe " + options + L" \"" + dll + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::optional<ErrorInfoTexts> TakeErrorInfo() {
    com::ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Put()) != S_OK || !info) return std::nullopt;
    com::Bstr source;
    com::Bstr description;
    ErrorInfoTexts texts;
    info->GetSource(source.Put());
    info->GetDescription(description.Put());
    info->GetGUID(&texts.Guid);
    texts.Source = source.Utf8();
    texts.Description = description.Utf8();
    return texts;
}

ZanModule::ZanModule() : module_(LoadLibraryW(ZanDllPath().c_str())) {
    if (!module_) throw std::runtime_error("Zan.dll does not load");
}

ZanModule::~ZanModule() { FreeLibrary(module_); }

HRESULT ZanModule::CanUnloadNow() const { return Export<HRESULT(STDAPICALLTYPE*)()>(module_, "DllCanUnloadNow")(); }

HRESULT ZanModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) const {
    return Export<HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**)>(module_, "DllGetClassObject")(clsid, iid, out);
}

HRESULT ZanModule::Create(REFCLSID clsid, REFIID iid, void** out) const {
    com::ComPtr<IClassFactory> factory;
    if (const HRESULT hr = GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.Put()));
        FAILED(hr))
        return hr;
    return factory->CreateInstance(nullptr, iid, out);
}

}  // namespace zan::testing
