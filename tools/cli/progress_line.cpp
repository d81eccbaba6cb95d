/*
 * Picks the first unfinished measure of the current step, formats it to fit the line and redraws
 * it on stderr from a background thread until the step ends. Begin and End hand the measures over
 * under mutex_, which Run also holds while it formats and draws, so once End returns no measure is
 * called and nothing is redrawn. Draw and Wipe expect that lock to be held and share drawnWidth_.
 */
#include "tools/cli/progress_line.hpp"

#include <algorithm>
#include <cstdio>

#include "host/files/interruption.hpp"

namespace meshpatch {

namespace {

// Counts the bytes that don't continue a UTF-8 character (10xxxxxx): "é", bytes C3 A9, counts as
// one column.
std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// `text` cut to `columns`, never inside a UTF-8 character, with "..." for what is left out.
std::string CutTo(const std::string& text, std::size_t columns) {
    if (Columns(text) <= columns) return text;
    std::string cut;
    std::size_t kept = 0;
    for (const char c : text) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // With 8 columns, five characters stay and the sixth one's first byte ends the loop.
        // `columns` must be at least 3, or the subtraction wraps.
        if (starts && kept++ == columns - 3) break;
        cut += c;
    }
    return cut + "...";
}

}  // namespace

std::string ProgressLine::Text(const std::vector<host::ProgressMeasure>& measures,
                               std::chrono::duration<double> elapsed) {
    const auto unfinished = std::find_if(measures.begin(), measures.end(),
                                         [](const host::ProgressMeasure& m) { return !m.Done || m.Done() < m.Total; });
    // A measure without Done counts as unfinished, so it hides those after it. `measures` must not
    // be empty, as back() needs an element.
    const host::ProgressMeasure& measure = unfinished == measures.end() ? measures.back() : *unfinished;
    char tail[160];
    if (!measure.Done) {
        std::snprintf(tail, sizeof tail, ", %.1f s", elapsed.count());
    } else {
        const long long total = std::max<long long>(measure.Total, 0);
        const long long done = std::clamp<long long>(measure.Done(), 0, total);
        const long long percent = total == 0 ? 100 : done * 100 / total;
        if (measure.Unit == "bytes")
            std::snprintf(tail, sizeof tail, ": %.1f of %.1f MB (%lld%%), %.1f s", static_cast<double>(done) / 1e6,
                          static_cast<double>(total) / 1e6, percent, elapsed.count());
        else
            std::snprintf(tail, sizeof tail, ": %lld of %lld %s (%lld%%), %.1f s", done, total, measure.Unit.c_str(),
                          percent, elapsed.count());
    }
    // A 20-column tail leaves 59 for the text; a very long one still leaves 8, enough for CutTo.
    const std::size_t room = kWidest - std::min(kWidest - 8, Columns(tail));
    return CutTo(measure.What, room) + tail;
}

ProgressLine::ProgressLine(bool show) {
    if (!show) return;
    // Started while interruptions are held, the thread never takes one.
    const host::interruption::Held held;
    thread_ = std::thread([this] { Run(); });
}

ProgressLine::~ProgressLine() {
    {
        // Setting the flag under the lock keeps the thread from missing the wake-up or drawing
        // again after the wipe.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        Wipe();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void ProgressLine::Begin(std::vector<host::ProgressMeasure> measures) {
    std::lock_guard lock(mutex_);
    measures_ = std::move(measures);
    begun_ = std::chrono::steady_clock::now();
}

void ProgressLine::End() {
    std::lock_guard lock(mutex_);
    measures_.clear();
    Wipe();
}

void ProgressLine::Run() {
    std::unique_lock lock(mutex_);
    // False means kRefresh passed without a stop, so each timeout is one redraw. The wait releases
    // the mutex, letting Begin and End in.
    while (!wake_.wait_for(lock, kRefresh, [this] { return stopping_; })) {
        const auto elapsed = std::chrono::steady_clock::now() - begun_;
        if (!measures_.empty() && elapsed >= kQuietStart) Draw(Text(measures_, elapsed));
    }
}

// Over what was drawn before, padded where the new text is shorter.
void ProgressLine::Draw(const std::string& text) {
    const std::size_t width = Columns(text);
    std::fprintf(stderr, "\r%s%*s", text.c_str(), static_cast<int>(drawnWidth_ > width ? drawnWidth_ - width : 0), "");
    std::fflush(stderr);
    // Keeps the widest text since the last wipe, so that Wipe blanks all of it.
    drawnWidth_ = std::max(drawnWidth_, width);
    host::interruption::SetLineWidth(drawnWidth_);
}

void ProgressLine::Wipe() {
    if (drawnWidth_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawnWidth_), "");
    std::fflush(stderr);
    drawnWidth_ = 0;
    host::interruption::SetLineWidth(0);
}

}  // namespace meshpatch
