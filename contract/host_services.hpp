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

// The operations, in the order of the framework's interface.
class HostServices : public virtual Object {
public:
#define ZAN_HOST_OPERATION(Name, Result, Parameters, Arguments) virtual Result Name Parameters = 0;
#include "contract/host_operations.def"
#undef ZAN_HOST_OPERATION
};

inline constexpr std::int32_t kSelectionTrack = 3;

}  // namespace zan
