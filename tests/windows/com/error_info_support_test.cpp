// Which interfaces the objects of Zan.dll and Hubkit.dll vouch for through
// ISupportErrorInfo, and that they keep their word: a failure of such an
// interface carries the call's own error information or none, never an error
// object that an earlier failure left on the thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZanControls.h"
#include "host/hubkit/hubkit_world.hpp"
#include "platform/os_win.hpp"
#include "tests/support/stale_error_info.hpp"
#include "tests/windows/com/com_surface.hpp"

namespace {

using zan::com::ComPtr;
using namespace zan::testing;

// Stands for an interface that no object here has: the first test expects S_FALSE for it from each
// object, the second E_NOINTERFACE from a class factory.
constexpr IID kMadeUp{0x3c0ffee5, 0x1b2a, 0x4d3c, {0x8e, 0x9f, 0x01, 0x12, 0x23, 0x34, 0x45, 0x56}};

ComPtr<IUnknown> HubkitObject(REFCLSID clsid) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(object.Put())),
        S_OK);
    return object;
}

// Members are built in the order they are declared, and that order matters: the world must be in
// place before the plug-in is made, and each later member is reached through an earlier one. The
// constructor's body runs last and fills in the two factories.
class ErrorInfoSupport : public ::testing::Test {
protected:
    ErrorInfoSupport() {
        // Zan.dll's factory is asked of the loaded module itself, Hubkit.dll's of COM through its
        // registration.
        EXPECT_EQ(Zan().GetClassObject(CLSID_BiLinkList, IID_IClassFactory, reinterpret_cast<void**>(zanFactory.Put())),
                  S_OK);
        EXPECT_EQ(CoGetClassObject(CLSID_UndoStack, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(hubkitFactory.Put())),
                  S_OK);
    }

    SharedWorld world;
    ComPtr<IPlug> plug = NewPlugin();
    ComPtr<_BiLinkList> list = NewList();
    ComPtr<IDispatch> toolbar = ToolbarOf(plug.Get());
    ComPtr<IDispatch> buttons = ButtonsOf(toolbar.Get());
    ComPtr<IDispatch> button = FirstButtonOf(toolbar.Get());
    // The comma operator presses the button first and only then reads the undo stack. The pointer
    // stays empty if the click pushed nothing, which is why both tests assert it before use.
    ComPtr<::ActionUndoRedo> action = (ClickToolbar(toolbar.Get()), LatestAction(world));
    ComPtr<IUnknown> services = HubkitObject(CLSID_HostServices);
    // Must stay below the action: LatestAction looks only at the newest undo stack, and Hubkit.dll
    // keeps each stack made for the world, so a fresh empty one made earlier would hide the
    // plug-in's.
    ComPtr<IUnknown> stack = HubkitObject(CLSID_UndoStack);
    ComPtr<IClassFactory> zanFactory;
    ComPtr<IClassFactory> hubkitFactory;
};

// S_OK for exactly the interfaces the object answers QueryInterface for
// (IDispatch with a dual one), S_FALSE for IUnknown, ISupportErrorInfo itself,
// every other class's interfaces and strangers.
TEST_F(ErrorInfoSupport, EachObjectVouchesForItsOwnInterfacesOnly) {
    ASSERT_TRUE(action) << "the click pushed no action";
    struct Case {
        const char* Name;
        IUnknown* Object;
        std::vector<IID> Own;
    };
    const Case cases[] = {
        {"clsPlugin", plug.Get(), {IID_IPlug, IID__clsPlugin, IID_IDispatch}},
        {"BiLinkList", list.Get(), {IID__BiLinkList, IID_IDispatch}},
        {"toolbar", toolbar.Get(), {IID_IToolbar, IID_IDispatch}},
        {"buttons", buttons.Get(), {IID_IButtons, IID_IDispatch}},
        {"button", button.Get(), {IID_IButton, IID_IDispatch}},
        {"action", action.Get(), {IID_ActionUndoRedo, IID_IDispatch}},
        {"HostServices", services.Get(), {IID__HostServices, IID_IDispatch, __uuidof(IHubkitWorld)}},
        {"UndoStack", stack.Get(), {IID__UndoStack, IID_IDispatch}},
        {"Zan.dll's class factory", zanFactory.Get(), {IID_IClassFactory}},
        {"Hubkit.dll's class factory", hubkitFactory.Get(), {IID_IClassFactory}},
    };
    // Each object is asked about the interfaces of all the others too: these 4 plus the 20 entries
    // of the table make 24 questions per object. Repeats such as IID_IDispatch do no harm. A class
    // factory, for instance, must answer S_FALSE for IID_IDispatch.
    std::vector<IID> asked{IID_IUnknown, IID_ISupportErrorInfo, IID_IPersist, kMadeUp};
    for (const Case& c : cases) asked.insert(asked.end(), c.Own.begin(), c.Own.end());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto support = ComPtr<IUnknown>(c.Object).As<ISupportErrorInfo>();
        ASSERT_TRUE(support);
        for (const IID& iid : asked) {
            wchar_t text[40];
            // A GUID in braces takes 38 characters and the terminating null, so 40 is enough.
            StringFromGUID2(iid, text, 40);
            SCOPED_TRACE(zan::platform::Utf16ToUtf8(text));
            bool own = false;
            // The expected answer comes from the row alone, so a new interface on a class must be
            // added to its row or the S_FALSE expectation fails.
            for (const IID& mine : c.Own) own = own || IsEqualIID(mine, iid);
            EXPECT_EQ(support->InterfaceSupportsErrorInfo(iid), own ? S_OK : S_FALSE);
            // Checks the table itself: a row may not claim an interface that the object refuses to
            // hand out.
            if (own) {
                ComPtr<IUnknown> answered;
                EXPECT_EQ(c.Object->QueryInterface(iid, reinterpret_cast<void**>(answered.Put())), S_OK);
            }
        }
    }
}

// A VT_I4 VARIANT owns nothing, so it needs no VariantClear.
VARIANT Long(LONG value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// The failures of those interfaces that set no error information of their own:
// the call's IDispatch frame, names or arguments, a refusal of a class factory,
// the world hook's missing argument. Each must clear the older error object
// that a caller trusting ISupportErrorInfo would otherwise read as its own.
TEST_F(ErrorInfoSupport, AFailureWithoutErrorInformationLeavesNoOlderErrorObject) {
    ASSERT_TRUE(action) << "the click pushed no action";
    struct Case {
        const char* Name;
        IUnknown* Callee;
        IID Iid;
        std::function<HRESULT()> Call;
        HRESULT Expected;
    };
    // These pointers keep the interfaces alive for the whole test, since the cases hold raw
    // pointers and the lambdas capture by reference.
    auto listDispatch = list.As<IDispatch>();
    auto servicesDispatch = services.As<IDispatch>();
    auto hook = services.As<IHubkitWorld>();
    // Both DISPIDs are looked up beforehand, so that in the loop the failing Invoke is the only
    // call on the object between the planted error and the check.
    const DISPID undo = DispidOf(action.Get(), L"Undo");
    const DISPID append = DispidOf(listDispatch.Get(), L"Append");
    const Case cases[] = {
        {"an unknown name", listDispatch.Get(), IID_IDispatch,
         [&] {
             auto* name = const_cast<LPOLESTR>(L"Prepend");
             DISPID id = 0;
             return listDispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
         },
         DISP_E_UNKNOWNNAME},
        {"an unknown DISPID", servicesDispatch.Get(), IID_IDispatch,
         [&] {
             DISPPARAMS none{nullptr, nullptr, 0, 0};
             return servicesDispatch->Invoke(0x12345, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                             nullptr, nullptr);
         },
         DISP_E_MEMBERNOTFOUND},
        {"an argument too many", action.Get(), IID_IDispatch,
         [&] {
             // Undo takes no arguments, so a single one is already too many.
             VARIANT one = Long(1);
             DISPPARAMS params{&one, nullptr, 1, 0};
             return action->Invoke(undo, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                   nullptr);
         },
         DISP_E_BADPARAMCOUNT},
        {"an argument of the wrong type", listDispatch.Get(), IID_IDispatch,
         [&] {
             VARIANT text;
             V_VT(&text) = VT_BSTR;
             // The text cannot be converted to the number that Append takes. The string remains
             // the caller's, so it is freed here after the call, with the result already saved.
             V_BSTR(&text) = SysAllocString(L"abc");
             DISPPARAMS params{&text, nullptr, 1, 0};
             const HRESULT hr = listDispatch->Invoke(append, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                                     nullptr, nullptr, nullptr);
             VariantClear(&text);
             return hr;
         },
         DISP_E_TYPEMISMATCH},
        {"type information past the one there is", button.Get(), IID_IDispatch,
         [&] {
             ComPtr<ITypeInfo> info;
             // Index 0 is the only type information an IDispatch object offers, so 1 is out of
             // range.
             return button->GetTypeInfo(1, LOCALE_USER_DEFAULT, info.Put());
         },
         DISP_E_BADINDEX},
        {"an aggregating creation", zanFactory.Get(), IID_IClassFactory,
         [&] {
             ComPtr<IUnknown> object;
             // Any non-null outer object asks for aggregation, and the list merely serves as one.
             // Asking for IID_IUnknown, as aggregation requires, leaves the outer object as the
             // only ground for refusal.
             return zanFactory->CreateInstance(list.Get(), IID_IUnknown, reinterpret_cast<void**>(object.Put()));
         },
         CLASS_E_NOAGGREGATION},
        {"a creation for an interface the class lacks", hubkitFactory.Get(), IID_IClassFactory,
         [&] {
             ComPtr<IUnknown> object;
             // No outer object is passed, so the request can fail only over the interface.
             return hubkitFactory->CreateInstance(nullptr, kMadeUp, reinterpret_cast<void**>(object.Put()));
         },
         E_NOINTERFACE},
        {"a world hook without a world", hook.Get(), __uuidof(IHubkitWorld), [&] { return hook->UseWorld(nullptr); },
         E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rule binds only interfaces that are vouched for, so this is confirmed first; a row
        // with an unsupported interface would prove nothing.
        ASSERT_EQ(ComPtr<IUnknown>(c.Callee).As<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(c.Iid), S_OK);
        // The old error is planted anew for each case, directly before the call, because the check
        // below takes it off the thread again.
        LeaveStaleErrorInfo();
        EXPECT_EQ(c.Call(), c.Expected);
        // Nothing at all may be left: neither the planted error nor a new one, as these failures
        // are expected to set none.
        const auto left = TakeErrorInfo();
        EXPECT_FALSE(left) << "left on the thread: " << left->Description;
    }
}

}  // namespace
