#include "plugin/plugin_state.hpp"

#include <map>
#include <mutex>

#include "errors/error_record.hpp"
#include "platform/os.hpp"
#include "plugin/formTlbrMain.hpp"
#include "plugin/framework.hpp"

namespace zan {

namespace {

struct Held {
    ApartmentContext* Context = nullptr;
    long Holds = 0;
};

// The contexts by thread. The entries own their contexts but do not destroy
// them: should a host end the process with objects of ours alive, the
// framework objects inside must not be released after its COM has gone.
std::mutex contextsMutex;
std::map<platform::ThreadId, Held>& Contexts() {
    static std::map<platform::ThreadId, Held> contexts;
    return contexts;
}

void Hold(platform::ThreadId thread) {
    const std::lock_guard lock(contextsMutex);
    Held& held = Contexts()[thread];
    if (!held.Context) {
        try {
            held.Context = new ApartmentContext;
        } catch (...) {
            Contexts().erase(thread);
            throw;
        }
    }
    ++held.Holds;
}

// The calling thread's context; null when it has none.
ApartmentContext* ThisApartment() {
    const std::lock_guard lock(contextsMutex);
    const auto found = Contexts().find(platform::CurrentThreadId());
    return found == Contexts().end() ? nullptr : found->second.Context;
}

}  // namespace

ApartmentContext::ApartmentContext() = default;
ApartmentContext::~ApartmentContext() = default;

ApartmentLease::ApartmentLease() : thread_(platform::CurrentThreadId()) { Hold(thread_); }

ApartmentLease::ApartmentLease(const ApartmentLease& other) noexcept : thread_(other.thread_) {
    const std::lock_guard lock(contextsMutex);
    ++Contexts()[thread_].Holds;
}

ApartmentLease::~ApartmentLease() {
    ApartmentContext* ended = nullptr;
    {
        const std::lock_guard lock(contextsMutex);
        const auto found = Contexts().find(thread_);
        if (--found->second.Holds == 0) {
            ended = found->second.Context;
            Contexts().erase(found);
        }
    }
    // Outside the lock: releasing the framework's objects may call back into us.
    delete ended;
}

ApartmentContext& ApartmentLease::Context() const noexcept {
    const std::lock_guard lock(contextsMutex);
    return *Contexts().find(thread_)->second.Context;
}

ApartmentContext& Apartment() {
    ApartmentContext* context = ThisApartment();
    if (!context) RaiseRuntimeError(rt::ObjectNotSet);
    return *context;
}

std::size_t LiveApartments() noexcept {
    const std::lock_guard lock(contextsMutex);
    return Contexts().size();
}

PluginState& State() { return Apartment().State; }

HostServices& Services() {
    auto& state = State();
    if (!state.Services) state.Services = CreateHostServicesObject();
    return *state.Services;
}

UndoStack& UndoHistory() {
    auto& state = State();
    if (!state.UndoHistory) RaiseRuntimeError(rt::ObjectNotSet);
    return *state.UndoHistory;
}

void ResetApartmentState() {
    ApartmentContext* context = ThisApartment();
    if (!context) return;
    context->Form.reset();
    context->State = PluginState{};
}

void ShowInformationBox(const std::string& text) {
    // A list made by a client of its own has no plug-in, and no title, beside it.
    const ApartmentContext* context = ThisApartment();
    platform::ShowMessageBox({text, context ? context->State.ApplicationTitle : std::string(), kInformationBoxStyle});
}

}  // namespace zan
