/*
 * Keeps the entities of the reference host and checks each handle before it is used. Add puts an
 * entity in the array of its kind and gives out a handle whose slot says which array and index to
 * read; Get follows that slot back and throws when the kind differs. Polygons are built by adding
 * vertices, completing them and joining them to a group, which can then enter, leave and re-enter
 * the world. ReleaseGroup takes a group apart and hands its array places to later entities through
 * freePlaces_, while the handle counter only goes up.
 */
#include "host/framework/world.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>
#include <type_traits>

#include "errors/error_record.hpp"

namespace host {

namespace {

// The kinds by their place in World::Stores, as messages name them.
constexpr const char* kKindNames[] = {"track", "group", "polygon", "vertex"};

// Walks the tuple until the store holding Kind is found: for Polygon, places 0 (Track) and 1
// (Group) do not match, so the result is 2. kKindNames is indexed by the same number and must
// follow the order of Stores. A kind without a store does not compile.
template <class Kind, class Stores, std::size_t Place = 0>
constexpr std::uint8_t PlaceOf() {
    if constexpr (std::is_same_v<typename std::tuple_element_t<Place, Stores>::value_type, Kind>)
        return Place;
    else
        return PlaceOf<Kind, Stores, Place + 1>();
}

// Out of line, so that the look-ups that succeed need no room for the
// message. `found` is the kind the handle names, null for none.
[[noreturn]] [[gnu::noinline]] void ThrowNotA(EntityHandle handle, const char* found, const char* wanted) {
    if (!found) ThrowHostError("Handle " + std::to_string(handle) + " names no " + wanted);
    ThrowHostError("Handle " + std::to_string(handle) + " is a " + found + ", not a " + wanted);
}

zan::Vector3 Position(const Vertex& vertex) { return {vertex.Record[0], vertex.Record[1], vertex.Record[2]}; }

// Newell's normal: robust for non-convex and slightly non-planar outlines.
zan::Vector3 NewellNormal(std::span<const zan::Vector3> corners) {
    // The sums give a normal as long as twice the outline's area. For (0,0,5), (1,0,5), (0,1,5)
    // only the second edge adds to Z, (1 - 0) * (0 + 1) = 1, and X and Y cancel out, giving (0, 0,
    // 1). Fewer than three corners give zero.
    zan::Vector3 normal{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        const auto& b = corners[i + 1 < corners.size() ? i + 1 : 0];  // no division a corner
        normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
        normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
        normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return normal;
}

zan::Vector4 PlaneThrough(std::span<const zan::Vector3> corners) {
    const zan::Vector3 normal = NewellNormal(corners);
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    // Written as a negated comparison so that a NaN length is caught too. Outlines with no corners
    // leave here as well, so the division by count below never sees zero.
    if (!(length > 0.0) || !std::isfinite(length)) return {};  // degenerate: no direction to speak of
    zan::Vector3 sum{};
    for (const auto& corner : corners)
        for (int axis = 0; axis < 3; ++axis) sum[axis] += corner[axis];
    const double count = static_cast<double>(corners.size());
    zan::Vector4 plane{normal[0] / length, normal[1] / length, normal[2] / length, 0.0};
    // d through the centroid, which lies on the plane even for a slightly warped outline.
    plane[3] = (plane[0] * sum[0] + plane[1] * sum[1] + plane[2] * sum[2]) / count;
    return plane;
}

}  // namespace

void ThrowHostError(std::string description, std::int32_t hresult) {
    throw zan::ZanError({hresult, std::string(kHostSource), std::move(description)});
}

void VertexHandles::push_back(VertexHandle vertex) {
    if (size_ < kInPlace) {
        inPlace_[size_] = vertex;
    } else {
        // The fourth handle moves the first three to the heap. size_ is raised only at the end, so
        // if an allocation throws, begin() still reads the three in place and a retry builds the
        // vector anew.
        if (size_ == kInPlace) spilled_ = std::make_unique<std::vector<VertexHandle>>(inPlace_.begin(), inPlace_.end());
        spilled_->push_back(vertex);
    }
    ++size_;
}

// The root is the first entity, so its handle is 1. It counts as in the world but is never put in
// worldOrder_, so GroupsInWorld does not list it.
World::World() { root_ = Add(Group{"Root", {}, true, 0}); }

template <class Kind>
EntityHandle World::Add(Kind entity) {
    // handles_ is also the last handle given out, and released handles are not reused, so the
    // limit is on entities ever made, not on those alive. The code is E_OUTOFMEMORY.
    if (handles_ == static_cast<std::size_t>(std::numeric_limits<EntityHandle>::max()))
        ThrowHostError("The world has run out of entity handles", static_cast<std::int32_t>(0x8007000Eu));
    constexpr std::uint8_t kind = PlaceOf<Kind, Stores>();
    // A handle is its place plus one. Handle 1025 has place 1024: table 0, page 1, slot 0.
    const std::size_t place = handles_;
    // A new page, and a new table, before anything changes.
    std::unique_ptr<PageTable> table;
    std::unique_ptr<SlotPage> page;
    if (place % (kPageSlots * kTablePages) == 0) {
        table = std::make_unique<PageTable>();
        // Room for the table's pointer is made now, so that the push_back after the entity is
        // stored cannot throw and leave an entity without a slot.
        tables_.reserve(tables_.size() + 1);
    }
    if (place % kPageSlots == 0) page = std::make_unique<SlotPage>();
    auto& store = Store<Kind>();
    auto& free = freePlaces_[kind];
    std::uint32_t index = 0;
    // A place left by a released entity is taken first, the latest one freed before the others.
    // The new entity gets a fresh handle all the same, so an old handle to that place still names
    // nothing.
    if (free.empty()) {
        index = static_cast<std::uint32_t>(store.size());
        store.push_back(std::move(entity));
    } else {
        index = free.back();
        free.pop_back();
        store[index] = std::move(entity);
    }
    if (table) tables_.push_back(std::move(table));
    PageTable& pages = *tables_.back();
    if (page) {
        pages.Pages[place / kPageSlots % kTablePages] = std::move(page);
        ++pages.Live;
    }
    SlotPage& slots = *pages.Pages[place / kPageSlots % kTablePages];
    slots.Slots[place % kPageSlots] = {kind, index};
    ++slots.Live;
    return static_cast<EntityHandle>(++handles_);
}

// Expects a live handle of this very kind and does not check it. ReleaseGroup reserves the room in
// freePlaces_ beforehand, so the push_back here does not allocate.
template <class Kind>
void World::Release(EntityHandle handle) {
    constexpr std::uint8_t kind = PlaceOf<Kind, Stores>();
    const std::size_t place = static_cast<std::size_t>(handle) - 1;
    auto& table = tables_[place / (kPageSlots * kTablePages)];
    auto& page = table->Pages[place / kPageSlots % kTablePages];
    Slot& slot = page->Slots[place % kPageSlots];
    Store<Kind>()[slot.Index] = Kind{};  // gives back what the entity held
    freePlaces_[kind].push_back(slot.Index);
    slot.Kind = kReleased;
    // The page and the table being filled stay; any other goes with its last handle.
    const std::size_t current = handles_ - 1;
    // The page of the latest handle must stay even when empty, because Add writes the next slot
    // into it without looking whether it exists.
    if (--page->Live > 0 || place / kPageSlots == current / kPageSlots) return;
    page.reset();
    if (--table->Live == 0 && place / (kPageSlots * kTablePages) != current / (kPageSlots * kTablePages)) table.reset();
}

// Gives null for zero, negative, not yet given and released handles. A freed table or page leaves
// a null pointer behind, which means that all its handles were released.
const World::Slot* World::SlotOf(EntityHandle handle) const {
    if (handle <= 0 || static_cast<std::size_t>(handle) > handles_) return nullptr;
    const std::size_t place = static_cast<std::size_t>(handle) - 1;
    const PageTable* table = tables_[place / (kPageSlots * kTablePages)].get();
    const SlotPage* page = table ? table->Pages[place / kPageSlots % kTablePages].get() : nullptr;
    if (!page || page->Slots[place % kPageSlots].Kind == kReleased) return nullptr;
    return &page->Slots[place % kPageSlots];
}

template <class Kind>
Kind& World::Get(EntityHandle handle) {
    constexpr std::uint8_t kind = PlaceOf<Kind, Stores>();
    const Slot* slot = SlotOf(handle);
    // A null slot is reported as naming nothing, a slot of another kind by the kind it has, as in
    // "Handle 7 is a track, not a polygon".
    if (!slot || slot->Kind != kind) [[unlikely]]
        ThrowNotA(handle, slot ? kKindNames[slot->Kind] : nullptr, kKindNames[kind]);
    return Store<Kind>()[slot->Index];
}

template <class Kind>
const Kind& World::Get(EntityHandle handle) const {
    // Casting const away lets both forms share one check; the other Get changes nothing itself.
    return const_cast<World*>(this)->Get<Kind>(handle);
}

template <class Kind>
bool World::Is(EntityHandle handle) const {
    const Slot* slot = SlotOf(handle);
    return slot && slot->Kind == PlaceOf<Kind, Stores>();
}

const Track& World::GetTrack(EntityHandle track) const { return Get<Track>(track); }
const Group& World::GetGroup(EntityHandle group) const { return Get<Group>(group); }
const Polygon& World::GetPolygon(EntityHandle polygon) const { return Get<Polygon>(polygon); }
const Vertex& World::GetVertex(VertexHandle vertex) const { return Get<Vertex>(vertex); }
bool World::IsTrack(EntityHandle handle) const { return Is<Track>(handle); }
bool World::IsGroup(EntityHandle handle) const { return Is<Group>(handle); }
bool World::IsPolygon(EntityHandle handle) const { return Is<Polygon>(handle); }
bool World::IsVertex(EntityHandle handle) const { return Is<Vertex>(handle); }

EntityHandle World::AddTrack(std::string name, std::vector<zan::Vector3> points, bool cyclic) {
    const EntityHandle track = Add(Track{std::move(name), std::move(points), cyclic});
    tracks_.push_back(track);
    return track;
}

std::vector<EntityHandle> World::Tracks() const { return tracks_; }

EntityHandle World::FindTrack(std::string_view name) const {
    auto found = std::find_if(tracks_.begin(), tracks_.end(),
                              [&](EntityHandle track) { return GetTrack(track).Name == name; });
    return found == tracks_.end() ? 0 : *found;
}

EntityHandle World::CreateGroup(std::string name) { return Add(Group{std::move(name), {}, false, 0}); }

EntityHandle World::CreatePolygon() { return Add(Polygon{}); }

VertexHandle World::AddPolygonVertex(EntityHandle polygon, const zan::VertexRecord& record) {
    Polygon& target = Get<Polygon>(polygon);
    if (target.Completed)
        ThrowHostError("Polygon " + std::to_string(polygon) + " is completed and takes no more vertices");
    // target stays valid across this Add because vertices live in another store than polygons. The
    // index is the size before the push_back, so the first vertex gets 0, and NextVertex relies on
    // it matching the position.
    const VertexHandle vertex = Add(Vertex{polygon, static_cast<std::uint32_t>(target.Vertices.size()), record, {}});
    target.Vertices.push_back(vertex);
    return vertex;
}

void World::CompletePolygon(EntityHandle polygon) {
    Polygon& target = Get<Polygon>(polygon);
    // corners_ is scratch space: clearing it keeps its capacity for the next polygon.
    corners_.clear();
    for (VertexHandle vertex : target.Vertices) corners_.push_back(Position(GetVertex(vertex)));
    target.Plane = PlaneThrough(corners_);
    target.Completed = true;
}

void World::AddPolygonToGroup(EntityHandle polygon, EntityHandle group) {
    Polygon& member = Get<Polygon>(polygon);
    Group& owner = Get<Group>(group);
    // Checked before either side is written, so the polygon's Group and the group's list stay in
    // agreement. ReleaseGroup depends on a polygon being in one list only, or it would release it
    // twice.
    if (member.Group != 0)
        ThrowHostError("Polygon " + std::to_string(polygon) + " already belongs to group " +
                       std::to_string(member.Group));
    member.Group = group;
    owner.Polygons.push_back(polygon);
}

void World::SetVertexVector4(VertexHandle vertex, const zan::Vector4& values) { Get<Vertex>(vertex).Vector4 = values; }

VertexHandle World::FirstVertex(EntityHandle polygon) const {
    const auto& vertices = GetPolygon(polygon).Vertices;
    return vertices.empty() ? 0 : vertices.front();
}

VertexHandle World::NextVertex(VertexHandle vertex) const {
    const Vertex& current = GetVertex(vertex);
    const auto& vertices = GetPolygon(current.Polygon).Vertices;
    // With three vertices, index 1 leads to the vertex at 2, while index 2 gives 3 < 3, which is
    // false, and so 0.
    return current.Index + 1 < vertices.size() ? vertices[current.Index + 1] : 0;
}

// Shared gate of adding, removing and releasing: throws for the root group and for a group not in
// the wanted state, otherwise returns it for the caller to change.
Group& World::GroupInWorldOrNot(EntityHandle group, bool wantInWorld) {
    Group& target = Get<Group>(group);
    if (group == root_) ThrowHostError("Group " + std::to_string(group) + " is the root group");
    if (target.InWorld != wantInWorld)
        ThrowHostError("Group " + std::to_string(group) + (target.InWorld ? " is already" : " is not") +
                       " in the world");
    return target;
}

Group& World::ParentGroup(EntityHandle parent) { return Get<Group>(parent == 0 ? root_ : parent); }

void World::AddGroupToWorld(EntityHandle group, EntityHandle parent) {
    Group& target = GroupInWorldOrNot(group, false);
    // Called only for its check: an unknown parent throws here, before the group is changed.
    ParentGroup(parent);
    // Placed stays set after a removal, so a group that comes back keeps its old position and is
    // not noted in firstAdded_ again.
    if (!target.Placed) {
        worldOrder_.push_back(group);
        firstAdded_.push_back(group);
        target.Placed = true;
    }
    target.InWorld = true;
    target.Parent = parent == 0 ? root_ : parent;
}

// Clears only the flag. The entry in worldOrder_ and the polygons stay, ready for a restoration.
void World::RemoveGroupFromWorld(EntityHandle group) { GroupInWorldOrNot(group, true).InWorld = false; }

void World::RestoreGroupToWorld(EntityHandle group, EntityHandle root) { AddGroupToWorld(group, root); }

void World::ReleaseGroup(EntityHandle group) {
    const Group& target = GroupInWorldOrNot(group, false);
    // Room first, so that a refused allocation leaves the group whole.
    std::size_t vertices = 0;
    for (EntityHandle polygon : target.Polygons) vertices += GetPolygon(polygon).Vertices.size();
    const auto reserve = [this](std::uint8_t kind, std::size_t more) {
        auto& free = freePlaces_[kind];
        // At least doubles the capacity, so that releasing many small groups does not reallocate
        // each time: with 100 of 100 used and 3 more needed, it reserves 200, not 103.
        if (free.capacity() < free.size() + more) free.reserve(std::max(free.size() + more, 2 * free.capacity()));
    };
    reserve(PlaceOf<Vertex, Stores>(), vertices);
    reserve(PlaceOf<Polygon, Stores>(), target.Polygons.size());
    reserve(PlaceOf<Group, Stores>(), 1);
    // Goes from the inside out: each list of handles is read from its owner, and releasing the
    // owner empties that list.
    for (EntityHandle polygon : target.Polygons) {
        for (VertexHandle vertex : GetPolygon(polygon).Vertices) Release<Vertex>(vertex);
        Release<Polygon>(polygon);
    }
    // Mostly the latest group: looked for from the back.
    if (const auto placed = std::find(worldOrder_.rbegin(), worldOrder_.rend(), group); placed != worldOrder_.rend())
        worldOrder_.erase(std::next(placed).base());
    std::erase(firstAdded_, group);
    Release<Group>(group);
}

void World::RecordUndoStep(std::int32_t pluginIndex) {
    // Equal neighbours share a run: steps 5, 5, 2, 5 are kept as (5, 2 times), (2, once), (5,
    // once), and UndoSteps unfolds them in that order.
    if (undoSteps_.empty() || undoSteps_.back().PluginIndex != pluginIndex) undoSteps_.push_back({pluginIndex, 0});
    ++undoSteps_.back().Count;
    ++undoStepCount_;
}

std::vector<std::int32_t> World::UndoSteps() const {
    std::vector<std::int32_t> steps;
    for (const StepRun& run : undoSteps_) steps.insert(steps.end(), run.Count, run.PluginIndex);
    return steps;
}

std::vector<EntityHandle> World::GroupsInWorld() const {
    std::vector<EntityHandle> groups;
    // GetGroup throws for a released handle, so this relies on ReleaseGroup having taken the group
    // out of worldOrder_.
    std::copy_if(worldOrder_.begin(), worldOrder_.end(), std::back_inserter(groups),
                 [&](EntityHandle group) { return GetGroup(group).InWorld; });
    return groups;
}

}  // namespace host
