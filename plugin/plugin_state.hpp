// The plug-in's shared state, one set per apartment (per thread here), kept
// in one context object with everything else the plug-in has per apartment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "contract/host_services.hpp"
#include "locale/Globals.hpp"
#include "platform/os.hpp"

namespace zan {

class formTlbrMain;

// The texts of the application's locale (Caption, ViewMenuEntry,
// LangBaseIndx, ApplicationTitle) and the rest of what the plug-in knows.
struct PluginState : LocaleTexts {
    ObjectRef HostObject;
    bool PluginActive = false;
    std::shared_ptr<HostServices> Services;
    std::int32_t PluginIndex = 0;
    EntityHandle RootGroup = 0;
    std::shared_ptr<UndoStack> UndoHistory;
};

// Everything the plug-in keeps for one apartment: the state with the undo
// history, and the hidden form.
struct ApartmentContext {
    ApartmentContext();
    ~ApartmentContext();
    ApartmentContext(const ApartmentContext&) = delete;
    ApartmentContext& operator=(const ApartmentContext&) = delete;

    PluginState State;
    std::unique_ptr<formTlbrMain> Form;
};

// A counted hold on the calling thread's apartment context, kept by every
// object of ours that uses it: the first hold makes the context, the last one
// destroys it with every framework object, the host object and the form it
// holds. So the state ends with the apartment's last object, while the host
// still has COM, and nothing of ours is left for the thread's end to tear down.
class ApartmentLease {
public:
    ApartmentLease();
    ApartmentLease(const ApartmentLease& other) noexcept;
    ApartmentLease& operator=(const ApartmentLease&) = delete;
    ~ApartmentLease();

    // The context held, whichever thread asks.
    ApartmentContext& Context() const noexcept;

private:
    platform::ThreadId thread_;
};

// `object` holding this apartment's context for as long as a copy of it lives.
template <class T>
std::shared_ptr<T> HoldingApartment(std::shared_ptr<T> object) {
    auto holder = std::make_shared<std::pair<ApartmentLease, std::shared_ptr<T>>>(ApartmentLease{}, std::move(object));
    return std::shared_ptr<T>(holder, holder->second.get());
}

// The calling thread's context; fails with error 91 when nothing of ours
// holds one on this thread.
ApartmentContext& Apartment();

// How many apartments have a context: none once every object of ours is gone.
std::size_t LiveApartments() noexcept;

// This apartment's state.
PluginState& State();

// The host services, created on first use whenever the field is empty.
HostServices& Services();

// The undo stack; fails with error 91 when there is none.
UndoStack& UndoHistory();

// Empties this apartment's state and closes its form, if it has a context.
void ResetApartmentState();

// The fixed style of the plug-in's message boxes: OK button, information icon.
inline constexpr unsigned kInformationBoxStyle = 64;

// A modal message box with the plug-in's application title, when the
// apartment has a plug-in.
void ShowInformationBox(const std::string& text);

}  // namespace zan
