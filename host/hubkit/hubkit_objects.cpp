#include "host/hubkit/hubkit_objects.hpp"

#include "Hubkit.h"
#include "host/hubkit/hubkit_world.hpp"
#include "platform/com/bstr.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/object_ref.hpp"
#include "platform/com/safe_array.hpp"
#include "plugin/com/framework_bridge_win.hpp"

namespace hubkit {

namespace {

using zan::com::ComObject;
using zan::com::DispatchImpl;
using zan::com::ErrorInfoSupport;
using zan::com::ReadArray;
using zan::com::WriteArray;

constexpr const char* kSource = "Hubkit";

bool worldShared = false;

template <class T>
T& Out(T* slot) {
    if (!slot) throw zan::ZanError({static_cast<std::int32_t>(E_POINTER), kSource, "Missing result argument"});
    return *slot;
}

SAFEARRAY* ArrayIn(SAFEARRAY** slot) { return Out(slot); }

// A vector result as a VARIANT holding a copy of the array.
void VectorResult(VARIANT* result, SAFEARRAY* vector) {
    VARIANT& slot = Out(result);
    VariantInit(&slot);
    SAFEARRAY* copy = nullptr;
    zan::com::Check(SafeArrayCopy(vector, &copy), kSource);
    V_VT(&slot) = VT_ARRAY | VT_R8;
    V_ARRAY(&slot) = copy;
}

class HostServicesObject final
    : public ComObject<DispatchImpl<_HostServices>, ErrorInfoSupport, IHubkitWorld> {
public:
    HostServicesObject() : services_(CurrentFramework()->CreateHostServices()) {}

    STDMETHODIMP AttachHost(IDispatch** host) override {
        return Run([&] { services_->AttachHost(zan::com::ImportObject(Out(host))); });
    }
    STDMETHODIMP CompletePolygon(LONG polygon, LONG* result) override {
        return Run([&] {
            services_->CompletePolygon(polygon);
            Out(result) = 0;
        });
    }
    STDMETHODIMP GetPolygonVector4(LONG polygon, SAFEARRAY** record) override {
        return Run([&] {
            zan::Vector4 values{};
            services_->GetPolygonVector4(polygon, values);
            WriteArray(ArrayIn(record), values);
        });
    }
    STDMETHODIMP GetFirstPolygonVertex(LONG polygon, LONG* vertex) override {
        return Run([&] { Out(vertex) = services_->GetFirstPolygonVertex(polygon); });
    }
    STDMETHODIMP CreatePolygon(LONG* polygon) override {
        return Run([&] { Out(polygon) = services_->CreatePolygon(); });
    }
    STDMETHODIMP AddPolygonVertex(LONG polygon, SAFEARRAY** vertex, LONG* result) override {
        return Run([&] {
            services_->AddPolygonVertex(polygon, ReadArray<6>(ArrayIn(vertex)));
            Out(result) = 0;
        });
    }
    STDMETHODIMP AddPolygonToGroup(LONG polygon, LONG group) override {
        return Run([&] { services_->AddPolygonToGroup(polygon, group); });
    }
    STDMETHODIMP GetNextPolygonVertex(LONG vertex, LONG* next) override {
        return Run([&] { Out(next) = services_->GetNextPolygonVertex(vertex); });
    }
    STDMETHODIMP CreateGroup(BSTR name, LONG* group) override {
        return Run([&] { Out(group) = services_->CreateGroup(zan::com::FromBstr(name)); });
    }
    STDMETHODIMP IsTrackCyclic(LONG track, LONG* cyclic) override {
        return Run([&] { Out(cyclic) = services_->IsTrackCyclic(track); });
    }
    STDMETHODIMP GetTrackPointCount(LONG track, LONG* count) override {
        return Run([&] { Out(count) = services_->GetTrackPointCount(track); });
    }
    STDMETHODIMP GetTrackPoint(LONG track, LONG index, SAFEARRAY** point, LONG* result) override {
        return Run([&] {
            zan::Vector3 values = ReadArray<3>(ArrayIn(point));
            services_->GetTrackPoint(track, index, values);
            WriteArray(*point, values);
            Out(result) = 0;
        });
    }
    STDMETHODIMP SetVertexVector4(LONG vertex, SAFEARRAY** record, LONG* result) override {
        return Run([&] {
            services_->SetVertexVector4(vertex, ReadArray<4>(ArrayIn(record)));
            Out(result) = 0;
        });
    }
    STDMETHODIMP GetDistanceBetweenPoints(SAFEARRAY** p, SAFEARRAY** q, double* distance) override {
        return Run([&] {
            Out(distance) = services_->GetDistanceBetweenPoints(ReadArray<3>(ArrayIn(p)), ReadArray<3>(ArrayIn(q)));
        });
    }
    STDMETHODIMP CopyVector(SAFEARRAY** destination, SAFEARRAY** source, VARIANT* result) override {
        return Run([&] {
            zan::Vector3 values = ReadArray<3>(ArrayIn(destination));
            services_->CopyVector(values, ReadArray<3>(ArrayIn(source)));
            WriteArray(*destination, values);
            VectorResult(result, *destination);
        });
    }
    STDMETHODIMP NormalizeVector(SAFEARRAY** source, SAFEARRAY** result, VARIANT* done) override {
        return Run([&] {
            zan::Vector3 values = ReadArray<3>(ArrayIn(result));
            services_->NormalizeVector(ReadArray<3>(ArrayIn(source)), values);
            WriteArray(*result, values);
            VectorResult(done, *result);
        });
    }
    STDMETHODIMP GetTrackName(LONG track, BSTR* name) override {
        return Run([&] {
            BSTR& slot = Out(name);
            slot = zan::com::ToBstr(services_->GetTrackName(track));
        });
    }
    STDMETHODIMP GetCrossProduct(SAFEARRAY** a, SAFEARRAY** b, SAFEARRAY** result) override {
        return Run([&] {
            zan::Vector3 values = ReadArray<3>(ArrayIn(result));
            services_->GetCrossProduct(ReadArray<3>(ArrayIn(a)), ReadArray<3>(ArrayIn(b)), values);
            WriteArray(*result, values);
        });
    }
    STDMETHODIMP GetAngleBetweenVectors(SAFEARRAY** u, SAFEARRAY** v, double* degrees) override {
        return Run([&] {
            Out(degrees) = services_->GetAngleBetweenVectors(ReadArray<3>(ArrayIn(u)), ReadArray<3>(ArrayIn(v)));
        });
    }
    STDMETHODIMP AddToVector(SAFEARRAY** sum, SAFEARRAY** addend, VARIANT* result) override {
        return Run([&] {
            zan::Vector3 values = ReadArray<3>(ArrayIn(sum));
            services_->AddToVector(values, ReadArray<3>(ArrayIn(addend)));
            WriteArray(*sum, values);
            VectorResult(result, *sum);
        });
    }
    STDMETHODIMP GetVectorBetweenPoints(SAFEARRAY** p, SAFEARRAY** q, SAFEARRAY** result, VARIANT* done) override {
        return Run([&] {
            zan::Vector3 values = ReadArray<3>(ArrayIn(result));
            services_->GetVectorBetweenPoints(ReadArray<3>(ArrayIn(p)), ReadArray<3>(ArrayIn(q)), values);
            WriteArray(*result, values);
            VectorResult(done, *result);
        });
    }
    STDMETHODIMP ScaleVector(SAFEARRAY** v, double factor, VARIANT* result) override {
        return Run([&] {
            zan::Vector3 values = ReadArray<3>(ArrayIn(v));
            services_->ScaleVector(values, factor);
            WriteArray(*v, values);
            VectorResult(result, *v);
        });
    }
    STDMETHODIMP GetSelectedEntity(LONG* type, LONG* entity) override {
        return Run([&] {
            std::int32_t selectedType = Out(type);
            zan::EntityHandle selected = Out(entity);
            services_->GetSelectedEntity(selectedType, selected);
            *type = selectedType;
            *entity = selected;
        });
    }
    STDMETHODIMP NotifyWorldChanged() override {
        return Run([&] { services_->NotifyWorldChanged(); });
    }
    STDMETHODIMP RegisterUndoStep(LONG pluginIndex) override {
        return Run([&] { services_->RegisterUndoStep(pluginIndex); });
    }
    STDMETHODIMP AddGroupToWorld(LONG group, LONG parent, LONG* result) override {
        return Run([&] {
            services_->AddGroupToWorld(group, parent);
            Out(result) = 0;
        });
    }
    STDMETHODIMP ReportMessage(BSTR text, LONG* kind) override {
        return Run([&] {
            std::int32_t value = Out(kind);
            services_->ReportMessage(zan::com::FromBstr(text), value);
            *kind = value;
        });
    }
    STDMETHODIMP ReportErrorInfo(LONG number, BSTR description, BSTR source) override {
        return Run([&] {
            services_->ReportErrorInfo(number, zan::com::FromBstr(description), zan::com::FromBstr(source));
        });
    }
    STDMETHODIMP GetApplicationLCID(LONG* lcid) override {
        return Run([&] { Out(lcid) = services_->GetApplicationLCID(); });
    }
    STDMETHODIMP RemoveGroupFromWorld(LONG group, LONG* result) override {
        return Run([&] {
            services_->RemoveGroupFromWorld(group);
            Out(result) = 0;
        });
    }
    STDMETHODIMP RestoreGroupToWorld(LONG group, LONG rootGroup, LONG* result) override {
        return Run([&] {
            services_->RestoreGroupToWorld(group, rootGroup);
            Out(result) = 0;
        });
    }

    STDMETHODIMP UseWorld(const std::shared_ptr<host::World>* world) override {
        if (!world || !*world) return E_POINTER;
        try {
            CurrentFramework() = std::make_shared<host::ReferenceFramework>(*world);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        worldShared = true;
        return S_OK;
    }
    STDMETHODIMP GetFramework(std::shared_ptr<host::ReferenceFramework>* framework) override {
        if (!framework) return E_POINTER;
        *framework = CurrentFramework();
        return S_OK;
    }

private:
    template <class Body>
    static HRESULT Run(Body&& body) noexcept {
        return zan::com::Guarded(__uuidof(_HostServices), std::forward<Body>(body));
    }

    std::shared_ptr<zan::HostServices> services_;
};

class UndoStackObject final : public ComObject<DispatchImpl<_UndoStack>, ErrorInfoSupport> {
public:
    UndoStackObject() : stack_(CurrentFramework()->CreateUndoStack()) {}

    STDMETHODIMP PushAction(ActionUndoRedo** action) override {
        return Run([&] {
            auto pushed = std::dynamic_pointer_cast<zan::ActionUndoRedo>(zan::com::ImportAction(Out(action)));
            if (!pushed && *action) zan::RaiseRuntimeError(zan::rt::TypeMismatch);
            stack_->PushAction(std::move(pushed));
        });
    }
    STDMETHODIMP GetUndoAction(IDispatch** action) override {
        return Run([&] { Out(action) = zan::com::DispatchOf(stack_->GetUndoAction()).Detach(); });
    }
    STDMETHODIMP GetRedoAction(IDispatch** action) override {
        return Run([&] { Out(action) = zan::com::DispatchOf(stack_->GetRedoAction()).Detach(); });
    }

private:
    template <class Body>
    static HRESULT Run(Body&& body) noexcept {
        return zan::com::Guarded(__uuidof(_UndoStack), std::forward<Body>(body));
    }

    std::shared_ptr<zan::UndoStack> stack_;
};

template <class T>
HRESULT Create(REFIID iid, void** out) noexcept {
    try {
        auto* object = new T();
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    } catch (...) {
        return zan::com::ReturnError(zan::CaughtError(), iid);
    }
}

}  // namespace

std::shared_ptr<host::ReferenceFramework>& CurrentFramework() {
    // Never destroyed: the undo stacks hold actions of other modules, which
    // may be gone by the time this one unloads.
    static auto& framework = *new std::shared_ptr<host::ReferenceFramework>(
        std::make_shared<host::ReferenceFramework>(std::make_shared<host::World>()));
    return framework;
}

bool WorldShared() noexcept { return worldShared; }

HRESULT CreateHostServices(REFIID iid, void** out) noexcept { return Create<HostServicesObject>(iid, out); }

HRESULT CreateUndoStack(REFIID iid, void** out) noexcept { return Create<UndoStackObject>(iid, out); }

}  // namespace hubkit
