// BSTR values and the core's UTF-8 strings.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

namespace zan::com {

// A null BSTR reads as the empty string, as Automation treats it.
std::string FromBstr(BSTR value);
// A new BSTR the caller owns.
BSTR ToBstr(std::string_view utf8);

// An owned BSTR.
class Bstr {
public:
    Bstr() noexcept = default;
    explicit Bstr(std::string_view utf8) : value_(ToBstr(utf8)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    ~Bstr() { SysFreeString(value_); }

    BSTR Get() const noexcept { return value_; }
    BSTR* Put() noexcept {
        SysFreeString(std::exchange(value_, nullptr));
        return &value_;
    }
    BSTR Detach() noexcept { return std::exchange(value_, nullptr); }
    std::string Utf8() const { return FromBstr(value_); }

private:
    BSTR value_ = nullptr;
};

}  // namespace zan::com
