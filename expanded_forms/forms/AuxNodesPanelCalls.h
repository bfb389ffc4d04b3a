#pragma once
// The aux nodes form's calls into the send grid it embeds (a form of its own, made by the
// program's opener). Unregistered, nothing is made and the log says so once.
#include "foundation/Upward.h"

namespace zx {

class TAuxNodesForm;
class TAuxSendsForm;
class TObject;
class tModule;

class tAuxNodesPanelCalls {
public:
    virtual ~tAuxNodesPanelCalls() = default;
    // A new grid owned by Form, made for the display mode and range now chosen; none.
    virtual TAuxSendsForm* CreateAuxSendsPanel(TAuxNodesForm& /*Form*/) {
        NoteUnregisteredCall("AuxNodes.CreateAuxSendsPanel");
        return nullptr;
    }
    // The cells show which nodes are on the encoder.
    virtual void RefreshSendHighlights(TAuxSendsForm& /*Panel*/) { NoteUnregisteredCall("AuxNodes.RefreshSendHighlights"); }
    // The aux send module of the selected cell; none.
    virtual tModule* SelectedAuxModule(TAuxSendsForm& /*Panel*/) {
        NoteUnregisteredCall("AuxNodes.SelectedAuxModule");
        return nullptr;
    }
    // The node's expanded forms open on the surfaces that show its channel.
    virtual void DisplayNodalExpanded(TAuxSendsForm& /*Panel*/, tModule& /*AuxSendModule*/) {
        NoteUnregisteredCall("AuxNodes.DisplayNodalExpanded");
    }
    // A node's expanded form opened or closed.
    virtual void AuxNodeFormChanged(TAuxSendsForm& /*Panel*/, TObject* /*Sender*/) {
        NoteUnregisteredCall("AuxNodes.AuxNodeFormChanged");
    }
};
inline tAuxNodesPanelCalls& AuxNodesPanelCalls() { return tUpward<tAuxNodesPanelCalls>::Get(); }

} // namespace zx
