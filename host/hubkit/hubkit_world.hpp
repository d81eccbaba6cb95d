// The hook by which the process that plays the editor shares its world with
// Hubkit.dll: it creates a HostServices object, asks it for IHubkitWorld and
// hands over the world; every HostServices and UndoStack object created from
// then on (by the plug-in too) works on that world.
//
//   ComPtr<IHubkitWorld> hook;
//   CoCreateInstance(CLSID_HostServices, nullptr, CLSCTX_INPROC_SERVER,
//                    __uuidof(IHubkitWorld), reinterpret_cast<void**>(hook.Put()));
//   hook->UseWorld(&world);          // std::shared_ptr<host::World>
//   hook->GetFramework(&framework);  // its undo stacks, for inspection
//
// The world crosses as a C++ object, so both modules must come from one build.
// Without the hook Hubkit.dll works on a world of its own.
//
// The hook also chooses how the objects asked for as IDispatch (as the
// plug-in asks for them) show themselves from then on, so that the plug-in can
// be tried against frameworks that describe themselves less than ours:
//
//   hook->ShowAs(HubkitFace::DispatchOnly);
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <memory>

#include "host/framework/reference_host.hpp"
#include "host/framework/world.hpp"

enum class HubkitFace {
    Dual,               // the framework's dual interfaces, with their type description
    DispatchOnly,       // IDispatch alone, without a type description
    DescribedDispatch,  // IDispatch alone, describing the dual interface that it does not offer
};

struct IHubkitWorld : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE UseWorld(const std::shared_ptr<host::World>* world) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFramework(std::shared_ptr<host::ReferenceFramework>* framework) = 0;
    // A face other than Dual keeps the module loaded.
    virtual HRESULT STDMETHODCALLTYPE ShowAs(HubkitFace face) = 0;
};
__CRT_UUID_DECL(IHubkitWorld, 0x6f0e2c59, 0x3b8a, 0x4e1d, 0x9c, 0x47, 0x2a, 0x55, 0xd1, 0xb0, 0xe8, 0xf3)
