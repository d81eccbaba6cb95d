// One conversion as an undoable step: it remembers the group it added.
#pragma once

#include "contract/host_services.hpp"

namespace zan {

class myActionUndoRedo : public ActionUndoRedo {
public:
    EntityHandle AddedGrp = 0;

    void Undo() override { ActionUndoRedo_Undo(); }
    void Redo() override { ActionUndoRedo_Redo(); }

    void ActionUndoRedo_Undo();
    void ActionUndoRedo_Redo();
    void SetAddedGrp(const EntityHandle& Grp) noexcept { AddedGrp = Grp; }
};

}  // namespace zan
