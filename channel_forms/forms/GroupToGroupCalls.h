#pragma once
// The channel panels' calls into the group-to-group up/down mix panel of the Audio I/O
// windows, which they cannot name. Unregistered, they do nothing and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TComponent;
class TTouchForm;
class tChannel;
class tIndicator32;

class tGroupToGroupCalls {
public:
    virtual ~tGroupToGroupCalls() = default;
    // A hidden up/down mix panel owned by Owner; none without one.
    virtual TTouchForm* CreateGroupToGroupForm(TComponent* /*Owner*/) {
        NoteUnregisteredCall("GroupToGroup.CreateGroupToGroupForm");
        return nullptr;
    }
    // The panel edits the channel's matrix for the strip of the screen; Caller goes off when it
    // closes.
    virtual void SetGroupToGroupChannel(TTouchForm& /*Form*/, int32_t /*Screen*/, int32_t /*Strip*/,
                                        tChannel& /*Channel*/, tIndicator32* /*Caller*/) {
        NoteUnregisteredCall("GroupToGroup.SetGroupToGroupChannel");
    }
    // With its adjust-levels key down, the panel's trim knob goes to rotary row 1 of its strip.
    virtual void AssignGroupToGroupAdjustGain(TTouchForm& /*Form*/, int32_t /*Surface*/) {
        NoteUnregisteredCall("GroupToGroup.AssignGroupToGroupAdjustGain");
    }
    // Group-to-group command Index (section 1630) with Data and Value, passed on to the
    // networked consoles.
    virtual void GroupToGroupCommand(int32_t /*Index*/, int32_t /*Data*/, int32_t /*Value*/) {
        NoteUnregisteredCall("GroupToGroup.GroupToGroupCommand");
    }
};
inline tGroupToGroupCalls& GroupToGroupCalls() { return tUpward<tGroupToGroupCalls>::Get(); }

} // namespace zx
