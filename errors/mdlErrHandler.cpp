/*
 * Lengthens an error's source trail by one line per trapping routine, then hands the error to the
 * host or throws it on, number and description unchanged.
 */
#include "errors/mdlErrHandler.hpp"

namespace zan {

std::string BuildErrorSource(std::string_view source, std::string_view moduleName, std::string_view routineName) {
    std::string line;
    line.reserve(kProductName.size() + moduleName.size() + routineName.size() + 2);
    line.append(kProductName).append(".").append(moduleName).append(".").append(routineName);
    // The default source means no trail yet, so the line replaces it; any other source stays in
    // front, keeping the innermost routine first.
    if (source == DefaultErrorSource) return line;
    std::string trail(source);
    trail.append("\r\n").append(line);
    return trail;
}

void ReportError(ReportServices services, const ErrorRecord& error, std::string_view moduleName,
                 std::string_view routineName) noexcept {
    // Building the trail and fetching the services can throw too, and an exception leaving this
    // noexcept function would end the program.
    try {
        const std::string trail = BuildErrorSource(error.Source, moduleName, routineName);
        services().ReportErrorInfo(error.Number, error.Description, trail);
    } catch (...) {
        // The host decides what becomes of a report; a failed report goes nowhere.
    }
}

void ReRaiseError(const ErrorRecord& error, std::string_view moduleName, std::string_view routineName) {
    throw ZanError({error.Number, BuildErrorSource(error.Source, moduleName, routineName), error.Description});
}

}  // namespace zan
