#include "host/editor/com_plugin_client_win.hpp"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "host/editor/message_box_hook_win.hpp"
#include "platform/com/bstr.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/dispatch_call.hpp"

namespace host {

using zan::com::ComPtr;

namespace {

constexpr wchar_t kEditorClass[] = L"MeshpatchEditor";
// Posted behind a click's mouse messages; its lParam points to the flag it sets.
constexpr UINT kClickHandled = WM_APP + 1;

// A failed call of the plug-in: its HRESULT and the error information it set.
[[noreturn]] void ThrowCallFailed(HRESULT hr, IUnknown* callee, REFIID iid) {
    throw PluginCallFailed(hr, zan::com::CallError(hr, callee, iid, "Zan"));
}

// Properties of a control by name, as a late-bound host reads and writes them.
zan::com::DispatchCaller Properties(IDispatch* object) { return {ComPtr<IDispatch>(object), "Zan"}; }

VARIANT Index(LONG index) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = index;
    return v;
}

ComPtr<IDispatch> ObjectProperty(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> index = {}) {
    zan::com::Variant result = Properties(object).Get(name, index);
    return ComPtr<IDispatch>(V_DISPATCH(&result.As(VT_DISPATCH)));
}

// The control's first button, which the editor's clicks go to.
ComPtr<IDispatch> FirstButton(IDispatch* toolbar) {
    return ObjectProperty(ObjectProperty(toolbar, L"Buttons").Get(), L"Item", {Index(1)});
}

// The object the editor hands the plug-in as its host: it stands for the
// editor's application object and answers no member, as this plug-in calls none.
class HostObject final : public zan::com::ComObject<IDispatch> {
public:
    explicit HostObject(zan::ObjectRef application) : application_(std::move(application)) {}

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
        for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    zan::ObjectRef application_;
};

LRESULT CALLBACK EditorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kClickHandled) {
        *reinterpret_cast<bool*>(lParam) = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The editor's own window, hidden: where the plug-in's toolbar is placed.
class EditorWindow {
public:
    EditorWindow() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = EditorProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kEditorClass;
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            throw std::runtime_error("cannot register the editor's window class");
        window_ = CreateWindowExW(0, kEditorClass, L"Meshpatch", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 320, 200,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window_) throw std::runtime_error("cannot create the editor's window");
    }
    ~EditorWindow() { DestroyWindow(window_); }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

// The toolbar control's window in the editor's window, given back to the
// plug-in's form when the editor lets go of it.
class PlacedToolbar {
public:
    PlacedToolbar(ComPtr<IDispatch> control, HWND editor) : control_(std::move(control)) {
        window_ = reinterpret_cast<HWND>(static_cast<LONG_PTR>(Properties(control_.Get()).Get(L"hWnd").AsLong()));
        // The control's window may be the toolbar itself or wrap it.
        bar_ = ClassIs(window_, TOOLBARCLASSNAMEW) ? window_
                                                   : FindWindowExW(window_, nullptr, TOOLBARCLASSNAMEW, nullptr);
        if (!IsWindow(window_) || !bar_)
            throw std::runtime_error("the plug-in's toolbar control has no toolbar window");
        formerParent_ = SetParent(window_, editor);
        // A moved toolbar keeps notifying the window it had, which must go on
        // getting its clicks; a wrapped one keeps its own parent anyway.
        if (bar_ == window_) SendMessageW(bar_, TB_SETPARENT, reinterpret_cast<WPARAM>(formerParent_), 0);
    }
    ~PlacedToolbar() {
        if (IsWindow(window_)) SetParent(window_, formerParent_);
    }
    PlacedToolbar(const PlacedToolbar&) = delete;
    PlacedToolbar& operator=(const PlacedToolbar&) = delete;

    IDispatch* Control() const { return control_.Get(); }

    // A user's click on the first button: the mouse pressed and released at
    // its centre, and the messages pumped until the release was handled
    // (modal boxes on the way run their own loops and are closed by the hook).
    void Click(HWND editor) {
        RECT item{};
        if (!SendMessageW(bar_, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)))
            throw std::runtime_error("the plug-in's toolbar has no button");
        const LPARAM centre = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        bool handled = false;
        PostMessageW(bar_, WM_LBUTTONDOWN, MK_LBUTTON, centre);
        PostMessageW(bar_, WM_LBUTTONUP, 0, centre);
        PostMessageW(editor, kClickHandled, 0, reinterpret_cast<LPARAM>(&handled));
        MSG message;
        while (!handled && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

private:
    static bool ClassIs(HWND window, const wchar_t* name) {
        wchar_t found[64] = {};
        GetClassNameW(window, found, 64);
        return lstrcmpiW(found, name) == 0;
    }

    ComPtr<IDispatch> control_;
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    HWND formerParent_ = nullptr;
};

class ComPluginClient final : public PluginClient {
public:
    ComPluginClient(std::unique_ptr<ComApartment> apartment, ComPtr<IPlug> plugin)
        : apartment_(std::move(apartment)), plugin_(std::move(plugin)) {}

    void WatchMessageBoxes(MessageBoxWatcher watcher) override {
        hook_.reset();
        hook_.emplace(std::move(watcher));
    }
    void SetHost(const zan::ObjectRef& host) override {
        auto object = zan::com::MakeComObject<IDispatch, HostObject>(host);
        Check(plugin_->SetHost(object.InOut()));
    }
    std::string Caption() override {
        zan::com::Bstr text;
        Check(plugin_->get_Caption(text.Put()));
        return text.Utf8();
    }
    std::string ViewMenuEntry() override {
        zan::com::Bstr text;
        Check(plugin_->get_ViewMenuEntry(text.Put()));
        return text.Utf8();
    }
    void PlaceToolbar() override {
        toolbar_.reset();
        ComPtr<IDispatch> control;
        Check(plugin_->GetToolbarObject(control.Put()));
        if (control) toolbar_.emplace(std::move(control), window_.Handle());
    }
    std::string ButtonToolTip() override {
        return Properties(FirstButton(Placed().Control()).Get()).Get(L"ToolTipText").AsString();
    }
    void ClickButton() override { Placed().Click(window_.Handle()); }
    // The control has one button; a click carrying another key is that
    // button's real click while the key is changed through the control's
    // Key property (which the common controls' buttons have as well).
    void RaiseButtonClick(const std::string& key) override {
        PlacedToolbar& toolbar = Placed();
        zan::com::DispatchCaller button = Properties(FirstButton(toolbar.Control()).Get());
        zan::com::Variant original = button.Get(L"Key");
        const zan::com::Bstr changed(key);
        VARIANT value;
        V_VT(&value) = VT_BSTR;
        V_BSTR(&value) = changed.Get();
        button.Put(L"Key", value);
        struct Restore {
            zan::com::DispatchCaller& button;
            VARIANT& original;
            ~Restore() {
                try {
                    button.Put(L"Key", original);
                } catch (...) {
                }
            }
        } restore{button, original.As(VT_BSTR)};
        toolbar.Click(window_.Handle());
    }
    void SetPluginIndex(std::int32_t index) override { Check(plugin_->put_MyPluginIndex(index)); }
    void SetRootGroup(zan::EntityHandle group) override { Check(plugin_->SetRootGroup(group)); }
    void SetApplicationLCID(std::int32_t lcid) override { Check(plugin_->SetApplicationLCID(lcid)); }
    void Undo() override { Check(plugin_->Undo()); }
    void Redo() override { Check(plugin_->Redo()); }

private:
    void Check(HRESULT hr) {
        if (FAILED(hr)) ThrowCallFailed(hr, plugin_.Get(), IID_IPlug);
    }

    PlacedToolbar& Placed() {
        if (!toolbar_) PlaceToolbar();
        if (!toolbar_) throw std::runtime_error("the plug-in handed out no toolbar");
        return *toolbar_;
    }

    // In this order, so that the references go before the apartment.
    std::unique_ptr<ComApartment> apartment_;
    ComPtr<IPlug> plugin_;
    EditorWindow window_;
    std::optional<PlacedToolbar> toolbar_;
    std::optional<MessageBoxHook> hook_;
};

}  // namespace

ComApartment::ComApartment() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        throw std::runtime_error("this thread cannot enter a single-threaded COM apartment");
}

ComApartment::~ComApartment() { CoUninitialize(); }

std::unique_ptr<PluginClient> CreateComPluginClient(std::unique_ptr<ComApartment> apartment, ComPtr<IPlug> plugin) {
    return std::make_unique<ComPluginClient>(std::move(apartment), std::move(plugin));
}

}  // namespace host
