/*
 * Counts the host's calls per operation and throws the failures injected into chosen calls. Enter
 * bumps an operation's counters, and the lifetime count it gets decides whether a waiting fault is
 * due. Resetting touches only the other count.
 */
#include "host/call_monitor.hpp"

#include <algorithm>
#include <stdexcept>

#include "errors/error_record.hpp"

namespace host {

namespace {

template <class Map>
auto CountersIn(Map& counters, std::string_view operation) {
    // An operation not called yet reads as zero counts, without gaining an entry.
    auto found = counters.find(operation);
    return found == counters.end() ? decltype(found->second){} : found->second;
}

}  // namespace

CallMonitor::Counters& CallMonitor::CountersOf(std::string_view operation) {
    auto found = counters_.find(operation);
    if (found == counters_.end())
        found = counters_.emplace(std::string(operation), Counters{}).first;
    return found->second;
}

int CallMonitor::Count(std::string_view operation) const { return CountersIn(counters_, operation).SinceReset; }

int CallMonitor::TotalCount() const {
    int total = 0;
    for (const auto& [operation, counters] : counters_)
        total += counters.SinceReset;
    return total;
}

void CallMonitor::ResetCounts() {
    for (auto& [operation, counters] : counters_)
        counters.SinceReset = 0;
}

void CallMonitor::FailOn(std::string_view operation, int k, InjectedFailure failure) {
    if (k < 1)
        throw std::invalid_argument("FailOn: k counts calls from 1");
    if (failure.Description.empty())
        failure.Description = "Injected failure in " + std::string(operation);
    // The fault is stored as an absolute call number: after 5 calls, k = 2 waits for call 7, even
    // if the counts are reset in between.
    faults_.push_back({std::string(operation), CountersIn(counters_, operation).Lifetime + k, std::move(failure)});
}

const std::atomic<int>& CallMonitor::Watch(std::string_view operation) {
    auto& counter = watched_[std::string(operation)];
    // A new entry holds a null pointer; asking again finds the same counter, its count still
    // running.
    if (!counter)
        counter = std::make_shared<std::atomic<int>>(0);
    return *counter;
}

void CallMonitor::BumpWatched(std::string_view operation) {
    auto found = watched_.find(operation);
    if (found != watched_.end())
        found->second->fetch_add(1, std::memory_order_relaxed);
}

void CallMonitor::ThrowIfDue(std::string_view operation, int call) {
    auto due = std::find_if(faults_.begin(), faults_.end(),
                            [&](const Fault& fault) { return fault.Operation == operation && fault.Call == call; });
    if (due == faults_.end())
        return;
    // The record is copied out first because erasing destroys the fault it is read from. Erased,
    // the fault fires once.
    zan::ErrorRecord record{due->Failure.HResult, due->Failure.Source, due->Failure.Description};
    faults_.erase(due);
    throw zan::ZanError(std::move(record));
}

}  // namespace host
