#include "surfaces/forms/SurfaceKeys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "macros/EncoderData.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroSurfaceCalls.h"
#include "snapshots/MixEditor.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SpillSets.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "session/ConsoleSession.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/InfoBar.h"
#include "surfaces/forms/MacroLabels.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "snapshots/forms/TransportForm.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// Which button of the panel each of the macro keys 0..4 takes, and the key's picture.
struct SurfaceKeystTransportKey {
    tPXButton32* TTransportForm::*Button;
    int32_t Picture;
};
constexpr std::array<SurfaceKeystTransportKey, TransportKeyCount> SurfaceKeysTransportKeys{{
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
    // The strip form on the selected strip of the screen's current bank opens the node view.
    bool DisplayNodalProcessing(int32_t Screen, uint16_t AuxID) override {
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Screen)) : nullptr;
        if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > BankStrips) return false;
        return StripFormCalls().DisplayNodalProcessing(Screen, bank->AssignedStrip, AuxID);
    }
    // The same strip opens the KLANG view.
    bool DisplayKlangProcessing(int32_t Screen, uint16_t AuxID) override {
        tChannelBanks* banks = ChannelBanks();
        const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(Screen)) : nullptr;
        if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > BankStrips) return false;
        return StripFormCalls().DisplayKlangProcessing(Screen, bank->AssignedStrip, AuxID);
    }
    void CloseNodeViews(int32_t Screen) override { StripFormCalls().CloseNodeViews(Screen); }
    // The control group is named by its channel's ID.
    int32_t CGSpilled() override { return Spiller().CGSpilled() >= 0 ? ControlGroupChannelID(Spiller().CGSpilled()) : -1; }
    // Toggles the group's spill: called twice, the spill follows a changed member list.
    void SpillControlGroup(int32_t ChannelID) override {
        const int32_t group = ControlGroupOfChannel(static_cast<uint16_t>(ChannelID));
        if (group >= 0) SpillControlGroupCommand(group + 1, -1, false);
    }
    int32_t SetSpilled() override { return Spiller().SetSpilled(); }
    void BuildControllerSetNames() override { zx::BuildControllerSetNames(); }
    void SpillSet(int32_t Set) override { Spiller().SpillSet(Set); }
    void ClearSpill() override { Spiller().ClearSpill(); }
    void AssignSurfaceChannelSwitches(int32_t Screen) override { zx::AssignSurfaceChannelSwitches(Screen); }
    // Once the session's first changes are processed: the surfaces report their pots, the smart
    // keys and macro bank keys show the macros, and the surface forms (made here, owned by the
    // main form) take their keys and current banks. The master faders form's own binding, the
    // control room's initial assignment and the touch-turn release belong to windows and models
    // not in the program.
    void AssignMasterSurfaceControls() override {
        // The converter's own load starts no console session: it makes no surface forms, which
        // would put bank records behind empty bank keys of the session it converts.
        if (ConsoleSessionState().Phase == tSessionPhase::Closed) return;
        if (tSurface* surface = GlobalSurface()) surface->RequestPotPositions();
        TallySmartKeys();
        TallyMacroButtons();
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
                const SurfaceKeystTransportKey& k = SurfaceKeysTransportKeys[static_cast<size_t>(i)];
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

namespace {

// The LCD text slot of a macro key's name colour.
constexpr int32_t MacroNameColourSlot = 17;
constexpr int32_t BankButtonMacroKeys = 8;

bool IsSmartKey(const tMacroRec& M) { return M.AssignedType == matSmartKeyOn || M.AssignedType == matSmartKeyOff; }
// The key shows the macro whose state it is in: the on-macro while its state bit is set.
bool StateMatches(const tMacrosList& List, const tMacroRec& M) {
    return List.ButtonStates[M.AssignedIndex] == (M.AssignedType == matSmartKeyOn);
}

void TallyButton(tMasterSection& Master, const tMacroRec& M) {
    tSurfaceLCD* lcd = Master.GetMacroLCD(M.AssignedIndex % MacroKeyCount);
    if (!lcd) return;
    const std::string name = M.Name.str();
    DrawCommaSeparatedLCD(lcd, name);
    DisplayLCDLabel(*lcd, name);
    const auto colour = static_cast<uint32_t>(M.Colour);
    lcd->SetTextColour(MacroNameColourSlot, ContrastTextColour(colour));
    SetLCDColourIndex(lcd, NearestLCDColourIndex(colour), true, true);
    // A key showing its macro has a black border.
    SetLCDBorderColourIndex(lcd, 0, true);
}

} // namespace

void TallySmartKeys() {
    const tMacrosList& list = MacrosList();
    const int32_t bank = list.SmartKeyBank;
    TTransportForm* transport = TransportForm();
    const bool reserved = bank >= 0 && bank < 16 && ((list.ReservedForTransport >> bank) & 1) != 0;
    if (reserved && transport) {
        zx::AssignAutomationMacroKeys(transport, true);
        return;
    }
    if (transport && transport->MacroKeysOn) zx::AssignAutomationMacroKeys(transport, false);
    for (const auto& surface : Surfaces()) {
        tMasterSection* m = surface->MasterSection();
        if (!m) continue;
        std::array<bool, MacroKeyCount> shown{};
        for (const tMacroRec* macro : list) {
            if (!IsSmartKey(*macro) || macro->AssignedIndex / MacroKeyCount != bank) continue;
            bool& key = shown[static_cast<size_t>(macro->AssignedIndex % MacroKeyCount)];
            if (!StateMatches(list, *macro) && key) continue;
            TallyButton(*m, *macro);
            key = true;
        }
        for (int32_t k = 0; k < MacroKeyCount; ++k)
            if (!shown[static_cast<size_t>(k)]) ClearLCD(m->GetMacroLCD(k));
    }
}

void TallyMacroButtons() {
    const tMacrosList& list = MacrosList();
    for (const auto& surface : Surfaces()) {
        tMasterSection* m = surface->MasterSection();
        if (!m) continue;
        if (m->GetMacroBankCount() > 0) {
            for (int32_t i = 0; i < m->GetMacroBankCount(); ++i)
                if (tSurfaceSwitch* key = m->GetMacroBankSwitch(i); key && key->Led()) key->Led()->SetOn(i == list.SmartKeyBank);
            continue;
        }
        for (int32_t i = 0; i < m->GetMacroSwitchCount(); ++i)
            if (tSurfaceSwitch* key = m->GetMacroSwitch(i); key && key->Led() && ((list.ReservedForTransport >> i) & 1) == 0)
                key->Led()->SetOn(false);
        for (const tMacroRec* macro : list)
            if (IsSmartKey(*macro) && macro->AssignedIndex < BankButtonMacroKeys && StateMatches(list, *macro))
                TallyButton(*m, *macro);
    }
}

namespace {

// The channel section whose encoders surface Surface has; surface 0's are the centre section's.
tChannelSection* EncoderSection(int32_t Surface) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetChannelSection(Surface == 0 ? CentreSectionNumber : Surface) : nullptr;
}

// The macros' side: the smart keys of every master section.
class tMacroSurfaceServices : public tMacroSurfaceCalls {
public:
    int32_t MacroSwitchCount() override {
        const tSurface* surface = GlobalSurface();
        const tMasterSection* m = surface ? surface->MasterSection() : nullptr;
        return m ? m->GetMacroSwitchCount() : 0;
    }
    void TallySmartKeys() override { zx::TallySmartKeys(); }
    void TallyMacroButtons() override { zx::TallyMacroButtons(); }
    void TallyButton(int32_t Index) override {
        const tMacroRec* macro = MacrosList().Macro(Index);
        if (!macro) return;
        for (const auto& surface : Surfaces())
            if (tMasterSection* m = surface->MasterSection()) zx::TallyButton(*m, *macro);
    }
    int32_t EncoderSurfaceCount() override {
        const tSurface* surface = GlobalSurface();
        return surface ? surface->ChannelSectionCount() : 0;
    }
    bool SurfaceFormShown(int32_t Surface) override { return SurfaceFormCalls().SurfaceFormVisible(Surface); }
    void SetEncoderRingColour(int32_t Surface, int32_t Rotary, TColor Colour) override {
        if (tChannelSection* section = EncoderSection(Surface))
            if (tSurfaceRotary* rotary = section->GetEncoderRotary(Rotary); rotary && rotary->RGBLed())
                rotary->RGBLed()->SetColour(Colour);
    }
    void SetEncoderLabel(int32_t Surface, int32_t Rotary, const std::string& Name) override {
        static constexpr int32_t Slots[] = {6, 7, 9, 10};
        tChannelSection* section = EncoderSection(Surface);
        tSurfaceLCD* lcd = section ? section->GetEncoderLCD() : nullptr;
        if (lcd && Rotary >= 0 && Rotary < 4) lcd->SendText(Slots[Rotary], 1, Name);
    }
    bool BindEncoderSwitch(int32_t Surface, int32_t Switch, tController* Controller) override {
        tChannelSection* section = EncoderSection(Surface);
        tSurfaceSwitch* key = section ? section->GetEncoderSwitch(Switch) : nullptr;
        if (!key) return false;
        key->LeaveAllTallys();
        key->LED = Controller && Controller->OutputValue != 0;
        if (Controller) key->JoinTallys(*Controller);
        if (key->Led()) key->Led()->SetOn(key->LED);
        return true;
    }
    void ToggleTallyButton(int32_t ButtonID, bool IsOn, TColor Colour) override {
        for (const auto& surface : Surfaces())
            if (tMasterSection* m = surface->MasterSection())
                if (tSurfaceLCD* lcd = m->GetMacroLCD(ButtonID))
                    SetLCDBorderColourIndex(lcd, IsOn ? 0 : NearestLCDColourIndex(Colour), true);
    }
};

} // namespace

void RegisterSurfaceCalls() {
    static tSurfaceServices services;
    tUpward<tSurfaceCalls>::Register(&services);
    static tMacroSurfaceServices macroServices;
    tUpward<tMacroSurfaceCalls>::Register(&macroServices);
    // The encoders follow the selected channel and their assignments.
    static tSubscription encoders;
    encoders = SurfaceEncodersChanged().Subscribe([](int32_t Surface) { EncodersList().RefreshSurfaceEncoders(Surface); });
    // No switch stays in the tally list of a console about to go.
    static tSubscription encoderSwitches;
    encoderSwitches = ConsoleSessionClosing().Subscribe([] {
        if (tEncoderData* encoders = Session().FindPart<tEncoderData>(); encoders && encoders->EncodersList)
            encoders->EncodersList->ClearSwitchControllers();
    });
    static tSubscription writeTimes;
    writeTimes = WriteTimesChanged().Subscribe([] { DisplayAutomationWriteTimes(); });
    static tSubscription macros;
    macros = SubscribeSession(MacroListChanged, [](const tMacroListChange& Change) {
        if (Change.SmartKeys) {
            TallySmartKeys();
            TallyMacroButtons();
        }
        // The floating labels take up a changed name, key or transport reservation.
        if (TMacroLabelsForm* labels = MacroLabelsForm()) labels->ConnectTransportButtons();
    });
}

} // namespace zx
