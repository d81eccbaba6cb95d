// The hidden form that owns the toolbar and runs the conversion command.
#pragma once

#include <memory>

#include "contract/host_services.hpp"
#include "plugin/toolbar.hpp"

namespace zan {

inline constexpr const char* kButtonKey = "Meshpatch";

class formTlbrMain {
public:
    // Whether the form is loaded: Form_Load sets it, Form_Unload clears it.
    bool IsLoaded = false;

    // Loading creates the controls and runs Form_Load; a loaded form stays as it is.
    void Load();
    void Unload();

    // Asking for the control loads the form first.
    Toolbar& Toolbar1();
    std::shared_ptr<Toolbar> Toolbar1Object();
    ImageList& ImageList1() { return imageList_; }

    void Form_Load() noexcept;
    void Form_Unload(std::int16_t& Cancel) noexcept;
    void Toolbar1_ButtonClick(ToolbarButton& Button) noexcept;

private:
    void CreateControls();
    void ConvertSelectedTrack();

    ImageList imageList_;
    std::shared_ptr<Toolbar> toolbar_;
};

// The default instance, created on first use.
formTlbrMain& FormDefaultInstance();
bool FormDefaultInstanceExists();
void DestroyFormDefaultInstance();

}  // namespace zan
