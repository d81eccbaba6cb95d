// The plug-in's texts for a locale: the choice between the two string tables
// and the texts loaded from them. The plug-in keeps them and its form shows
// them (plugin/plugin_locale.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/mdlErrHandler.hpp"

namespace zan {

inline constexpr std::int32_t kGermanLcidAsWritten = 407;  // compared whole, in decimal
inline constexpr std::int32_t kCaptionOffset = 1;
inline constexpr std::int32_t kViewMenuEntryOffset = 2;
inline constexpr std::int32_t kTooltipOffset = 5;

// The texts of one string table, and which table they came from.
struct LocaleTexts {
    std::string Caption;
    std::string ViewMenuEntry;
    std::int32_t LangBaseIndx = 0;
    // The title of every message box the plug-in shows; follows Caption.
    std::string ApplicationTitle;
};

// Passes a message to the host (its ReportMessage).
using ReportMessageToHost = void (*)(const std::string& text);

// The first id of the string table for this locale identifier.
std::int32_t LangBaseIndxForLCID(std::int32_t lcid) noexcept;

// Loads the caption and the menu entry of the table `texts` names; the title
// follows the caption.
void SetAllLocaleStrings(LocaleTexts& texts, ReportMessageToHost report);

// The string with this id, or "" after telling the host that it is missing
// (the message opens with the menu entry in `texts`).
std::string LoadLocaleString(std::int32_t id, const LocaleTexts& texts, ReportMessageToHost report);

// The module of the routines that choose and apply the texts, wherever they
// live: their traps extend the trail with "Globals.<routine>" and raise again.
inline constexpr std::string_view kGlobalsModule = "Globals";

}  // namespace zan
