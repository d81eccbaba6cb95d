// The type libraries read back as a client reads them: Zan's own types with
// their names, DISPIDs, slot order and flags, the coclasses' interfaces (IPlug
// from the framework's library, not a copy), and the framework's IPlug and
// ActionUndoRedo as Zan implements them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zan.h"
#include "platform/com/bstr.hpp"
#include "platform/com/com_ptr.hpp"
#include "tests/windows/com/zan_module.hpp"

namespace {

using zan::com::ComPtr;

// Loads the two type libraries from their files and reduces what they describe to plain values
// that can be compared with tables. VtableMembers turns an interface into Member records in slot
// order, so one comparison covers names, kinds, DISPIDs, parameter names and positions. The
// fixture keeps both libraries open for a test and drops them before it leaves the COM apartment.
// The tables record a binary contract: a client compiled against it calls by slot and a late-bound
// one by DISPID, so a changed row means a changed interface.
struct Member {
    std::string Name;
    INVOKEKIND Kind;
    MEMBERID Id;
    std::vector<std::string> Params;  // names of the arguments, the result left out

    friend bool operator==(const Member&, const Member&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Member& m) {
        out << m.Name << " kind " << m.Kind << " id " << std::hex << m.Id << std::dec << " (";
        for (const auto& p : m.Params) out << p << ' ';
        return out << ')';
    }
};

// These short names only keep the rows of the tables below to one line each.
constexpr INVOKEKIND M = INVOKE_FUNC;
constexpr INVOKEKIND Get = INVOKE_PROPERTYGET;
constexpr INVOKEKIND Put = INVOKE_PROPERTYPUT;

// With MEMBERID_NIL, GetDocumentation gives the name of the type itself and not of a member. The
// BSTR belongs to the caller, so it is freed once the text has been converted.
std::string Name(ITypeInfo* info, MEMBERID member = MEMBERID_NIL) {
    BSTR name = nullptr;
    info->GetDocumentation(member, &name, nullptr, nullptr, nullptr);
    std::string result = zan::com::FromBstr(name);
    SysFreeString(name);
    return result;
}

// The members after IUnknown and IDispatch, each checked to sit in its slot.
std::vector<Member> VtableMembers(ITypeInfo* dispatchView) {
    HREFTYPE vtable = 0;
    ComPtr<ITypeInfo> info;
    // A dual interface is first seen from its dispatch side. Index -1 asks for its vtable side,
    // which exists only when the interface is dual.
    EXPECT_EQ(dispatchView->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable), S_OK) << "not dual";
    EXPECT_EQ(dispatchView->GetRefTypeInfo(vtable, info.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    std::vector<Member> members;
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        info->GetFuncDesc(i, &f);
        // IUnknown takes slots 0 to 2 and IDispatch 3 to 6, so the first own member sits in slot
        // 7. That is offset 56 with 8-byte pointers and 28 with 4-byte ones.
        EXPECT_EQ(f->oVft, static_cast<SHORT>((7 + i) * sizeof(void*))) << "slot of member " << i;
        BSTR names[16] = {};
        UINT count = 0;
        // The first name is the member's own and the parameters follow, so 16 entries leave room
        // for 15 parameters. count says how many were filled in.
        info->GetNames(f->memid, names, 16, &count);
        Member m{zan::com::FromBstr(names[0]), f->invkind, f->memid, {}};
        for (UINT n = 1; n < count; ++n) {
            // Neither a result nor the value of a property put has a name that a client uses.
            const bool retval = f->lprgelemdescParam[n - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL;
            // names[n] belongs to parameter n - 1, so n equal to cParams means the last parameter,
            // which for a put is the new value. The put of Count has cParams 1: a name at n = 1
            // would be that value, and it is left out.
            const bool putValue = (f->invkind & INVOKE_PROPERTYPUT) && n == static_cast<UINT>(f->cParams);
            if (!retval && !putValue) m.Params.push_back(zan::com::FromBstr(names[n]));
        }
        for (UINT n = 0; n < count; ++n) SysFreeString(names[n]);
        members.push_back(m);
        // Descriptions belong to the type info that gave them and go back through its own release
        // functions, not through a general free.
        info->ReleaseFuncDesc(f);
    }
    info->ReleaseTypeAttr(attr);
    return members;
}

WORD Flags(ITypeInfo* info) {
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // Copied out first, because the attributes may not be read once they are released.
    const WORD flags = attr->wTypeFlags;
    info->ReleaseTypeAttr(attr);
    return flags;
}

class TypeLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // The framework's library, where Zan's references to it lead.
        ASSERT_EQ(LoadTypeLibEx(Windows(HUBKIT_TLB).c_str(), REGKIND_NONE, hubkit.Put()), S_OK);
        // REGKIND_NONE reads the library without writing to the registry, so these tests leave the
        // registration as they find it. Given the path of a DLL, LoadTypeLibEx reads the library
        // stored in its resources.
        ASSERT_EQ(LoadTypeLibEx(zan::testing::ZanDllPath().c_str(), REGKIND_NONE, zan.Put()), S_OK);
    }
    // Members of a fixture are destroyed only after TearDown. Without the explicit resets the
    // libraries would be released after CoUninitialize.
    void TearDown() override {
        zan.Reset();
        hubkit.Reset();
        CoUninitialize();
    }

    // Turns a Unix path into one on drive Z:, for example /a/b.tlb into Z:\a\b.tlb. Each byte
    // becomes one wide character, so the path has to be plain ASCII.
    static std::wstring Windows(const std::string& unixPath) {
        std::wstring path = L"Z:";
        for (const char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        return path;
    }

    // For a dual interface this gives the dispatch side, which is the one VtableMembers expects.
    // An unknown GUID fails the test and returns an empty pointer.
    ComPtr<ITypeInfo> Type(ITypeLib* library, REFGUID guid) {
        ComPtr<ITypeInfo> info;
        EXPECT_EQ(library->GetTypeInfoOfGuid(guid, info.Put()), S_OK);
        return info;
    }

    ComPtr<ITypeLib> hubkit;
    // Shares its name with the namespace. In front of :: the compiler considers only namespaces
    // and types, so zan::com still means the namespace inside these tests.
    ComPtr<ITypeLib> zan;
};

TEST_F(TypeLibraries, ZanLibraryHasItsIdentityAndOnlyItsOwnFourTypes) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(zan->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_Zan));
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // 0x409 is US English, the same language as the 409 key under the registered library.
    EXPECT_EQ(attr->lcid, 0x409u);
    zan->ReleaseTLibAttr(attr);
    BSTR name = nullptr;
    // Index -1 means the library itself; indexes from 0 would name its types.
    zan->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(zan::com::FromBstr(name), "Zan");
    SysFreeString(name);

    std::vector<std::string> names;
    // The index order is part of the expectation: each interface comes directly before the coclass
    // that uses it.
    for (UINT i = 0; i < zan->GetTypeInfoCount(); ++i) {
        ComPtr<ITypeInfo> info;
        zan->GetTypeInfo(i, info.Put());
        names.push_back(Name(info.Get()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"_clsPlugin", "clsPlugin", "_BiLinkList", "BiLinkList"}));
    ComPtr<ITypeInfo> copy;
    EXPECT_NE(zan->GetTypeInfoOfGuid(IID_IPlug, copy.Put()), S_OK) << "IPlug belongs to the framework's library";
}

// Both faces of each dual interface; as oleaut32 shows them, the oleautomation
// flag belongs to the vtable face, which the Automation marshaler works from.
TEST_F(TypeLibraries, DefaultInterfacesAreHiddenDualNonExtensibleAutomation) {
    constexpr WORD common = TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE;
    for (const GUID* iid : {&IID__clsPlugin, &IID__BiLinkList}) {
        auto info = Type(zan.Get(), *iid);
        // On the dispatch side other flags may be set as well, so only the common ones are
        // compared. The vtable side below has to match exactly.
        EXPECT_EQ(Flags(info.Get()) & common, common);
        HREFTYPE vtable = 0;
        ComPtr<ITypeInfo> vtableFace;
        ASSERT_EQ(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable), S_OK);
        ASSERT_EQ(info->GetRefTypeInfo(vtable, vtableFace.Put()), S_OK);
        EXPECT_EQ(Flags(vtableFace.Get()), common | TYPEFLAG_FOLEAUTOMATION) << Name(info.Get());
    }
}

TEST_F(TypeLibraries, BiLinkListMembersInSlotOrder) {
    // Row order is slot order: the get of Count has slot 7, its put slot 8, Append slot 9, and so
    // on to IsCurrentZero in slot 20. Get and put share one DISPID and differ only in kind. The
    // spelling of SetCurrToFirstOccurenceOfData belongs to the contract, as late-bound clients
    // look members up by name.
    const std::vector<Member> expected{
        {"Count", Get, 0x40030002, {}},
        {"Count", Put, 0x40030002, {}},
        {"Append", M, 0x60030000, {"lngData"}},
        {"DeleteCurr", M, 0x60030007, {}},
        {"FindAndDelete", M, 0x60030008, {"DataItem"}},
        {"CurrItemData", M, 0x60030009, {}},
        {"SetCurrToNext", M, 0x6003000A, {}},
        {"SetCurrToPrev", M, 0x6003000B, {}},
        {"SetCurrToFirst", M, 0x6003000C, {}},
        {"SetCurrToLast", M, 0x6003000D, {}},
        {"SetCurrToFirstOccurenceOfData", M, 0x6003000E, {"Data"}},
        {"IsCurrentLast", M, 0x6003000F, {}},
        {"IsCurrentFirst", M, 0x60030010, {}},
        {"IsCurrentZero", M, 0x60030011, {}},
    };
    // The temporary pointer from Type lives until the end of this statement, long enough for the
    // raw pointer passed on.
    EXPECT_EQ(VtableMembers(Type(zan.Get(), IID__BiLinkList).Get()), expected);
}

TEST_F(TypeLibraries, ClsPluginDefaultInterfaceCarriesTheSeventeenRoutines) {
    const std::vector<std::string> mouse{"Index", "Button", "Shift", "X", "Y"};
    // DISPIDs cannot be worked out from the position: the methods go from 0x60030019 straight to
    // 0x60030020, and those of the properties count down from 0x68030008 to 0x68030004.
    const std::vector<Member> expected{
        {"IPlug_SetHost", M, 0x60030011, {"host"}},
        {"IPlug_PluginType", Get, 0x68030008, {}},
        {"IPlug_Undo", M, 0x60030012, {}},
        {"IPlug_Redo", M, 0x60030013, {}},
        {"IPlug_ViewPortClick", M, 0x60030014, {"Index"}},
        {"IPlug_ViewPortMouseUp", M, 0x60030015, mouse},
        {"IPlug_ViewPortMouseDown", M, 0x60030016, mouse},
        {"IPlug_ViewPortMouseMove", M, 0x60030017, mouse},
        {"IPlug_ViewPortPaint", M, 0x60030018, {"Index", "DC"}},
        {"IPlug_Caption", Get, 0x68030007, {}},
        {"IPlug_PluginActive", Get, 0x68030006, {}},
        {"IPlug_SetRootGroup", M, 0x60030019, {"Grp"}},
        {"IPlug_CompatibleVantorVersion", Get, 0x68030005, {}},
        {"IPlug_MyPluginIndex", Get, 0x68030004, {}},
        {"IPlug_MyPluginIndex", Put, 0x68030004, {}},
        {"IPlug_SetPlugParent", M, 0x60030020, {"PlugParent"}},
        {"IPlug_ResetPlugParent", M, 0x60030021, {}},
    };
    EXPECT_EQ(VtableMembers(Type(zan.Get(), IID__clsPlugin).Get()), expected);
}

// The interfaces are listed in the coclass's own order. They are compared as a sequence, and the
// first one has to be the default.
struct CoclassCase {
    const GUID* Clsid;
    std::vector<std::pair<std::string, std::string>> Interfaces;  // library, interface
};

TEST_F(TypeLibraries, CoclassesAreCreatableAndListTheirInterfaces) {
    // The library's name tells a reference from a copy: IPlug has to be found in Hubkit, even
    // though the walk starts from Zan's coclass.
    const std::vector<CoclassCase> cases{
        {&CLSID_clsPlugin, {{"Zan", "_clsPlugin"}, {"Hubkit", "IPlug"}}},
        {&CLSID_BiLinkList, {{"Zan", "_BiLinkList"}}},
    };
    for (const auto& c : cases) {
        auto info = Type(zan.Get(), *c.Clsid);
        EXPECT_TRUE(Flags(info.Get()) & TYPEFLAG_FCANCREATE);
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        // Taken before the attributes are released, as the loop below still needs the number.
        const UINT count = attr->cImplTypes;
        info->ReleaseTypeAttr(attr);
        std::vector<std::pair<std::string, std::string>> listed;
        for (UINT i = 0; i < count; ++i) {
            HREFTYPE reference = 0;
            ComPtr<ITypeInfo> implemented;
            ComPtr<ITypeLib> container;
            UINT index = 0;
            info->GetRefTypeOfImplType(i, &reference);
            ASSERT_EQ(info->GetRefTypeInfo(reference, implemented.Put()), S_OK);
            // Gives the library that defines the interface, which need not be the one the coclass
            // was read from.
            implemented->GetContainingTypeLib(container.Put(), &index);
            BSTR library = nullptr;
            container->GetDocumentation(-1, &library, nullptr, nullptr, nullptr);
            listed.emplace_back(zan::com::FromBstr(library), Name(implemented.Get()));
            SysFreeString(library);
            INT implFlags = 0;
            info->GetImplTypeFlags(i, &implFlags);
            // Exactly the first interface is the default. Comparing the whole value also rules out
            // other flags, such as the one marking an event source.
            EXPECT_EQ(implFlags, i == 0 ? IMPLTYPEFLAG_FDEFAULT : 0);
        }
        EXPECT_EQ(listed, c.Interfaces);
    }
}

TEST_F(TypeLibraries, FrameworkInterfacesHaveTheSlotsAndIdsZanImplements) {
    const std::vector<std::string> mouse{"Index", "Button", "Shift", "X", "Y"};
    // A vtable call carries only a slot number, so a row inserted or removed here would shift
    // every member after it. Undo is the fourth row and therefore sits in slot 10. The DISPIDs are
    // not those of _clsPlugin: Undo is 0x6003006A here and IPlug_Undo is 0x60030012 there.
    const std::vector<Member> plug{
        {"NewWorldLoaded", M, 0x60030068, {}},
        {"SetHost", M, 0x60030069, {"host"}},
        {"PluginType", Get, 0x68030067, {}},
        {"Undo", M, 0x6003006A, {}},
        {"Redo", M, 0x6003006B, {}},
        {"SelectedEntityChanged", M, 0x6003006C, {}},
        {"ViewPortClick", M, 0x6003006D, {"Index"}},
        {"ViewPortMouseUp", M, 0x6003006E, mouse},
        {"ViewPortMouseDown", M, 0x6003006F, mouse},
        {"ViewPortMouseMove", M, 0x60030070, mouse},
        {"ViewPortPaint", M, 0x60030071, {"Index", "DC"}},
        {"Caption", Get, 0x68030066, {}},
        {"ViewMenuEntry", Get, 0x68030065, {}},
        {"PluginActive", Get, 0x68030064, {}},
        {"SetRootGroup", M, 0x60030072, {"Grp"}},
        {"CompatibleVantorVersion", Get, 0x68030063, {}},
        {"MyPluginIndex", Get, 0x68030062, {}},
        {"MyPluginIndex", Put, 0x68030062, {}},
        {"SetApplicationLCID", M, 0x60030073, {"LCID"}},
        {"KeyPress", M, 0x60030074, {"KeyCode", "Shift"}},
        {"CanImport", Get, 0x68030061, {}},
        {"CanExport", Get, 0x68030060, {}},
        {"Import", M, 0x60030075, {}},
        {"Export", M, 0x60030076, {}},
        {"GetToolbarObject", M, 0x60030077, {}},
        {"ResetToolbar", M, 0x60030078, {}},
        {"SaveToolbar", M, 0x60030079, {}},
        {"RestoreToolbar", M, 0x6003007A, {}},
        {"CoolbarIndex", Get, 0x6803005F, {}},
        {"CoolbarIndex", Put, 0x6803005F, {}},
        {"CoolbarBandIndex", Get, 0x6803005E, {}},
        {"CoolbarBandIndex", Put, 0x6803005E, {}},
        {"ToolbarPluginRank", Get, 0x6803005D, {}},
        {"ToolbarPluginRank", Put, 0x6803005D, {}},
        {"SetPlugParent", M, 0x6003007B, {"PlugParent"}},
        {"ResetPlugParent", M, 0x6003007C, {}},
    };
    EXPECT_EQ(VtableMembers(Type(hubkit.Get(), IID_IPlug).Get()), plug);

    // Only two members, in slots 7 and 8. The DISPIDs matter as well, because an action may also
    // be called through IDispatch.
    const std::vector<Member> action{{"Undo", M, 0x60030006, {}}, {"Redo", M, 0x60030007, {}}};
    EXPECT_EQ(VtableMembers(Type(hubkit.Get(), IID_ActionUndoRedo).Get()), action);
}

}  // namespace
