#include "plugin/myActionUndoRedo.hpp"

#include "errors/mdlErrHandler.hpp"
#include "plugin/plugin_state.hpp"

namespace zan {

namespace {
constexpr std::string_view kModule = "myActionUndoRedo";
}

void myActionUndoRedo::ActionUndoRedo_Undo() {
    TrapAndReRaise(kModule, "ActionUndoRedo_Undo", [this] { Services().RemoveGroupFromWorld(AddedGrp); });
}

void myActionUndoRedo::ActionUndoRedo_Redo() {
    // The root group as it is now, not as it was when the step was recorded.
    TrapAndReRaise(kModule, "ActionUndoRedo_Redo",
                   [this] { Services().RestoreGroupToWorld(AddedGrp, State().RootGroup); });
}

}  // namespace zan
