#include "surfaces/forms/SurfaceKeys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Controller.h"
#include "foundation/SurfaceCalls.h"
#include "snapshots/MixEditor.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/Spiller.h"
#include "session/ConsoleSession.h"
#include "session/forms/MainUnit.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "snapshots/forms/TransportForm.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// Which button of the panel each of the macro keys 0..4 takes, and the key's picture.
struct tTransportKey {
    tPXButton32* TTransportForm::*Button;
    int32_t Picture;
};
constexpr std::array<tTransportKey, TransportKeyCount> TransportKeys{{
    {&TTransportForm::RewindButton, lcdPictureRewind},
    {&TTransportForm::FForwardButton, lcdPictureFForward},
    {&TTransportForm::PlayButton, lcdPicturePlay},
    {&TTransportForm::StopButton, lcdPictureStop},
    {&TTransportForm::RecordButton, lcdPictureRecord},
}};

class tSurfaceServices : public tSurfaceCalls {
public:
    void AssignAutomationMacroKeys(bool On) override { zx::AssignAutomationMacroKeys(TransportForm(), On); }
    void ProcessControllerTally(tSurfaceTallyObject& Object, tRTControl& Control, float Value) override {
        tSurfaceAssigner::ProcessControllerTally(dynamic_cast<tSurfaceObject*>(&Object),
                                                 dynamic_cast<tController*>(&Control), Value);
    }
    void DisableFaderInput(int32_t SurfaceNumber) override { tSurfaceAssigner::DisableFaderInput(SurfaceNumber); }
    // The channel of the strip form on the selected strip of the screen's current bank.
    tChannel* SelectedStripChannel(int32_t Screen) override {
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Screen)) : nullptr;
        if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > BankStrips) return nullptr;
        return StripFormCalls().StripChannel(Screen, bank->AssignedStrip);
    }
    // The control group is named by its channel's ID.
    int32_t CGSpilled() override { return Spiller().CGSpilled() >= 0 ? ControlGroupChannelID(Spiller().CGSpilled()) : -1; }
    // Toggles the group's spill: called twice, the spill follows a changed member list.
    void SpillControlGroup(int32_t ChannelID) override {
        const int32_t group = ControlGroupOfChannel(static_cast<uint16_t>(ChannelID));
        if (group >= 0) SpillControlGroupCommand(group + 1, -1, false);
    }
    int32_t SetSpilled() override { return Spiller().SetSpilled(); }
    void SpillSet(int32_t Set) override { Spiller().SpillSet(Set); }
    void ClearSpill() override { Spiller().ClearSpill(); }
    void AssignSurfaceChannelSwitches(int32_t Screen) override { zx::AssignSurfaceChannelSwitches(Screen); }
    // Once the session's first changes are processed: the surfaces report their pots, and the
    // surface forms (made here, owned by the main form) take their keys and current banks. The
    // master faders form's own binding, the control room's initial assignment, the smart keys
    // and the touch-turn release belong to windows and models not in the program.
    void AssignMasterSurfaceControls() override {
        // The converter's own load starts no console session: it makes no surface forms, which
        // would put bank records behind empty bank keys of the session it converts.
        if (ConsoleSessionState().Phase == tSessionPhase::Closed) return;
        if (tSurface* surface = GlobalSurface()) surface->RequestPotPositions();
        AssignSurfaceForms(MainUnit().MainForm);
    }
};

} // namespace

void AssignAutomationMacroKeys(TTransportForm* TransportPanel, bool On) {
    if (!TransportPanel) return;
    TransportPanel->MacroKeysOn = On;
    // Released in the reverse order of binding: each key puts back the button handler it found.
    std::vector<tSurface*> order;
    for (const auto& surface : Surfaces()) order.push_back(surface.get());
    if (!On) std::reverse(order.begin(), order.end());
    for (tSurface* surface : order) {
        tMasterSection* m = surface->MasterSection();
        if (!m) continue;
        if (On) {
            for (int32_t i = 0; i < TransportKeyCount; ++i) {
                const tTransportKey& k = TransportKeys[static_cast<size_t>(i)];
                tSurfaceSwitch* key = m->GetMacroSwitch(i);
                SetLCDPicture(m->GetMacroLCD(i), k.Picture);
                tSurfaceAssigner::AssignSwitch(*key, TransportPanel->*k.Button);
                key->LitColourIndex = TransportKeyLitColourIndex;
                key->ShowIndicatorValue();
            }
            for (int32_t i = TransportKeyCount; i < MacroKeyCount; ++i) ClearLCD(m->GetMacroLCD(i));
        } else {
            for (int32_t i = TransportKeyCount - 1; i >= 0; --i) {
                tSurfaceAssigner::UnassignSwitch(*m->GetMacroSwitch(i));
                ClearLCD(m->GetMacroLCD(i));
            }
            tSurfaceAssigner::AssignMacroControls(*surface);
        }
    }
}

void RegisterSurfaceCalls() {
    static tSurfaceServices services;
    tUpward<tSurfaceCalls>::Register(&services);
    static tSubscription writeTimes;
    writeTimes = WriteTimesChanged().Subscribe([] { DisplayAutomationWriteTimes(); });
}

} // namespace zx
