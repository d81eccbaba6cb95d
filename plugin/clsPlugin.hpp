// The plug-in object: the host's entry point, implementing the framework's
// plug-in interface. The notifications that need nothing from this plug-in
// are answered by its COM object alone (plugin/com/plugin_object.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contract/host_services.hpp"
#include "plugin/plugin_state.hpp"
#include "plugin/toolbar.hpp"

namespace zan {

inline constexpr std::int32_t kPluginType = 2;
inline constexpr std::int32_t kCompatibleVantorVersion = 0;

class clsPlugin : public virtual Object {
public:
    // Creates fresh host services and a fresh undo stack for the apartment.
    clsPlugin();
    ~clsPlugin() override;
    clsPlugin(const clsPlugin&) = delete;
    clsPlugin& operator=(const clsPlugin&) = delete;

    void IPlug_SetHost(const ObjectRef& host) noexcept;
    std::int32_t IPlug_PluginType() const noexcept { return kPluginType; }
    void IPlug_Undo();
    void IPlug_Redo();
    bool IPlug_ViewPortMouseUp(std::int16_t&, std::int16_t&, std::int16_t&, float&, float&) noexcept { return false; }
    bool IPlug_ViewPortMouseDown(std::int16_t&, std::int16_t&, std::int16_t&, float&, float&) noexcept { return false; }
    bool IPlug_ViewPortMouseMove(std::int16_t&, std::int16_t&, std::int16_t&, float&, float&) noexcept { return false; }
    std::string IPlug_Caption() const;
    std::string IPlug_ViewMenuEntry() const;
    bool IPlug_PluginActive() const noexcept;
    void IPlug_SetRootGroup(EntityHandle Grp) noexcept;
    std::int32_t IPlug_CompatibleVantorVersion() const noexcept { return kCompatibleVantorVersion; }
    std::int32_t IPlug_MyPluginIndex() const noexcept;
    void IPlug_MyPluginIndex(std::int32_t vNewValue) noexcept;
    void IPlug_SetApplicationLCID(std::int32_t LCID) noexcept;
    bool IPlug_CanImport() const noexcept { return false; }
    bool IPlug_CanExport() const noexcept { return false; }
    std::int32_t IPlug_Import() noexcept { return 0; }
    std::int32_t IPlug_Export() noexcept { return 0; }
    // Null when the toolbar could not be had (the failure went to the host).
    // The toolbar keeps this apartment's state while the host holds it.
    std::shared_ptr<Toolbar> IPlug_GetToolbarObject() noexcept;
    std::int32_t IPlug_CoolbarIndex() const noexcept { return StoredCoolbarIndex; }
    void IPlug_CoolbarIndex(std::int32_t RHS) noexcept { StoredCoolbarIndex = RHS; }
    std::int32_t IPlug_CoolbarBandIndex() const noexcept { return StoredCoolbarBandIndex; }
    void IPlug_CoolbarBandIndex(std::int32_t RHS) noexcept { StoredCoolbarBandIndex = RHS; }
    std::int32_t IPlug_ToolbarPluginRank() const noexcept { return StoredToolbarPluginRank; }
    void IPlug_ToolbarPluginRank(std::int32_t RHS) noexcept { StoredToolbarPluginRank = RHS; }

    // The toolbar's place as the host keeps it: stored and handed back, read
    // by nothing else in the plug-in.
    std::int32_t StoredToolbarPluginRank = 0;
    std::int32_t StoredCoolbarIndex = 0;
    std::int32_t StoredCoolbarBandIndex = 0;

private:
    ApartmentLease apartment_;
};

}  // namespace zan
