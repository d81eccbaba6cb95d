// The seam's box is a real MessageBoxW: a CBT hook on this thread catches the
// dialog as it activates, reads it, and closes it with OK.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "platform/os.hpp"

namespace zan::platform {
namespace {

struct ShownDialog {
    std::wstring caption;
    std::wstring text;
    std::vector<int> buttonIds;
    bool hasIcon = false;
};

std::vector<ShownDialog> shown;
// A box activates again when the focus comes back to it; each box is read once.
std::set<HWND> seenDialogs;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// Wine also calls a thread's hook when a box of another process activates
// (tests run side by side on one desktop): only this thread's boxes count.
bool IsOwnDialog(HWND window) {
    return ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() && ClassOf(window) == L"#32770";
}

BOOL CALLBACK ReadControl(HWND control, LPARAM dialog) {
    auto& seen = *reinterpret_cast<ShownDialog*>(dialog);
    const std::wstring kind = ClassOf(control);
    // Wine gives the icon control its own id, so it is found by its style.
    if (kind == L"Static" && (::GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) seen.hasIcon = true;
    if (kind == L"Button") seen.buttonIds.push_back(::GetDlgCtrlID(control));
    return TRUE;
}

LRESULT CALLBACK CatchDialog(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsOwnDialog(window) && seenDialogs.insert(window).second) {
        ShownDialog seen;
        wchar_t buffer[256] = {};
        ::GetWindowTextW(window, buffer, 256);
        seen.caption = buffer;
        ::GetDlgItemTextW(window, 0xFFFF, buffer, 256);
        seen.text = buffer;
        ::EnumChildWindows(window, ReadControl, reinterpret_cast<LPARAM>(&seen));
        shown.push_back(seen);
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    if (code == HCBT_DESTROYWND) seenDialogs.erase(window);
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class RealMessageBox : public ::testing::Test {
protected:
    void SetUp() override {
        shown.clear();
        seenDialogs.clear();
        hook_ = ::SetWindowsHookExW(WH_CBT, CatchDialog, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(hook_, nullptr);
    }
    void TearDown() override { ::UnhookWindowsHookEx(hook_); }

private:
    HHOOK hook_ = nullptr;
};

TEST_F(RealMessageBox, ShowsTextAndCaptionWithOneOkButtonAndTheInformationIcon) {
    ShowMessageBox({"Failed allocating memory.", "Meshpatch", MB_OK | MB_ICONINFORMATION});

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Meshpatch");
    EXPECT_EQ(shown[0].text, L"Failed allocating memory.");
    EXPECT_EQ(shown[0].buttonIds, std::vector<int>{IDOK});
    EXPECT_TRUE(shown[0].hasIcon);
}

TEST_F(RealMessageBox, CarriesTextBeyondAsciiFromUtf8) {
    ShowMessageBox(
        {"Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93 \xF0\x9F\x94\xBA",
         "\xC3\x84"
         "rger",
         MB_OK | MB_ICONINFORMATION});

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"Gr\u00F6\u00DFe \u2013 \U0001F53A");
    EXPECT_EQ(shown[0].caption, L"\u00C4rger");
}

TEST_F(RealMessageBox, AnEmptyCaptionStaysEmpty) {
    ShowMessageBox({"CurrentItem pointer points to an invalid Item!", "", MB_OK | MB_ICONINFORMATION});

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"");
}

}  // namespace
}  // namespace zan::platform
