// The form's toolbar as the host receives it: a COM object (IDispatch over
// the ZanControls library) around a real window of ours that holds a common
// controls toolbar with the image list's picture. A click on the button
// reaches the core toolbar, and so the form's Toolbar1_ButtonClick.
//
// hWnd is the control's own window, which the host may re-parent into its
// user interface; the toolbar inside stays its child and keeps notifying it.
#pragma once

#include <oaidl.h>

#include <memory>

#include "platform/com/com_ptr.hpp"
#include "plugin/toolbar.hpp"

namespace zan::com {

// The control of `toolbar`: one per core toolbar while it lives, so that the
// host asking twice gets the same window.
ComPtr<IDispatch> ToolbarDispatch(const std::shared_ptr<Toolbar>& toolbar);

}  // namespace zan::com
