// Catches the message boxes that code on this thread shows (MessageBoxW of a
// loaded DLL too): a thread CBT hook reads each box as it activates, reports
// it and closes it with OK, so that nothing waits for a user.
#pragma once

#include <windows.h>

#include <set>

#include "host/editor/plugin_client.hpp"

namespace host {

class MessageBoxHook {
public:
    // Throws std::runtime_error when the hook cannot be set.
    explicit MessageBoxHook(MessageBoxWatcher watcher);
    ~MessageBoxHook();
    MessageBoxHook(const MessageBoxHook&) = delete;
    MessageBoxHook& operator=(const MessageBoxHook&) = delete;

private:
    static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam);
    void Activated(HWND dialog) noexcept;

    MessageBoxWatcher watcher_;
    HHOOK hook_ = nullptr;
    MessageBoxHook* previous_ = nullptr;
    // A box activates again when another window gave the focus back.
    std::set<HWND> reported_;
};

}  // namespace host
