// Source trails: each trapping routine adds one line "product.module.routine",
// innermost first, joined by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "contract/host_services.hpp"
#include "errors/error_record.hpp"
#include "resources/version.h"

namespace zan {

// The product name of the version information, which opens every trail line.
inline constexpr std::string_view kProductName = ZAN_PRODUCT_NAME;
// The source of errors raised inside the plug-in: such an error has no trail yet.
inline constexpr std::string_view DefaultErrorSource = ZAN_LIBRARY_NAME;

std::string BuildErrorSource(std::string_view source, std::string_view moduleName, std::string_view routineName);

// The host services a report goes to, asked for only when there is an error
// to report: having them may fail too.
using ReportServices = HostServices& (*)();

// Hands the error with its trail to the host's ReportErrorInfo and returns;
// a failure of the host's call is ignored.
void ReportError(ReportServices services, const ErrorRecord& error, std::string_view moduleName,
                 std::string_view routineName) noexcept;

// Raises the error again, one trail line longer.
[[noreturn]] void ReRaiseError(const ErrorRecord& error, std::string_view moduleName, std::string_view routineName);

// The two traps of a routine: run `body`; on an error report it and return,
// or raise it again with this routine's line added.
template <class Body>
void TrapAndReport(ReportServices services, std::string_view moduleName, std::string_view routineName,
                   Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        ReportError(services, CaughtError(), moduleName, routineName);
    }
}

template <class Body>
decltype(auto) TrapAndReRaise(std::string_view moduleName, std::string_view routineName, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ReRaiseError(CaughtError(), moduleName, routineName);
    }
}

}  // namespace zan
