// The plug-in's shared state, one set per apartment (per thread here), kept
// in one context object with everything else the plug-in has per apartment.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "contract/host_services.hpp"
#include "locale/Globals.hpp"

namespace zan {

class formTlbrMain;
class Toolbar;

// The texts of the application's locale (Caption, ViewMenuEntry,
// LangBaseIndx, ApplicationTitle) and the rest of what the plug-in knows.
struct PluginState : LocaleTexts {
    ObjectRef HostObject;
    bool PluginActive = false;
    std::shared_ptr<HostServices> Services;
    std::int32_t PluginIndex = 0;
    EntityHandle RootGroup = 0;
    std::shared_ptr<UndoStack> UndoHistory;
};

// Everything the plug-in keeps for one apartment, its one thread-local: the
// state with the undo history, the hidden form, and the toolbar control that
// the COM edge made for each live toolbar.
struct ApartmentContext {
    ApartmentContext();
    ~ApartmentContext();
    ApartmentContext(const ApartmentContext&) = delete;
    ApartmentContext& operator=(const ApartmentContext&) = delete;

    PluginState State;
    std::unique_ptr<formTlbrMain> Form;
    // Entries leave with their control; the edge knows the controls' type.
    std::map<const Toolbar*, void*> ToolbarControls;
};

// This apartment's context, made on first use.
ApartmentContext& Apartment();

// This apartment's state.
PluginState& State();

// The host services, created on first use whenever the field is empty.
HostServices& Services();

// The undo stack; fails with error 91 when there is none.
UndoStack& UndoHistory();

// Tears this apartment's state and form down, as the end of the apartment does.
void ResetApartmentState();

// The fixed style of the plug-in's message boxes: OK button, information icon.
inline constexpr unsigned kInformationBoxStyle = 64;

// A modal message box with the plug-in's application title.
void ShowInformationBox(const std::string& text);

}  // namespace zan
