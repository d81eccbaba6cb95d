/*
 * Gives the Windows tests two ways to reach Zan.dll: calling its exports in this process, and
 * running programs such as regsvr32 in another. Calls to the exports go through one typed lookup
 * that throws when a name is absent, while load failures come back as an HRESULT or, from
 * ZanModule, as an exception. ZanModule holds one load of the DLL for its lifetime, and objects
 * made through it must be released before it goes. Programs run with their output sent to a
 * temporary file, which is read back after they end.
 */
#include "tests/windows/com/zan_module.hpp"

#include <stdexcept>

#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"

namespace zan::testing {

namespace {

// Nothing checks `Function` against the real export, so the caller must spell out its exact
// signature and calling convention.
template <class Function>
Function Export(HMODULE module, const char* name) {
    auto* address = GetProcAddress(module, name);
    if (!address) throw std::runtime_error(std::string("Zan.dll does not export ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace

// Turns "/opt/a.dll" into "Z:\opt\a.dll". The path must be absolute and plain ASCII, since each
// char is widened by itself.
std::wstring WindowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char c : std::string(unixPath)) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // The comparison is ordinal, so the locale has no say. Paths are not normalized: a short name
    // and its long form count as different.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring GuidText(REFGUID guid) {
    // A GUID in braces takes 38 characters and the terminator one more, so 40 is enough.
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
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

// Taken by value because CreateProcessW may write into the command line and needs a modifiable
// buffer.
ProgramRun RunProgram(std::wstring commandLine) {
    // The output goes to a file, read once the program has ended: a pipe
    // would stay open as long as any program it started (Wine's services).
    wchar_t folder[MAX_PATH];
    wchar_t name[MAX_PATH];
    // A failure before the program starts is reported in ExitCode as the Windows error, with empty
    // output.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"run", 0, name)) return {GetLastError(), {}};
    // The child gets the file only if the handle is inheritable and CreateProcessW is also told to
    // inherit handles.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // GetTempFileNameW has already created the file, hence CREATE_ALWAYS. It is deleted once its
    // last handle closes, including those that child processes inherited.
    HANDLE output = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (output == INVALID_HANDLE_VALUE) return {GetLastError(), {}};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    ProgramRun run;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        // The wait ends after 60 seconds without stopping the program; ExitCode is then
        // STILL_ACTIVE, 259.
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &run.ExitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // The inherited handle shares its file position with this one, so the child's writes have
        // moved it to the end. Without the rewind the read would find nothing.
        SetFilePointer(output, 0, nullptr, FILE_BEGIN);
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(output, buffer, sizeof buffer, &read, nullptr) && read > 0) run.Output.append(buffer, read);
    } else {
        run.ExitCode = GetLastError();
    }
    CloseHandle(output);
    return run;
}

// The DLL's path is quoted because it may contain spaces; the options go in as they are, so
// several can be passed in one string, as in "/s /u".
DWORD RunRegsvr32(const std::wstring& options, const std::wstring& dll, const std::wstring& regsvr32) {
    return RunProgram(regsvr32 + L" " + options + L" \"" + dll + L"\"").ExitCode;
}

std::optional<ErrorInfoTexts> TakeErrorInfo() {
    com::ComPtr<IErrorInfo> info;
    // GetErrorInfo also clears the thread's error object, so a second call finds none until
    // another error is set.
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

// Throwing here means that no ZanModule exists without a loaded DLL, so the other methods use the
// handle unchecked.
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
    // A failure to get the factory is returned before `out` is touched. On success the factory is
    // released on return, and the new object belongs to the caller.
    if (const HRESULT hr = GetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.Put()));
        FAILED(hr))
        return hr;
    return factory->CreateInstance(nullptr, iid, out);
}

}  // namespace zan::testing
