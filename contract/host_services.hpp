// The framework's objects as the plug-in consumes them: the host services, the
// undo stack and the undoable action. On Windows they are reached through
// IDispatch; natively the reference host implements them directly.
//
// Every operation reports failure by throwing ZanError with the callee's
// number (an HRESULT), source and description.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zan {

using EntityHandle = std::int32_t;
using VertexHandle = std::int32_t;
using Vector3 = std::array<double, 3>;
using Vector4 = std::array<double, 4>;
using VertexRecord = std::array<double, 6>;

// Any object reference that crosses between the plug-in and its host.
class Object {
public:
    virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;

class ActionUndoRedo : public virtual Object {
public:
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

class UndoStack : public virtual Object {
public:
    virtual void PushAction(std::shared_ptr<ActionUndoRedo> action) = 0;
    virtual ObjectRef GetUndoAction() = 0;
    virtual ObjectRef GetRedoAction() = 0;
};

// Results the Part calls "ignored" are not returned at all.
class HostServices : public virtual Object {
public:
    virtual void AttachHost(ObjectRef host) = 0;
    virtual void CompletePolygon(EntityHandle polygon) = 0;
    virtual void GetPolygonVector4(EntityHandle polygon, Vector4& record) = 0;
    virtual VertexHandle GetFirstPolygonVertex(EntityHandle polygon) = 0;
    virtual EntityHandle CreatePolygon() = 0;
    virtual void AddPolygonVertex(EntityHandle polygon, const VertexRecord& vertex) = 0;
    virtual void AddPolygonToGroup(EntityHandle polygon, EntityHandle group) = 0;
    virtual VertexHandle GetNextPolygonVertex(VertexHandle vertex) = 0;
    virtual EntityHandle CreateGroup(const std::string& name) = 0;
    virtual std::int32_t IsTrackCyclic(EntityHandle track) = 0;
    virtual std::int32_t GetTrackPointCount(EntityHandle track) = 0;
    virtual void GetTrackPoint(EntityHandle track, std::int32_t index, Vector3& point) = 0;
    virtual void SetVertexVector4(VertexHandle vertex, const Vector4& record) = 0;
    virtual double GetDistanceBetweenPoints(const Vector3& p, const Vector3& q) = 0;
    virtual void CopyVector(Vector3& destination, const Vector3& source) = 0;
    // `source` and `result` may be the same array.
    virtual void NormalizeVector(const Vector3& source, Vector3& result) = 0;
    virtual std::string GetTrackName(EntityHandle track) = 0;
    virtual void GetCrossProduct(const Vector3& a, const Vector3& b, Vector3& result) = 0;
    virtual double GetAngleBetweenVectors(const Vector3& u, const Vector3& v) = 0;
    virtual void AddToVector(Vector3& sum, const Vector3& addend) = 0;
    virtual void GetVectorBetweenPoints(const Vector3& p, const Vector3& q, Vector3& result) = 0;
    virtual void ScaleVector(Vector3& v, double factor) = 0;
    virtual void GetSelectedEntity(std::int32_t& type, EntityHandle& entity) = 0;
    virtual void NotifyWorldChanged() = 0;
    virtual void RegisterUndoStep(std::int32_t pluginIndex) = 0;
    virtual void AddGroupToWorld(EntityHandle group, std::int32_t zero) = 0;
    virtual void ReportMessage(const std::string& text, std::int32_t& kind) = 0;
    virtual void ReportErrorInfo(std::int32_t number, const std::string& description,
                                 const std::string& source) = 0;
    virtual std::int32_t GetApplicationLCID() = 0;
    virtual void RemoveGroupFromWorld(EntityHandle group) = 0;
    virtual void RestoreGroupToWorld(EntityHandle group, EntityHandle rootGroup) = 0;
};

inline constexpr std::int32_t kSelectionTrack = 3;

}  // namespace zan
