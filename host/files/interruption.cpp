/*
 * Keeps the state an interruption handler reads: the list of temporary files, changed only under
 * Held so that a handler never meets it half changed, and the line width, a lone atomic that needs
 * no hold.
 */
#include "host/files/interruption.hpp"

#include <algorithm>
#include <atomic>

#include "host/files/interruption_state.hpp"

namespace host::interruption {

namespace {

std::vector<std::filesystem::path>& TemporaryList() {
    static std::vector<std::filesystem::path> files;
    return files;
}

std::atomic<std::size_t> lineWidth{0};

}  // namespace

void AddTemporary(const std::filesystem::path& file) {
    const Held held;
    TemporaryList().push_back(file);
}

void ForgetTemporary(const std::filesystem::path& file) {
    const Held held;
    auto& files = TemporaryList();
    // Searches from the newest entry and drops one match; a file not listed is ignored. The base
    // of a reverse iterator lies one element further on, hence std::next.
    if (const auto found = std::find(files.rbegin(), files.rend(), file); found != files.rend())
        files.erase(std::next(found).base());
}

void SetLineWidth(std::size_t columns) { lineWidth.store(columns, std::memory_order_relaxed); }

const std::vector<std::filesystem::path>& Temporaries() { return TemporaryList(); }

std::size_t LineWidth() { return lineWidth.load(std::memory_order_relaxed); }

}  // namespace host::interruption
