// The error a trap handles, and the exception that carries it through the core.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace zan {

struct ErrorRecord {
    std::int32_t Number = 0;
    std::string Source;
    std::string Description;

    friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};

// Thrown by every failing routine of the core; traps catch it and read the record.
class ZanError : public std::exception {
public:
    explicit ZanError(ErrorRecord record) : record_(std::move(record)) {}
    const ErrorRecord& Record() const noexcept { return record_; }
    const char* what() const noexcept override { return record_.Description.c_str(); }

private:
    ErrorRecord record_;
};

// Run-time error numbers, as an Automation client sees them in Err.Number.
namespace rt {
inline constexpr std::int32_t InvalidCall = 5;
inline constexpr std::int32_t Overflow = 6;
inline constexpr std::int32_t OutOfMemory = 7;
inline constexpr std::int32_t SubscriptOutOfRange = 9;
inline constexpr std::int32_t DivisionByZero = 11;
inline constexpr std::int32_t TypeMismatch = 13;
inline constexpr std::int32_t ObjectNotSet = 91;
inline constexpr std::int32_t ResourceNotFound = 326;
}  // namespace rt

// The standard text of a run-time error number ("Overflow" for 6).
std::string RuntimeErrorText(std::int32_t number);

// Raises run-time error `number` with the library's own source and the standard
// text, or with `description` when one is given.
[[noreturn]] void RaiseRuntimeError(std::int32_t number, std::string description = {});

// The record of the exception being handled; call only inside a catch block.
// Out-of-memory becomes run-time error 7; any other foreign exception error 5.
ErrorRecord CaughtError();

// How an error number travels as an HRESULT and back: run-time error n
// (0 < n < 65536) is 0x800A0000 | n; every other number is an HRESULT already.
std::int32_t HResultFromErrorNumber(std::int32_t number);
std::int32_t ErrorNumberFromHResult(std::int32_t hresult);

}  // namespace zan
