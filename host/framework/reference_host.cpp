/*
 * Implements the host's services, undo stacks and framework over one shared World. A service
 * method runs its body through Call, which first lets the world's CallMonitor count, trace and
 * perhaps fail the operation, then puts the operation's name before errors from the body. Entities
 * are looked up and changed in the World, while the vector arithmetic is done here. An undo stack
 * keeps its actions beside the groups first added in their steps, moves both together between the
 * undo and redo sides, and gives up the redo side when a new action is pushed.
 */
#include "host/framework/reference_host.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "errors/error_record.hpp"
#include "host/framework/number_text.hpp"

namespace host {

namespace {

// Arguments as the trace shows them.
std::string TraceText(std::int32_t value) { return std::to_string(value); }
std::string TraceText(double value) { return ShortestText(value); }
std::string TraceText(const zan::ObjectRef& object) { return object ? "<object>" : "<null>"; }

// Quotes and backslashes inside the text get a backslash, so that the closing quote of a traced
// argument can be told from one in the text.
std::string TraceText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

template <std::size_t N>
std::string TraceText(const std::array<double, N>& values) {
    std::string text = "(";
    for (std::size_t i = 0; i < N; ++i) text += (i ? ", " : "") + ShortestText(values[i]);
    return text + ')';
}

template <class... Args>
std::string TraceCall(HostOperation operation, const Args&... args) {
    std::string text = std::string(NameOf(operation)) + '(';
    // The exchange hands out the current separator and leaves ", " for the next argument, so
    // nothing precedes the first: 7 and 0 give "(7, 0)". With no arguments the fold is empty and
    // the variable unused.
    [[maybe_unused]] const char* separator = "";
    ((text += std::exchange(separator, ", ") + TraceText(args)), ...);
    return text + ')';
}

double Dot(const zan::Vector3& a, const zan::Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// hypot avoids overflow and underflow in the intermediate squares, which Dot does not: {1e200, 0,
// 0} has length 1e200, but its Dot with itself is infinite.
double Length(const zan::Vector3& v) { return std::hypot(v[0], v[1], v[2]); }

// For the undo stack and the framework, which also work with a null world. Without one, the
// operation is neither counted nor traced, and no injected failure can reach it.
void Enter(World* world, HostOperation operation) {
    if (world) world->Calls().Enter(operation, [&] { return TraceCall(operation); });
}

}  // namespace

ReferenceHostServices::ReferenceHostServices(std::shared_ptr<World> world) : world_(std::move(world)) {}

// Counts, traces and maybe fails the call, then runs it; the host's own
// errors name the operation they come from.
template <class Body, class... Args>
decltype(auto) ReferenceHostServices::Call(HostOperation operation, Body&& body, const Args&... args) {
    // Stands outside the try, so an injected failure leaves with its own description, without the
    // prefix added below. The arguments are turned into text before the body runs, so a trace
    // shows the values that came in.
    world_->Calls().Enter(operation, [&] { return TraceCall(operation, args...); });
    try {
        return body();
    } catch (const zan::ZanError& error) {
        zan::ErrorRecord record = error.Record();
        // An error described as "no such track" leaves GetTrackName as "GetTrackName: no such
        // track"; the other fields stay as they were. Exceptions of types other than ZanError pass
        // through unchanged.
        record.Description = std::string(NameOf(operation)) + ": " + record.Description;
        throw zan::ZanError(std::move(record));
    }
}

void ReferenceHostServices::AttachHost(zan::ObjectRef host) {
    Call(
        HostOperation::AttachHost, [&] { world_->RecordAttachedHost(host); }, host);
}

void ReferenceHostServices::CompletePolygon(EntityHandle polygon) {
    Call(
        HostOperation::CompletePolygon, [&] { world_->CompletePolygon(polygon); }, polygon);
}

void ReferenceHostServices::GetPolygonVector4(EntityHandle polygon, zan::Vector4& record) {
    Call(
        HostOperation::GetPolygonVector4, [&] { record = world_->GetPolygon(polygon).Plane; }, polygon);
}

VertexHandle ReferenceHostServices::GetFirstPolygonVertex(EntityHandle polygon) {
    return Call(
        HostOperation::GetFirstPolygonVertex, [&] { return world_->FirstVertex(polygon); }, polygon);
}

EntityHandle ReferenceHostServices::CreatePolygon() {
    return Call(HostOperation::CreatePolygon, [&] { return world_->CreatePolygon(); });
}

void ReferenceHostServices::AddPolygonVertex(EntityHandle polygon, const zan::VertexRecord& vertex) {
    Call(
        HostOperation::AddPolygonVertex, [&] { world_->AddPolygonVertex(polygon, vertex); }, polygon, vertex);
}

void ReferenceHostServices::AddPolygonToGroup(EntityHandle polygon, EntityHandle group) {
    Call(
        HostOperation::AddPolygonToGroup, [&] { world_->AddPolygonToGroup(polygon, group); }, polygon, group);
}

VertexHandle ReferenceHostServices::GetNextPolygonVertex(VertexHandle vertex) {
    return Call(
        HostOperation::GetNextPolygonVertex, [&] { return world_->NextVertex(vertex); }, vertex);
}

EntityHandle ReferenceHostServices::CreateGroup(const std::string& name) {
    return Call(
        HostOperation::CreateGroup, [&] { return world_->CreateGroup(name); }, name);
}

// -1 (True) for a closed track, 0 for an open one.
std::int32_t ReferenceHostServices::IsTrackCyclic(EntityHandle track) {
    return Call(
        HostOperation::IsTrackCyclic, [&] { return world_->GetTrack(track).Cyclic ? -1 : 0; }, track);
}

std::int32_t ReferenceHostServices::GetTrackPointCount(EntityHandle track) {
    return Call(
        HostOperation::GetTrackPointCount,
        [&] { return static_cast<std::int32_t>(world_->GetTrack(track).Points.size()); }, track);
}

void ReferenceHostServices::GetTrackPoint(EntityHandle track, std::int32_t index, zan::Vector3& point) {
    Call(
        HostOperation::GetTrackPoint,
        [&] {
            const auto& points = world_->GetTrack(track).Points;
            // The sign is tested before the cast, which would turn -1 into a huge index. With 4
            // points the indices 0 to 3 are accepted, and an empty track accepts none. `point` is
            // left untouched on refusal.
            if (index < 0 || static_cast<std::size_t>(index) >= points.size())
                ThrowHostError("track " + std::to_string(track) + " has no point " + std::to_string(index) +
                               " (it has " + std::to_string(points.size()) + ")");
            point = points[static_cast<std::size_t>(index)];
        },
        track, index);
}

void ReferenceHostServices::SetVertexVector4(VertexHandle vertex, const zan::Vector4& record) {
    Call(
        HostOperation::SetVertexVector4, [&] { world_->SetVertexVector4(vertex, record); }, vertex, record);
}

double ReferenceHostServices::GetDistanceBetweenPoints(const zan::Vector3& p, const zan::Vector3& q) {
    return Call(
        HostOperation::GetDistanceBetweenPoints, [&] { return std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]); }, p,
        q);
}

void ReferenceHostServices::CopyVector(zan::Vector3& destination, const zan::Vector3& source) {
    Call(
        HostOperation::CopyVector, [&] { destination = source; }, source);
}

// A zero vector stays as it is.
void ReferenceHostServices::NormalizeVector(const zan::Vector3& source, zan::Vector3& result) {
    Call(
        HostOperation::NormalizeVector,
        [&] {
            const zan::Vector3 v = source;  // source and result may be one array
            const double length = Length(v);
            // {3, 0, 4} has length 5 and becomes {0.6, 0, 0.8}. Dividing a zero vector by its
            // length would give NaN in each component.
            result = length == 0.0 ? v : zan::Vector3{v[0] / length, v[1] / length, v[2] / length};
        },
        source);
}

std::string ReferenceHostServices::GetTrackName(EntityHandle track) {
    return Call(
        HostOperation::GetTrackName, [&] { return world_->GetTrack(track).Name; }, track);
}

void ReferenceHostServices::GetCrossProduct(const zan::Vector3& a, const zan::Vector3& b, zan::Vector3& result) {
    Call(
        HostOperation::GetCrossProduct,
        [&] {
            // The product is complete before it is assigned, so `result` may be the same array as
            // `a` or `b`. The order of the operands sets the sign: {1, 0, 0} and {0, 1, 0} give
            // {0, 0, 1}, swapped they give {0, 0, -1}.
            result = zan::Vector3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        },
        a, b);
}

// Degrees in [0, 180]; NaN when either vector has zero length.
double ReferenceHostServices::GetAngleBetweenVectors(const zan::Vector3& u, const zan::Vector3& v) {
    return Call(
        HostOperation::GetAngleBetweenVectors,
        [&] {
            const double lengths = Length(u) * Length(v);
            if (lengths == 0.0) return std::numeric_limits<double>::quiet_NaN();
            // Rounding can carry the quotient of parallel vectors just past 1, where acos would
            // return NaN. For {1, 0, 0} and {0, 2, 0} it is 0 / 2, and acos(0) becomes 90 degrees.
            const double cosine = std::clamp(Dot(u, v) / lengths, -1.0, 1.0);
            return std::acos(cosine) * (180.0 / 3.14159265358979323846);
        },
        u, v);
}

// `sum` goes in as well as out, so it is traced too, with its value before the addition.
void ReferenceHostServices::AddToVector(zan::Vector3& sum, const zan::Vector3& addend) {
    Call(
        HostOperation::AddToVector,
        [&] {
            const zan::Vector3 a = addend;  // sum and addend may be one array
            for (int i = 0; i < 3; ++i) sum[i] += a[i];
        },
        sum, addend);
}

void ReferenceHostServices::GetVectorBetweenPoints(const zan::Vector3& p, const zan::Vector3& q, zan::Vector3& result) {
    Call(
        HostOperation::GetVectorBetweenPoints,
        [&] {
            // Points from `p` to `q`: {1, 1, 1} and {3, 1, 0} give {2, 0, -1}.
            result = zan::Vector3{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        },
        p, q);
}

void ReferenceHostServices::ScaleVector(zan::Vector3& v, double factor) {
    Call(
        HostOperation::ScaleVector,
        [&] {
            for (double& component : v) component *= factor;
        },
        v, factor);
}

void ReferenceHostServices::GetSelectedEntity(std::int32_t& type, EntityHandle& entity) {
    Call(HostOperation::GetSelectedEntity, [&] {
        // Both outputs come from one copy of the selection, so the type and the entity belong
        // together.
        const Selection selection = world_->CurrentSelection();
        type = selection.Type;
        entity = selection.Entity;
    });
}

void ReferenceHostServices::NotifyWorldChanged() {
    Call(HostOperation::NotifyWorldChanged, [&] { world_->RecordWorldChanged(); });
}

void ReferenceHostServices::RegisterUndoStep(std::int32_t pluginIndex) {
    Call(
        HostOperation::RegisterUndoStep, [&] { world_->RecordUndoStep(pluginIndex); }, pluginIndex);
}

// `parent` 0 (what the plug-in passes) hangs the group under the root group.
void ReferenceHostServices::AddGroupToWorld(EntityHandle group, std::int32_t parent) {
    Call(
        HostOperation::AddGroupToWorld, [&] { world_->AddGroupToWorld(group, parent); }, group, parent);
}

// `kind` comes by reference but is only read here, so it is traced as an input.
void ReferenceHostServices::ReportMessage(const std::string& text, std::int32_t& kind) {
    Call(
        HostOperation::ReportMessage,
        [&] {
            world_->RecordMessage({text, kind});
        },
        text, kind);
}

void ReferenceHostServices::ReportErrorInfo(std::int32_t number, const std::string& description,
                                            const std::string& source) {
    Call(
        HostOperation::ReportErrorInfo,
        [&] {
            world_->RecordError({number, description, source});
        },
        number, description, source);
}

std::int32_t ReferenceHostServices::GetApplicationLCID() {
    return Call(HostOperation::GetApplicationLCID, [&] { return world_->Lcid(); });
}

void ReferenceHostServices::RemoveGroupFromWorld(EntityHandle group) {
    Call(
        HostOperation::RemoveGroupFromWorld, [&] { world_->RemoveGroupFromWorld(group); }, group);
}

// `rootGroup` 0 means the world's root group.
void ReferenceHostServices::RestoreGroupToWorld(EntityHandle group, EntityHandle rootGroup) {
    Call(
        HostOperation::RestoreGroupToWorld, [&] { world_->RestoreGroupToWorld(group, rootGroup); }, group, rootGroup);
}

ReferenceUndoStack::ReferenceUndoStack(std::shared_ptr<World> world) : world_(std::move(world)) {}

// The groups of successive steps lie end to end in Groups, and Counts holds how many each step
// has: steps {4, 5} and {9} give Groups 4 5 9 and Counts 2 1. A step without groups still adds a
// 0, which keeps one count for each action.
void ReferenceUndoStack::StepGroups::Push(std::span<const EntityHandle> groups) {
    Groups.insert(Groups.end(), groups.begin(), groups.end());
    try {
        Counts.push_back(groups.size());
    } catch (...) {
        // Takes off the groups just appended, so that the counts again add up to the size of
        // Groups. Shrinking needs no allocation.
        Groups.resize(Groups.size() - groups.size());
        throw;
    }
}

void ReferenceUndoStack::PushAction(std::shared_ptr<zan::ActionUndoRedo> action) {
    // Comes before any change, so an injected failure leaves both sides of the stack as they were.
    Enter(world_.get(), HostOperation::PushAction);
    if (!action) ThrowHostError("PushAction: no action given", kNullPointerHResult);
    undo_.push_back(std::move(action));
    try {
        undoGroups_.Push(world_ ? world_->GroupsFirstAdded() : std::span<const EntityHandle>{});
    } catch (...) {
        // An action without its entry in Counts would make MoveTop pair later actions with the
        // wrong groups.
        undo_.pop_back();
        throw;
    }
    // Done only after Push has copied the groups, so a failure above leaves them noted in the
    // world. Without this step the next action would claim the same groups again.
    if (world_) world_->ForgetGroupsFirstAdded();
    // A group whose step failed to undo is still in the world, and stays there.
    for (EntityHandle group : redoGroups_.Groups) {
        // The order of the tests matters: GetGroup is asked only about a handle that still names a
        // group.
        if (!world_ || !world_->IsGroup(group) || world_->GetGroup(group).InWorld) continue;
        try {
            // The new action puts the redo steps out of reach, so they can no longer bring this
            // group back.
            world_->ReleaseGroup(group);
        } catch (const std::bad_alloc&) {
            // No room to note the freed places: the group stays, out of reach but harmless.
        }
    }
    // Follows the loop, which still reads the redo groups. Actions, groups and counts are emptied
    // together to stay in step.
    redo_.clear();
    redoGroups_.Groups.clear();
    redoGroups_.Counts.clear();
}

// Copies first, so that a refused allocation leaves both sides as they were.
zan::ObjectRef ReferenceUndoStack::MoveTop(Actions& from, StepGroups& fromGroups, Actions& to, StepGroups& toGroups) {
    if (from.empty()) return nullptr;
    const std::size_t count = fromGroups.Counts.back();
    // Views the last `count` entries: with Groups 4 5 9 and Counts 2 1, just the 9. The view holds
    // until the resize below, because `from` and `to` are opposite sides and Push changes only the
    // other one.
    const std::span<const EntityHandle> groups(fromGroups.Groups.end() - static_cast<std::ptrdiff_t>(count),
                                               fromGroups.Groups.end());
    to.push_back(from.back());
    try {
        toGroups.Push(groups);
    } catch (...) {
        to.pop_back();
        throw;
    }
    // From here on things are only removed, which allocates nothing, so the move can no longer
    // stop halfway.
    from.pop_back();
    fromGroups.Groups.resize(fromGroups.Groups.size() - count);
    fromGroups.Counts.pop_back();
    return to.back();
}

zan::ObjectRef ReferenceUndoStack::GetUndoAction() {
    Enter(world_.get(), HostOperation::GetUndoAction);
    // The action is already on the redo side when the caller receives it. With nothing to undo the
    // result is null and neither side changes.
    return MoveTop(undo_, undoGroups_, redo_, redoGroups_);
}

zan::ObjectRef ReferenceUndoStack::GetRedoAction() {
    Enter(world_.get(), HostOperation::GetRedoAction);
    return MoveTop(redo_, redoGroups_, undo_, undoGroups_);
}

ReferenceFramework::ReferenceFramework(std::shared_ptr<World> world) : world_(std::move(world)) {}

std::shared_ptr<zan::HostServices> ReferenceFramework::CreateHostServices() {
    Enter(world_.get(), HostOperation::CreateHostServices);
    // Each call makes a new object, but all share the world and with it the call counts.
    return std::make_shared<ReferenceHostServices>(world_);
}

std::shared_ptr<zan::UndoStack> ReferenceFramework::CreateUndoStack() {
    Enter(world_.get(), HostOperation::CreateUndoStack);
    // Unlike a services object, the stack is also kept here, so it lives on while listed even if
    // the caller lets go of it.
    undoStacks_.push_back(std::make_shared<ReferenceUndoStack>(world_));
    return undoStacks_.back();
}

}  // namespace host
