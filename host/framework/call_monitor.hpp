// What tests watch and steer in the reference host: how often each operation
// was called, an optional trace of the calls with their arguments, and
// failures injected into chosen calls. One monitor belongs to a World and is
// shared by every services object and undo stack made over it, so that a
// services object created afresh by the plug-in keeps counting.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

inline constexpr std::int32_t kFailureHResult = static_cast<std::int32_t>(0x80004005u);      // E_FAIL
inline constexpr std::int32_t kInvalidArgHResult = static_cast<std::int32_t>(0x80070057u);   // E_INVALIDARG
inline constexpr std::int32_t kNullPointerHResult = static_cast<std::int32_t>(0x80004003u);  // E_POINTER
// The host's own name, the source of every error it raises.
inline constexpr std::string_view kHostSource = "Vantor";

// Every operation of the host's services (in the framework's order), undo
// stacks and framework. The host names the one it runs by this index, so that
// counting a call is an array access; tests and sessions name operations by
// kHostOperations' names.
enum class HostOperation : std::uint8_t {
#define ZAN_HOST_OPERATION(Name, Result, Parameters, Arguments) Name,
#include "contract/host_operations.def"
#undef ZAN_HOST_OPERATION
    PushAction,
    GetUndoAction,
    GetRedoAction,
    CreateHostServices,
    CreateUndoStack,
};

inline constexpr std::pair<HostOperation, std::string_view> kHostOperations[] = {
#define ZAN_HOST_OPERATION(Name, Result, Parameters, Arguments) {HostOperation::Name, #Name},
#include "contract/host_operations.def"
#undef ZAN_HOST_OPERATION
    {HostOperation::PushAction, "PushAction"},           {HostOperation::GetUndoAction, "GetUndoAction"},
    {HostOperation::GetRedoAction, "GetRedoAction"},     {HostOperation::CreateHostServices, "CreateHostServices"},
    {HostOperation::CreateUndoStack, "CreateUndoStack"},
};
inline constexpr std::size_t kHostOperationCount = std::size(kHostOperations);

constexpr std::size_t IndexOf(HostOperation operation) { return static_cast<std::size_t>(operation); }

// The table lists every operation once, in the enumeration's order.
constexpr bool HostOperationsInOrder() {
    for (std::size_t i = 0; i < kHostOperationCount; ++i)
        if (IndexOf(kHostOperations[i].first) != i) return false;
    return IndexOf(HostOperation::CreateUndoStack) + 1 == kHostOperationCount;
}
static_assert(HostOperationsInOrder());

constexpr std::string_view NameOf(HostOperation operation) { return kHostOperations[IndexOf(operation)].second; }
// The operation called `name`, if the host has one.
std::optional<HostOperation> HostOperationNamed(std::string_view name);

// How an injected call fails. An empty description becomes
// "Injected failure in <operation>".
struct InjectedFailure {
    std::int32_t HResult = kFailureHResult;
    std::string Source = std::string(kHostSource);
    std::string Description;
};

class CallMonitor {
public:
    // Calls of `operation` ("GetTrackPoint", "PushAction") since the last
    // ResetCounts; 0 for a name the host has no operation for.
    std::int64_t Count(std::string_view operation) const;
    std::int64_t Count(HostOperation operation) const { return counters_[IndexOf(operation)].SinceReset; }
    // Calls of all operations.
    std::int64_t TotalCount() const;
    void ResetCounts();

    // While tracing, every call is appended as "GetTrackPoint(7, 0)": the
    // arguments that go in, out-only arguments left out.
    void SetTracing(bool on) { tracing_ = on; }
    bool Tracing() const { return tracing_; }
    const std::vector<std::string>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }

    // The k-th call of `operation` from now on (k = 1: the next one) throws
    // zan::ZanError with `failure` before it does anything. The call is still
    // counted and traced. Several faults may wait on one operation; one on a
    // name the host has no operation for never comes due.
    void FailOn(std::string_view operation, int k, InjectedFailure failure = {});
    void ClearFailures() { faults_.clear(); }

    // A count of `operation`'s calls from now on that another thread may read
    // while the host runs (a progress line). Ask for it before the calls start;
    // it lives as long as the monitor. Throws std::invalid_argument for a
    // name the host has no operation for.
    const std::atomic<std::int64_t>& Watch(std::string_view operation);

    // Called by the host at the start of every operation; throws an injected
    // failure that is due. `describe` runs only while tracing.
    template <class Describe>
    void Enter(HostOperation operation, Describe&& describe) {
        Counters& counters = counters_[IndexOf(operation)];
        ++counters.SinceReset;
        const std::int64_t call = ++counters.Lifetime;
        if (counters.Watched) counters.Watched->fetch_add(1, std::memory_order_relaxed);
        if (tracing_) [[unlikely]]
            AppendTrace(describe);
        if (!faults_.empty()) ThrowIfDue(operation, call);
    }

private:
    // Kept out of Enter, so that a call counted without tracing stays a few
    // instructions inline: every host call of a conversion passes there.
    template <class Describe>
    [[gnu::noinline]] void AppendTrace(Describe& describe) {
        trace_.push_back(describe());
    }
    struct Fault {
        HostOperation Operation{};
        std::int64_t Call = 0;  // counted in Counters::Lifetime
        InjectedFailure Failure;
    };
    void ThrowIfDue(HostOperation operation, std::int64_t call);

    struct Counters {
        std::int64_t SinceReset = 0;
        std::int64_t Lifetime = 0;                           // ResetCounts leaves it alone, so injected faults stay due
        std::unique_ptr<std::atomic<std::int64_t>> Watched;  // made by Watch
    };
    std::array<Counters, kHostOperationCount> counters_{};
    std::vector<Fault> faults_;
    std::vector<std::string> trace_;
    bool tracing_ = false;
};

}  // namespace host
