// What a script or a host can do wrong with Zan.dll's objects: late-bound
// calls through IDispatch with unknown names and DISPIDs, the wrong number or
// kind of arguments, named arguments; vtable calls with null pointers;
// QueryInterface for nothing or for strangers; and calls on the plug-in's
// pieces after the host let the plug-in go. Each answers its code and
// nothing crashes.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZanControls.h"
#include "platform/com/bstr.hpp"
#include "platform/os_win.hpp"
#include "tests/windows/com/com_surface.hpp"

namespace {

using zan::com::ComPtr;
using namespace zan::testing;

// Builds the HRESULT that carries a Visual Basic runtime error: the number goes into the low 16
// bits, so 9 gives 0x800A0009 and 13 gives 0x800A000D. It must stay below 0x10000, or the bitwise
// or would reach into the facility bits.
constexpr HRESULT RuntimeError(int number) { return static_cast<HRESULT>(0x800A0000u | number); }

// Arguments, made afresh for each call and cleared after it.
VARIANT Kind(VARTYPE type) {
    // Sets only the type tag, so the result is complete as it stands just for types without a
    // value, VT_EMPTY and VT_NULL. For other types the caller has to fill in the value next, as
    // Long, Double and Text do.
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = type;
    return v;
}
VARIANT Long(LONG value) {
    VARIANT v = Kind(VT_I4);
    V_I4(&v) = value;
    return v;
}
VARIANT Double(double value) {
    VARIANT v = Kind(VT_R8);
    V_R8(&v) = value;
    return v;
}
VARIANT Text(const wchar_t* value) {
    VARIANT v = Kind(VT_BSTR);
    // The variant owns this copy of the text; VariantClear frees it because the tag is VT_BSTR.
    V_BSTR(&v) = SysAllocString(value);
    return v;
}
VARIANT Object(IDispatch* object) {
    VARIANT v;
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = object;
    // VariantClear releases a VT_DISPATCH variant's object, so the variant needs a reference of
    // its own. Without this one, clearing the argument would give up the reference held by the
    // fixture. The object must not be null.
    object->AddRef();
    return v;
}
template <class T>
VARIANT ByRef(VARTYPE type, T* value) {
    VARIANT v;
    // VT_BYREF makes the variant a borrower: VariantClear leaves what it points to alone, so the
    // storage must outlive the call. The compiler does not check that the type tag fits T; the two
    // have to be kept in step by hand.
    V_VT(&v) = VT_BYREF | type;
    V_BYREF(&v) = value;
    return v;
}

// Storage that by-reference arguments point to.
struct Referents {
    // The value matters as well as the type: passed by reference as an index to Item, 5 lies past
    // the single button, and that row expects runtime error 9 and not a type error.
    LONG Long = 5;
    short Short = 1;
    // Stays null, so a VT_BYREF | VT_DISPATCH argument has a valid slot with no object in it. That
    // differs from a null slot, which the vtable test passes to SetHost and expects to be refused.
    IDispatch* Object = nullptr;
};

// Stands for an object in the case tables; the fixture's Object turns it into a pointer and
// TargetName into text for failure messages. A new value needs a branch in both, and a place in
// the list of the malformed-call test.
enum class Target { List, Plugin, Toolbar, Buttons, Button };

const char* TargetName(Target target) {
    switch (target) {
        case Target::List: return "_BiLinkList";
        case Target::Plugin: return "_clsPlugin";
        case Target::Toolbar: return "IToolbar";
        case Target::Buttons: return "IButtons";
        case Target::Button: return "IButton";
    }
    return "?";
}

// Expected to belong to no member of the objects it is tried on. The malformed-call test also
// relies on this, to show that the frame of a call is judged before its DISPID.
constexpr DISPID kUnknownId = 0x12345;
constexpr IID kMadeUp{0x1d0c5e11, 0x7a2b, 0x4c3d, {0x9e, 0x8f, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65}};
// Fills the Id column of rows that give a member name. The loop does not read Id when Member is
// set, so this value never reaches Invoke.
constexpr DISPID kByName = DISPID_UNKNOWN;

// Rows are filled by position, so the order of the fields is part of the table's format. New
// fields belong at the end with a default, or the existing rows shift.
struct DispatchCase {
    Target On;
    const wchar_t* Member;  // looked up by name, or Id is used
    DISPID Id;
    WORD Flags;
    // A function and not a finished list, so that strings and object references are created only
    // when the row runs, and by-reference arguments can point into that row's own Referents.
    std::function<std::vector<VARIANT>(Referents&)> Args;  // in declaration order
    std::vector<DISPID> Named;                             // of the last arguments, first named first
    HRESULT Expected;
    // Empty means the index is not checked, which is not the same as expecting 0. Counting from
    // the last argument follows from the reversed array that Invoke receives.
    std::optional<UINT> ArgError = std::nullopt;  // the argument Invoke blames, counted from the last
    // Compared only when Invoke really answers DISP_E_EXCEPTION; in other rows the S_OK just holds
    // the position. Null shows the difference: Append answers DISP_E_TYPEMISMATCH itself, while
    // Item answers DISP_E_EXCEPTION with runtime error 13 in here.
    HRESULT Exception = S_OK;                     // the scode of a DISP_E_EXCEPTION
    std::string What = {};
};

std::vector<VARIANT> None(Referents&) { return {}; }

// The members are initialised in the order they are declared, and later ones are obtained from
// earlier ones: the toolbar from the plug-in, the buttons and the button from the toolbar. They
// are destroyed in reverse, so the world goes last. Reordering them would use pointers before they
// are set.
class ComMisuse : public ::testing::Test {
protected:
    // Returns a borrowed pointer, without AddRef, so callers must not release it. Inside the
    // fixture and its tests this name hides the free function that makes an object argument, which
    // is why the table's lambdas write ::Object.
    IDispatch* Object(Target target) {
        switch (target) {
            case Target::List: return list.Get();
            case Target::Plugin: return plugin.Get();
            case Target::Toolbar: return toolbar.Get();
            case Target::Buttons: return buttons.Get();
            case Target::Button: return button.Get();
        }
        return nullptr;
    }

    SharedWorld world;
    ComPtr<IDispatch> list = NewList().As<IDispatch>();
    ComPtr<IPlug> plug = NewPlugin();
    // A second counted pointer to the plug-in, beside plug. Letting the plug-in go therefore takes
    // a Reset of both.
    ComPtr<IDispatch> plugin = plug.As<_clsPlugin>().As<IDispatch>();
    ComPtr<IDispatch> toolbar = ToolbarOf(plug.Get());
    ComPtr<IDispatch> buttons = ButtonsOf(toolbar.Get());
    ComPtr<IDispatch> button = FirstButtonOf(toolbar.Get());
};

// Each row is one Invoke, and the rows run from top to bottom on the same objects. Whatever a
// succeeding row changes, such as an Append, stays for the rows after it, so a new row should not
// count on a fresh object.
TEST_F(ComMisuse, LateBoundCallsAnswerTheirDispatchCodes) {
    // The conversion rows turn on ranges: 1e20 exceeds the largest LONG, 2147483647, and 70000
    // exceeds the largest short, 32767, so both expect DISP_E_OVERFLOW. Item reports its own index
    // of 1e10 as an exception with runtime error 6 instead.
    const WORD M = DISPATCH_METHOD;
    const WORD Get = DISPATCH_PROPERTYGET;
    const WORD Put = DISPATCH_PROPERTYPUT;
    // In a property put the new value travels as an argument named by this DISPID. Rows that leave
    // the name out, or give 3 in its place, expect DISP_E_PARAMNOTFOUND.
    const DISPID kPut = DISPID_PROPERTYPUT;
    // One case a line.
    // clang-format off
    const std::vector<DispatchCase> cases{
        // _BiLinkList
        {Target::List, nullptr, kUnknownId, M, None, {}, DISP_E_MEMBERNOTFOUND, {}, S_OK, "unknown DISPID"},
        {Target::List, L"Append", kByName, M, None, {}, DISP_E_BADPARAMCOUNT, {}, S_OK, "no argument"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Long(1), Long(2)}; }, {},
         DISP_E_BADPARAMCOUNT, {}, S_OK, "two arguments"},
        {Target::List, L"SetCurrToFirst", kByName, M, [](Referents&) { return std::vector{Long(1)}; }, {},
         DISP_E_BADPARAMCOUNT, {}, S_OK, "an argument for none"},
        {Target::List, L"Count", kByName, Get, [](Referents&) { return std::vector{Long(1)}; }, {},
         DISP_E_NOTACOLLECTION, {}, S_OK, "an index to a number"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Text(L"abc")}; }, {},
         DISP_E_TYPEMISMATCH, {}, S_OK, "text that is no number"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Double(1e20)}; }, {},
         DISP_E_OVERFLOW, {}, S_OK, "a number beyond a long"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Kind(VT_NULL)}; }, {},
         DISP_E_TYPEMISMATCH, {}, S_OK, "Null"},
        {Target::List, L"Append", kByName, M, [this](Referents&) { return std::vector{::Object(list.Get())}; }, {},
         DISP_E_TYPEMISMATCH, {}, S_OK, "an object without a value"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Text(L"42")}; }, {}, S_OK, {},
         S_OK, "text of a number is converted"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Kind(VT_EMPTY)}; }, {}, S_OK, {},
         S_OK, "Empty is converted"},
        {Target::List, L"Append", kByName, M, [](Referents& r) { return std::vector{ByRef(VT_I4, &r.Long)}; }, {},
         S_OK, {}, S_OK, "by reference where by value is declared"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Long(3)}; }, {0}, S_OK, {},
         S_OK, "named by its parameter's DISPID"},
        {Target::List, L"Append", kByName, M, [](Referents&) { return std::vector{Long(3)}; }, {7},
         DISP_E_PARAMNOTFOUND, 0u, S_OK, "named by an unknown DISPID"},
        {Target::List, L"Count", kByName, Put, [](Referents&) { return std::vector{Long(3)}; }, {},
         DISP_E_PARAMNOTFOUND, {}, S_OK, "a put without DISPID_PROPERTYPUT"},
        {Target::List, L"Count", kByName, Put, [](Referents&) { return std::vector{Text(L"x")}; }, {kPut},
         DISP_E_TYPEMISMATCH, {}, S_OK, "a put of the wrong type"},
        {Target::List, L"Append", kByName, Get, [](Referents&) { return std::vector{Long(3)}; }, {},
         DISP_E_MEMBERNOTFOUND, {}, S_OK, "a method called as a property"},
        {Target::List, L"IsCurrentZero", kByName, Put, [](Referents&) { return std::vector{Long(3)}; }, {kPut},
         DISP_E_MEMBERNOTFOUND, {}, S_OK, "a put of a method"},
        {Target::List, L"Count", kByName, M | Get, None, {}, S_OK, {}, S_OK, "a get as Visual Basic makes it"},
        // _clsPlugin
        {Target::Plugin, nullptr, 0x60030069, M, None, {}, DISP_E_MEMBERNOTFOUND, {}, S_OK,
         "IPlug's DISPID of SetHost"},
        {Target::Plugin, L"IPlug_ViewPortClick", kByName, M, [](Referents&) { return std::vector{Long(1)}; }, {},
         S_OK, {}, S_OK, "by value where by reference is declared"},
        {Target::Plugin, L"IPlug_ViewPortClick", kByName, M,
         [](Referents& r) { return std::vector{ByRef(VT_I4, &r.Long)}; }, {}, DISP_E_TYPEMISMATCH, {}, S_OK,
         "by reference to the wrong type"},
        {Target::Plugin, L"IPlug_ViewPortClick", kByName, M, [](Referents&) { return std::vector{Text(L"x")}; },
         {}, DISP_E_TYPEMISMATCH, {}, S_OK, "text for a short"},
        {Target::Plugin, L"IPlug_ViewPortPaint", kByName, M,
         [](Referents&) { return std::vector{Long(70000), Long(0)}; }, {}, DISP_E_OVERFLOW, {}, S_OK,
         "a long for a short"},
        {Target::Plugin, L"IPlug_ViewPortMouseUp", kByName, M,
         [](Referents& r) { return std::vector{ByRef(VT_I2, &r.Short), ByRef(VT_I2, &r.Short)}; }, {},
         DISP_E_BADPARAMCOUNT, {}, S_OK, "two of five arguments"},
        {Target::Plugin, L"IPlug_SetHost", kByName, M, [](Referents&) { return std::vector{Long(5)}; }, {},
         DISP_E_TYPEMISMATCH, {}, S_OK, "a number for the host"},
        {Target::Plugin, L"IPlug_SetHost", kByName, M,
         [](Referents& r) { return std::vector{ByRef(VT_DISPATCH, &r.Object)}; }, {}, S_OK, {}, S_OK,
         "a reference to no host"},
        {Target::Plugin, L"IPlug_SetRootGroup", kByName, M, [](Referents&) { return std::vector{Double(1e20)}; },
         {}, DISP_E_OVERFLOW, {}, S_OK, "a number beyond a long"},
        {Target::Plugin, L"IPlug_MyPluginIndex", kByName, Put, [](Referents&) { return std::vector{Long(1)}; },
         {3}, DISP_E_PARAMNOTFOUND, {}, S_OK, "a put named wrongly"},
        {Target::Plugin, L"IPlug_PluginType", kByName, Put, [](Referents&) { return std::vector{Long(1)}; },
         {kPut}, DISP_E_MEMBERNOTFOUND, {}, S_OK, "a put of a read-only property"},
        // The toolbar control, its buttons and its button
        {Target::Toolbar, nullptr, kUnknownId, Get, None, {}, DISP_E_MEMBERNOTFOUND, {}, S_OK, "unknown DISPID"},
        {Target::Toolbar, L"Buttons", kByName, Get, [](Referents&) { return std::vector{Long(1)}; }, {}, S_OK,
         {}, S_OK, "an index goes to the collection's Item"},
        {Target::Toolbar, L"Buttons", kByName, Get, [](Referents&) { return std::vector{Long(5)}; }, {},
         DISP_E_EXCEPTION, {}, RuntimeError(9), "an index past the collection"},
        {Target::Toolbar, L"hWnd", kByName, M, [](Referents&) { return std::vector{Long(1)}; }, {},
         DISP_E_MEMBERNOTFOUND, {}, S_OK, "a property called as a method"},
        {Target::Toolbar, L"hWnd", kByName, Put, [](Referents&) { return std::vector{Long(1)}; }, {kPut},
         DISP_E_MEMBERNOTFOUND, {}, S_OK, "a put of the window"},
        {Target::Buttons, L"Item", kByName, Get, None, {}, DISP_E_BADPARAMCOUNT, {}, S_OK, "no index"},
        {Target::Buttons, L"Item", kByName, Get, [](Referents&) { return std::vector{Long(0)}; }, {},
         DISP_E_EXCEPTION, {}, RuntimeError(9), "index 0"},
        {Target::Buttons, L"Item", kByName, Get, [](Referents&) { return std::vector{Long(2)}; }, {},
         DISP_E_EXCEPTION, {}, RuntimeError(9), "index past the last"},
        {Target::Buttons, L"Item", kByName, Get, [](Referents&) { return std::vector{Text(L"Nothing")}; }, {},
         DISP_E_EXCEPTION, {}, RuntimeError(9), "an unknown key"},
        {Target::Buttons, L"Item", kByName, Get, [](Referents&) { return std::vector{Kind(VT_NULL)}; }, {},
         DISP_E_EXCEPTION, {}, RuntimeError(13), "Null"},
        {Target::Buttons, L"Item", kByName, Get, [](Referents&) { return std::vector{Double(1e10)}; }, {},
         DISP_E_EXCEPTION, {}, RuntimeError(6), "an index beyond a short"},
        {Target::Buttons, L"Item", kByName, Get, [this](Referents&) { return std::vector{::Object(list.Get())}; },
         {}, DISP_E_EXCEPTION, {}, RuntimeError(13), "an object without a value"},
        {Target::Buttons, L"Item", kByName, Get, [](Referents& r) { return std::vector{ByRef(VT_I4, &r.Long)}; },
         {}, DISP_E_EXCEPTION, {}, RuntimeError(9), "an index by reference"},
        {Target::Buttons, L"Item", kByName, Get, [](Referents&) { return std::vector{Text(L"Meshpatch")}; }, {},
         S_OK, {}, S_OK, "the button's key"},
        {Target::Buttons, L"Count", kByName, Put, [](Referents&) { return std::vector{Long(1)}; }, {kPut},
         DISP_E_MEMBERNOTFOUND, {}, S_OK, "a put of the count"},
        {Target::Button, L"Key", kByName, Put, [this](Referents&) { return std::vector{::Object(list.Get())}; },
         {kPut}, DISP_E_TYPEMISMATCH, {}, S_OK, "an object for the key"},
        {Target::Button, L"Index", kByName, Put, [](Referents&) { return std::vector{Long(1)}; }, {kPut},
         DISP_E_MEMBERNOTFOUND, {}, S_OK, "a put of the index"},
        {Target::Button, L"ToolTipText", kByName, Get, [](Referents&) { return std::vector{Long(1)}; }, {},
         DISP_E_NOTACOLLECTION, {}, S_OK, "an index to a text"},
    };
    // clang-format on
    for (const DispatchCase& c : cases) {
        // Names the row in a failure message, as all rows share the same checks. A row by DISPID
        // has no member name, so the null pointer is kept away from the conversion.
        SCOPED_TRACE(std::string(TargetName(c.On)) + " " + (c.Member ? zan::platform::Utf16ToUtf8(c.Member) : "") +
                     ": " + c.What);
        IDispatch* object = Object(c.On);
        // The name is looked up on the object the row is about, so the table needs no DISPIDs
        // except where the number itself is being tested.
        const DISPID id = c.Member ? DispidOf(object, c.Member) : c.Id;
        // Made anew for each row and declared before the arguments that point into it. A member
        // that writes through a reference cannot change what a later row passes.
        Referents referents;
        std::vector<VARIANT> args = c.Args(referents);
        // DISPPARAMS wants the last argument first: the row's 70000, 0 is passed as 0, 70000. The
        // copy is bitwise and shares the strings and references with args, so only one of the two
        // vectors may be cleared.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // Not reversed: entry 0 names element 0 of the reversed array, which is the row's last
        // argument. The rows here name at most one argument.
        std::vector<DISPID> named = c.Named;
        DISPPARAMS params{reversed.data(), named.empty() ? nullptr : named.data(), static_cast<UINT>(reversed.size()),
                          static_cast<UINT>(named.size())};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        // A start value that no row expects, so an index that Invoke leaves unwritten cannot pass
        // for the expected 0.
        UINT argError = 0xFFFF;
        const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, c.Flags, &params, &result, &exception,
                                          &argError);
        // EXPECT and not ASSERT: after a mismatch the clean-up below still runs, and so do the
        // remaining rows.
        EXPECT_EQ(hr, c.Expected);
        if (c.ArgError) {
            EXPECT_EQ(argError, *c.ArgError);
        }
        if (hr == DISP_E_EXCEPTION) {
            EXPECT_EQ(exception.scode, c.Exception);
        }
        // Succeeding rows can hand back something owned, such as the button found by its key, and
        // the caller of Invoke has to release it.
        VariantClear(&result);
        // Clears the original vector only; the reversed one holds the same pointers and would free
        // them a second time.
        for (VARIANT& v : args) VariantClear(&v);
        // The caller owns the strings in EXCEPINFO. The structure starts zeroed and SysFreeString
        // accepts null, so rows without an exception need no separate path.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
}

// In the expected answers a parameter's DISPID is its position in the declaration, whatever the
// order asked: DC, Index gives 1, 0 for IPlug_ViewPortPaint. One unknown name makes the whole call
// fail, yet the known names still get their ids.
TEST_F(ComMisuse, NamesAreLookedUpWithTheirParametersAndUnknownOnesMarked) {
    struct Case {
        Target On;
        // The first name is the member, the others are its parameters. Ids needs one entry for
        // each name, since the vectors are compared whole, size included.
        std::vector<const wchar_t*> Names;
        HRESULT Expected;
        std::vector<DISPID> Ids;
    };
    // One case a line.
    // clang-format off
    const std::vector<Case> cases{
        {Target::List, {L"Prepend"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {Target::List, {L"Append", L"lngData"}, S_OK, {0x60030000, 0}},
        {Target::List, {L"Append", L"Data"}, DISP_E_UNKNOWNNAME, {0x60030000, DISPID_UNKNOWN}},
        {Target::Plugin, {L"SetHost"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {Target::Plugin, {L"IPlug_ViewPortPaint", L"DC", L"Index"}, S_OK, {0x60030018, 1, 0}},
        {Target::Toolbar, {L"Click"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
        {Target::Buttons, {L"Item", L"Index"}, S_OK, {0, 0}},
        {Target::Button, {L"Caption"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TargetName(c.On)) + " " + zan::platform::Utf16ToUtf8(c.Names[0]));
        std::vector<LPOLESTR> names;
        // GetIDsOfNames takes non-const strings, though the names here are literals and must not
        // be written to.
        for (const wchar_t* name : c.Names) names.push_back(const_cast<LPOLESTR>(name));
        // Prefilled with a value no case expects, so a slot left untouched fails the comparison,
        // also where DISPID_UNKNOWN is due.
        std::vector<DISPID> ids(names.size(), 0x777);
        EXPECT_EQ(Object(c.On)->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()),
                                              LOCALE_USER_DEFAULT, ids.data()),
                  c.Expected);
        EXPECT_EQ(ids, c.Ids);
    }
}

// The frame of a late-bound call itself: a non-null IID, missing parameter
// blocks, type information past the one there is, null out pointers.
TEST_F(ComMisuse, MalformedDispatchCallsAreRefused) {
    for (const Target on : {Target::List, Target::Plugin, Target::Toolbar, Target::Buttons, Target::Button}) {
        SCOPED_TRACE(TargetName(on));
        IDispatch* object = Object(on);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        // The DISPID is unknown on purpose. Were the member looked up first, the answer would be
        // DISP_E_MEMBERNOTFOUND; the expected codes show that the IID and the parameter block are
        // checked before it.
        EXPECT_EQ(object->Invoke(kUnknownId, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result,
                                 nullptr, nullptr),
                  DISP_E_UNKNOWNINTERFACE);
        EXPECT_EQ(object->Invoke(kUnknownId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr, &result, nullptr,
                                 nullptr),
                  E_INVALIDARG);
        // Claims one argument but gives no array to read it from.
        DISPPARAMS noArray{nullptr, nullptr, 1, 0};
        EXPECT_EQ(object->Invoke(kUnknownId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &noArray, &result, nullptr,
                                 nullptr),
                  E_INVALIDARG);
        VARIANT one = Long(1);
        DISPID named = 0;
        // Two broken name lists: more names than arguments (two for one), then one name counted
        // without an array. The argument is a plain long, so nothing has to be cleared after the
        // calls.
        for (DISPPARAMS badNames : {DISPPARAMS{&one, &named, 1, 2}, DISPPARAMS{&one, nullptr, 1, 1}}) {
            EXPECT_EQ(object->Invoke(kUnknownId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &badNames, &result,
                                     nullptr, nullptr),
                      E_INVALIDARG);
        }

        UINT count = 7;
        EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(object->GetTypeInfoCount(nullptr), E_POINTER);
        // A non-null marker, never dereferenced: finding null afterwards proves that the failing
        // call wrote the out pointer, and did not just leave it alone.
        ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
        // The count is 1, so index 0 is the only valid one and 1 is the first past the end.
        EXPECT_EQ(object->GetTypeInfo(1, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);
        EXPECT_EQ(info, nullptr);
        EXPECT_EQ(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, nullptr), E_POINTER);
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, nullptr, 1, LOCALE_USER_DEFAULT, &id), E_INVALIDARG);
        // The same name serves for all five objects, because the faults tested with it, a null id
        // array and a wrong IID, are expected to be answered before the name matters.
        auto* name = const_cast<LPOLESTR>(L"Count");
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, nullptr), E_INVALIDARG);
        EXPECT_EQ(object->GetIDsOfNames(IID_IDispatch, &name, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNINTERFACE);
    }
}

TEST_F(ComMisuse, QueryInterfaceAnswersNullAndStrangersWithoutAReference) {
    // The comma operator finishes the click before the latest action is fetched. The other way
    // round there might be no action yet.
    auto action = (ClickToolbar(toolbar.Get()), LatestAction(world));
    // An ASSERT, as the table below goes on to call through this pointer.
    ASSERT_TRUE(action) << "the click pushed no action";
    struct Case {
        const char* Name;
        IUnknown* Object;
    };
    for (const Case& c :
         {Case{"IPlug", plug.Get()}, Case{"_BiLinkList", list.Get()}, Case{"IToolbar", toolbar.Get()},
          Case{"IButtons", buttons.Get()}, Case{"IButton", button.Get()}, Case{"ActionUndoRedo", action.Get()}}) {
        SCOPED_TRACE(c.Name);
        c.Object->AddRef();
        // COM offers no way to ask for a reference count, but Release returns the new one. An
        // AddRef and Release pair thus reads it unchanged: at 2 it goes to 3 and back, and returns
        // 2.
        const ULONG before = c.Object->Release();
        EXPECT_EQ(c.Object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
        for (const IID& stranger : {IID_IClassFactory, IID_IPersist, IID_IConnectionPointContainer, kMadeUp}) {
            // Starts non-null so that the check for null shows QueryInterface clearing the out
            // pointer on failure. A caller that looks at the pointer and not at the code depends
            // on that.
            void* answer = reinterpret_cast<void*>(1);
            EXPECT_EQ(c.Object->QueryInterface(stranger, &answer), E_NOINTERFACE);
            EXPECT_EQ(answer, nullptr);
        }
        // Reads the count again after all the refused queries. A reference taken on a failing path
        // would show here as a higher number.
        c.Object->AddRef();
        EXPECT_EQ(c.Object->Release(), before) << "no reference left behind";
    }
}

// A null out pointer, where a member writes a result or reads an argument by
// reference (the host's slot and the toolbar's too), is E_POINTER with error
// information; a slot the member never reads (the parent, the click's index)
// is no fault.
TEST_F(ComMisuse, NullPointersThroughTheVtablesAreRefused) {
    struct Case {
        const char* Name;
        // The calls capture the locals below by reference, so they have to run while those are
        // alive, as the loop does.
        std::function<HRESULT()> Call;
        HRESULT Expected;
    };
    // Valid storage for the arguments not under test, so that the one null pointer in a call is
    // the only reason for it to fail.
    short s = 0;
    float f = 0;
    // Typed interfaces, so that the calls go straight through the vtable and Invoke's own argument
    // checks play no part.
    auto lst = list.As<_BiLinkList>();
    auto tb = toolbar.As<IToolbar>();
    auto bs = buttons.As<IButtons>();
    auto b = button.As<IButton>();
    const Case cases[] = {
        {"IPlug.PluginType", [&] { return plug->get_PluginType(nullptr); }, E_POINTER},
        {"IPlug.Caption", [&] { return plug->get_Caption(nullptr); }, E_POINTER},
        {"IPlug.ViewMenuEntry", [&] { return plug->get_ViewMenuEntry(nullptr); }, E_POINTER},
        {"IPlug.MyPluginIndex", [&] { return plug->get_MyPluginIndex(nullptr); }, E_POINTER},
        {"IPlug.CoolbarIndex", [&] { return plug->get_CoolbarIndex(nullptr); }, E_POINTER},
        {"IPlug.Import", [&] { return plug->Import(nullptr); }, E_POINTER},
        {"IPlug.ViewPortMouseUp result", [&] { return plug->ViewPortMouseUp(&s, &s, &s, &f, &f, nullptr); }, E_POINTER},
        {"IPlug.ViewPortMouseDown argument",
         [&] {
             // A real result slot, which leaves the null second argument as the only fault in this
             // call.
             VARIANT_BOOL r;
             return plug->ViewPortMouseDown(&s, nullptr, &s, &f, &f, &r);
         },
         E_POINTER},
        {"IPlug.GetToolbarObject", [&] { return plug->GetToolbarObject(nullptr); }, E_POINTER},
        {"IPlug.ViewPortClick", [&] { return plug->ViewPortClick(nullptr); }, S_OK},
        {"IPlug.SetPlugParent", [&] { return plug->SetPlugParent(nullptr); }, S_OK},
        {"IPlug.SetHost", [&] { return plug->SetHost(nullptr); }, E_POINTER},
        {"_BiLinkList.Count", [&] { return lst->get_Count(nullptr); }, E_POINTER},
        {"_BiLinkList.IsCurrentZero", [&] { return lst->IsCurrentZero(nullptr); }, E_POINTER},
        {"IToolbar.hWnd", [&] { return tb->get_hWnd(nullptr); }, E_POINTER},
        {"IToolbar.Buttons", [&] { return tb->get_Buttons(nullptr); }, E_POINTER},
        {"IButtons.Count", [&] { return bs->get_Count(nullptr); }, E_POINTER},
        {"IButton.Key", [&] { return b->get_Key(nullptr); }, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the thread's error object first. Otherwise information left by an earlier call
        // could satisfy the check for this one.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(c.Call(), c.Expected);
        if (c.Expected == E_POINTER) {
            const auto info = TakeErrorInfo();
            // Guards the dereference below. A failure here ends the whole test, not just this row.
            ASSERT_TRUE(info) << "no error information";
            // The text is the same whether the null pointer was to receive a result or was an
            // argument to read, as with ViewPortMouseDown and SetHost.
            EXPECT_EQ(info->Description, "Missing result argument");
        }
    }
}

TEST_F(ComMisuse, TheActionAnswersItsVtableAndLateBoundCalls) {
    ClickToolbar(toolbar.Get());
    auto action = LatestAction(world);
    ASSERT_TRUE(action) << "the click pushed no action";
    // The starting point for the counts that follow: the click made one group, Undo takes it to 0
    // and Redo back to 1.
    ASSERT_EQ(world.World->GroupsInWorld().size(), 1u);
    EXPECT_EQ(action->Undo(), S_OK);
    EXPECT_EQ(world.World->GroupsInWorld().size(), 0u);
    EXPECT_EQ(action->Redo(), S_OK);
    EXPECT_EQ(world.World->GroupsInWorld().size(), 1u);

    DISPID id = 0;
    auto* name = const_cast<LPOLESTR>(L"Undo");
    ASSERT_EQ(action->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, 0x60030006);
    // A plain long owns nothing, so it is not cleared.
    VARIANT one = Long(1);
    DISPPARAMS oneArgument{&one, nullptr, 1, 0};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(
        action->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &oneArgument, nullptr, nullptr, nullptr),
        DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(
        action->Invoke(kUnknownId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
        DISP_E_MEMBERNOTFOUND);
    // The DISPID is right but names a method, so asking for it as a property finds no member.
    EXPECT_EQ(action->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(action->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    // The count was 1 after Redo, so 0 can only come from the calls through Invoke.
    EXPECT_EQ(world.World->GroupsInWorld().size(), 0u) << "undone late bound";
}

// The host let the plug-in go but still holds its toolbar, button and a
// step's action: they keep working on the world through fresh services.
TEST_F(ComMisuse, ThePiecesTheHostKeptWorkAfterItReleasedThePlugin) {
    ClickToolbar(toolbar.Get());
    auto action = LatestAction(world);
    ASSERT_TRUE(action);
    // Both pointers refer to the plug-in, so both must go; with just one reset the fixture would
    // still keep it alive and the test would prove nothing.
    plugin.Reset();
    plug.Reset();

    EXPECT_EQ(action->Undo(), S_OK);
    EXPECT_EQ(world.World->GroupsInWorld().size(), 0u);
    EXPECT_EQ(action->Redo(), S_OK);
    EXPECT_EQ(world.World->GroupsInWorld().size(), 1u);
    // The returned variant owns its string, so it is cleared once the text has been compared.
    VARIANT key = LateGet(button.Get(), L"Key");
    EXPECT_EQ(zan::com::FromBstr(V_BSTR(&key)), "Meshpatch");
    VariantClear(&key);
    ClickToolbar(toolbar.Get());
    // Redo had brought the world back to one group, so a second one shows that this click did its
    // work without the plug-in pointers.
    EXPECT_EQ(world.World->GroupsInWorld().size(), 2u) << "the button still converts";
}

}  // namespace
