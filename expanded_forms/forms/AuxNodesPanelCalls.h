#pragma once
// The aux nodes form's calls into the send grid it embeds (a form of its own, made by the
// program's opener). Unregistered, nothing is made and the log says so once.
#include "foundation/Upward.h"

namespace zx {

class TAuxNodesForm;
class TAuxSendsMasterForm;
class TObject;
class tModule;

class tAuxNodesPanelCalls {
public:
    virtual ~tAuxNodesPanelCalls() = default;
    // A new grid owned by Form, made for the display mode and range now chosen; none.
    virtual TAuxSendsMasterForm* CreateAuxSendsPanel(TAuxNodesForm& /*Form*/) {
        NoteUnregisteredCall("AuxNodes.CreateAuxSendsPanel");
        return nullptr;
    }
    // The cells show which nodes are on the encoder.
    virtual void RefreshSendHighlights(TAuxSendsMasterForm& /*Panel*/) { NoteUnregisteredCall("AuxNodes.RefreshSendHighlights"); }
    // The aux send module of the selected cell; none.
    virtual tModule* SelectedAuxModule(TAuxSendsMasterForm& /*Panel*/) {
        NoteUnregisteredCall("AuxNodes.SelectedAuxModule");
        return nullptr;
    }
    // The node's expanded forms open on the surfaces that show its channel.
    virtual void DisplayNodalExpanded(TAuxSendsMasterForm& /*Panel*/, tModule& /*AuxSendModule*/) {
        NoteUnregisteredCall("AuxNodes.DisplayNodalExpanded");
    }
    // A node's expanded form opened or closed.
    virtual void AuxNodeFormChanged(TAuxSendsMasterForm& /*Panel*/, TObject* /*Sender*/) {
        NoteUnregisteredCall("AuxNodes.AuxNodeFormChanged");
    }
};
inline tAuxNodesPanelCalls& AuxNodesPanelCalls() { return tUpward<tAuxNodesPanelCalls>::Get(); }

} // namespace zx
