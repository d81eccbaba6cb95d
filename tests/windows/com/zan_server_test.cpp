// The DLL as an in-process server: exactly its four exports, DllCanUnloadNow
// following the objects and locks, and a failing member's error information.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "Zan.h"
#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace {

using zan::com::ComPtr;
using zan::testing::ZanModule;

// Drives the DLL through its exported functions and the objects they hand out, on a thread that
// SetUp puts into a COM apartment. Tests get a list from NewList or a class factory from the
// module and look at return codes, lifetime and error details. Failures are checked on both routes
// a client can take: HRESULT with IErrorInfo for direct calls, and EXCEPINFO for calls through
// IDispatch. The fixture holds the module, so it outlives the interface pointers local to a test
// body.
class ZanServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    ComPtr<_BiLinkList> NewList() {
        ComPtr<_BiLinkList> list;
        // A failed creation is recorded here, but the pointer still goes back to the caller, which
        // uses it without a check of its own.
        EXPECT_EQ(module.Create(CLSID_BiLinkList, IID__BiLinkList, reinterpret_cast<void**>(list.Put())), S_OK);
        return list;
    }

    ZanModule module;
};

// An HMODULE is the address at which the image is mapped, and the offsets in the PE headers count
// from that address. The walk goes from the DOS header to the NT headers, then to the export
// directory and its table of names.
std::set<std::string> ExportedNames(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::set<std::string> result;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) result.insert(reinterpret_cast<const char*>(base + names[i]));
    // NumberOfFunctions also counts entries exported by ordinal alone, which the name table cannot
    // show, so the two numbers have to agree.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports without a name";
    return result;
}

TEST_F(ZanServer, ExportsExactlyTheFourServerFunctionsUndecorated) {
    // Comparing whole sets catches an extra export as well as a missing one. A decorated 32-bit
    // name such as _DllCanUnloadNow@0 would fail too.
    EXPECT_EQ(ExportedNames(module.Handle()), (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject",
                                                                     "DllRegisterServer", "DllUnregisterServer"}));
}

TEST_F(ZanServer, CanUnloadExactlyWhenNoObjectAndNoLockRemains) {
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
    // Going round three times shows that the count returns to zero each time. A reference leaked
    // in one cycle would keep the module busy in that cycle's last check.
    for (int cycle = 0; cycle < 3; ++cycle) {
        auto first = NewList();
        auto second = NewList();
        EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
        first.Reset();
        EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
        second.Reset();
        EXPECT_EQ(module.CanUnloadNow(), S_OK) << "cycle " << cycle;
    }
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module.GetClassObject(CLSID_BiLinkList, IID_IClassFactory, reinterpret_cast<void**>(factory.Put())),
              S_OK);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE) << "a live factory";
    // The lock has to keep the module loaded by itself, since the next line drops the last object.
    factory->LockServer(TRUE);
    factory.Reset();
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE) << "a server lock";
    ASSERT_EQ(module.GetClassObject(CLSID_BiLinkList, IID_IClassFactory, reinterpret_cast<void**>(factory.Put())),
              S_OK);
    // The lock was taken through a factory that is gone by now. A different factory can release it
    // because the lock counts for the server and not for one factory.
    factory->LockServer(FALSE);
    factory.Reset();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST_F(ZanServer, HandsOutFactoriesOnlyForItsTwoClasses) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(module.GetClassObject(CLSID_clsPlugin, IID_IClassFactory, reinterpret_cast<void**>(factory.Put())), S_OK);
    // An interface's GUID is well formed but names no class, so the refusal depends on the list of
    // known classes.
    EXPECT_EQ(module.GetClassObject(IID__BiLinkList, IID_IClassFactory, reinterpret_cast<void**>(factory.Put())),
              CLASS_E_CLASSNOTAVAILABLE);
    ComPtr<IUnknown> object;
    ASSERT_EQ(module.GetClassObject(CLSID_BiLinkList, IID_IClassFactory, reinterpret_cast<void**>(factory.Put())),
              S_OK);
    // COM allows aggregation only when IUnknown is asked for. The call below does that, so the
    // outer object is the only reason left for refusing.
    ComPtr<IUnknown> outer = NewList().As<IUnknown>();
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, reinterpret_cast<void**>(object.Put())),
              CLASS_E_NOAGGREGATION);
}

TEST_F(ZanServer, ListAnswersItsInterfacesWithOneIdentity) {
    auto list = NewList();
    auto dispatch = list.As<IDispatch>();
    auto errors = list.As<ISupportErrorInfo>();
    ASSERT_TRUE(dispatch && errors);
    // COM compares objects by their IUnknown pointer, so a query for it has to give the same
    // address whichever interface it starts from.
    EXPECT_EQ(list.As<IUnknown>().Get(), dispatch.As<IUnknown>().Get());
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID__BiLinkList), S_OK);
    EXPECT_FALSE(list.As<IClassFactory>());
}

TEST_F(ZanServer, OverflowReturnsRuntimeError6WithErrorInformation) {
    auto list = NewList();
    // Count can be written, so the limit of a 32-bit LONG is reached without appending two billion
    // items. The next Append would need 2147483648.
    ASSERT_EQ(list->put_Count(2147483647), S_OK);
    EXPECT_EQ(list->Append(1), static_cast<HRESULT>(0x800A0006));
    const auto info = zan::testing::TakeErrorInfo();
    ASSERT_TRUE(info) << "no error information";
    EXPECT_EQ(info->Source, "Zan");
    EXPECT_EQ(info->Description, "Overflow");
    EXPECT_TRUE(IsEqualGUID(info->Guid, IID__BiLinkList));
    // Read again after the failure: Append must not have stored a wrapped or partly updated count.
    LONG count = 0;
    list->get_Count(&count);
    EXPECT_EQ(count, 2147483647) << "nothing changed";
}

TEST_F(ZanServer, AMissingOutPointerIsEPointerWithErrorInformation) {
    auto list = NewList();
    ASSERT_EQ(list->Append(5), S_OK);
    const std::function<HRESULT()> calls[] = {[&] { return list->get_Count(nullptr); },
                                              [&] { return list->CurrItemData(nullptr); },
                                              [&] { return list->IsCurrentLast(nullptr); }};
    // The error information is read straight after each call, while it still belongs to that call.
    for (const auto& call : calls) {
        EXPECT_EQ(call(), E_POINTER);
        const auto info = zan::testing::TakeErrorInfo();
        ASSERT_TRUE(info) << "no error information";
        EXPECT_EQ(info->Description, "Missing result argument");
        EXPECT_TRUE(IsEqualGUID(info->Guid, IID__BiLinkList));
    }
}

TEST_F(ZanServer, LateBoundCallsGoThroughTheTypeLibrary) {
    auto dispatch = NewList().As<IDispatch>();
    DISPID append = 0;
    DISPID count = 0;
    wchar_t appendName[] = L"append";  // names are not case-sensitive
    wchar_t countName[] = L"Count";
    LPOLESTR names[] = {appendName};
    // GetIDsOfNames takes non-const LPOLESTR pointers, which is why the names are writable arrays
    // and not literals.
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &append), S_OK);
    names[0] = countName;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &count), S_OK);
    EXPECT_EQ(append, 0x60030000);
    EXPECT_EQ(count, 0x40030002);

    // A string argument is coerced to the declared long.
    VARIANT argument;
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = SysAllocString(L"42");
    // One argument, none of them named. The structure keeps the address of argument, not its
    // value, so the last Invoke of this test can use it again with other contents.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    EXPECT_EQ(
        dispatch->Invoke(append, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
        S_OK);
    // The caller owns the BSTR it passed. Clearing frees it, and the variant can then be filled
    // with a number further down.
    VariantClear(&argument);

    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(
        dispatch->Invoke(count, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
        S_OK);
    EXPECT_EQ(V_VT(&result), VT_I4);
    // The one item is the appended "42", so Count reads 1.
    EXPECT_EQ(V_I4(&result), 1);

    // A failing member arrives as DISP_E_EXCEPTION with its number and texts.
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = 2147483647;
    // A property put has to pass the new value as an argument named DISPID_PROPERTYPUT, hence one
    // argument and one named argument below.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&argument, &named, 1, 1};
    ASSERT_EQ(
        dispatch->Invoke(count, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
        S_OK);
    // params still points at argument, so the next Invoke appends 7 to a list whose Count is
    // already 2147483647.
    V_I4(&argument) = 7;
    EXCEPINFO exception{};
    EXPECT_EQ(
        dispatch->Invoke(append, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, &exception, nullptr),
        DISP_E_EXCEPTION);
    // Invoke itself returns only DISP_E_EXCEPTION; the member's own HRESULT travels in scode.
    EXPECT_EQ(exception.scode, static_cast<HRESULT>(0x800A0006));
    EXPECT_EQ(zan::com::FromBstr(exception.bstrSource), "Zan");
    EXPECT_EQ(zan::com::FromBstr(exception.bstrDescription), "Overflow");
    // The strings of a filled EXCEPINFO belong to the caller. SysFreeString accepts null, so a
    // help file that was not set does no harm.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

}  // namespace
