// A BiLinkList used from another apartment: registration gives _BiLinkList
// the Automation marshaler, so a list made in one single-threaded apartment
// answers its members in a second one through a proxy, errors included.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "tests/windows/com/com_surface.hpp"

namespace {

using zan::com::ComPtr;
using namespace zan::testing;

// Compared as plain text, so the braces and the case of the letters must match what registration
// writes.
constexpr wchar_t kAutomationMarshaler[] = L"{00020424-0000-0000-C000-000000000046}";

// Reads the default value of a key under HKEY_CLASSES_ROOT. A missing key, a value that is not a
// string or one too long for the buffer gives "(none)", which then shows up in the failed
// comparison.
std::wstring RegisteredValue(const std::wstring& key) {
    wchar_t value[128] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"(none)";
    return value;
}

TEST(ListApartments, RegistrationGivesTheListsInterfaceTheAutomationMarshaler) {
    const std::wstring key = L"Interface\\{B7605BAF-7FD2-4E24-AA61-3F332F5E6D93}";
    // The two values work together: the Automation marshaler builds its proxies from the type
    // library that the TypeLib key names, so either one alone would not be enough.
    EXPECT_EQ(RegisteredValue(key + L"\\ProxyStubClsid32"), kAutomationMarshaler);
    EXPECT_EQ(RegisteredValue(key + L"\\TypeLib"), L"{D269CEB2-63A1-41F1-88B6-081527D1D59A}");
}

// Runs `body` in a new single-threaded apartment on its own thread while this
// apartment keeps serving the calls that come to its objects.
void InSecondApartment(const std::function<void()>& body) {
    // Manual reset, so the event stays signalled once the second thread has set it.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread second([&] {
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
            // The body must let go of its proxies before it returns, because the apartment they
            // belong to is closed right after it.
            body();
            CoUninitialize();
        } else {
            ADD_FAILURE() << "the second thread has no apartment";
        }
        // Set in both branches and only after CoUninitialize, so this apartment still serves calls
        // made while the other one shuts down.
        SetEvent(done);
    });
    // Calls to an object in a single-threaded apartment arrive as window messages, so a plain wait
    // would leave the proxy's calls unanswered. WAIT_OBJECT_0 + 1 reports waiting messages; the
    // event itself or 30 seconds without either ends the loop.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    second.join();
    CloseHandle(done);
}

// The transfer has two halves: HandOver runs in the list's own apartment, and the function it
// returns runs in the second one. That function may be called only once, as it uses up the stream
// or the cookie.
struct Marshalling {
    const char* Name;
    // Hands `list` over and back: the stream or cookie the second apartment takes it from.
    std::function<std::function<ComPtr<_BiLinkList>()>(_BiLinkList* list)> HandOver;
};

TEST(ListApartments, AListMadeInOneApartmentAnswersInAnother) {
    ComPtr<IGlobalInterfaceTable> table;
    ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                               reinterpret_cast<void**>(table.Put())),
              S_OK);
    const Marshalling ways[] = {
        {"CoMarshalInterThreadInterfaceInStream",
         [](_BiLinkList* list) -> std::function<ComPtr<_BiLinkList>()> {
             IStream* stream = nullptr;
             EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(IID__BiLinkList, list, &stream), S_OK);
             // The stream is captured by value because the local variable is gone by the time this
             // runs; the call below also releases it.
             return [stream] {
                 ComPtr<_BiLinkList> proxy;
                 EXPECT_EQ(
                     CoGetInterfaceAndReleaseStream(stream, IID__BiLinkList, reinterpret_cast<void**>(proxy.Put())),
                     S_OK);
                 return proxy;
             };
         }},
        {"the global interface table",
         [&table](_BiLinkList* list) -> std::function<ComPtr<_BiLinkList>()> {
             DWORD cookie = 0;
             EXPECT_EQ(table->RegisterInterfaceInGlobal(list, IID__BiLinkList, &cookie), S_OK);
             return [&table, cookie] {
                 ComPtr<_BiLinkList> proxy;
                 EXPECT_EQ(
                     table->GetInterfaceFromGlobal(cookie, IID__BiLinkList, reinterpret_cast<void**>(proxy.Put())),
                     S_OK);
                 // The table holds its own reference to the list until the cookie is revoked; the
                 // proxy already obtained stays valid.
                 EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
                 return proxy;
             };
         }},
    };
    for (const Marshalling& way : ways) {
        SCOPED_TRACE(way.Name);
        // Each way gets a fresh list, since the body leaves the count at its maximum.
        auto list = NewList();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->Append(1), S_OK);
        ASSERT_EQ(list->Append(2), S_OK);
        const auto take = way.HandOver(list.Get());
        InSecondApartment([&] {
            auto proxy = take();
            ASSERT_TRUE(proxy);
            EXPECT_NE(proxy.Get(), list.Get()) << "a proxy, not the object";
            LONG count = 0;
            EXPECT_EQ(proxy->get_Count(&count), S_OK);
            EXPECT_EQ(count, 2);
            // Append makes the new item the current one, so 3 is expected both as the current data
            // and at the end of the list.
            EXPECT_EQ(proxy->Append(3), S_OK);
            LONG current = 0;
            EXPECT_EQ(proxy->CurrItemData(&current), S_OK);
            EXPECT_EQ(current, 3);
            VARIANT_BOOL last = VARIANT_FALSE;
            EXPECT_EQ(proxy->IsCurrentLast(&last), S_OK);
            EXPECT_EQ(last, VARIANT_TRUE);
            VARIANT counted = LateGet(proxy.As<IDispatch>().Get(), L"Count");
            EXPECT_EQ(V_I4(&counted), 3) << "late bound through the proxy";

            // A failure crosses with its number (Wine's channel leaves the
            // error information behind, so it is not asked for here).
            EXPECT_EQ(proxy->put_Count(2147483647), S_OK);
            EXPECT_EQ(proxy->Append(4), static_cast<HRESULT>(0x800A0006));
        });
        LONG count = 0;
        // Read directly in the list's own apartment: the value set through the proxy is there, and
        // the failed Append did not change it.
        EXPECT_EQ(list->get_Count(&count), S_OK);
        EXPECT_EQ(count, 2147483647) << "the calls reached the list itself";
    }
}

}  // namespace
