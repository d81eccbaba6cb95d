/*
 * Finds buttons by their 1-based index and passes clicks to the form's handler; without a handler
 * a click does nothing.
 */
#include "plugin/toolbar.hpp"

#include "errors/error_record.hpp"

namespace zan {

ToolbarButton& ButtonCollection::Item(std::int16_t index) {
    if (index < 1 || index > Count()) RaiseRuntimeError(rt::SubscriptOutOfRange);
    return buttons_[static_cast<std::size_t>(index - 1)];
}

// The reference holds only until the next Add, which may move the buttons.
ToolbarButton& ButtonCollection::Add(ToolbarButton button) { return buttons_.emplace_back(std::move(button)); }

void Toolbar::Click(std::int16_t index) { RaiseButtonClick(buttons_.Item(index)); }

void Toolbar::RaiseButtonClick(ToolbarButton& button) {
    if (clicked_) clicked_(button);
}

}  // namespace zan
