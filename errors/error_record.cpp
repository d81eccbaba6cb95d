/*
 * Raises and recovers the core's errors and converts their numbers to and from HRESULTs. A raise
 * fills in a missing description and throws a ZanError; in a trap's catch block, CaughtError turns
 * whatever was thrown back into a record. The two conversions undo each other for 1 to 65535.
 */
#include "errors/error_record.hpp"

#include <new>

#include "resources/version.h"

namespace zan {

std::string RuntimeErrorText(std::int32_t number) {
    switch (number) {
        case rt::InvalidCall: return "Invalid procedure call or argument";
        case rt::Overflow: return "Overflow";
        case rt::OutOfMemory: return "Out of memory";
        case rt::SubscriptOutOfRange: return "Subscript out of range";
        case rt::DivisionByZero: return "Division by zero";
        case rt::TypeMismatch: return "Type mismatch";
        case rt::ObjectNotSet: return "Object variable or With block variable not set";
        case rt::ResourceNotFound: return "Resource not found";
        default: return "Application-defined or object-defined error";
    }
}

void RaiseRuntimeError(std::int32_t number, std::string description) {
    if (description.empty()) description = RuntimeErrorText(number);
    throw ZanError({number, ZAN_LIBRARY_NAME, std::move(description)});
}

// Rethrows the exception in flight to sort it by type; with none in flight, the bare throw ends
// the program. ZanError and bad_alloc derive from std::exception, so their handlers must stay
// ahead of its own.
ErrorRecord CaughtError() {
    try {
        throw;
    } catch (const ZanError& e) {
        return e.Record();
    } catch (const std::bad_alloc&) {
        return {rt::OutOfMemory, ZAN_LIBRARY_NAME, RuntimeErrorText(rt::OutOfMemory)};
    } catch (const std::exception& e) {
        return {rt::InvalidCall, ZAN_LIBRARY_NAME, e.what()};
    } catch (...) {
        return {rt::InvalidCall, ZAN_LIBRARY_NAME, RuntimeErrorText(rt::InvalidCall)};
    }
}

namespace {
constexpr std::uint32_t kControlFacility = 0x800A0000u;
}

std::int32_t HResultFromErrorNumber(std::int32_t number) {
    // 6 becomes 0x800A0006; zero and negative numbers pass through unchanged.
    if (number > 0 && number < 0x10000)
        return static_cast<std::int32_t>(kControlFacility | static_cast<std::uint32_t>(number));
    return number;
}

std::int32_t ErrorNumberFromHResult(std::int32_t hresult) {
    const auto bits = static_cast<std::uint32_t>(hresult);
    // 0x800A0006 gives 6, while 0x80004005 has another upper half and stays whole.
    if ((bits & 0xFFFF0000u) == kControlFacility && (bits & 0xFFFFu) != 0)
        return static_cast<std::int32_t>(bits & 0xFFFFu);
    return hresult;
}

}  // namespace zan
