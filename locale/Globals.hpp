// The choice between the two string tables and the texts loaded from them.
#pragma once

#include <cstdint>
#include <string>

namespace zan {

inline constexpr std::int32_t kGermanLcidAsWritten = 407;  // compared whole, in decimal
inline constexpr std::int32_t kCaptionOffset = 1;
inline constexpr std::int32_t kViewMenuEntryOffset = 2;
inline constexpr std::int32_t kTooltipOffset = 5;

void SetLangBaseIndxBasedOnLCID(std::int32_t lcid);
void SetAllLocaleStrings();
void SetInterfaceAccordingToLocale();
void SetInterfaceAccordingToLocale_formTlbrMain();

// The string with this id, or "" after telling the host that it is missing.
std::string LoadLocaleString(std::int32_t id);

}  // namespace zan
