// Run-time error numbers and the HRESULTs they travel as.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "errors/error_record.hpp"

namespace zan {
namespace {

struct NumberCase {
    std::int32_t number;
    std::uint32_t hresult;
    // GoogleTest finds this by argument-dependent lookup and prints the number for a failing case,
    // which has no name of its own here.
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.number; }
};

class ErrorNumberAtTheBoundary : public ::testing::TestWithParam<NumberCase> {};

// Both directions are checked, so no two numbers may share an HRESULT. Small numbers sit in the
// low 16 bits under 0x800A: 326 is 0x146 and travels as 0x800A0146. Numbers that are already
// negative HRESULTs pass unchanged.
TEST_P(ErrorNumberAtTheBoundary, RoundTrips) {
    const auto [number, hresult] = GetParam();
    EXPECT_EQ(static_cast<std::uint32_t>(HResultFromErrorNumber(number)), hresult);
    EXPECT_EQ(ErrorNumberFromHResult(static_cast<std::int32_t>(hresult)), number);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ErrorNumberAtTheBoundary,
                         ::testing::Values(NumberCase{6, 0x800A0006u}, NumberCase{11, 0x800A000Bu},
                                           NumberCase{91, 0x800A005Bu}, NumberCase{326, 0x800A0146u},
                                           // An HRESULT of an outside call stays itself.
                                           NumberCase{static_cast<std::int32_t>(0x80070057u), 0x80070057u},
                                           NumberCase{static_cast<std::int32_t>(0x80040000u), 0x80040000u}));

TEST(RuntimeErrors, CarryTheLibrarySourceAndTheStandardText) {
    try {
        RaiseRuntimeError(rt::DivisionByZero);
    } catch (const ZanError& e) {
        EXPECT_EQ(e.Record(), (ErrorRecord{11, "Zan", "Division by zero"}));
    }
}

TEST(RuntimeErrors, ForeignExceptionsBecomeRecords) {
    const auto caught = [](auto&& thrower) {
        try {
            thrower();
        } catch (...) {
            // CaughtError takes no argument and works on the exception being handled, so it has to
            // be called inside the handler.
            return CaughtError();
        }
        // Reached only if nothing was thrown; the default record then differs from the expected
        // ones and the check fails.
        return ErrorRecord{};
    };
    EXPECT_EQ(caught([] { throw std::bad_alloc(); }), (ErrorRecord{7, "Zan", "Out of memory"}));
    EXPECT_EQ(caught([] { throw std::runtime_error("boom"); }), (ErrorRecord{5, "Zan", "boom"}));
    // A ZanError keeps its own number, source and text, while the foreign exceptions above are
    // given the library's source.
    EXPECT_EQ(caught([] { throw ZanError({9, "Vantor", "bad handle"}); }), (ErrorRecord{9, "Vantor", "bad handle"}));
}

}  // namespace
}  // namespace zan
