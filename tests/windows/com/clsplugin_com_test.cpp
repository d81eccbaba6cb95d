// clsPlugin as the host and Automation clients reach it: made by Zan.dll's
// class factory, with Hubkit.dll registered in the prefix as the framework
// whose HostServices and UndoStack the creation needs; called through IPlug's
// vtable and late bound through _clsPlugin. No test calls SetHost, so every
// process's apartment holds only what creation put there.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Zan.h"
#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"
#include "platform/os_win.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace {

using zan::com::Bstr;
using zan::com::ComPtr;
using zan::testing::ZanModule;

// The low word holds the error number, 0x5B = 5 * 16 + 11 = 91. The literal is too large for the
// signed 32-bit HRESULT, so it takes a cast.
constexpr HRESULT kObjectNotSet = static_cast<HRESULT>(0x800A005B);  // run-time error 91

// The apartment, Hubkit.dll registered as an installer does, and Zan.dll,
// all kept until the process ends as in the host: the plug-in's state of the
// apartment holds framework objects that must not outlive Hubkit.dll.
class PluginApartment : public ::testing::Environment {
public:
    // The order matters: COM must be up and the framework registered before a plug-in is created.
    // A failed ASSERT leaves SetUp at once with zan still null; googletest then runs no tests, so
    // none follows the null pointer.
    void SetUp() override {
        // S_OK alone is accepted: S_FALSE would mean that the thread had already been initialised
        // by someone else.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        ASSERT_EQ(zan::testing::RegisterServerAt(HUBKIT_DLL), S_OK);
        // Never deleted, and there is no TearDown or CoUninitialize to match, because the module
        // has to stay for as long as the process does.
        zan = new ZanModule;
    }

    // Static, so that fixtures reach the module without the environment object. Null until SetUp
    // has run, hence not to be used from static initialisers.
    static inline ZanModule* zan = nullptr;
};

// The variable exists for its initialiser: it registers the environment during static
// initialisation, ahead of the test run. Googletest owns the object and deletes it itself.
const auto* const apartment = ::testing::AddGlobalTestEnvironment(new PluginApartment);

// The object's current reference count, left as it was.
ULONG References(IUnknown* object) {
    // COM offers no way to read the count, but Release returns what is left: at a count of 1,
    // AddRef makes it 2 and Release answers 1. Such counts are for tests, and here they are
    // compared with each other, not with a fixed number.
    object->AddRef();
    return object->Release();
}

// One late-bound call by name, as a client without our headers makes it;
// `args` in declaration order. Owns the result and the exception's texts.
class LateCall {
public:
    // Looks the name up, then invokes the id. When the lookup fails, Hr keeps that error, such as
    // DISP_E_UNKNOWNNAME, and nothing is invoked, so a test of Hr covers both steps.
    LateCall(IDispatch* object, const wchar_t* name, WORD flags, std::vector<VARIANT> args = {}) {
        // Must come before the early return below: the destructor clears Result on every path, and
        // clearing an uninitialised VARIANT is undefined.
        VariantInit(&Result);
        // GetIDsOfNames takes its names as pointers to non-const text, though it has no business
        // writing to them.
        auto* names = const_cast<LPOLESTR>(name);
        DISPID id = 0;
        Hr = object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(Hr)) return;
        // Invoke expects the last argument first: {Index, Button, Shift} is passed as {Shift,
        // Button, Index}. The VARIANTs are copied bitwise and not cleared here, so whatever they
        // point to stays the caller's and must outlive the call.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // A property put has to name its new value with DISPID_PROPERTYPUT. For a put the call
        // thus carries one named argument and no place for a result; a get or method has no named
        // arguments and fills Result.
        DISPID put = DISPID_PROPERTYPUT;
        const bool isPut = flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), isPut ? &put : nullptr, static_cast<UINT>(reversed.size()), isPut ? 1u : 0u};
        Hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, isPut ? nullptr : &Result, &Exception,
                            nullptr);
    }
    // A copy would hold the same BSTRs, and both destructors would free them.
    LateCall(const LateCall&) = delete;
    LateCall& operator=(const LateCall&) = delete;
    // Safe to run after a failed lookup too: Result is then VT_EMPTY and the three strings are
    // null, which SysFreeString accepts.
    ~LateCall() {
        VariantClear(&Result);
        SysFreeString(Exception.bstrSource);
        SysFreeString(Exception.bstrDescription);
        SysFreeString(Exception.bstrHelpFile);
    }

    HRESULT Hr = E_FAIL;
    VARIANT Result;
    EXCEPINFO Exception{};
};

// A VT_I4 owns nothing, so the caller need not clear it.
VARIANT Long(LONG value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// An argument passed by reference: the callee reads and may write `value`.
VARIANT ByRef(VARTYPE type, void* value) {
    // The type must match what `value` points to, VT_I2 for a short or VT_R4 for a float, since
    // the void pointer hides a mismatch from the compiler.
    VARIANT v;
    V_VT(&v) = VT_BYREF | type;
    V_BYREF(&v) = value;
    return v;
}

class ClsPluginCom : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure
    // the test is marked failed but goes on with whatever pointer came back.
    template <class Itf>
    static ComPtr<Itf> NewPlugin() {
        ComPtr<Itf> plugin;
        EXPECT_EQ(PluginApartment::zan->Create(CLSID_clsPlugin, __uuidof(Itf), reinterpret_cast<void**>(plugin.Put())),
                  S_OK);
        return plugin;
    }

    // Googletest builds the fixture anew for each test, so a test starts with its own object.
    // `late` is made from `plug` and has to stay declared after it. It goes through _clsPlugin
    // because IPlug's own IDispatch knows different names.
    ComPtr<IPlug> plug = NewPlugin<IPlug>();
    ComPtr<IDispatch> late = plug.As<_clsPlugin>().As<IDispatch>();
};

TEST_F(ClsPluginCom, AnswersItsInterfacesWithOneIdentityAndNoOthers) {
    ASSERT_TRUE(plug && late);
    // The temporary's reference is gone after this line; `plug` keeps the object alive, so the
    // pointer stays good for comparing.
    IUnknown* identity = plug.As<IUnknown>().Get();
    struct Case {
        const char* Name;
        IID Iid;
        HRESULT Expected;
    };
    for (const Case& c :
         {Case{"IUnknown", IID_IUnknown, S_OK}, Case{"IDispatch", IID_IDispatch, S_OK}, Case{"IPlug", IID_IPlug, S_OK},
          Case{"_clsPlugin", IID__clsPlugin, S_OK}, Case{"ISupportErrorInfo", IID_ISupportErrorInfo, S_OK},
          Case{"IClassFactory", IID_IClassFactory, E_NOINTERFACE}, Case{"_BiLinkList", IID__BiLinkList, E_NOINTERFACE},
          Case{"ActionUndoRedo", IID_ActionUndoRedo, E_NOINTERFACE}, Case{"IPersist", IID_IPersist, E_NOINTERFACE}}) {
        SCOPED_TRACE(c.Name);
        // Starts as a non-null dummy, so that a refusal which forgets to set the pointer to null
        // shows. It must never be called or released, which is why refused interfaces skip the
        // rest of the loop.
        IUnknown* answer = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(plug->QueryInterface(c.Iid, reinterpret_cast<void**>(&answer)), c.Expected);
        if (c.Expected != S_OK) {
            EXPECT_EQ(answer, nullptr);
            continue;
        }
        // A successful QueryInterface hands out a reference; `held` takes charge of it until the
        // end of the iteration.
        auto held = ComPtr<IUnknown>::Adopt(answer);
        EXPECT_TRUE(zan::com::SameObject(answer, identity));
    }
    auto errors = plug.As<ISupportErrorInfo>();
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IPlug), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID__clsPlugin), S_OK);
}

TEST_F(ClsPluginCom, IDispatchIsTheDefaultInterface) {
    // A late-bound client gets _clsPlugin's names, not IPlug's.
    auto dispatch = plug.As<IDispatch>();
    // Asking the object for IDispatch leads to the default interface, where the members carry the
    // prefix IPlug_; the bare name is unknown there. The same bare name works below through the
    // IDispatch part of IPlug itself.
    EXPECT_EQ(LateCall(dispatch.Get(), L"IPlug_PluginType", DISPATCH_PROPERTYGET).Hr, S_OK);
    EXPECT_EQ(LateCall(dispatch.Get(), L"PluginType", DISPATCH_PROPERTYGET).Hr, DISP_E_UNKNOWNNAME);
    // IPlug's own IDispatch goes by the framework's library.
    const LateCall viaPlug(plug.Get(), L"PluginType", DISPATCH_PROPERTYGET);
    // Fatal, because the VARIANT's value means something only after a successful call.
    ASSERT_EQ(viaPlug.Hr, S_OK);
    EXPECT_EQ(V_I4(&viaPlug.Result), 2);
}

// A property get or result of IPlug read as a LONG; the out value starts
// as a sentinel, so a member that writes nothing shows.
template <class T>
std::function<HRESULT(IPlug*, LONG*)> Read(HRESULT (STDMETHODCALLTYPE IPlug::*get)(T*)) {
    // The getter's own type T receives the value before it is widened to LONG, so a 16-bit
    // VARIANT_BOOL is not written into a larger variable. The sentinel -7 differs from the
    // expected answers and from VARIANT_TRUE, which is -1.
    return [get](IPlug* plugin, LONG* out) {
        T value = static_cast<T>(-7);
        const HRESULT hr = (plugin->*get)(&value);
        *out = static_cast<LONG>(value);
        return hr;
    };
}

TEST_F(ClsPluginCom, FixedAnswersThroughIPlug) {
    struct Case {
        const char* Name;
        std::function<HRESULT(IPlug*, LONG*)> Get;
        LONG Expected;
    };
    // Import and Export are methods, but their single out parameter gives them the shape of a
    // getter, so Read serves them as well.
    const Case cases[] = {
        {"PluginType", Read(&IPlug::get_PluginType), 2},
        {"CompatibleVantorVersion", Read(&IPlug::get_CompatibleVantorVersion), 0},
        {"PluginActive", Read(&IPlug::get_PluginActive), VARIANT_FALSE},
        {"CanImport", Read(&IPlug::get_CanImport), VARIANT_FALSE},
        {"CanExport", Read(&IPlug::get_CanExport), VARIANT_FALSE},
        {"Import", Read(&IPlug::Import), 0},
        {"Export", Read(&IPlug::Export), 0},
    };
    for (const Case& c : cases) {
        LONG value = 0;
        EXPECT_EQ(c.Get(plug.Get(), &value), S_OK) << c.Name;
        EXPECT_EQ(value, c.Expected) << c.Name;
    }
}

TEST_F(ClsPluginCom, FixedAnswersThroughLateBinding) {
    struct Case {
        const wchar_t* Name;
        VARTYPE Type;
        LONG Expected;
    };
    for (const Case& c : {Case{L"IPlug_PluginType", VT_I4, 2}, Case{L"IPlug_CompatibleVantorVersion", VT_I4, 0},
                          Case{L"IPlug_PluginActive", VT_BOOL, VARIANT_FALSE}}) {
        SCOPED_TRACE(zan::platform::Utf16ToUtf8(c.Name));
        const LateCall call(late.Get(), c.Name, DISPATCH_PROPERTYGET);
        ASSERT_EQ(call.Hr, S_OK);
        EXPECT_EQ(V_VT(&call.Result), c.Type);
        // The member read must follow the type: a VT_BOOL fills 16 bits of the union, and reading
        // it as a LONG would take in bytes that nobody set.
        EXPECT_EQ(c.Type == VT_BOOL ? V_BOOL(&call.Result) : V_I4(&call.Result), c.Expected);
    }
}

TEST_F(ClsPluginCom, CaptionAndMenuEntryAreEmptyBeforeSetHost) {
    // Both start with a text, so a getter that returns S_OK without writing does not pass for an
    // empty answer.
    Bstr caption{"unset"};
    Bstr entry{"unset"};
    ASSERT_EQ(plug->get_Caption(caption.Put()), S_OK);
    ASSERT_EQ(plug->get_ViewMenuEntry(entry.Put()), S_OK);
    EXPECT_EQ(caption.Utf8(), "");
    EXPECT_EQ(entry.Utf8(), "");
    const LateCall call(late.Get(), L"IPlug_Caption", DISPATCH_PROPERTYGET);
    ASSERT_EQ(call.Hr, S_OK);
    EXPECT_EQ(V_VT(&call.Result), VT_BSTR);
    EXPECT_EQ(zan::com::FromBstr(V_BSTR(&call.Result)), "");
}

TEST_F(ClsPluginCom, EachObjectKeepsItsOwnThreeToolbarValues) {
    struct Value {
        const char* Name;
        HRESULT (STDMETHODCALLTYPE IPlug::*Get)(LONG*);
        HRESULT (STDMETHODCALLTYPE IPlug::*Put)(LONG);
    };
    const Value values[] = {
        {"ToolbarPluginRank", &IPlug::get_ToolbarPluginRank, &IPlug::put_ToolbarPluginRank},
        {"CoolbarIndex", &IPlug::get_CoolbarIndex, &IPlug::put_CoolbarIndex},
        {"CoolbarBandIndex", &IPlug::get_CoolbarBandIndex, &IPlug::put_CoolbarBandIndex},
    };
    // The second object lives alongside the first, so values kept per apartment instead of per
    // object would collide.
    auto other = NewPlugin<IPlug>();
    const auto read = [](IPlug* plugin, const Value& v) {
        LONG value = -7;
        EXPECT_EQ((plugin->*v.Get)(&value), S_OK) << v.Name;
        return value;
    };
    for (const Value& v : values) {
        EXPECT_EQ(read(plug.Get(), v), 0) << v.Name << " starts at 0";
        EXPECT_EQ(read(other.Get(), v), 0) << v.Name << " starts at 0";
    }
    // All three put before any is read back, so that one field standing in
    // for another shows.
    LONG next = 10;
    // The first object gets 10, 11 and 12, the second -10, -11 and -12. With six different
    // numbers, a mixed-up field or a shared one cannot read back right.
    for (const Value& v : values) {
        EXPECT_EQ((plug.Get()->*v.Put)(next), S_OK);
        EXPECT_EQ((other.Get()->*v.Put)(-next), S_OK);
        ++next;
    }
    // Counts again from the same start and in the same order as the puts, so each value meets its
    // own number.
    next = 10;
    for (const Value& v : values) {
        EXPECT_EQ(read(plug.Get(), v), next) << v.Name;
        EXPECT_EQ(read(other.Get(), v), -next) << v.Name << " of the second object";
        ++next;
    }
}

// Writes through one object and reads through the other, in both directions. No starting value is
// asserted, because the index belongs to the apartment and need not be fresh when the test begins.
TEST_F(ClsPluginCom, PluginIndexIsSharedByTheApartmentsObjects) {
    auto other = NewPlugin<IPlug>();
    ASSERT_EQ(plug->put_MyPluginIndex(42), S_OK);
    LONG index = 0;
    ASSERT_EQ(other->get_MyPluginIndex(&index), S_OK);
    EXPECT_EQ(index, 42);

    // The same field behind _clsPlugin's IPlug_MyPluginIndex.
    auto otherLate = other.As<_clsPlugin>().As<IDispatch>();
    // Put late bound by the second object and read through the first one's vtable, then late
    // bound: a separate copy behind either interface would still show 42.
    ASSERT_EQ(LateCall(otherLate.Get(), L"IPlug_MyPluginIndex", DISPATCH_PROPERTYPUT, {Long(-3)}).Hr, S_OK);
    ASSERT_EQ(plug->get_MyPluginIndex(&index), S_OK);
    EXPECT_EQ(index, -3);
    const LateCall call(late.Get(), L"IPlug_MyPluginIndex", DISPATCH_PROPERTYGET);
    ASSERT_EQ(call.Hr, S_OK);
    EXPECT_EQ(V_VT(&call.Result), VT_I4);
    EXPECT_EQ(V_I4(&call.Result), -3);
}

// The by-reference arguments of a mouse notification.
struct MouseArguments {
    // All five values differ, so swapped or cleared arguments show. 4.5 and -1 are exact as
    // floats, which lets the comparison be exact too.
    short Index = 1;
    short Button = 2;
    short Shift = 3;
    float X = 4.5f;
    float Y = -1.0f;

    bool operator==(const MouseArguments&) const = default;
};

TEST_F(ClsPluginCom, MouseNotificationsAnswerFalseAndLeaveTheirArguments) {
    using Notification = HRESULT (STDMETHODCALLTYPE IPlug::*)(short*, short*, short*, float*, float*, VARIANT_BOOL*);
    struct Case {
        const wchar_t* Name;
        Notification ThroughVtable;
    };
    const Case cases[] = {
        {L"IPlug_ViewPortMouseUp", &IPlug::ViewPortMouseUp},
        {L"IPlug_ViewPortMouseDown", &IPlug::ViewPortMouseDown},
        {L"IPlug_ViewPortMouseMove", &IPlug::ViewPortMouseMove},
    };
    const MouseArguments original;
    for (const Case& c : cases) {
        SCOPED_TRACE(zan::platform::Utf16ToUtf8(c.Name));
        MouseArguments a;
        // Starts as the opposite of the expected answer, so a member that leaves it unwritten
        // fails.
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ((plug.Get()->*c.ThroughVtable)(&a.Index, &a.Button, &a.Shift, &a.X, &a.Y, &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_FALSE);
        EXPECT_TRUE(a == original);

        // Five arguments, not six: the trailing VARIANT_BOOL of the vtable signature is the return
        // value, which a late-bound call delivers in Result.
        const LateCall call(late.Get(), c.Name, DISPATCH_METHOD,
                            {ByRef(VT_I2, &a.Index), ByRef(VT_I2, &a.Button), ByRef(VT_I2, &a.Shift),
                             ByRef(VT_R4, &a.X), ByRef(VT_R4, &a.Y)});
        ASSERT_EQ(call.Hr, S_OK);
        EXPECT_EQ(V_VT(&call.Result), VT_BOOL);
        EXPECT_EQ(V_BOOL(&call.Result), VARIANT_FALSE);
        EXPECT_TRUE(a == original) << "late bound";
    }
}

TEST_F(ClsPluginCom, SetPlugParentKeepsNoReference) {
    ComPtr<IDispatch> parent;
    // Any object with an IDispatch would do as the parent; this one comes from the same class
    // factory.
    ASSERT_EQ(PluginApartment::zan->Create(CLSID_BiLinkList, IID_IDispatch, reinterpret_cast<void**>(parent.Put())),
              S_OK);
    const ULONG before = References(parent.Get());

    // A plain copy of the pointer without a reference of its own. If the callee released or
    // replaced what it finds here, it would be spending the reference that `parent` holds.
    IDispatch* slot = parent.Get();
    EXPECT_EQ(plug->SetPlugParent(&slot), S_OK);
    EXPECT_EQ(slot, parent.Get()) << "the caller's reference stays in place";
    EXPECT_EQ(References(parent.Get()), before);

    EXPECT_EQ(LateCall(late.Get(), L"IPlug_SetPlugParent", DISPATCH_METHOD, {ByRef(VT_DISPATCH, &slot)}).Hr, S_OK);
    EXPECT_EQ(slot, parent.Get());
    EXPECT_EQ(References(parent.Get()), before) << "late bound";

    // Nothing was taken, so nothing may be given back: a Release here would drop the count below
    // `before`.
    EXPECT_EQ(plug->ResetPlugParent(), S_OK);
    EXPECT_EQ(References(parent.Get()), before);
}

// Undo and redo with an empty stack fail towards the host with error 91, its
// source the one-line trail of the routine.
struct EmptyStackCase {
    // Serves twice: as the name for the late-bound call and as the end of the expected error
    // source.
    const wchar_t* Routine;
    HRESULT (STDMETHODCALLTYPE IPlug::*ThroughIPlug)();
    HRESULT (STDMETHODCALLTYPE _clsPlugin::*ThroughDefault)();
};

// Googletest finds this by argument-dependent lookup and prints the routine's name for a failing
// case instead of the struct's raw bytes.
void PrintTo(const EmptyStackCase& c, std::ostream* out) { *out << zan::platform::Utf16ToUtf8(c.Routine); }

// ClsPluginCom brings the plug-in and WithParamInterface brings GetParam. Three tests over two
// routines make six runs.
class ClsPluginEmptyStack : public ClsPluginCom, public ::testing::WithParamInterface<EmptyStackCase> {
protected:
    static std::string Trail() {
        return "Vantor Plugin - Meshpatch.clsPlugin." + zan::platform::Utf16ToUtf8(GetParam().Routine);
    }

    // The ASSERT leaves just this helper, not the calling test, so callers make it their last
    // step.
    static void ExpectErrorInfo(REFIID iid) {
        const auto info = zan::testing::TakeErrorInfo();
        ASSERT_TRUE(info) << "no error information";
        EXPECT_EQ(info->Source, Trail());
        EXPECT_EQ(info->Description, "Object variable or With block variable not set");
        EXPECT_TRUE(IsEqualGUID(info->Guid, iid)) << "names the interface called";
    }
};

TEST_P(ClsPluginEmptyStack, ThroughIPlugFailsWithErrorInformation) {
    // Clears the thread's error object first, so that what is read afterwards stems from this call
    // and not from an earlier failure.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ((plug.Get()->*GetParam().ThroughIPlug)(), kObjectNotSet);
    ExpectErrorInfo(IID_IPlug);
}

TEST_P(ClsPluginEmptyStack, ThroughTheDefaultInterfaceFailsWithErrorInformation) {
    // Same object, other interface: the error information has to name _clsPlugin this time, which
    // the check of the GUID tells apart from the test above.
    auto plugin = plug.As<_clsPlugin>();
    SetErrorInfo(0, nullptr);
    EXPECT_EQ((plugin.Get()->*GetParam().ThroughDefault)(), kObjectNotSet);
    ExpectErrorInfo(IID__clsPlugin);
}

TEST_P(ClsPluginEmptyStack, LateBoundFailsAsAnException) {
    const LateCall call(late.Get(), GetParam().Routine, DISPATCH_METHOD);
    // Invoke reports a failing member as DISP_E_EXCEPTION; the member's own HRESULT moves to scode
    // and its texts to the EXCEPINFO, so the thread's error object is not consulted here.
    EXPECT_EQ(call.Hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.Exception.scode, kObjectNotSet);
    EXPECT_EQ(zan::com::FromBstr(call.Exception.bstrSource), Trail());
    EXPECT_EQ(zan::com::FromBstr(call.Exception.bstrDescription), "Object variable or With block variable not set");
}

// substr(6) drops the six characters of "IPlug_", so "IPlug_Undo" gives a test name ending in
// "Undo". A routine without that prefix would lose part of its own name.
INSTANTIATE_TEST_SUITE_P(UndoAndRedo, ClsPluginEmptyStack,
                         ::testing::Values(EmptyStackCase{L"IPlug_Undo", &IPlug::Undo, &_clsPlugin::IPlug_Undo},
                                           EmptyStackCase{L"IPlug_Redo", &IPlug::Redo, &_clsPlugin::IPlug_Redo}),
                         [](const auto& info) { return zan::platform::Utf16ToUtf8(info.param.Routine).substr(6); });

}  // namespace
