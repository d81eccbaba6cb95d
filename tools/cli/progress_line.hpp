// The line on the error stream that shows a long step as it runs: one
// measure, with the time the step has taken. The steps run on the main
// thread; the line is drawn by a thread of its own, which stays silent for
// the first moment of each step, so that quick ones print nothing, and wipes
// the line when the step ends (and host/files/interruption.hpp when the run
// is interrupted).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/editor/step_progress.hpp"

namespace meshpatch {

class ProgressLine final : public host::StepProgress {
public:
    // With `show` false (the error stream is no terminal) nothing is drawn.
    explicit ProgressLine(bool show);
    ~ProgressLine() override;  // wipes the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Begin(std::vector<host::ProgressMeasure> measures) override;
    void End() override;

    static constexpr std::chrono::milliseconds kQuietStart{500};
    static constexpr std::chrono::milliseconds kRefresh{200};
    static constexpr std::size_t kWidest = 79;  // columns, within any terminal's width

    // The line for the first of `measures` not complete, after `elapsed`:
    //   Dart: 480 of 998 triangles (48%), 2.4 s
    //   reading star.json: 12.3 of 85.0 MB (14%), 0.9 s
    //   checking Dart for crossing edges, 1.2 s
    // The percentage is that of the count beside it, rounded down, and what
    // the step does is cut to keep the line within kWidest columns.
    static std::string Text(const std::vector<host::ProgressMeasure>& measures, std::chrono::duration<double> elapsed);

private:
    void Run();
    void Draw(const std::string& text);
    void Wipe();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<host::ProgressMeasure> measures_;  // empty between steps
    std::chrono::steady_clock::time_point begun_;
    std::size_t drawnWidth_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace meshpatch
