// The reference host's world: every entity the plug-in can name, the
// selection, the application's locale and what the plug-in told the host.
//
// Tracks, groups, polygons and vertices share one handle counter, so a handle
// names one entity of one kind and 0 names none. Operations on an unknown
// handle, a released one, or a handle of the wrong kind, throw zan::ZanError
// with E_INVALIDARG, source "Vantor" and a description naming the handle, as
// the host's own calls do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "contract/host_services.hpp"
#include "host/framework/call_monitor.hpp"

namespace host {

using zan::EntityHandle;
using zan::VertexHandle;

// Selection types as GetSelectedEntity reports them; 3 (a track) is the one
// the plug-in acts on.
inline constexpr std::int32_t kSelectionNone = 0;
inline constexpr std::int32_t kSelectionGroup = 1;
inline constexpr std::int32_t kSelectionPolygon = 2;
inline constexpr std::int32_t kSelectionTrack = zan::kSelectionTrack;

inline constexpr std::int32_t kDefaultLcid = 1033;  // English (United States)

struct Track {
    std::string Name;
    std::vector<zan::Vector3> Points;
    bool Cyclic = false;
};

struct Group {
    std::string Name;
    std::vector<EntityHandle> Polygons;  // in the order they were added
    bool InWorld = false;
    EntityHandle Parent = 0;  // the group it hangs under while in the world
    bool Placed = false;      // has a place in GroupsInWorld(), from its first addition on
};

// A polygon's vertex handles in the order they were added. A triangle's
// three stay in place, so that the plug-in's polygons need no heap of their
// own; a longer polygon's move to the heap.
class VertexHandles {
public:
    using value_type = VertexHandle;
    using const_iterator = const VertexHandle*;

    void push_back(VertexHandle vertex);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return size_ <= kInPlace ? inPlace_.data() : spilled_->data(); }
    const_iterator end() const { return begin() + size_; }
    VertexHandle operator[](std::size_t index) const { return begin()[index]; }
    VertexHandle front() const { return *begin(); }

private:
    static constexpr std::size_t kInPlace = 3;
    std::array<VertexHandle, kInPlace> inPlace_{};
    std::uint32_t size_ = 0;
    // Behind a pointer, so that a triangle's handles take 24 bytes, not 48.
    std::unique_ptr<std::vector<VertexHandle>> spilled_;
};

struct Polygon {
    VertexHandles Vertices;
    // The plane after CompletePolygon: unit normal X, Y, Z and the distance d
    // of the plane from the origin along it (n · p = d for its points). A
    // degenerate polygon has a zero normal and d = 0.
    zan::Vector4 Plane{};
    EntityHandle Group = 0;  // 0 until AddPolygonToGroup
    bool Completed = false;
};

struct Vertex {
    EntityHandle Polygon = 0;
    std::uint32_t Index = 0;     // its place in the polygon
    zan::VertexRecord Record{};  // X, Y, Z and three values the host keeps as given
    zan::Vector4 Vector4{};      // set by SetVertexVector4
};

// A message the plug-in handed over with ReportMessage.
struct ReportedMessage {
    std::string Text;
    std::int32_t Kind = 0;
    friend bool operator==(const ReportedMessage&, const ReportedMessage&) = default;
};

// An error the plug-in handed over with ReportErrorInfo.
struct ReportedError {
    std::int32_t Number = 0;
    std::string Description;
    std::string Source;
    friend bool operator==(const ReportedError&, const ReportedError&) = default;
};

struct Selection {
    std::int32_t Type = kSelectionNone;
    EntityHandle Entity = 0;
    friend bool operator==(const Selection&, const Selection&) = default;
};

class World {
public:
    World();  // creates the root group

    // Entities. Handles come from one counter starting at 1.
    EntityHandle AddTrack(std::string name, std::vector<zan::Vector3> points, bool cyclic);
    EntityHandle CreateGroup(std::string name);
    EntityHandle CreatePolygon();
    VertexHandle AddPolygonVertex(EntityHandle polygon, const zan::VertexRecord& record);
    // Computes the plane (Newell's normal through the vertices) and marks the
    // polygon completed; no more vertices may be added after it.
    void CompletePolygon(EntityHandle polygon);
    // A polygon joins one group, once.
    void AddPolygonToGroup(EntityHandle polygon, EntityHandle group);
    void SetVertexVector4(VertexHandle vertex, const zan::Vector4& values);
    VertexHandle FirstVertex(EntityHandle polygon) const;  // 0 when it has none
    VertexHandle NextVertex(VertexHandle vertex) const;    // 0 after the last

    // The world's contents. `parent` (and `root`) 0 means the root group.
    // Adding a group that is in the world, or removing or restoring one that
    // is not, fails. A group keeps its place in GroupsInWorld() across
    // removal and restoration: the place of its first addition.
    void AddGroupToWorld(EntityHandle group, EntityHandle parent);
    void RemoveGroupFromWorld(EntityHandle group);
    void RestoreGroupToWorld(EntityHandle group, EntityHandle root);
    std::vector<EntityHandle> GroupsInWorld() const;
    EntityHandle RootGroup() const { return root_; }
    // The groups added to the world for the first time since the last
    // ForgetGroupsFirstAdded: the undo stack's note of what a step brought in.
    std::span<const EntityHandle> GroupsFirstAdded() const { return firstAdded_; }
    void ForgetGroupsFirstAdded() { firstAdded_.clear(); }
    // Frees a group out of the world that nothing can bring back, with its
    // polygons and their vertices. Their handles name nothing from then on
    // and are never given out again; their room serves new entities.
    void ReleaseGroup(EntityHandle group);

    // Lookups; each throws ZanError (E_INVALIDARG) for a handle of another
    // kind. A reference stays good until the next entity of its kind is made.
    const Track& GetTrack(EntityHandle track) const;
    const Group& GetGroup(EntityHandle group) const;
    const Polygon& GetPolygon(EntityHandle polygon) const;
    const Vertex& GetVertex(VertexHandle vertex) const;
    bool IsTrack(EntityHandle handle) const;
    bool IsGroup(EntityHandle handle) const;
    bool IsPolygon(EntityHandle handle) const;
    bool IsVertex(EntityHandle handle) const;
    std::vector<EntityHandle> Tracks() const;  // in the order they were added
    // The track named `name` (the first of that name), 0 when there is none.
    EntityHandle FindTrack(std::string_view name) const;

    // The selection is kept as given, even a handle that names nothing, so
    // that tests can hand the plug-in any selection.
    void Select(std::int32_t type, EntityHandle entity) { selection_ = {type, entity}; }
    void ClearSelection() { selection_ = {}; }
    Selection CurrentSelection() const { return selection_; }

    std::int32_t Lcid() const { return lcid_; }
    void SetLcid(std::int32_t lcid) { lcid_ = lcid; }

    // What the plug-in told the host, in order.
    void RecordAttachedHost(zan::ObjectRef host) { attachedHost_ = std::move(host); }
    const zan::ObjectRef& AttachedHost() const { return attachedHost_; }
    void RecordMessage(ReportedMessage message) {
        messages_.push_back(std::move(message));
        if (listener_.OnMessage) listener_.OnMessage(messages_.back());
    }
    const std::vector<ReportedMessage>& Messages() const { return messages_; }
    void RecordError(ReportedError error) {
        errors_.push_back(std::move(error));
        if (listener_.OnError) listener_.OnError(errors_.back());
    }
    // Who hears of the plug-in's reports as they arrive (a host's console).
    struct ReportListener {
        std::function<void(const ReportedMessage&)> OnMessage;
        std::function<void(const ReportedError&)> OnError;
    };
    void SetReportListener(ReportListener listener) { listener_ = std::move(listener); }
    const std::vector<ReportedError>& Errors() const { return errors_; }
    void RecordWorldChanged() { ++worldChanges_; }
    int WorldChanges() const { return worldChanges_; }
    void RecordUndoStep(std::int32_t pluginIndex);
    std::vector<std::int32_t> UndoSteps() const;  // their plug-in indices, in order
    std::size_t UndoStepCount() const { return undoStepCount_; }

    CallMonitor& Calls() { return calls_; }
    const CallMonitor& Calls() const { return calls_; }

private:
    // An array in blocks of a fixed size: it grows without moving what it
    // holds, so that a world of millions of vertices is written into memory
    // once, not copied at every doubling. The first block grows as a vector
    // does, so that a small world takes little room.
    template <class Kind>
    class Blocks {
    public:
        using value_type = Kind;
        std::size_t size() const { return size_; }
        Kind& operator[](std::size_t index) { return blocks_[index / kBlockSize][index % kBlockSize]; }
        void push_back(Kind entity) {
            if (blocks_.empty() || blocks_.back().size() == kBlockSize) {
                std::vector<Kind> block;
                if (!blocks_.empty()) block.reserve(kBlockSize);
                blocks_.push_back(std::move(block));
            }
            blocks_.back().push_back(std::move(entity));
            ++size_;
        }

    private:
        static constexpr std::size_t kBlockSize = 4096;
        std::vector<std::vector<Kind>> blocks_;
        std::size_t size_ = 0;
    };

    // Each kind in an array of its own, indexed through the slots: no hashing
    // and no allocation an entity, and the world's end frees one array a block.
    // A released entity's place in its array is taken by the next of its kind.
    using Stores = std::tuple<Blocks<Track>, Blocks<Group>, Blocks<Polygon>, Blocks<Vertex>>;
    static constexpr std::size_t kKinds = std::tuple_size_v<Stores>;
    static constexpr std::uint8_t kReleased = 0xFF;
    // Where handle h lives: its kind (the store's place in Stores, or
    // kReleased) and its index in that store. The slots of handles come in
    // pages, and the pages in tables; a page or a table whose handles are all
    // released is freed, so that handles given out long ago cost nothing once
    // their entities are gone (a table's place: 8 bytes a million handles).
    struct Slot {
        std::uint8_t Kind = kReleased;
        std::uint32_t Index = 0;
    };
    static constexpr std::size_t kPageSlots = 1024;
    static constexpr std::size_t kTablePages = 1024;
    struct SlotPage {
        std::array<Slot, kPageSlots> Slots;
        std::size_t Live = 0;  // slots not released
    };
    struct PageTable {
        std::array<std::unique_ptr<SlotPage>, kTablePages> Pages;
        std::size_t Live = 0;  // pages not freed
    };
    struct StepRun {
        std::int32_t PluginIndex = 0;
        std::size_t Count = 0;
    };
    template <class Kind>
    EntityHandle Add(Kind entity);
    template <class Kind>
    void Release(EntityHandle handle);
    const Slot* SlotOf(EntityHandle handle) const;
    template <class Kind>
    Kind& Get(EntityHandle handle);
    template <class Kind>
    const Kind& Get(EntityHandle handle) const;
    template <class Kind>
    bool Is(EntityHandle handle) const;
    template <class Kind>
    Blocks<Kind>& Store() {
        return std::get<Blocks<Kind>>(stores_);
    }
    Group& GroupInWorldOrNot(EntityHandle group, bool wantInWorld);
    Group& ParentGroup(EntityHandle parent);

    std::vector<std::unique_ptr<PageTable>> tables_;
    std::size_t handles_ = 0;  // given out
    Stores stores_;
    std::array<std::vector<std::uint32_t>, kKinds> freePlaces_;  // per kind: store indices of released entities
    std::vector<zan::Vector3> corners_;  // CompletePolygon's, kept to spare an allocation a polygon
    std::vector<EntityHandle> tracks_;
    std::vector<EntityHandle> worldOrder_;  // groups by first addition to the world
    std::vector<EntityHandle> firstAdded_;  // since ForgetGroupsFirstAdded
    EntityHandle root_ = 0;
    Selection selection_;
    std::int32_t lcid_ = kDefaultLcid;
    zan::ObjectRef attachedHost_;
    std::vector<ReportedMessage> messages_;
    std::vector<ReportedError> errors_;
    int worldChanges_ = 0;
    std::vector<StepRun> undoSteps_;  // runs of one plug-in index: a long session's steps take no room
    std::size_t undoStepCount_ = 0;
    CallMonitor calls_;
    ReportListener listener_;
};

// Throws the host's error: zan::ZanError with `hresult`, source "Vantor".
[[noreturn]] void ThrowHostError(std::string description, std::int32_t hresult = kInvalidArgHResult);

}  // namespace host
