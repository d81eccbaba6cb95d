/*
 * Turns counters that advance while a step works into measures a StepProgress can poll, for a
 * click and for a file being read. The lambdas refer to the world's counters and to the
 * ReadingMeasure itself, so both must outlive the step.
 */
#include "host/editor/step_progress.hpp"

#include "host/files/file_error.hpp"

namespace host {

std::vector<ProgressMeasure> ClickMeasures(World& world, EntityHandle track) {
    const auto& points = world.Calls().Watch("GetTrackPoint");
    const auto& polygons = world.Calls().Watch("AddPolygonToGroup");
    const std::int64_t pointsBefore = points.load(), polygonsBefore = polygons.load();
    const auto n = static_cast<std::int64_t>(world.GetTrack(track).Points.size());
    const std::string name = Escaped(world.GetTrack(track).Name);
    // Two polygons count as one triangle: a track of 5 points has a total of 3 triangles, reached
    // after 6 polygons.
    return {
        {name, [&points, pointsBefore] { return points.load(std::memory_order_relaxed) - pointsBefore; }, n,
         "points read"},
        {name, [&polygons, polygonsBefore] { return (polygons.load(std::memory_order_relaxed) - polygonsBefore) / 2; },
         std::max<std::int64_t>(n - 2, 0), "triangles"}};
}

ReadingMeasure::~ReadingMeasure() {
    // Ends a step still open because the reading stopped before the last byte.
    if (shown_) progress_->End();
}

ReadingProgress ReadingMeasure::Progress() {
    if (!progress_) return {};
    return [this](std::size_t read, std::size_t size) {
        read_.store(static_cast<std::int64_t>(read), std::memory_order_relaxed);
        if (read == 0 && !shown_) {
            progress_->Begin({{what_, [this] { return read_.load(std::memory_order_relaxed); },
                               static_cast<std::int64_t>(size), "bytes"}});
            shown_ = true;
        } else if (read >= size && shown_) {
            progress_->End();
            shown_ = false;
        }
    };
}

}  // namespace host
