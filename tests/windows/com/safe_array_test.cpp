// Vectors as arrays of doubles: an array of another type or shape is refused
// as a host call refuses it, and an array that a callee took by reference is
// read as the callee left it, whether it wrote into it, replaced it or
// redimensioned it, without the next vector inheriting what it did.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "errors/error_record.hpp"
#include "platform/com/safe_array.hpp"

namespace {

using zan::com::DoubleArray;
using Vector3 = std::array<double, 3>;

// A return without a throw gives 0, so 0 stands for "accepted" in the case tables below. An
// exception of another type passes through and fails the test.
std::int32_t ErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const zan::ZanError& error) {
        return error.Record().Number;
    }
    return 0;
}

// Returns `array` filled with 1, 2, 3...
SAFEARRAY* Counting(SAFEARRAY* array) {
    double* data = nullptr;
    // The array stays locked until SafeArrayUnaccessData, and a locked array can be neither
    // destroyed nor redimensioned, which the tests do with it afterwards.
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) data[i] = i + 1.0;
    SafeArrayUnaccessData(array);
    return array;
}

// Element type, length and lower bounds all fit a vector of three, so the second dimension alone
// has to cause the refusal.
SAFEARRAY* Matrix() {
    SAFEARRAYBOUND bounds[] = {{3, 0}, {3, 0}};
    return SafeArrayCreate(VT_R8, 2, bounds);
}

// Reading and writing must refuse a row with the same number: a wrong type, a second dimension or
// no array is a type mismatch, while a wrong lower bound or too few elements is a subscript error.
// Four doubles pass, since extra elements are allowed.
TEST(DoubleArrays, AnArrayOfAnotherTypeOrShapeIsRefused) {
    struct Case {
        const char* what;
        SAFEARRAY* array;
        std::int32_t error;
    } cases[] = {
        {"longs", SafeArrayCreateVector(VT_I4, 0, 3), zan::rt::TypeMismatch},
        {"variants", SafeArrayCreateVector(VT_VARIANT, 0, 3), zan::rt::TypeMismatch},
        {"two dimensions", Matrix(), zan::rt::TypeMismatch},
        {"none", nullptr, zan::rt::TypeMismatch},
        {"from index 1", SafeArrayCreateVector(VT_R8, 1, 3), zan::rt::SubscriptOutOfRange},
        {"two doubles", SafeArrayCreateVector(VT_R8, 0, 2), zan::rt::SubscriptOutOfRange},
        {"four doubles", Counting(SafeArrayCreateVector(VT_R8, 0, 4)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 values{};
        // The read has to come before the write on the same array, as it expects the 1, 2, 3 that
        // Counting left there.
        EXPECT_EQ(ErrorNumberOf([&] { values = zan::com::ReadArray<3>(c.array); }), c.error);
        EXPECT_EQ(ErrorNumberOf([&] { zan::com::WriteArray(c.array, Vector3{7, 8, 9}); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(values, (Vector3{1, 2, 3}));
            SAFEARRAY* copy = zan::com::CopyDoubles(c.array);
            // The write covers three elements, so the fourth keeps the 4 from Counting and the
            // copy holds 7, 8, 9, 4.
            EXPECT_EQ(zan::com::ReadArray<4>(copy), (std::array<double, 4>{7, 8, 9, 4}));
            SafeArrayDestroy(copy);
        }
        SafeArrayDestroy(c.array);
    }
}

TEST(DoubleArrays, AVectorIsReadAsTheCalleeLeftItAndTheNextOneIsItsOwn) {
    struct Case {
        const char* what;
        std::function<void(SAFEARRAY**)> callee;
        Vector3 read;
        std::int32_t error;
    } cases[] = {
        {"kept as it was", [](SAFEARRAY**) {}, {4, 5, 6}, 0},
        {"written in place", [](SAFEARRAY** slot) { Counting(*slot); }, {1, 2, 3}, 0},
        {"replaced",
         [](SAFEARRAY** slot) {
             // The slot ends up holding a different pointer, so a value kept from before the call
             // would refer to a destroyed array.
             SafeArrayDestroy(*slot);
             *slot = Counting(SafeArrayCreateVector(VT_R8, 0, 3));
         },
         {1, 2, 3},
         0},
        {"shrunk in place",
         [](SAFEARRAY** slot) {
             // The pointer stays the same but two elements remain, so a length remembered as three
             // would be out of date.
             SAFEARRAYBOUND bound{2, 0};
             SafeArrayRedim(*slot, &bound);
         },
         {},
         zan::rt::SubscriptOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            DoubleArray array(Vector3{4, 5, 6});
            c.callee(array.Address());
            Vector3 read{};
            // When Values throws, the assignment does not happen and `read` keeps its zeros, which
            // is what the empty braces of the shrunk case expect.
            EXPECT_EQ(ErrorNumberOf([&] { read = array.Values<3>(); }), c.error);
            EXPECT_EQ(read, c.read);
        }
        // The altered vector is gone by now. Eight new ones, starting with 0.5 up to 7.5, must
        // hold their own values and still pass the shape check of ReadArray.
        for (int k = 0; k < 8; ++k) {
            DoubleArray next(Vector3{k + 0.5, -1, 1e300});
            EXPECT_EQ(next.Values<3>(), (Vector3{k + 0.5, -1, 1e300})) << "vector " << k;
            EXPECT_EQ(ErrorNumberOf([&] { zan::com::ReadArray<3>(next.Get()); }), 0) << "vector " << k;
        }
    }
}

}  // namespace
