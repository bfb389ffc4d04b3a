// What the remote library's callbacks need above the external model: the settings record, a
// surface's Option/All, its unfold and strip slots, the strip forms and the node views of a
// screen.
#include "app/RemoteConsoleLink.h"

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelSetup.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/DynamicsExpanded.h"
#include "expanded_forms/forms/EQExpanded.h"
#include "expanded_forms/forms/VantleDynamicsExpanded.h"
#include "expanded_forms/forms/VantleExpanded.h"
#include "external/RemoteCallbacks.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SurfaceCalls.h"
#include "settings/RemoteSettings.h"
#include "settings/forms/VideoLinkForm.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SurfaceForm.h"

namespace zx {

namespace {

// An index outside the screen array gives null instead of a reference past its end, so callers
// test the pointer before they look at a form.
tChannelFormScreen* ScreenOf(int32_t S) {
    return S >= 0 && S < ChannelFormScreens ? &ChannelFormGlobals().Screens[static_cast<size_t>(S)] : nullptr;
}

// A press and release of a button, as a touch makes them.
void Press(tPXButton32* Button) {
    // A disabled button ignores the remote just as it would a finger, and callers may pass null.
    if (!Button || !Button->Enabled()) return;
    Button->Touch(1, 1);
    Button->Release();
}

// The cast gives null both for a form that is not open and for one of another class, so a single
// test covers both cases.
template <class F> F* FormOn(TTouchForm* Form) { return dynamic_cast<F*>(Form); }

class tRemoteConsoleLink : public tRemoteConsoleCalls {
public:
    // Acts on the surface's selected strip, found through the current channel's bank and its
    // AssignedStrip. Kind picks the action (presets, copy to, undo, routing, link) and Button the
    // module within it. The buttons belong to forms that are already open on the screen; a form
    // that is not open leaves the press without effect.
    void ProcessingButton(int32_t Surface, int32_t Button, int32_t Kind) override {
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Surface)) : nullptr;
        tChannelFormScreen* screen = ScreenOf(Surface);
        // AssignedStrip counts from 1 and is used less one as an index into ChannelViewOptions
        // below, so 0 or a value above BankStrips must be turned away here.
        if (!bank || !screen || bank->AssignedStrip < 1 || bank->AssignedStrip > BankStrips) return;
        TChannelForm* strip = StripFormOn(Surface, bank->AssignedStrip);
        if (!strip || !strip->Channel) return;
        // The branded processing forms stand in for the standard ones on a strip that shows them.
        const bool branded = (bank->ChannelViewOptions[static_cast<size_t>(bank->AssignedStrip - 1)] & 2) != 0;
        auto* eq = FormOn<TEQExpandedForm>(screen->EQForm);
        auto* dynamics = FormOn<TDynamicsForm>(screen->DynamicsForm);
        auto* brandedEQ = FormOn<TVantleExpandedForm>(screen->VantleEQForm);
        auto* brandedDynamics = FormOn<TVantleDynamicsForm>(screen->VantleDynamicsForm);
        switch (Kind) {
        case 1: {
            // Buttons count from 1 and the table from 0: button 3 reads Modules[2] and lists the
            // mtAuxSend presets. Reordering the table changes what the remote's buttons open.
            static constexpr uint8_t Modules[5] = {mtEQ, mtDynamics, mtAuxSend, mtInput, mtTamblorPreAmp};
            if (Button >= 1 && Button <= 5) {
                strip->DisplayPresetsForm(768, Modules[Button - 1], nullptr);
            } else if (Button == 6) {
                // A branded strip whose branded form is not open falls through to the standard
                // form, if that one is open. The EQ and copy buttons below choose in the same way.
                if (branded && brandedDynamics) Press(brandedDynamics->PresetsButton);
                else if (dynamics) Press(dynamics->PresetsButton);
            } else if (Button == 7) {
                if (branded && brandedEQ) Press(brandedEQ->PresetsButton);
                else if (eq) Press(eq->EQPresetsButton);
            }
            break;
        }
        case 2:
            if (Button == 1) {
                if (branded && brandedEQ) Press(brandedEQ->ExpCopyToButton);
                else if (eq) Press(eq->EQCopyToButton);
            } else if (Button == 4) {
                // Button 4 copies from the pre-amp form on a branded strip, and otherwise from the
                // channel setup form.
                if (auto* preAmp = FormOn<TVantleExpandedForm>(screen->VantlePreAmpForm); branded && preAmp)
                    Press(preAmp->ExpCopyToButton);
                else if (auto* setup = FormOn<TChannelSetupForm>(screen->SetupForm)) Press(setup->CopyToButton);
            } else if (branded && brandedDynamics) {
                // Buttons other than 1 and 4 end up here, so 2 and 3 both press the dynamics
                // form's copy button.
                Press(brandedDynamics->ExpCopyToButton);
            } else if (dynamics) {
                Press(dynamics->ExpCopyToButton);
            }
            break;
        // Button plays no part in an undo, but the checks at the top still apply: without a
        // selected strip holding a channel, nothing is undone.
        case 3: ScreenUndoButtonChange(Surface); break;
        case 4:
            if (Button != 2) break;
            // The handler is called directly with no sender, so the enabled test in Press does not
            // apply to routing.
            if (branded && brandedDynamics) brandedDynamics->RoutingButtonChange(nullptr);
            else if (dynamics) dynamics->RoutingButtonChange(nullptr);
            break;
        case 5:
            // The link button is pressed on the standard dynamics form even when the strip is
            // branded, and only while StereoMode is 0 or 1.
            if (Button == 2 && dynamics && strip->Channel->DataRec.StereoMode < 2) Press(dynamics->CompLinkButton);
            break;
        default: break;
        }
    }
    bool FillSettings(uint8_t* Record, int32_t Size) override { return FillRemoteSettings(Record, Size); }
    bool SurfaceOptionAll(int32_t Surface) override {
        // One bit for each surface: surface 3 is bit 3, mask 8. The range test has to come first,
        // because shifting by a negative or too large count is undefined.
        return Surface >= 0 && Surface <= 15 && ((SurfaceCommandState().OptionAllSet >> Surface) & 1) != 0;
    }
    // Hands the value to the selected strip's form, which updates the controller itself. False
    // means that no strip is selected or it has no form, so the value went nowhere; true says only
    // that a form took the call.
    bool UpdateThroughSelectedForm(int32_t Surface, tController& Controller, float Value) override {
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Surface)) : nullptr;
        if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > BankStrips) return false;
        TChannelForm* form = StripFormOn(Surface, bank->AssignedStrip);
        if (!form) return false;
        form->UpdateController(Controller, Value);
        return true;
    }
    void ArmProcessingUndo(int32_t Screen, tChannel& Channel, bool TopMember) override {
        // The zx:: prefix is needed: inside the class the bare name finds this member, which hides
        // the free function of the same name.
        zx::ArmProcessingUndo(Screen, &Channel, TopMember);
    }
    bool ChannelSelect(int32_t Surface, int32_t Strip, bool Flag) override {
        TSurfaceForm* surface = SurfaceFormOf(Surface);
        TChannelForm* form = StripFormOn(Surface, Strip);
        // The select is tried only when both the surface form and the strip form exist; the result
        // is then SetSurfaceChannelForm's own.
        return surface && form && SetSurfaceChannelForm(*surface, *form, Flag, nullptr);
    }
    bool StripSlotZeroVisible(int32_t Surface) override {
        TChannelForm* form = StripFormOn(Surface, 0);
        return form && form->Visible();
    }
    tChannel* AssignStrip(int32_t Surface, int32_t Strip) override {
        TChannelForm* form = StripFormOn(Surface, Strip);
        if (!form || !form->Channel) return nullptr;
        form->ManualAssignment();
        // Channel is read again after the assignment, so the caller gets the channel the form
        // holds at that point.
        return form->Channel;
    }
    // The result tells whether the surface has a form in slot 0, not whether anything switched: an
    // empty Slot still returns true.
    bool SwitchSlotProcessingView(int32_t Surface, int32_t Slot, bool On) override {
        if (!StripFormOn(Surface, 0)) return false;
        TChannelForm* form = StripFormOn(Surface, Slot);
        if (form && form->Channel) {
            // The view is switched by a command carrying the channel's ID, and the strip is
            // assigned afterwards, so the assignment follows the new view.
            CommandList().Execute(1700, fbSwitchUnfoldedProcessingView, form->Channel->DataRec.ID, On ? 1 : 0, false);
            form->ManualAssignment();
        }
        return true;
    }
    void CloseExpandedFormsExceptNode(int32_t Screen, bool Klang) override {
        tChannelFormScreen* s = ScreenOf(Screen);
        // The form passed along is the one to keep open, chosen by the kind of node view.
        if (s) CloseExpandedForms(Screen, Klang ? s->KlangForm : s->AuxNodeForm);
    }
    bool NodeFormOpen(int32_t Screen, bool Klang) override {
        tChannelFormScreen* s = ScreenOf(Screen);
        return s && (Klang ? s->KlangForm : s->AuxNodeForm) != nullptr;
    }
    void OpenNodeForm(int32_t Screen, uint16_t AuxID, bool Klang) override {
        if (Klang) SurfaceCalls().DisplayKlangProcessing(Screen, AuxID);
        else SurfaceCalls().DisplayNodalProcessing(Screen, AuxID);
    }
    // CloseNodeViews takes only the screen, so the kind makes no difference here.
    void CloseNodeForm(int32_t Screen, bool /*Klang*/) override { SurfaceCalls().CloseNodeViews(Screen); }
    bool SurfaceUnfolded(int32_t Surface) override {
        TSurfaceForm* surface = SurfaceFormOf(Surface);
        return surface && surface->Unfolded();
    }
    void FoldUnfolded(int32_t Surface) override {
        TSurfaceForm* surface = SurfaceFormOf(Surface);
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(Surface);
        // CurrentLayer indexes CurrentBank below, so a layer outside the rows has to stop here,
        // before the surface is cleared.
        if (!surface || !layout || layout->CurrentLayer >= BankLayoutRows) return;
        surface->ClearSurfaceBank();
        const uint8_t n = layout->CurrentBank[layout->CurrentLayer];
        // A stored bank outside 1 to MaxBanksPerLayer falls back to bank 1, so a stored 0 still
        // puts a bank on the strips.
        surface->SwitchSurfaceBank(Surface, n >= 1 && n <= MaxBanksPerLayer ? n : 1);
        // The remote is told last, once the surface has its bank back.
        ExternalCalls().RemoteSwitchActiveBank(Surface);
    }
    void SendConsoleOvers() override { ChannelFormCalls().SendRemoteConsoleOvers(); }
    void RefreshVideoLinkButtons() override {
        if (TVideoLinkForm* f = VideoLinkForm()) f->FillButtonList();
    }
};

} // namespace

void RegisterRemoteConsoleLink() {
    // Static because its address is registered and has to stay valid after this function returns.
    static tRemoteConsoleLink link;
    tUpward<tRemoteConsoleCalls>::Register(&link);
}

} // namespace zx
