// The plug-in as the editor calls it on Windows: a COM object with the
// framework's IPlug, called through its vtable, whose toolbar control the
// editor puts into a window of its own and clicks with real mouse messages.
#pragma once

#include <memory>

#include "Hubkit.h"
#include "host/editor/plugin_client.hpp"
#include "platform/com/com_ptr.hpp"

namespace host {

// This thread's single-threaded COM apartment while the guard lives.
class ComApartment {
public:
    // Throws std::runtime_error when the thread cannot enter one.
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

// A client of `plugin`; the apartment is kept until every reference is gone.
std::unique_ptr<PluginClient> CreateComPluginClient(std::unique_ptr<ComApartment> apartment,
                                                    zan::com::ComPtr<IPlug> plugin);

}  // namespace host
