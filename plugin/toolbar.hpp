// The form's two controls, in place of the Windows Common Controls: an image
// list holding the button's picture and a toolbar with a button collection
// counted from 1. A click reaches the handler that the form installs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contract/host_services.hpp"

namespace zan {

struct ImageList {
    int ImageWidth = 24;
    int ImageHeight = 24;
    std::uint32_t MaskColor = 0xC0C0C0;  // RGB(192, 192, 192), the transparent colour
    std::vector<std::string> Images;     // resource names of the icons
};

struct ToolbarButton {
    std::string Key;
    std::string ToolTipText;
    int Image = 0;  // 1-based index into the image list; 0 for none
};

class ButtonCollection {
public:
    ToolbarButton& Item(std::int16_t index);  // fails with error 9 outside 1..Count
    std::int16_t Count() const { return static_cast<std::int16_t>(buttons_.size()); }
    ToolbarButton& Add(ToolbarButton button);

private:
    std::vector<ToolbarButton> buttons_;
};

class Toolbar : public virtual Object {
public:
    using ButtonClickHandler = std::function<void(ToolbarButton&)>;

    ButtonCollection& Buttons() { return buttons_; }
    ImageList* ImageListRef = nullptr;
    int Width = 31;  // pixels: the size of its one button
    int Height = 30;

    void OnButtonClick(ButtonClickHandler handler) { clicked_ = std::move(handler); }
    // What a user's click on button `index` does.
    void Click(std::int16_t index);
    // A click event that carries a button of the caller's own.
    void RaiseButtonClick(ToolbarButton& button);

private:
    ButtonCollection buttons_;
    ButtonClickHandler clicked_;
};

}  // namespace zan
