// typelib_rebase FULL.tlb IMPORTED.tlb OUT.tlb
//
// widl cannot list an interface that a library knows only through importlib
// in a coclass, so Zan's IDL imports the framework's IDL and widl compiles
// copies of the framework's types into Zan's library. This tool writes the
// library again with CreateTypeLib2, leaving out every type whose GUID the
// imported library defines and pointing each reference to such a type at the
// imported library's own definition. Zan's library then owns only its own
// types, and registering it never touches the framework's interface keys.
//
// Runs at build time (under Wine on Linux). Only the kinds of type that our
// libraries use are copied: interfaces (dual or not), coclasses, enumerations.
#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <cstdio>
#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com/com_ptr.hpp"

namespace {

using zan::com::ComPtr;

// Turns a failing HRESULT into an exception such as "SetName failed: 0x80004005". Success codes
// other than S_OK, for instance S_FALSE, pass.
void Check(HRESULT hr, const char* what) {
    if (FAILED(hr)) {
        char text[160];
        std::snprintf(text, sizeof text, "%s failed: 0x%08lX", what, static_cast<unsigned long>(hr));
        throw std::runtime_error(text);
    }
}

std::wstring Widen(const char* text) {
    // With -1 as the length the count includes the terminator: "abc" gives 4, and the string is
    // made 3 long. The second call writes its terminator onto the string's own. An empty text (1)
    // and a failure (0) both give an empty string.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length > 0 ? length - 1 : 0), L'\0');
    if (length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, result.data(), length);
    return result;
}

// Attributes held for the life of a scope.
struct TypeAttr {
    // Borrowed, not counted: the type info must outlive this object, whose destructor still calls
    // it.
    ITypeInfo* info;
    TYPEATTR* attr = nullptr;
    // If this throws, the destructor doesn't run, so a null attr is never released.
    explicit TypeAttr(ITypeInfo* i) : info(i) { Check(info->GetTypeAttr(&attr), "GetTypeAttr"); }
    ~TypeAttr() { info->ReleaseTypeAttr(attr); }
    TypeAttr(const TypeAttr&) = delete;
    TypeAttr& operator=(const TypeAttr&) = delete;
    TYPEATTR* operator->() const { return attr; }
};

// Owns the two strings and frees them at the end of the scope; SysFreeString accepts null. doc
// stays null where there is no text, so callers test it before copying it.
struct Documentation {
    BSTR name = nullptr;
    BSTR doc = nullptr;
    DWORD helpContext = 0;
    Documentation(ITypeInfo* info, MEMBERID member) {
        Check(info->GetDocumentation(member, &name, &doc, &helpContext, nullptr), "GetDocumentation");
    }
    Documentation(ITypeLib* library) {
        Check(library->GetDocumentation(-1, &name, &doc, &helpContext, nullptr), "GetDocumentation");
    }
    ~Documentation() {
        SysFreeString(name);
        SysFreeString(doc);
    }
    Documentation(const Documentation&) = delete;
    Documentation& operator=(const Documentation&) = delete;
};

// Copies the source library in passes over its type indices. The constructor creates the target
// and copies the library's own properties; Run then creates the empty types, fills them, lays them
// out and saves. Run is meant to be called once, since it adds types to the same target.
class Rebuilder {
public:
    Rebuilder(ComPtr<ITypeLib> source, ComPtr<ITypeLib> imported, const std::wstring& output)
        : source_(std::move(source)), imported_(std::move(imported)) {
        TLIBATTR* attr = nullptr;
        Check(source_->GetLibAttr(&attr), "GetLibAttr");
        // Copied by value so that the attributes can be released at once; the fields are still
        // needed for the target below.
        const TLIBATTR lib = *attr;
        source_->ReleaseTLibAttr(attr);
        sourceId_ = lib.guid;

        Check(CreateTypeLib2(lib.syskind, output.c_str(), target_.Put()), "CreateTypeLib2");
        const Documentation doc(source_.Get());
        Check(target_->SetName(doc.name), "SetName");
        if (doc.doc) Check(target_->SetDocString(doc.doc), "SetDocString");
        Check(target_->SetGuid(lib.guid), "SetGuid");
        Check(target_->SetLcid(lib.lcid), "SetLcid");
        Check(target_->SetVersion(lib.wMajorVerNum, lib.wMinorVerNum), "SetVersion");
        Check(target_->SetLibFlags(lib.wLibFlags), "SetLibFlags");
    }

    void Run() {
        const UINT count = source_->GetTypeInfoCount();
        created_.resize(count);
        // First every type, so that references between them can be made.
        for (UINT i = 0; i < count; ++i) {
            ComPtr<ITypeInfo> info = SourceType(i);
            // A dropped type leaves a null entry instead of shifting the rest, so created_ keeps
            // the source's indices, which MapReference relies on.
            if (ImportedTwin(info.Get())) continue;
            const TypeAttr attr(info.Get());
            const Documentation doc(info.Get(), MEMBERID_NIL);
            // The source presents a dual interface as its dispatch half. It is created as a plain
            // interface because Fill copies the vtable half's members; the dual flag comes back
            // with the type flags there.
            const TYPEKIND kind = IsDual(attr.attr) ? TKIND_INTERFACE : attr->typekind;
            Check(target_->CreateTypeInfo(doc.name, kind, created_[i].Put()), "CreateTypeInfo");
        }
        for (UINT i = 0; i < count; ++i)
            if (created_[i]) Fill(i);
        // Waits until all types are filled, because the layout of an interface depends on the base
        // it derives from.
        for (auto& info : created_)
            if (info) Check(info->LayOut(), "LayOut");
        // The output is saved only here, so an exception in an earlier pass ends the run without
        // saving a half-filled library.
        Check(target_->SaveAllChanges(), "SaveAllChanges");
    }

private:
    // A dispinterface without the dual flag has no vtable half. It keeps its own kind, and Fill
    // refuses it.
    static bool IsDual(const TYPEATTR* attr) {
        return attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
    }

    ComPtr<ITypeInfo> SourceType(UINT index) {
        ComPtr<ITypeInfo> info;
        Check(source_->GetTypeInfo(index, info.Put()), "GetTypeInfo");
        return info;
    }

    // The imported library's type of the same GUID, if it has one.
    ComPtr<ITypeInfo> ImportedTwin(ITypeInfo* info) {
        const TypeAttr attr(info);
        ComPtr<ITypeInfo> twin;
        // The result goes unchecked on purpose: a GUID the imported library lacks is an ordinary
        // answer, and the empty twin tells the caller so.
        imported_->GetTypeInfoOfGuid(attr->guid, twin.Put());
        return twin;
    }

    // The type whose members are copied: the vtable half of a dual interface.
    static ComPtr<ITypeInfo> Content(ITypeInfo* info) {
        const TypeAttr attr(info);
        if (!IsDual(attr.attr)) return ComPtr<ITypeInfo>(info);
        HREFTYPE vtable = 0;
        // Index -1 asks a dual interface's dispatch half for its vtable half, where methods have
        // their real signatures: an HRESULT result and the returned value as a parameter.
        Check(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable), "GetRefTypeOfImplType(-1)");
        ComPtr<ITypeInfo> result;
        Check(info->GetRefTypeInfo(vtable, result.Put()), "GetRefTypeInfo");
        return result;
    }

    // `reference`, made by `owner` in the source, as a reference of `target`.
    HREFTYPE MapReference(ITypeInfo* owner, HREFTYPE reference, ICreateTypeInfo* target) {
        // An HREFTYPE means something only to the type info that issued it, so the number can't be
        // copied. It is resolved to a type, replaced if need be, and registered anew with the
        // target.
        ComPtr<ITypeInfo> referenced;
        Check(owner->GetRefTypeInfo(reference, referenced.Put()), "GetRefTypeInfo");
        ComPtr<ITypeInfo> replacement = referenced;
        ComPtr<ITypeLib> container;
        UINT index = 0;
        Check(referenced->GetContainingTypeLib(container.Put(), &index), "GetContainingTypeLib");
        TLIBATTR* attr = nullptr;
        Check(container->GetLibAttr(&attr), "GetLibAttr");
        // The containing library's GUID separates the source's own types from those it already
        // references elsewhere. The latter, such as IDispatch from the OLE Automation library,
        // keep their definition.
        const bool local = IsEqualGUID(attr->guid, sourceId_);
        container->ReleaseTLibAttr(attr);
        // Applies the same twin test as Run's first pass, so a local type without a twin has an
        // entry in created_. That is why all types must be created before one is filled.
        if (local) {
            if (auto twin = ImportedTwin(referenced.Get()))
                replacement = twin;
            else
                replacement = created_.at(index).As<ITypeInfo>();
        }
        HREFTYPE result = 0;
        Check(target->AddRefTypeInfo(replacement.Get(), &result), "AddRefTypeInfo");
        return result;
    }

    // Rebuilds a type description from the inside out. For a pointer to a pointer to an interface,
    // the interface's reference is mapped and stored first, then the inner pointer, and the outer
    // pointer is returned: two entries in types_.
    TYPEDESC CopyType(ITypeInfo* owner, const TYPEDESC& type, ICreateTypeInfo* target) {
        TYPEDESC copy = type;
        switch (type.vt) {
            case VT_PTR:
            // The copy's pointer must not lead to the source's unmapped description. Growing a
            // deque at its end leaves its elements in place, so the addresses handed out earlier
            // stay valid; a vector could move them.
            case VT_SAFEARRAY: copy.lptdesc = &types_.emplace_back(CopyType(owner, *type.lptdesc, target)); break;
            case VT_USERDEFINED: copy.hreftype = MapReference(owner, type.hreftype, target); break;
            case VT_CARRAY: throw std::runtime_error("fixed-size arrays are not supported");
            default: break;
        }
        return copy;
    }

    ELEMDESC CopyElement(ITypeInfo* owner, const ELEMDESC& element, ICreateTypeInfo* target) {
        // The parameter flags come along unchanged, and a default value is still a pointer into
        // the source's description. That description may be released only after the copy has been
        // added to the target.
        ELEMDESC copy = element;
        copy.tdesc = CopyType(owner, element.tdesc, target);
        return copy;
    }

    // Takes the identity (GUID, version, flags, texts) from the type as the library lists it, and
    // the members from its content. The two differ only for a dual interface.
    void Fill(UINT index) {
        ComPtr<ITypeInfo> info = SourceType(index);
        ICreateTypeInfo* target = created_[index].Get();
        const TypeAttr outer(info.Get());
        const Documentation doc(info.Get(), MEMBERID_NIL);
        const ComPtr<ITypeInfo> content = Content(info.Get());
        const TypeAttr attr(content.Get());
        // widl puts a dual interface's oleautomation flag on its vtable half only.
        Check(target->SetGuid(outer->guid), "SetGuid");
        Check(target->SetTypeFlags(outer->wTypeFlags | (attr->wTypeFlags & TYPEFLAG_FOLEAUTOMATION)), "SetTypeFlags");
        Check(target->SetVersion(outer->wMajorVerNum, outer->wMinorVerNum), "SetVersion");
        if (doc.doc) Check(target->SetDocString(doc.doc), "SetDocString");
        if (doc.helpContext) Check(target->SetHelpContext(doc.helpContext), "SetHelpContext");

        Check(target->SetAlignment(attr->cbAlignment), "SetAlignment");
        // Records, aliases, modules and pure dispinterfaces end the run here, before anything is
        // saved.
        if (attr->typekind != TKIND_INTERFACE && attr->typekind != TKIND_COCLASS && attr->typekind != TKIND_ENUM)
            throw std::runtime_error("unsupported kind of type");
        // For an interface this is its base, for a coclass the interfaces it lists. Each reference
        // goes through MapReference, so a coclass can list an interface that the imported library
        // owns.
        CopyImplementedTypes(content.Get(), attr->cImplTypes, target);
        for (UINT f = 0; f < attr->cFuncs; ++f) CopyFunction(content.Get(), f, target);
        for (UINT v = 0; v < attr->cVars; ++v) CopyVariable(content.Get(), v, target);
    }

    void CopyImplementedTypes(ITypeInfo* info, UINT count, ICreateTypeInfo* target) {
        for (UINT i = 0; i < count; ++i) {
            HREFTYPE reference = 0;
            INT flags = 0;
            Check(info->GetRefTypeOfImplType(i, &reference), "GetRefTypeOfImplType");
            Check(info->GetImplTypeFlags(i, &flags), "GetImplTypeFlags");
            Check(target->AddImplType(i, MapReference(info, reference, target)), "AddImplType");
            // Only a coclass's members carry flags (default, source).
            if (flags) Check(target->SetImplTypeFlags(i, flags), "SetImplTypeFlags");
        }
    }

    void CopyFunction(ITypeInfo* info, UINT index, ICreateTypeInfo* target) {
        FUNCDESC* source = nullptr;
        Check(info->GetFuncDesc(index, &source), "GetFuncDesc");
        // A shallow copy: the parameter array and the return type are replaced below, and whatever
        // else it points to still belongs to `source`.
        FUNCDESC copy = *source;
        std::vector<ELEMDESC> params;
        for (SHORT p = 0; p < source->cParams; ++p)
            params.push_back(CopyElement(info, source->lprgelemdescParam[p], target));
        copy.lprgelemdescParam = params.empty() ? nullptr : params.data();
        copy.elemdescFunc = CopyElement(info, source->elemdescFunc, target);
        // The result is kept and checked only after ReleaseFuncDesc, so that a failure doesn't
        // skip the release. The same goes for gotNames.
        const HRESULT added = target->AddFuncDesc(index, &copy);

        // One slot for the function's own name, followed by one for each parameter. Slots that
        // GetNames doesn't fill stay null.
        std::vector<BSTR> names(static_cast<std::size_t>(source->cParams) + 1);
        UINT named = 0;
        const HRESULT gotNames = info->GetNames(source->memid, names.data(), static_cast<UINT>(names.size()), &named);
        const MEMBERID member = source->memid;
        // A property put names no value parameter.
        const bool put = source->invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF);
        // For a put with an index and a value, cParams is 2: even if GetNames returns 3 names,
        // only the function's and the index's are set. With the value alone, just the function's
        // name is.
        const UINT settable = put ? std::min<UINT>(named, static_cast<UINT>(source->cParams)) : named;
        info->ReleaseFuncDesc(source);
        Check(added, "AddFuncDesc");
        Check(gotNames, "GetNames");
        // The names are freed before this result is checked, so a failure here doesn't leak them.
        const HRESULT setNames = target->SetFuncAndParamNames(index, names.data(), settable);
        for (UINT n = 0; n < named; ++n) SysFreeString(names[n]);
        Check(setNames, "SetFuncAndParamNames");

        const Documentation doc(info, member);
        if (doc.doc) Check(target->SetFuncDocString(index, doc.doc), "SetFuncDocString");
        if (doc.helpContext) Check(target->SetFuncHelpContext(index, doc.helpContext), "SetFuncHelpContext");
    }

    void CopyVariable(ITypeInfo* info, UINT index, ICreateTypeInfo* target) {
        VARDESC* source = nullptr;
        Check(info->GetVarDesc(index, &source), "GetVarDesc");
        // An enumerator's constant is reached through a pointer into the source's description, so
        // the release has to wait until AddVarDesc has run.
        VARDESC copy = *source;
        copy.elemdescVar = CopyElement(info, source->elemdescVar, target);
        const HRESULT added = target->AddVarDesc(index, &copy);
        const MEMBERID member = source->memid;
        info->ReleaseVarDesc(source);
        Check(added, "AddVarDesc");
        const Documentation doc(info, member);
        Check(target->SetVarName(index, doc.name), "SetVarName");
        if (doc.doc) Check(target->SetVarDocString(index, doc.doc), "SetVarDocString");
    }

    ComPtr<ITypeLib> source_;
    ComPtr<ITypeLib> imported_;
    // The source library's GUID, by which MapReference recognises the library's own types.
    GUID sourceId_{};
    ComPtr<ICreateTypeLib2> target_;
    std::vector<ComPtr<ICreateTypeInfo>> created_;  // by source index; null for a dropped type
    std::deque<TYPEDESC> types_;                    // the pointed-to halves of copied type descriptions
};

ComPtr<ITypeLib> Load(const std::wstring& path) {
    ComPtr<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it, so the build leaves the registry
    // alone.
    Check(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put()), "LoadTypeLibEx");
    return library;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: typelib_rebase FULL.tlb IMPORTED.tlb OUT.tlb\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 1;
    int status = 0;
    try {
        // The Rebuilder and both libraries are temporaries of this statement. They are released at
        // its end, or while an exception unwinds, and so before CoUninitialize.
        Rebuilder(Load(Widen(argv[1])), Load(Widen(argv[2])), Widen(argv[3])).Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "typelib_rebase: %s\n", e.what());
        status = 1;
    }
    CoUninitialize();
    return status;
}
