#pragma once
// The channel list's calls into the external control panel, which sits above it: while the
// panel picks the external master, a channel chosen in the list (or none, when the list
// closes) goes to the panel. Unregistered, nothing is being picked.
#include "foundation/Upward.h"

namespace zx {

class tChannel;

class tMasterPickCalls {
public:
    virtual ~tMasterPickCalls() = default;
    virtual bool AssigningLISAMaster() {
        NoteUnregisteredCall("MasterPick.AssigningLISAMaster");
        return false;
    }
    virtual void LISAMasterSelected(tChannel* /*Channel*/) { NoteUnregisteredCall("MasterPick.LISAMasterSelected"); }
};
inline tMasterPickCalls& MasterPickCalls() { return tUpward<tMasterPickCalls>::Get(); }

} // namespace zx
