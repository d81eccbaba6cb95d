// What a long step shows while it runs (the tool draws it as a line on a
// terminal): one honest measure at a time, how many of a known total are
// done, or only what the step does where nothing can be counted, and then
// the time it has taken tells the rest.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/files/world_io.hpp"
#include "host/framework/world.hpp"

namespace host {

struct ProgressMeasure {
    std::string What;                    // "Dart", "reading star.json", "checking Dart for crossing edges"
    std::function<std::int64_t()> Done;  // may be asked on another thread; empty: nothing is counted
    std::int64_t Total = 0;
    std::string Unit;  // of Done and Total: "triangles"; "bytes" are shown as MB
};

class StepProgress {
public:
    virtual ~StepProgress() = default;
    // The step now running, measured by the first of `measures` not yet
    // complete (the last once all are).
    virtual void Begin(std::vector<ProgressMeasure> measures) = 0;
    // The step is over: nothing shows until the next Begin.
    virtual void End() = 0;
};

// A step shown while this lives; no progress (null) shows nothing.
class ShownStep {
public:
    ShownStep(StepProgress* progress, std::vector<ProgressMeasure> measures) : progress_(progress) {
        if (progress_) progress_->Begin(std::move(measures));
    }
    ShownStep(StepProgress* progress, std::string what) : ShownStep(progress, {{std::move(what), {}, 0, {}}}) {}
    ~ShownStep() {
        if (progress_) progress_->End();
    }
    ShownStep(const ShownStep&) = delete;
    ShownStep& operator=(const ShownStep&) = delete;

private:
    StepProgress* progress_;
};

// The measures of the button pressed on `track`: the plug-in reads the
// track's points, then adds its triangles, each as two polygons. Ask before
// the click: they count the host's calls from then on.
std::vector<ProgressMeasure> ClickMeasures(World& world, EntityHandle track);

// A world file being read, as its bytes read of its size; the step ends with
// the reading, or with this.
class ReadingMeasure {
public:
    ReadingMeasure(StepProgress* progress, std::string what) : progress_(progress), what_(std::move(what)) {}
    ~ReadingMeasure();
    ReadingMeasure(const ReadingMeasure&) = delete;
    ReadingMeasure& operator=(const ReadingMeasure&) = delete;

    // For ReadingWatch::Progress; this must outlive the reading.
    ReadingProgress Progress();

private:
    StepProgress* progress_;
    std::string what_;
    std::atomic<std::int64_t> read_{0};
    bool shown_ = false;
};

}  // namespace host
