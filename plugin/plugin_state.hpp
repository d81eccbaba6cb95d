// The plug-in's shared state, one set per apartment (per thread here).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/host_services.hpp"

namespace zan {

struct PluginState {
    std::string Caption;
    std::string ViewMenuEntry;
    ObjectRef HostObject;
    Boolean PluginActive = False;
    std::shared_ptr<HostServices> Services;
    std::int32_t PluginIndex = 0;
    EntityHandle RootGroup = 0;
    std::int32_t LangBaseIndx = 0;
    std::shared_ptr<UndoStack> UndoHistory;
    // The title of every message box the plug-in shows; follows Caption.
    std::string ApplicationTitle;
};

// This apartment's state.
PluginState& State();

// The host services, created on first use whenever the field is empty.
HostServices& Services();

// The undo stack; fails with error 91 when there is none.
UndoStack& UndoHistory();

// Tears this apartment's state down, as the end of the apartment does.
void ResetApartmentState();

// The fixed style of the plug-in's message boxes: OK button, information icon.
inline constexpr unsigned kInformationBoxStyle = 64;

// A modal message box with the plug-in's application title.
void ShowInformationBox(const std::string& text);

}  // namespace zan
