/*
 * Picks a string table by locale identifier and loads its texts by base plus offset: 407 gives
 * base 200 and caption id 201, other identifiers base 100. LangBaseIndx must be set before
 * SetAllLocaleStrings runs.
 */
#include "locale/Globals.hpp"

#include "platform/os.hpp"

namespace zan {

std::int32_t LangBaseIndxForLCID(std::int32_t lcid) noexcept { return lcid == kGermanLcidAsWritten ? 200 : 100; }

void SetAllLocaleStrings(LocaleTexts& texts, ReportMessageToHost report) {
    TrapAndReRaise(kGlobalsModule, "SetAllLocaleStrings", [&texts, report] {
        // The caption loads first, so if it is missing the message still opens with the previous
        // menu entry.
        texts.Caption = LoadLocaleString(texts.LangBaseIndx + kCaptionOffset, texts, report);
        texts.ViewMenuEntry = LoadLocaleString(texts.LangBaseIndx + kViewMenuEntryOffset, texts, report);
        texts.ApplicationTitle = texts.Caption;
    });
}

std::string LoadLocaleString(std::int32_t id, const LocaleTexts& texts, ReportMessageToHost report) {
    if (auto text = platform::LoadStringResource(id)) return *std::move(text);
    const std::string description = "Resource with identifier '" + std::to_string(id) + "' not found";
    report(texts.ViewMenuEntry + ": Error while loading LocaleStringResource: " + description);
    return {};
}

}  // namespace zan
