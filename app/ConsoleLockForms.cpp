/*
 * Carries out on the program's windows what the console lock asks for: enabling the screens,
 * showing the password prompt, ending edits and re-reading the forms that show the lock's state.
 * RegisterConsoleLockForms registers one static object, through which the calls arrive. It keeps
 * no state: each call looks its windows up again and passes over those that are not there.
 * Restrictions come as a bit mask, of which EndLiveEdits reads six bits.
 */
#include "app/ConsoleLockForms.h"

#include <vector>

#include "channel_forms/forms/MasterFaders.h"
#include "effects/forms/FXPresets.h"
#include "effects/forms/GraphicEQ.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EffectCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Upward.h"
#include "io/forms/ChannelNamesForm.h"
#include "io/forms/ConformOptocoreForm.h"
#include "modules/ControlGroup.h"
#include "session/forms/MainUnit.h"
#include "session/forms/SessionNotesForm.h"
#include "settings/forms/DefaultsForm.h"
#include "settings/ConsoleLock.h"
#include "settings/forms/LiveSecurityForm.h"
#include "settings/forms/SecurityForms.h"
#include "snapshots/forms/MIDIListForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "surfaces/FaderFunctions.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// n must lie from 0 to 31; Bit(5), for instance, is 32.
constexpr uint32_t Bit(int32_t n) { return 1u << n; }

// Restriction bits whose edits end when the console goes Live.
constexpr int32_t BanksBit = 2, GangsBit = 3, ControlGroupsBit = 4, SnapshotsBit = 5, FXBit = 7, AudioIOBit = 9;

// Goes from the console's control group and multi groups down to the modules of each channel, and
// sets to 0 each join control that is not 0 yet. Controls already at 0 are left alone. Missing
// groups, channels and controls are skipped.
void EndControlGroupJoins() {
    const tConsole* console = Console();
    if (!console) return;
    for (uint8_t type : {ctControlGroups, ctMultis}) {
        const tGroup* g = console->FindGroup(type);
        if (!g) continue;
        for (tChannel* c : *g) {
            if (!c) continue;
            for (tModule* m : *c)
                if (auto* cg = dynamic_cast<tControlGroup*>(m); cg && cg->JoinControl && cg->JoinControl->OutputValue != 0)
                    cg->JoinControl->SetFromSurface(false, 0.0f);
        }
    }
}

class tLockForms : public tConsoleLockFormCalls {
public:
    void OpenSecurityPanel() override { SecurityPanelCommand(nullptr, scSecurityPanel, 0, 1, false); }

    // The surface screens are taken from index 1, entry 0 being passed over. Entries may be null,
    // hence the test before each is set.
    void EnableScreens(bool Enabled) override {
        std::vector<TCustomForm*> forms{MainUnit().MainForm, TouchServices().MainScreenForm};
        for (size_t s = 1; s < TouchServices().SurfaceScreenForms.size(); ++s)
            forms.push_back(TouchServices().SurfaceScreenForms[s]);
        forms.push_back(MasterFadersForm());
        for (TCustomForm* f : forms)
            if (f) f->SetEnabled(Enabled);
    }

    void ShowPasswordPrompt(bool Show) override { ShowSecurityPasswordForm(Show); }

    // The channel names forms and the defaults form close whatever the mask holds; the other steps
    // wait for their bit. A mask of 12 (4 for banks, 8 for gangs) ends gang building and refreshes
    // the fader functions once.
    void EndLiveEdits(uint32_t Restrictions) override {
        if (Restrictions & Bit(FXBit))
            for (TFXPresetsForm* f : FXPresetsForms())
                if (f) f->Close();
        // A copy: each names form leaves the list as it closes.
        for (TChannelNamesForm* f : std::vector<TChannelNamesForm*>(ChannelNamesForms().Forms))
            if (f) f->Close();
        if (Restrictions & Bit(ControlGroupsBit)) EndControlGroupJoins();
        if (Restrictions & Bit(GangsBit))
            if (TGraphicEQForm* geq = GraphicEQForm()) {
                geq->BuildGangButton->SetValue(0);
                EffectCalls().SetGEQGangBuilding(0);
            }
        // One refresh serves three bits. It follows the ending of joins and gang building, so that
        // it works from their final state.
        if (Restrictions & (Bit(BanksBit) | Bit(GangsBit) | Bit(ControlGroupsBit))) RefreshAllFaderFunctions();
        if (Restrictions & Bit(SnapshotsBit)) {
            if (TSnapshotOverviewForm* s = SnapshotOverviewForm()) s->SetAction(0);
            if (TMIDIListForm* midi = MIDIListForm(); midi && midi->CaptureButton) midi->CaptureButton->SetValue(0);
        }
        // The output ownership actions change the Audio I/O of every console.
        if (Restrictions & Bit(AudioIOBit))
            if (TConformOptocoreForm* optocore = ConformOptocoreForm()) optocore->Close();
        if (TDefaultsForm* defaults = DefaultsForm()) defaults->Close();
    }

    // Listeners of the lock are told first, then the notes and security forms re-read their values
    // if they exist.
    void SecurityModeChanged() override {
        // The audio I/O form and the other forms that allow edits by the lock re-check.
        if (!ConsoleLockChanged().Empty()) ConsoleLockChanged().Announce();
        if (TSessionNotesForm* notes = SessionNotesForm()) notes->GetValues();
        if (TSecurityForm* f = SecurityForm()) f->GetValues();
    }

    void LiveRestrictionsChanged(bool Refresh) override {
        if (TLiveSecurityForm* f = LiveSecurityForm()) {
            if (Refresh) f->GetValues();
            else f->GetButtonValues();
        }
    }
};

} // namespace

void RegisterConsoleLockForms() {
    static tLockForms forms;
    tUpward<tConsoleLockFormCalls>::Register(&forms);
}

} // namespace zx
