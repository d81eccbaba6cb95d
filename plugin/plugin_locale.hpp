// The application's locale applied to the plug-in: locale/ answers the texts,
// these routines keep them in the plug-in's state and show them on its form.
// They are Globals' routines, as the error trails name them.
#pragma once

#include <cstdint>
#include <string>

namespace zan {

void SetLangBaseIndxBasedOnLCID(std::int32_t lcid);
void SetInterfaceAccordingToLocale();
void SetInterfaceAccordingToLocale_formTlbrMain();

// A message to the host as the plug-in's texts send it (ReportMessage, kind 1).
void ReportLocaleMessage(const std::string& text);

}  // namespace zan
