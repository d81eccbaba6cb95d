#include "host/editor/message_box_hook_win.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/os_win.hpp"

namespace host {

namespace {

// The hook of this thread that gets the boxes (one thread, one editor).
thread_local MessageBoxHook* active = nullptr;

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The icon of a box is one of the system's shared icons; the box's static
// control is found by its style (Wine gives it an id of its own).
BOOL CALLBACK ReadIcon(HWND control, LPARAM read) {
    if (ClassOf(control) != L"Static" || (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
    const auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    static const std::array<std::pair<const wchar_t*, unsigned>, 4> kinds{{{IDI_HAND, MB_ICONHAND},
                                                                           {IDI_QUESTION, MB_ICONQUESTION},
                                                                           {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                                                                           {IDI_ASTERISK, MB_ICONASTERISK}}};
    for (const auto& [id, style] : kinds)
        if (icon && icon == LoadIconW(nullptr, id)) *reinterpret_cast<unsigned*>(read) |= style;
    return FALSE;
}

}  // namespace

MessageBoxHook::MessageBoxHook(MessageBoxWatcher watcher) : watcher_(std::move(watcher)) {
    hook_ = SetWindowsHookExW(WH_CBT, Procedure, nullptr, GetCurrentThreadId());
    if (!hook_) throw std::runtime_error("cannot watch the plug-in's message boxes");
    previous_ = std::exchange(active, this);
}

MessageBoxHook::~MessageBoxHook() {
    UnhookWindowsHookEx(hook_);
    active = previous_;
}

LRESULT CALLBACK MessageBoxHook::Procedure(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    // Wine also calls a thread's hook when a box of another process activates
    // on the same desktop: only this thread's own boxes are read and closed.
    if (active && code == HCBT_ACTIVATE && ClassOf(window) == L"#32770" &&
        GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        active->Activated(window);
    if (active && code == HCBT_DESTROYWND) active->reported_.erase(window);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Nothing may leave a hook procedure: a watcher's failure ends here.
void MessageBoxHook::Activated(HWND dialog) noexcept {
    try {
        if (!reported_.insert(dialog).second) return;
        unsigned style = MB_OK;  // the plug-in's boxes have only the OK button
        EnumChildWindows(dialog, ReadIcon, reinterpret_cast<LPARAM>(&style));
        const HWND text = GetDlgItem(dialog, 0xFFFF);
        watcher_(
            {zan::platform::Utf16ToUtf8(TextOf(dialog)), zan::platform::Utf16ToUtf8(text ? TextOf(text) : L""), style});
    } catch (...) {
    }
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace host
