/*
 * Finds operations by name and keeps the counts and planned failures behind the monitor's inline
 * Enter. ResetCounts clears one count of each operation and leaves its lifetime count alone.
 * Faults are stored against the lifetime count, which Enter passes to ThrowIfDue.
 */
#include "host/framework/call_monitor.hpp"

#include <algorithm>
#include <stdexcept>

#include "errors/error_record.hpp"

namespace host {

std::optional<HostOperation> HostOperationNamed(std::string_view name) {
    for (const auto& [operation, operationName] : kHostOperations)
        if (operationName == name) return operation;
    return std::nullopt;
}

std::int64_t CallMonitor::Count(std::string_view operation) const {
    const auto named = HostOperationNamed(operation);
    return named ? Count(*named) : 0;
}

std::int64_t CallMonitor::TotalCount() const {
    std::int64_t total = 0;
    for (const Counters& counters : counters_) total += counters.SinceReset;
    return total;
}

void CallMonitor::ResetCounts() {
    for (Counters& counters : counters_) counters.SinceReset = 0;
}

void CallMonitor::FailOn(std::string_view operation, int k, InjectedFailure failure) {
    if (k < 1) throw std::invalid_argument("FailOn: k counts calls from 1");
    const auto named = HostOperationNamed(operation);
    if (!named) return;
    if (failure.Description.empty()) failure.Description = "Injected failure in " + std::string(operation);
    // After 5 lifetime calls, k = 1 stores call 6, the next one, because Enter increments the
    // count before it compares.
    faults_.push_back({*named, counters_[IndexOf(*named)].Lifetime + k, std::move(failure)});
}

const std::atomic<std::int64_t>& CallMonitor::Watch(std::string_view operation) {
    const auto named = HostOperationNamed(operation);
    if (!named) throw std::invalid_argument("Watch: the host has no operation " + std::string(operation));
    auto& watched = counters_[IndexOf(*named)].Watched;
    // Made once, starting at 0; a later request gets the same counter, so references handed out
    // earlier stay valid.
    if (!watched) watched = std::make_unique<std::atomic<std::int64_t>>(0);
    return *watched;
}

void CallMonitor::ThrowIfDue(HostOperation operation, std::int64_t call) {
    auto due = std::find_if(faults_.begin(), faults_.end(),
                            [&](const Fault& fault) { return fault.Operation == operation && fault.Call == call; });
    if (due == faults_.end()) return;
    // Built before the erase, which destroys the fault `due` points at. The erase comes before the
    // throw, so a fault fires once.
    zan::ErrorRecord record{due->Failure.HResult, due->Failure.Source, due->Failure.Description};
    faults_.erase(due);
    throw zan::ZanError(std::move(record));
}

}  // namespace host
