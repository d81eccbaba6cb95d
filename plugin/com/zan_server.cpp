// The four exports of the in-process server. Nothing of the plug-in's own
// runs at load: the core starts with the first object.
#include <windows.h>

#include <mutex>

#include "Zan.h"
#include "contract/com/framework_bridge_win.hpp"
#include "platform/com/com_server.hpp"
#include "plugin/com/bilinklist_object.hpp"
#include "plugin/com/plugin_object.hpp"
#include "plugin/framework.hpp"
#include "plugin/plugin_state.hpp"

namespace {

using zan::com::ServedClass;

// Inside the host the framework's classes come from COM; installed with the
// first plug-in object, as nothing of ours runs at load.
void InstallComFramework() {
    static std::once_flag installed;
    std::call_once(installed, [] { zan::InstallFramework(std::make_shared<zan::com::ComFramework>()); });
}

HRESULT CreatePlugin(REFIID iid, void** out) {
    InstallComFramework();
    return zan::com::PluginObject::Create(iid, out);
}

const std::vector<ServedClass>& Classes() {
    static const std::vector<ServedClass> classes{
        {&CLSID_clsPlugin, CreatePlugin, L"Zan.clsPlugin", L"Zan.clsPlugin"},
        {&CLSID_BiLinkList, zan::com::BiLinkListObject::Create, L"Zan.BiLinkList", L"Zan.BiLinkList"},
    };
    return classes;
}

}  // namespace

// Nothing of ours runs at thread or process detach: the apartments' state
// ends with their last objects. Thread notifications stay on for the
// statically linked runtime.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// No object, no lock, and no apartment state holding framework objects.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return zan::com::ModuleLocks() == 0 && zan::LiveApartments() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return zan::com::GetClassObject(Classes(), clsid, iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() { return zan::com::RegisterServer(Classes(), LIBID_Zan); }

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() { return zan::com::UnregisterServer(Classes()); }
