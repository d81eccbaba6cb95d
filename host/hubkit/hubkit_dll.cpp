// The exports of Hubkit.dll: an in-process server of the framework's
// HostServices and UndoStack classes.
#include <windows.h>

#include <vector>

#include "Hubkit.h"
#include "host/hubkit/hubkit_objects.hpp"
#include "platform/com/com_server.hpp"

namespace {

// Built on the first call, so class lookup, registration and unregistration all read one table.
const std::vector<zan::com::ServedClass>& Classes() {
    static const std::vector<zan::com::ServedClass> classes{
        {&CLSID_HostServices, hubkit::CreateHostServices, L"Hubkit.HostServices", L"HostServices"},
        {&CLSID_UndoStack, hubkit::CreateUndoStack, L"Hubkit.UndoStack", L"UndoStack"},
    };
    return classes;
}

}  // namespace

extern "C" {

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return zan::com::GetClassObject(Classes(), clsid, iid, out);
}

// S_FALSE keeps the module loaded while locks are counted or process state is held. After
// ShowAs(DispatchOnly), for example, the chosen face must survive a moment in which no object is
// alive.
STDAPI DllCanUnloadNow() { return zan::com::ModuleLocks() == 0 && !hubkit::HoldsProcessState() ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() { return zan::com::RegisterServer(Classes(), LIBID_Hubkit); }

STDAPI DllUnregisterServer() { return zan::com::UnregisterServer(Classes()); }

}  // extern "C"
