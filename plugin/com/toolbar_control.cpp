/*
 * Shows a core Toolbar to the host as COM objects around real windows. ToolbarDispatch finds the
 * ToolbarObject of a toolbar in a map guarded by a mutex, or makes one, whose constructor builds a
 * hidden form, the control inside it and a common controls toolbar inside that. A click travels
 * from the inner toolbar as WM_COMMAND to ControlProcedure, then through Clicked to the core
 * toolbar; tooltip texts are fetched from the core on request. The button and collection objects
 * share ownership of the core toolbar and not of the control, so they keep working after the
 * windows are gone.
 */
#include "plugin/com/toolbar_control.hpp"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <mutex>

#include "ZanControls.h"
#include "errors/error_record.hpp"
#include "platform/com/bstr.hpp"
#include "platform/com/com_error.hpp"
#include "platform/com/com_object.hpp"
#include "platform/com/members.hpp"
#include "platform/os_win.hpp"

namespace zan::com {

namespace {

constexpr wchar_t kFormClass[] = L"ZanFormTlbrMain";
constexpr wchar_t kControlClass[] = L"ZanToolbar";
constexpr int kFirstCommand = 1;  // button n sends command n

// Has to be called straight after the failing call, before another API call can replace the last
// error. The code is read first, ahead of building the strings, since a braced list is evaluated
// from left to right. Error 5, for example, becomes the HRESULT 0x80070005.
[[noreturn]] void RaiseLastError() {
    throw ZanError({static_cast<std::int32_t>(HRESULT_FROM_WIN32(GetLastError())), "ZanControls",
                    "The toolbar window could not be created"});
}

// Stands for a button by its position and looks it up again on each use, so it holds no reference
// into the collection that could go stale. Asking for the same item twice gives two objects that
// act on the same core button.
class ButtonObject final : public ComObjectWithErrorInfo<DispatchImpl<IButton>> {
public:
    ButtonObject(std::shared_ptr<Toolbar> toolbar, std::int16_t index) : toolbar_(std::move(toolbar)), index_(index) {}

    STDMETHODIMP get_Key(BSTR* result) override {
        return Member<IButton>(result, [&] { return Button().Key; });
    }
    STDMETHODIMP put_Key(BSTR value) override {
        return Member<IButton>([&] { Button().Key = FromBstr(value); });
    }
    STDMETHODIMP get_ToolTipText(BSTR* result) override {
        return Member<IButton>(result, [&] { return Button().ToolTipText; });
    }
    STDMETHODIMP put_ToolTipText(BSTR value) override {
        // The window needs no message: FillToolTip reads the core's text whenever the control
        // asks, so the new one appears with the next request.
        return Member<IButton>([&] { Button().ToolTipText = FromBstr(value); });
    }
    STDMETHODIMP get_Index(LONG* result) override {
        return Member<IButton>(result, [&] { return index_; });
    }

private:
    // Called inside the lambdas given to Member, so a failing lookup is handled there like other
    // errors.
    ToolbarButton& Button() { return toolbar_->Buttons().Item(index_); }

    std::shared_ptr<Toolbar> toolbar_;
    std::int16_t index_;
};

class ButtonsObject final : public ComObjectWithErrorInfo<DispatchImpl<IButtons>> {
public:
    explicit ButtonsObject(std::shared_ptr<Toolbar> toolbar) : toolbar_(std::move(toolbar)) {}

    STDMETHODIMP get_Item(VARIANT Index, IButton** result) override {
        // IndexOf settles the position first, so a key or number that matches nothing fails before
        // an object is made.
        return Member<IButtons>(result, [&] { return MakeComObject<IButton, ButtonObject>(toolbar_, IndexOf(Index)); });
    }
    STDMETHODIMP get_Count(LONG* result) override {
        return Member<IButtons>(result, [&] { return toolbar_->Buttons().Count(); });
    }

private:
    // A key names its button; anything else is a 1-based index.
    std::int16_t IndexOf(VARIANT& index) const {
        auto& buttons = toolbar_->Buttons();
        // A string is taken as a key even if it looks like a number: "2" searches for a button
        // with that key and does not mean the second button.
        if (V_VT(&index) == VT_BSTR) {
            const std::string key = FromBstr(V_BSTR(&index));
            // The first match wins should two buttons share a key, and the comparison is exact, so
            // case counts.
            for (std::int16_t i = 1; i <= buttons.Count(); ++i)
                if (buttons.Item(i).Key == key) return i;
            RaiseRuntimeError(rt::SubscriptOutOfRange);
        }
        // VariantChangeType clears its destination before writing, so the variant must be
        // initialised. Afterwards it holds a plain short, which owns nothing and needs no
        // VariantClear. The conversion rounds, so 2.6 selects button 3, while 40000 does not fit a
        // short and raises Overflow.
        VARIANT number;
        VariantInit(&number);
        if (const HRESULT hr = VariantChangeType(&number, &index, 0, VT_I2); FAILED(hr))
            RaiseRuntimeError(hr == DISP_E_OVERFLOW ? rt::Overflow : rt::TypeMismatch);
        // Called only for its check, with the button itself ignored: 0 or Count + 1 stops here.
        buttons.Item(V_I2(&number));  // fails outside 1..Count
        return V_I2(&number);
    }

    std::shared_ptr<Toolbar> toolbar_;
};

class ToolbarObject;

// The control of each live core toolbar, whatever its apartment (a core
// toolbar belongs to one); entries leave with their control.
std::mutex controlsMutex;
// Touch the map only while holding controlsMutex. Its pointers hold no reference, so an entry does
// not keep its control alive.
std::map<const Toolbar*, ToolbarObject*>& Controls() {
    static std::map<const Toolbar*, ToolbarObject*> controls;
    return controls;
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = platform::ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows accepts a system colour in place of a brush when it is given as the colour's index
    // plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastError();
}

// The controls' window classes, registered while a control lives. A DLL's
// classes outlive its unload otherwise, and a reload at another address
// would find the old window procedure.
class WindowClasses {
public:
    // The count rises only after both registrations succeed. Should the second one fail, users_
    // stays 0 and the form's class stays registered; the next control then tries again, and
    // RegisterWindowClass accepts the class that already exists.
    explicit WindowClasses(WNDPROC controlProcedure) {
        const std::lock_guard lock(mutex_);
        if (users_ == 0) {
            RegisterWindowClass(kFormClass, DefWindowProcW);
            RegisterWindowClass(kControlClass, controlProcedure);
        }
        ++users_;
    }
    // Windows refuses to unregister a class that still has windows, so a control's windows must be
    // destroyed before its WindowClasses member.
    ~WindowClasses() {
        const std::lock_guard lock(mutex_);
        if (--users_ > 0) return;
        UnregisterClassW(kControlClass, platform::ThisModule());
        UnregisterClassW(kFormClass, platform::ThisModule());
    }
    WindowClasses(const WindowClasses&) = delete;
    WindowClasses& operator=(const WindowClasses&) = delete;

private:
    static inline std::mutex mutex_;
    static inline long users_ = 0;
};

// The image list's pictures as the common controls take them: each icon drawn
// on the mask colour, which then becomes transparent.
HIMAGELIST MakeImageList(const ImageList& images) {
    HIMAGELIST list = ImageList_Create(images.ImageWidth, images.ImageHeight, ILC_COLOR24 | ILC_MASK, 1, 0);
    if (!list) RaiseLastError();
    // MaskColor is read as 0xRRGGBB, while a COLORREF keeps red in the low byte: 0xFF8000 gives
    // red FF, green 80, blue 00 and so the COLORREF 0x000080FF.
    const COLORREF mask = RGB(images.MaskColor >> 16 & 0xFF, images.MaskColor >> 8 & 0xFF, images.MaskColor & 0xFF);
    HDC screen = GetDC(nullptr);
    for (std::size_t i = 0; i < images.Images.size(); ++i) {
        // The module has one picture, the button's: icon resource 1.
        auto* icon = static_cast<HICON>(LoadImageW(platform::ThisModule(), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   images.ImageWidth, images.ImageHeight, 0));
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, images.ImageWidth, images.ImageHeight);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        const RECT all{0, 0, images.ImageWidth, images.ImageHeight};
        HBRUSH background = CreateSolidBrush(mask);
        FillRect(dc, &all, background);
        DeleteObject(background);
        // Without an icon the tile stays entirely in the mask colour and so ends up transparent.
        // It is still added, which keeps the later pictures at their positions.
        if (icon) DrawIconEx(dc, 0, 0, icon, images.ImageWidth, images.ImageHeight, 0, nullptr, DI_NORMAL);
        // The bitmap has to leave the device context before ImageList_AddMasked may use it. That
        // call copies the pixels, so the bitmap can be deleted right after.
        SelectObject(dc, previous);
        DeleteDC(dc);
        ImageList_AddMasked(list, bitmap, mask);
        DeleteObject(bitmap);
        if (icon) DestroyIcon(icon);
    }
    ReleaseDC(nullptr, screen);
    return list;
}

// Release the last reference on the thread that made the object: the destructor destroys the
// windows, and Windows lets only their creating thread do that.
class ToolbarObject final : public ComObjectWithErrorInfo<DispatchImpl<IToolbar>> {
public:
    // Entered in the map last, so that a failure in CreateWindows leaves no entry pointing at a
    // half-made object.
    explicit ToolbarObject(std::shared_ptr<Toolbar> toolbar) : toolbar_(std::move(toolbar)) {
        CreateWindows();
        const std::lock_guard lock(controlsMutex);
        Controls()[toolbar_.get()] = this;
    }
    // The entry goes before the members are destroyed, so a lookup cannot find an object whose
    // windows are already being taken down.
    ~ToolbarObject() override {
        const std::lock_guard lock(controlsMutex);
        Controls().erase(toolbar_.get());
    }

    // Window handles have only 32 significant bits, also in a 64-bit process, so the cast to LONG
    // loses nothing. Once the window has been destroyed the answer is 0.
    STDMETHODIMP get_hWnd(LONG* result) override {
        return Member<IToolbar>(result,
                                [&] { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(windows_.control)); });
    }
    STDMETHODIMP get_Buttons(IButtons** result) override {
        return Member<IToolbar>(result, [&] { return MakeComObject<IButtons, ButtonsObject>(toolbar_); });
    }

private:
    void CreateWindows() {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        // The hidden form: the control's parent until the host takes it.
        windows_.form = CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, L"formTlbrMain", WS_POPUP, 0, 0, toolbar_->Width,
                                        toolbar_->Height, nullptr, nullptr, platform::ThisModule(), nullptr);
        if (!windows_.form) RaiseLastError();
        // The last argument reaches ControlProcedure in WM_NCCREATE and ties the window to this
        // object.
        windows_.control = CreateWindowExW(0, kControlClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                           toolbar_->Width, toolbar_->Height, windows_.form, nullptr,
                                           platform::ThisModule(), this);
        if (!windows_.control) RaiseLastError();
        windows_.bar = CreateWindowExW(
            0, TOOLBARCLASSNAMEW, nullptr,
            WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN,
            0, 0, toolbar_->Width, toolbar_->Height, windows_.control, nullptr, platform::ThisModule(), nullptr);
        if (!windows_.bar) RaiseLastError();
        // Tells the toolbar which TBBUTTON layout to expect, and so must come before buttons are
        // added.
        SendMessageW(windows_.bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        if (toolbar_->ImageListRef) {
            windows_.images = MakeImageList(*toolbar_->ImageListRef);
            SendMessageW(windows_.bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(windows_.images));
            SendMessageW(windows_.bar, TB_SETBITMAPSIZE, 0,
                         MAKELPARAM(toolbar_->ImageListRef->ImageWidth, toolbar_->ImageListRef->ImageHeight));
        }
        auto& buttons = toolbar_->Buttons();
        for (std::int16_t i = 1; i <= buttons.Count(); ++i) {
            TBBUTTON button{};
            // Image counts from 1 with 0 for none, while the control counts from 0: Image 1
            // becomes picture 0, and Image 0 becomes I_IMAGENONE.
            button.iBitmap = buttons.Item(i).Image > 0 ? buttons.Item(i).Image - 1 : I_IMAGENONE;
            button.idCommand = kFirstCommand + i - 1;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_BUTTON;
            button.iString = -1;
            SendMessageW(windows_.bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
        }
        // Each button gets the size of the whole toolbar, so the single one the form adds fills
        // the control.
        SendMessageW(windows_.bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(toolbar_->Width, toolbar_->Height));
    }

    static LRESULT CALLBACK ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        // Null before WM_NCCREATE and again after WM_NCDESTROY; such messages go straight to
        // DefWindowProcW.
        auto* self = reinterpret_cast<ToolbarObject*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) {
            // For a control's message lParam is the sender's window, so only commands from the
            // inner toolbar count as clicks. The low word of wParam is the command number given to
            // the button.
            if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == self->windows_.bar) {
                self->Clicked(static_cast<int>(LOWORD(wParam)));
                return 0;
            }
            if (message == WM_NOTIFY) {
                auto* header = reinterpret_cast<NMHDR*>(lParam);
                if (header->code == TTN_GETDISPINFOW) {
                    self->FillToolTip(*reinterpret_cast<NMTTDISPINFOW*>(lParam));
                    return 0;
                }
            }
            // The last message a window gets, also when the host destroys the window that holds
            // it. Clearing both links keeps the window from reaching the object again, and the
            // object from destroying a window that no longer exists.
            if (message == WM_NCDESTROY) {
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                self->windows_.control = nullptr;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // A window procedure lets nothing escape: a failure here has nowhere to go.
    void Clicked(int command) noexcept {
        // Reverses the numbering in CreateWindows: command 1 is button 1. Numbers outside the
        // collection are dropped.
        const int index = command - kFirstCommand + 1;
        if (index < 1 || index > toolbar_->Buttons().Count()) return;
        try {
            // Keeps the control alive should the handler release the host's reference.
            ComPtr<IToolbar> self(this);
            toolbar_->Click(static_cast<std::int16_t>(index));
        } catch (...) {
        }
    }

    // An unknown button or a failed conversion gives an empty text.
    void FillToolTip(NMTTDISPINFOW& info) noexcept {
        const int index = static_cast<int>(info.hdr.idFrom) - kFirstCommand + 1;
        try {
            tip_ = index >= 1 && index <= toolbar_->Buttons().Count()
                       ? platform::Utf8ToUtf16(toolbar_->Buttons().Item(static_cast<std::int16_t>(index)).ToolTipText)
                       : std::wstring();
        } catch (...) {
            tip_.clear();
        }
        // The control reads the text after this call returns, so the pointer goes to the member
        // tip_ and not to a local string. It holds until the next request replaces the text.
        info.lpszText = tip_.data();
        info.hinst = nullptr;
    }

    // Destroyed with the object, also when making them failed half-way; the
    // control (with the toolbar inside) first, wherever the host put it.
    struct Windows {
        HWND form = nullptr;
        HWND control = nullptr;
        HWND bar = nullptr;
        HIMAGELIST images = nullptr;
        Windows() = default;
        Windows(const Windows&) = delete;
        Windows& operator=(const Windows&) = delete;
        ~Windows() {
            // Destroying the control also destroys the inner toolbar, its child, so bar needs no
            // call of its own. The image list does need one, as a toolbar does not free the list
            // it is given.
            if (control) DestroyWindow(control);
            if (form) DestroyWindow(form);
            if (images) ImageList_Destroy(images);
        }
    };

    WindowClasses classes_{ControlProcedure};  // first, so that it goes last
    // Must outlive windows_, because messages sent while the windows are destroyed still reach
    // this object.
    std::shared_ptr<Toolbar> toolbar_;
    std::wstring tip_;
    Windows windows_;  // last, so that it goes first
};

}  // namespace

ComPtr<IDispatch> ToolbarDispatch(const std::shared_ptr<Toolbar>& toolbar) {
    if (!toolbar) return {};
    {
        // The lock ends with this block, before a new control is made: the ToolbarObject
        // constructor takes the same mutex, which is not recursive, and would wait forever.
        const std::lock_guard lock(controlsMutex);
        const auto found = Controls().find(toolbar.get());
        if (found != Controls().end()) return ComPtr<IDispatch>(static_cast<IToolbar*>(found->second));
    }
    // The new ComPtr takes its own reference while the temporary one still holds the object.
    return ComPtr<IDispatch>(MakeComObject<IToolbar, ToolbarObject>(toolbar).Get());
}

}  // namespace zan::com
