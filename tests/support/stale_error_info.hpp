// An error object that an earlier failure left on the thread, as a client
// finds it when a later call fails: it must never pass for that call's error.
#pragma once

namespace zan::testing {

inline constexpr char kStaleSource[] = "Earlier";
inline constexpr char kStaleDescription[] = "the error of an earlier call";

// Sets the thread's error object to one with these texts.
void LeaveStaleErrorInfo();

}  // namespace zan::testing
