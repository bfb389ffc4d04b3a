#pragma once
// The opener of the panels a strip opens on its screen that belong to the libraries above the
// strips (the expanded processing and aux-send forms, the effect panels and the effect presets
// list, the outside panners' forms, the presets list, the transform.engine window).
// Unregistered, or for a panel the program does not have, nothing opens and the log says so
// once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class TComponent;
class TWinControl;
class TTouchForm;
class tChannel;
class tModule;
class TChannelForm;
class tIndicator32;

enum class tExpandedPanel : uint8_t {
    Dynamics,
    DynamicsMultiband,
    VantlePreAmp,
    VantleTubes,
    VantleDynamics,
    AuxSends,
    External,
    ExternalLISA,
    ExternalLISAstereo,
    ExternalDnB,
    ExternalAFM,
    ExternalAFMstereo,
    ExternalMeyer,
    KlangExpanded,
    AuxNodeExpanded,
    ChannelFeeds,
    ChannelOutputs,
    NoSoloSetup,
    EQExpanded,
};

class tExpandedFormCalls {
public:
    virtual ~tExpandedFormCalls() = default;

    // A hidden panel of Kind owned by Owner; null when the program has none.
    virtual TTouchForm* CreateExpandedForm(tExpandedPanel /*Kind*/, TComponent* /*Owner*/) {
        NoteUnregisteredCall("ExpandedForms.CreateExpandedForm");
        return nullptr;
    }
    // The panel learns the strip that opened it and what its kind needs of the request: the
    // selected band (multiband dynamics), the gate page (Tamblor dynamics: 1), the aux (aux
    // sends), the route view (outputs).
    virtual void PanelOpened(TTouchForm& /*Panel*/, tExpandedPanel /*Kind*/, TChannelForm& /*Strip*/,
                             int32_t /*Value*/) {
        NoteUnregisteredCall("ExpandedForms.PanelOpened");
    }
    // The outputs panel remembers the key of another form that opened it: the key goes off when
    // the panel closes.
    virtual void SetPanelCallingButton(TTouchForm& /*Panel*/, tIndicator32* /*Button*/) {
        NoteUnregisteredCall("ExpandedForms.SetPanelCallingButton");
    }
    // The KLANG form or the aux node form shows the aux send module.
    virtual void ShowAuxSend(TTouchForm& /*Panel*/, tModule& /*AuxSend*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("ExpandedForms.ShowAuxSend");
    }
    // The aux sends form's row scrolls by Direction (the surface's up and down keys).
    virtual void ScrollAuxSendsRow(TTouchForm& /*Panel*/, int32_t /*Direction*/) {
        NoteUnregisteredCall("ExpandedForms.ScrollAuxSendsRow");
    }
    // The strip that opened the aux sends form; null for none.
    virtual TChannelForm* AuxSendsMainChannelForm(TTouchForm& /*Panel*/) {
        NoteUnregisteredCall("ExpandedForms.AuxSendsMainChannelForm");
        return nullptr;
    }
    // The effect panel of FXChannel in Container: the strip form whose module ModuleID routes to
    // it (the panel is the strip's), or a plain window; null when none.
    virtual TTouchForm* CreateFXChannelForm(TWinControl* /*Container*/, tChannel& /*FXChannel*/, uint32_t /*ModuleID*/) {
        NoteUnregisteredCall("ExpandedForms.CreateFXChannelForm");
        return nullptr;
    }
    // The channel an effect panel shows; null when it is none.
    virtual tChannel* FXFormChannel(TTouchForm& /*Panel*/) {
        NoteUnregisteredCall("ExpandedForms.FXFormChannel");
        return nullptr;
    }
    // The strip form the effect presets list of Screen belongs to; null when it is closed.
    virtual TChannelForm* FXPresetsFormOwner(int32_t /*Screen*/) {
        NoteUnregisteredCall("ExpandedForms.FXPresetsFormOwner");
        return nullptr;
    }
    virtual void CloseFXPresetsForm(int32_t /*Screen*/) { NoteUnregisteredCall("ExpandedForms.CloseFXPresetsForm"); }
    // The channel the effect presets list of Screen shows; null when it is closed or shows none.
    virtual tChannel* FXPresetsFormChannel(int32_t /*Screen*/) {
        NoteUnregisteredCall("ExpandedForms.FXPresetsFormChannel");
        return nullptr;
    }
    // The effect presets list for OwnerForm's effect opens, or closes when it is open; ModuleID is
    // the owner's module whose route reaches the effect (none for a new effect).
    virtual void ToggleFXPresetsForm(TChannelForm* /*OwnerForm*/, uint32_t /*ModuleID*/, tIndicator32* /*CallingButton*/) {
        NoteUnregisteredCall("ExpandedForms.ToggleFXPresetsForm");
    }
    // The open effect presets list of Screen shows the channel's effects again.
    virtual void SetFXPresetsFormChannel(int32_t /*Screen*/, tChannel& /*Channel*/) {
        NoteUnregisteredCall("ExpandedForms.SetFXPresetsFormChannel");
    }
    // The presets list of screen Screen is open.
    virtual bool PresetsFormOpen(int32_t /*Screen*/) {
        NoteUnregisteredCall("ExpandedForms.PresetsFormOpen");
        return false;
    }
    virtual void ClosePresetsForm(int32_t /*Screen*/) { NoteUnregisteredCall("ExpandedForms.ClosePresetsForm"); }
    // An open presets list of Screen that shows a channel of ChannelType shows Channel instead.
    virtual void PresetsFormFollowChannel(int32_t /*Screen*/, uint8_t /*ChannelType*/, tChannel& /*Channel*/) {
        NoteUnregisteredCall("ExpandedForms.PresetsFormFollowChannel");
    }
    // The presets list of Screen for the channel's module type ModuleType, its bottom edge at
    // Bottom, owned by Owner; CallingButton goes to 0 when it has opened.
    virtual void OpenPresetsForm(TComponent* /*Owner*/, int32_t /*Screen*/, tChannel& /*Channel*/,
                                 uint8_t /*ModuleType*/, bool /*CopyToFolded*/, int32_t /*Bottom*/,
                                 tIndicator32* /*CallingButton*/) {
        NoteUnregisteredCall("ExpandedForms.OpenPresetsForm");
    }
    // The multi setup form open now; null when none.
    virtual TTouchForm* MultiSetupForm() {
        NoteUnregisteredCall("ExpandedForms.MultiSetupForm");
        return nullptr;
    }
    // Whether the multi setup form takes Channel as a member (never its own channel).
    virtual bool MultiSetupCanSelectChannel(TTouchForm& /*Panel*/, tChannel& /*Channel*/) {
        NoteUnregisteredCall("ExpandedForms.MultiSetupCanSelectChannel");
        return false;
    }
    // The strip's channel goes into the member slot the multi setup form is picking.
    virtual void MultiSetupSelectChannelForm(TTouchForm& /*Panel*/, TChannelForm& /*Strip*/) {
        NoteUnregisteredCall("ExpandedForms.MultiSetupSelectChannelForm");
    }
    // A new multi setup form for the strip's channel, shown; null when the program has none.
    virtual TTouchForm* OpenMultiSetupForm(TChannelForm& /*Strip*/) {
        NoteUnregisteredCall("ExpandedForms.OpenMultiSetupForm");
        return nullptr;
    }
    // The folded strip of a multi-channel, owned by Owner (its channel not yet set); null when
    // the program has none.
    virtual TChannelForm* CreateMultiStripForm(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ExpandedForms.CreateMultiStripForm");
        return nullptr;
    }
    // The strip of a soft channel, owned by Owner (its channel not yet set); null when the
    // program has none.
    virtual TChannelForm* CreateSoftStripForm(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ExpandedForms.CreateSoftStripForm");
        return nullptr;
    }
    // The strip in front of an unfolded multi-channel's members, owned by Owner; null when the
    // program has none.
    virtual TChannelForm* CreateUnfoldStripForm(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ExpandedForms.CreateUnfoldStripForm");
        return nullptr;
    }
    // The strip of one matrix input on the matrix inputs screen, owned by Owner (its channel
    // not yet set); null when the program has none.
    virtual TChannelForm* CreateMatrixInputStripForm(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ExpandedForms.CreateMatrixInputStripForm");
        return nullptr;
    }
    // A matrix input strip shows its delays page (Delays) or its sends page.
    virtual void SwitchMatrixInputStripPage(TChannelForm& /*Strip*/, bool /*Delays*/) {
        NoteUnregisteredCall("ExpandedForms.SwitchMatrixInputStripPage");
    }
    // A matrix input strip marks its open, delayed and assigned sends again: Send, or every
    // send when Send is negative.
    virtual void RefreshMatrixInputStripSends(TChannelForm& /*Strip*/, int32_t /*Send*/) {
        NoteUnregisteredCall("ExpandedForms.RefreshMatrixInputStripSends");
    }
    // Whether the aux nodes form is open because someone opened it by hand (not by a solo).
    virtual bool AuxNodesOpenedByHand() {
        NoteUnregisteredCall("ExpandedForms.AuxNodesOpenedByHand");
        return false;
    }
    // The channel whose sends the aux nodes form shows; null when the form is not open.
    virtual tChannel* AuxNodesSendsChannel() {
        NoteUnregisteredCall("ExpandedForms.AuxNodesSendsChannel");
        return nullptr;
    }
    // Message 1829 to the transform.engine window: this channel and the FX channel, On times.
    virtual void PostTransformEngineRoute(uint16_t /*ChannelID*/, uint16_t /*FXChannelID*/, int32_t /*On*/) {
        NoteUnregisteredCall("ExpandedForms.PostTransformEngineRoute");
    }
    // The outside-panner panel shows Meyer item Index of its channel.
    virtual void UpdateMeyerControls(TTouchForm& /*Panel*/, int32_t /*Index*/) {
        NoteUnregisteredCall("ExpandedForms.UpdateMeyerControls");
    }
    // The strip a processing panel (EQ, dynamics, branded views, aux sends) now works for.
    virtual void SetPanelMainChannelForm(TTouchForm& /*Panel*/, TChannelForm* /*Strip*/) {
        NoteUnregisteredCall("ExpandedForms.SetPanelMainChannelForm");
    }
    // The expanded EQ form lets go of its filter and EQ assignments before it takes another
    // strip; answers the bands (bit b) whose dynamic-EQ pop-ups are open.
    virtual uint8_t ReleaseEQFormAssignments(TTouchForm& /*Panel*/) {
        NoteUnregisteredCall("ExpandedForms.ReleaseEQFormAssignments");
        return 0;
    }
    // The pop-ups of Bands open again on the EQ form, unless its pre-insert bands hold the rows.
    virtual void ReopenDynamicEQForms(TTouchForm& /*Panel*/, uint8_t /*Bands*/) {
        NoteUnregisteredCall("ExpandedForms.ReopenDynamicEQForms");
    }
    // The aux send an aux node or KLANG panel shows; null for none.
    virtual tModule* PanelAuxSend(TTouchForm& /*Panel*/) {
        NoteUnregisteredCall("ExpandedForms.PanelAuxSend");
        return nullptr;
    }
    // The channel the presets list of Screen shows; null when it is closed.
    virtual tChannel* PresetsFormChannel(int32_t /*Screen*/) {
        NoteUnregisteredCall("ExpandedForms.PresetsFormChannel");
        return nullptr;
    }
    virtual void SetPresetsFormChannel(int32_t /*Screen*/, tChannel& /*Channel*/, bool /*CopyToFolded*/) {
        NoteUnregisteredCall("ExpandedForms.SetPresetsFormChannel");
    }
    // The open effect presets list of Screen shows again for Strip when it was opened for a
    // module, else it closes.
    virtual void ReshowFXPresetsForm(int32_t /*Screen*/, TChannelForm& /*Strip*/) {
        NoteUnregisteredCall("ExpandedForms.ReshowFXPresetsForm");
    }
    // The name of Channel's current player; empty without one.
    virtual std::string CurrentPlayerName(const tChannel& /*Channel*/) {
        NoteUnregisteredCall("ExpandedForms.CurrentPlayerName");
        return {};
    }
};

inline tExpandedFormCalls& ExpandedFormCalls() { return tUpward<tExpandedFormCalls>::Get(); }

} // namespace zx
