#include <algorithm>
#include <iterator>
#include <mutex>

#include <windows.h>

#include "host/files/interruption.hpp"
#include "host/files/interruption_state.hpp"

namespace host::interruption {

namespace {

std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
}

// The console calls this on a thread of its own. It takes the lock and keeps
// it, so that the program makes no new temporary file before it ends, and
// ends the process as the system's handler does on Windows
// (STATUS_CONTROL_C_EXIT), which Wine's does not.
BOOL WINAPI OnInterruption(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    Lock().lock();
    for (const auto& file : Temporaries()) ::DeleteFileW(file.c_str());
    if (const std::size_t width = LineWidth(); width > 0) {
        const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
        char blank[256];
        std::fill(std::begin(blank), std::end(blank), ' ');
        DWORD written = 0;
        ::WriteFile(errors, "\r", 1, &written, nullptr);
        for (std::size_t left = width; left > 0; left -= std::min(left, sizeof blank))
            ::WriteFile(errors, blank, static_cast<DWORD>(std::min(left, sizeof blank)), &written, nullptr);
        ::WriteFile(errors, "\r", 1, &written, nullptr);
    }
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void Install() { ::SetConsoleCtrlHandler(OnInterruption, TRUE); }

Held::Held() { Lock().lock(); }

Held::~Held() { Lock().unlock(); }

}  // namespace host::interruption
