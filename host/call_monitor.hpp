// What tests watch and steer in the reference host: how often each operation
// was called, an optional trace of the calls with their arguments, and
// failures injected into chosen calls. One monitor belongs to a World and is
// shared by every services object and undo stack made over it, so that a
// services object created afresh by the plug-in keeps counting.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::int32_t kFailureHResult = static_cast<std::int32_t>(0x80004005u);  // E_FAIL
inline constexpr std::int32_t kInvalidArgHResult = static_cast<std::int32_t>(0x80070057u);  // E_INVALIDARG
inline constexpr std::int32_t kNullPointerHResult = static_cast<std::int32_t>(0x80004003u);  // E_POINTER
// The host's own name, the source of every error it raises.
inline constexpr std::string_view kHostSource = "Vantor";

// How an injected call fails. An empty description becomes
// "Injected failure in <operation>".
struct InjectedFailure {
    std::int32_t HResult = kFailureHResult;
    std::string Source = std::string(kHostSource);
    std::string Description;
};

class CallMonitor {
public:
    // Calls of `operation` ("GetTrackPoint", "PushAction") since the last ResetCounts.
    int Count(std::string_view operation) const;
    // Calls of all operations.
    int TotalCount() const;
    void ResetCounts();

    // While tracing, every call is appended as "GetTrackPoint(7, 0)": the
    // arguments that go in, out-only arguments left out.
    void SetTracing(bool on) { tracing_ = on; }
    bool Tracing() const { return tracing_; }
    const std::vector<std::string>& Trace() const { return trace_; }
    void ClearTrace() { trace_.clear(); }

    // The k-th call of `operation` from now on (k = 1: the next one) throws
    // zan::ZanError with `failure` before it does anything. The call is still
    // counted and traced. Several faults may wait on one operation.
    void FailOn(std::string_view operation, int k, InjectedFailure failure = {});
    void ClearFailures() { faults_.clear(); }

    // A count of `operation`'s calls from now on that another thread may read
    // while the host runs (a progress line). Ask for it before the calls start;
    // it lives as long as the monitor.
    const std::atomic<int>& Watch(std::string_view operation);

    // Called by the host at the start of every operation; throws an injected
    // failure that is due. `describe` runs only while tracing.
    template <class Describe>
    void Enter(std::string_view operation, Describe&& describe) {
        Counters& counters = CountersOf(operation);
        ++counters.SinceReset;
        const int call = ++counters.Lifetime;
        if (!watched_.empty())
            BumpWatched(operation);
        if (tracing_)
            trace_.push_back(describe());
        if (!faults_.empty())
            ThrowIfDue(operation, call);
    }

private:
    struct Fault {
        std::string Operation;
        int Call = 0;  // counted in Counters::Lifetime
        InjectedFailure Failure;
    };
    void ThrowIfDue(std::string_view operation, int call);
    void BumpWatched(std::string_view operation);

    // Every call passes here: found without building a string, which only the
    // first call of an operation does.
    struct Counters {
        int SinceReset = 0;
        int Lifetime = 0;  // ResetCounts leaves it alone, so injected faults stay due
    };
    Counters& CountersOf(std::string_view operation);
    std::map<std::string, Counters, std::less<>> counters_;
    std::vector<Fault> faults_;
    std::vector<std::string> trace_;
    std::map<std::string, std::shared_ptr<std::atomic<int>>, std::less<>> watched_;
    bool tracing_ = false;
};

}  // namespace host
