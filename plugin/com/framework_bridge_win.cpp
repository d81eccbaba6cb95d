/*
 * Carries the core's calls to the framework's COM objects and carries undoable actions both ways.
 * ComHostServices and ComUndoStack pack their arguments into VARIANTs, and DispatchCaller finds
 * the method by name and invokes it; Result then owns and converts what comes back, and
 * by-reference arguments are copied back after the call. Actions leave through ExportAction and
 * return through ImportAction, which share a registry of exported objects so that a core action
 * comes back as itself. Failed calls surface as exceptions, so output parameters are assigned
 * after the call has succeeded.
 */
#include "plugin/com/framework_bridge_win.hpp"

#include <algorithm>
#include <vector>

#include "platform/com/bstr.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/safe_array.hpp"

namespace zan::com {

namespace {

// Source name for errors that bring none, used both for calls and for failed creation.
constexpr const char* kFrameworkSource = "Hubkit";

// Arguments as Invoke takes them. By-reference arguments point into the
// caller's storage, so the callee's writes land there.
VARIANT Long(LONG value) {
    // These helpers set the type tag and the matching field and nothing else. The VARIANTs own
    // nothing and must not be passed to VariantClear.
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}
VARIANT Double(double value) {
    VARIANT v;
    V_VT(&v) = VT_R8;
    V_R8(&v) = value;
    return v;
}
VARIANT String(const Bstr& value) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    // Borrows the BSTR: the Bstr must live until the call returns, and clearing this VARIANT would
    // free the string a second time.
    V_BSTR(&v) = value.Get();
    return v;
}
VARIANT LongRef(LONG& value) {
    VARIANT v;
    V_VT(&v) = VT_I4 | VT_BYREF;
    V_I4REF(&v) = &value;
    return v;
}
VARIANT ArrayRef(DoubleArray& array) {
    VARIANT v;
    V_VT(&v) = VT_ARRAY | VT_R8 | VT_BYREF;
    // Passes the address of the array pointer, as VT_BYREF with VT_ARRAY demands, so the callee
    // works on the caller's array and not on a copy.
    V_ARRAYREF(&v) = array.Address();
    return v;
}
VARIANT ObjectRefArg(ComPtr<IDispatch>& object) {
    VARIANT v;
    V_VT(&v) = VT_DISPATCH | VT_BYREF;
    // The callee may replace the pointer; the caller's ComPtr then holds the new object.
    V_DISPATCHREF(&v) = object.InOut();
    return v;
}

// The result converted to `type`; a value that does not convert is error 13.
class Result {
public:
    // Takes over the VARIANT and clears it on destruction. Copying is deleted because two owners
    // would free the same string or object twice.
    explicit Result(VARIANT value) noexcept : value_(value) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { VariantClear(&value_); }

    // Converts where the types differ: a VT_I2 of 7 gives 7, and VT_EMPTY gives 0.
    LONG AsLong() { return As(VT_I4).lVal; }
    double AsDouble() { return As(VT_R8).dblVal; }
    std::string AsString() { return FromBstr(As(VT_BSTR).bstrVal); }
    // The pointer is borrowed from value_ and is good only while this Result lives. Empty and null
    // object results are caught first because "no object" is a valid answer here, whereas
    // converting VT_EMPTY to VT_DISPATCH would fail as a type mismatch.
    IDispatch* AsObject() {
        if (V_VT(&value_) == VT_EMPTY || (V_VT(&value_) == VT_DISPATCH && !V_DISPATCH(&value_))) return nullptr;
        return As(VT_DISPATCH).pdispVal;
    }

private:
    const VARIANT& As(VARTYPE type) {
        // Converts in place, so value_ keeps the new type and the destructor frees the converted
        // value.
        if (FAILED(VariantChangeType(&value_, &value_, 0, type))) RaiseRuntimeError(rt::TypeMismatch);
        return value_;
    }

    VARIANT value_;
};

// A vector handed to the host in an array of its own, read back after the call.
template <std::size_t N>
class VectorArg {
public:
    // Copies the values in, so elements the callee leaves alone keep their old contents when read
    // back.
    explicit VectorArg(const std::array<double, N>& values) : array_(values) {}
    VARIANT Ref() { return ArrayRef(array_); }
    std::array<double, N> Values() const { return array_.template Values<N>(); }

private:
    DoubleArray array_;
};

// The core's host services, each forwarded to the framework method of the same name. Argument
// order in the braces is the framework's declaration order and must be kept, since arguments are
// matched by position.
class ComHostServices : public HostServices {
public:
    explicit ComHostServices(ComPtr<IDispatch> object) : host_(std::move(object), kFrameworkSource) {}

    void AttachHost(ObjectRef host) override {
        // A named local is needed because the argument points at this ComPtr while the call runs.
        auto object = DispatchOf(host);
        host_.CallIgnoringResult(L"AttachHost", {ObjectRefArg(object)});
    }
    void CompletePolygon(EntityHandle polygon) override {
        host_.CallIgnoringResult(L"CompletePolygon", {Long(polygon)});
    }
    void GetPolygonVector4(EntityHandle polygon, Vector4& record) override {
        VectorArg<4> out(record);
        host_.CallIgnoringResult(L"GetPolygonVector4", {Long(polygon), out.Ref()});
        // Reached only if the call did not throw, so a failure leaves the caller's record as it
        // was.
        record = out.Values();
    }
    VertexHandle GetFirstPolygonVertex(EntityHandle polygon) override {
        return Result(host_.Call(L"GetFirstPolygonVertex", {Long(polygon)})).AsLong();
    }
    EntityHandle CreatePolygon() override { return Result(host_.Call(L"CreatePolygon", {})).AsLong(); }
    void AddPolygonVertex(EntityHandle polygon, const VertexRecord& vertex) override {
        // An input in by-reference form: Values is not read back, so changes made by the callee
        // are dropped.
        VectorArg<6> in(vertex);
        host_.CallIgnoringResult(L"AddPolygonVertex", {Long(polygon), in.Ref()});
    }
    void AddPolygonToGroup(EntityHandle polygon, EntityHandle group) override {
        host_.CallIgnoringResult(L"AddPolygonToGroup", {Long(polygon), Long(group)});
    }
    VertexHandle GetNextPolygonVertex(VertexHandle vertex) override {
        return Result(host_.Call(L"GetNextPolygonVertex", {Long(vertex)})).AsLong();
    }
    EntityHandle CreateGroup(const std::string& name) override {
        const Bstr text(name);
        return Result(host_.Call(L"CreateGroup", {String(text)})).AsLong();
    }
    std::int32_t IsTrackCyclic(EntityHandle track) override {
        return Result(host_.Call(L"IsTrackCyclic", {Long(track)})).AsLong();
    }
    std::int32_t GetTrackPointCount(EntityHandle track) override {
        return Result(host_.Call(L"GetTrackPointCount", {Long(track)})).AsLong();
    }
    void GetTrackPoint(EntityHandle track, std::int32_t index, Vector3& point) override {
        VectorArg<3> out(point);
        host_.CallIgnoringResult(L"GetTrackPoint", {Long(track), Long(index), out.Ref()});
        point = out.Values();
    }
    void SetVertexVector4(VertexHandle vertex, const Vector4& record) override {
        VectorArg<4> in(record);
        host_.CallIgnoringResult(L"SetVertexVector4", {Long(vertex), in.Ref()});
    }
    double GetDistanceBetweenPoints(const Vector3& p, const Vector3& q) override {
        VectorArg<3> first(p);
        VectorArg<3> second(q);
        return Result(host_.Call(L"GetDistanceBetweenPoints", {first.Ref(), second.Ref()})).AsDouble();
    }
    void CopyVector(Vector3& destination, const Vector3& source) override {
        // Here the destination is the first argument, while NormalizeVector below takes the source
        // first.
        VectorArg<3> out(destination);
        VectorArg<3> in(source);
        host_.CallIgnoringResult(L"CopyVector", {out.Ref(), in.Ref()});
        destination = out.Values();
    }
    void NormalizeVector(const Vector3& source, Vector3& result) override {
        VectorArg<3> in(source);
        VectorArg<3> out(result);
        host_.CallIgnoringResult(L"NormalizeVector", {in.Ref(), out.Ref()});
        result = out.Values();
    }
    std::string GetTrackName(EntityHandle track) override {
        return Result(host_.Call(L"GetTrackName", {Long(track)})).AsString();
    }
    void GetCrossProduct(const Vector3& a, const Vector3& b, Vector3& result) override {
        VectorArg<3> first(a);
        VectorArg<3> second(b);
        // Inputs and output have separate arrays, so result may be the same vector as a or b: both
        // were copied before the call, and result is written after it.
        VectorArg<3> out(result);
        host_.CallIgnoringResult(L"GetCrossProduct", {first.Ref(), second.Ref(), out.Ref()});
        result = out.Values();
    }
    double GetAngleBetweenVectors(const Vector3& u, const Vector3& v) override {
        VectorArg<3> first(u);
        VectorArg<3> second(v);
        return Result(host_.Call(L"GetAngleBetweenVectors", {first.Ref(), second.Ref()})).AsDouble();
    }
    void AddToVector(Vector3& sum, const Vector3& addend) override {
        // The sum goes in with its present value and comes back changed, so one array serves both
        // directions.
        VectorArg<3> inOut(sum);
        VectorArg<3> in(addend);
        host_.CallIgnoringResult(L"AddToVector", {inOut.Ref(), in.Ref()});
        sum = inOut.Values();
    }
    void GetVectorBetweenPoints(const Vector3& p, const Vector3& q, Vector3& result) override {
        VectorArg<3> first(p);
        VectorArg<3> second(q);
        VectorArg<3> out(result);
        host_.CallIgnoringResult(L"GetVectorBetweenPoints", {first.Ref(), second.Ref(), out.Ref()});
        result = out.Values();
    }
    void ScaleVector(Vector3& v, double factor) override {
        VectorArg<3> inOut(v);
        host_.CallIgnoringResult(L"ScaleVector", {inOut.Ref(), Double(factor)});
        v = inOut.Values();
    }
    void GetSelectedEntity(std::int32_t& type, EntityHandle& entity) override {
        // LONG is long and std::int32_t is int, distinct types of the same size on Windows, so
        // LongRef cannot bind to the parameters directly. The locals start with the caller's
        // values, which survive if the callee writes nothing.
        LONG typeSlot = type;
        LONG entitySlot = entity;
        host_.CallIgnoringResult(L"GetSelectedEntity", {LongRef(typeSlot), LongRef(entitySlot)});
        type = typeSlot;
        entity = entitySlot;
    }
    void NotifyWorldChanged() override { host_.CallIgnoringResult(L"NotifyWorldChanged", {}); }
    void RegisterUndoStep(std::int32_t pluginIndex) override {
        host_.CallIgnoringResult(L"RegisterUndoStep", {Long(pluginIndex)});
    }
    void AddGroupToWorld(EntityHandle group, std::int32_t zero) override {
        host_.CallIgnoringResult(L"AddGroupToWorld", {Long(group), Long(zero)});
    }
    void ReportMessage(const std::string& text, std::int32_t& kind) override {
        const Bstr message(text);
        // The kind travels both ways: the caller's value goes in, and what the callee leaves there
        // is handed back.
        LONG kindSlot = kind;
        host_.CallIgnoringResult(L"ReportMessage", {String(message), LongRef(kindSlot)});
        kind = kindSlot;
    }
    void ReportErrorInfo(std::int32_t number, const std::string& description, const std::string& source) override {
        const Bstr descriptionText(description);
        const Bstr sourceText(source);
        host_.CallIgnoringResult(L"ReportErrorInfo", {Long(number), String(descriptionText), String(sourceText)});
    }
    std::int32_t GetApplicationLCID() override { return Result(host_.Call(L"GetApplicationLCID", {})).AsLong(); }
    void RemoveGroupFromWorld(EntityHandle group) override {
        host_.CallIgnoringResult(L"RemoveGroupFromWorld", {Long(group)});
    }
    void RestoreGroupToWorld(EntityHandle group, EntityHandle rootGroup) override {
        host_.CallIgnoringResult(L"RestoreGroupToWorld", {Long(group), Long(rootGroup)});
    }

private:
    DispatchCaller host_;
};

// The core's undo stack over the framework's. It keeps no actions itself; they cross as COM
// objects and are turned back into core references when taken.
class ComUndoStack : public UndoStack {
public:
    explicit ComUndoStack(ComPtr<IDispatch> object) : stack_(std::move(object), kFrameworkSource) {}

    void PushAction(std::shared_ptr<ActionUndoRedo> action) override {
        // ExportAction's pointer is a temporary that ends with this statement, so object keeps the
        // action alive for the call. A null action is passed on as a null object.
        ComPtr<IDispatch> object(ExportAction(action).Get());
        stack_.CallIgnoringResult(L"PushAction", {ObjectRefArg(object)});
    }
    ObjectRef GetUndoAction() override { return Take(L"GetUndoAction"); }
    ObjectRef GetRedoAction() override { return Take(L"GetRedoAction"); }

private:
    ObjectRef Take(const wchar_t* name) {
        // Must stay a named local: AsObject only lends its pointer, and ImportAction needs it
        // alive until it has its own reference.
        Result result(stack_.Call(name, {}));
        return ImportAction(result.AsObject());
    }

    DispatchCaller stack_;
};

// A core action behind the framework's interface (inside, the plain name
// ActionUndoRedo is the framework's).
class ActionObject final
    : public ComObject<DispatchImpl<::ActionUndoRedo>, ErrorInfoSupport> {
public:
    explicit ActionObject(std::shared_ptr<zan::ActionUndoRedo> action) : action_(std::move(action)) {
        // Records which core action stands behind this COM object, so ImportAction can return the
        // original instead of a wrapper around a wrapper.
        RegisterExport(Identity(), action_);
    }
    // The entry must go with the object; otherwise a later object at the same address would be
    // taken for this action.
    ~ActionObject() override { UnregisterExport(Identity()); }

    STDMETHODIMP Undo() override {
        // Guarded keeps an exception of the core action from crossing into the framework and gives
        // it back as a failed HRESULT.
        return Guarded(__uuidof(::ActionUndoRedo), [this] { action_->Undo(); });
    }
    STDMETHODIMP Redo() override {
        return Guarded(__uuidof(::ActionUndoRedo), [this] { action_->Redo(); });
    }

private:
    // Registering and unregistering must use the same pointer, so the base through which IUnknown
    // is reached is fixed in this one place.
    IUnknown* Identity() noexcept { return static_cast<::ActionUndoRedo*>(this); }

    std::shared_ptr<zan::ActionUndoRedo> action_;
};

ComPtr<IDispatch> CreateFrameworkObject(REFCLSID clsid) {
    ComPtr<IDispatch> object;
    // COM must already be initialised on the calling thread, or this fails. The in-process context
    // means the framework's library is loaded into the host's process.
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                        reinterpret_cast<void**>(object.Put()));
    Check(hr, kFrameworkSource);
    return object;
}

ComPtr<::ActionUndoRedo> ActionInterfaceOf(IDispatch* object) {
    auto action = ComPtr<IDispatch>(object).As<::ActionUndoRedo>();
    // An object without the action interface is refused here, so callers can use the returned
    // pointer without a null test.
    if (!action) RaiseRuntimeError(rt::TypeMismatch);
    return action;
}

}  // namespace

std::shared_ptr<HostServices> ComFramework::CreateHostServices() {
    return std::make_shared<ComHostServices>(CreateFrameworkObject(CLSID_HostServices));
}

std::shared_ptr<UndoStack> ComFramework::CreateUndoStack() {
    return std::make_shared<ComUndoStack>(CreateFrameworkObject(CLSID_UndoStack));
}

DispatchCaller::DispatchCaller(ComPtr<IDispatch> object, std::string source)
    : object_(std::move(object)), source_(std::move(source)) {}

DISPID DispatchCaller::IdOf(const wchar_t* name) {
    // The transparent comparison of ids_ lets the lookup use the raw name without building a
    // wstring.
    if (const auto found = ids_.find(name); found != ids_.end()) return found->second;
    DISPID id = DISPID_UNKNOWN;
    // GetIDsOfNames takes a non-const pointer although it only reads the name.
    auto* names = const_cast<LPOLESTR>(name);
    const HRESULT hr = object_->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
    // Thrown before the name is stored, so a failed lookup is not remembered and the next call
    // asks again.
    if (FAILED(hr)) throw ZanError(CallError(hr, source_));
    ids_.emplace(name, id);
    return id;
}

VARIANT DispatchCaller::Call(const wchar_t* name, std::initializer_list<VARIANT> args) {
    const DISPID id = IdOf(name);
    // With polygon 5 and group 9, AddPolygonToGroup arrives here as {5, 9} and is sent as {9, 5}.
    // The copies are shallow, so by-reference arguments still point at the caller's variables.
    std::vector<VARIANT> reversed(args.begin(), args.end());  // Invoke takes the last argument first
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    VARIANT result;
    VariantInit(&result);
    // Zeroed because the callee fills it only when it raises an exception; InvokeError reads it
    // together with hr.
    EXCEPINFO exception{};
    UINT argError = 0;
    const HRESULT hr =
        object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception, &argError);
    if (FAILED(hr)) {
        VariantClear(&result);
        throw ZanError(InvokeError(hr, exception, source_));
    }
    // Ownership passes to the caller, who must clear it; wrapping it in Result does that.
    return result;
}

void DispatchCaller::CallIgnoringResult(const wchar_t* name, std::initializer_list<VARIANT> args) {
    // Held in a Result so that a string or object the method returns is freed, not leaked.
    const Result discarded(Call(name, args));
}

void ComAction::Undo() {
    // The interface is asked for on each call, and the temporary keeps it alive until Undo
    // returns. Success codes other than S_OK pass as success, since FAILED tests for negative
    // values only.
    const HRESULT hr = ActionInterfaceOf(Dispatch())->Undo();
    if (FAILED(hr)) throw ZanError(CallError(hr, "ActionUndoRedo"));
}

void ComAction::Redo() {
    const HRESULT hr = ActionInterfaceOf(Dispatch())->Redo();
    if (FAILED(hr)) throw ZanError(CallError(hr, "ActionUndoRedo"));
}

ObjectRef ImportAction(IDispatch* object) {
    if (!object) return nullptr;
    // Must come before the interface test: our own ActionObject also offers ActionUndoRedo and
    // would otherwise be wrapped in a ComAction, adding a layer on each trip through the stack.
    if (auto native = ExportedObject(object)) return native;
    if (ComPtr<IDispatch>(object).As<::ActionUndoRedo>()) return std::make_shared<ComAction>(ComPtr<IDispatch>(object));
    return std::make_shared<DispatchObject>(ComPtr<IDispatch>(object));
}

ComPtr<::ActionUndoRedo> ExportAction(const std::shared_ptr<ActionUndoRedo>& action) {
    if (!action) return {};
    // An action that came from outside goes back as its own COM object. Its interface is checked
    // again, so a type mismatch can be raised here.
    if (const auto* outside = dynamic_cast<const DispatchObject*>(action.get())) return ActionInterfaceOf(outside->Dispatch());
    // Each export makes a new COM object; two exports of one action are separate objects that
    // share the same core action.
    return MakeComObject<::ActionUndoRedo, ActionObject>(action);
}

}  // namespace zan::com
