#pragma once
// What the aux sends master form and the aux node form ask of the aux nodes panel that embeds
// the master form: whether it is open, its set of cells on the touch-turn encoder, its options,
// its remembered channels and its "bring to surface" key. The panel's unit keeps that state;
// unregistered, the panel counts as closed and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

class tAuxNodesFormCalls {
public:
    virtual ~tAuxNodesFormCalls() = default;

    virtual bool AuxNodesFormOpen() {
        NoteUnregisteredCall("AuxNodes.AuxNodesFormOpen");
        return false;
    }
    // Cell 0..255 of the grid is on the touch-turn encoder.
    virtual bool NodeAssigned(int32_t /*Cell*/) {
        NoteUnregisteredCall("AuxNodes.NodeAssigned");
        return false;
    }
    virtual void SetNodeAssigned(int32_t /*Cell*/, bool /*Assigned*/) { NoteUnregisteredCall("AuxNodes.SetNodeAssigned"); }
    virtual bool AnyNodeAssigned() {
        NoteUnregisteredCall("AuxNodes.AnyNodeAssigned");
        return false;
    }
    virtual void ClearNodeAssignments() { NoteUnregisteredCall("AuxNodes.ClearNodeAssignments"); }
    // The panel takes the encoder (its own hidden rotary, key and lamp).
    virtual void AssignTouchTurn() { NoteUnregisteredCall("AuxNodes.AssignTouchTurn"); }
    // The encoder drives the panel's own rotary now.
    virtual bool TouchTurnOnPanel() {
        NoteUnregisteredCall("AuxNodes.TouchTurnOnPanel");
        return false;
    }
    // The encoder's LCD shows the panel's texts again.
    virtual void DisplayTouchTurn() { NoteUnregisteredCall("AuxNodes.DisplayTouchTurn"); }
    virtual void CheckAssignClear() { NoteUnregisteredCall("AuxNodes.CheckAssignClear"); }
    // The "follow selection" option.
    virtual bool FollowSelection() {
        NoteUnregisteredCall("AuxNodes.FollowSelection");
        return false;
    }
    // The channel the panel remembers per channel (a source) or per aux buss (an aux).
    virtual void SetLastSourceChannel(tChannel* /*Channel*/) { NoteUnregisteredCall("AuxNodes.SetLastSourceChannel"); }
    virtual void SetLastAuxBussChannel(tChannel* /*Channel*/) { NoteUnregisteredCall("AuxNodes.SetLastAuxBussChannel"); }
    virtual void EnableBringToSurface(bool /*Enabled*/) { NoteUnregisteredCall("AuxNodes.EnableBringToSurface"); }
    // A node form opened or closed on a surface screen.
    virtual void NodalProcessingFormsChanged() { NoteUnregisteredCall("AuxNodes.NodalProcessingFormsChanged"); }
};

inline tAuxNodesFormCalls& AuxNodesFormCalls() { return tUpward<tAuxNodesFormCalls>::Get(); }

} // namespace zx
