#include "app/OptionReactions.h"

#include <cstdint>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/MasterFaders.h"
#include "channel_forms/forms/OverviewChannel.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/Players.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Listeners.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "io/forms/MatrixInputsForm.h"
#include "io/forms/SoloChannelForm.h"
#include "io/forms/SpeakersForm.h"
#include "macros/MacroCommands.h"
#include "macros/MacroSurfaceCalls.h"
#include "snapshots/SnapshotsPanel.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/FloatingMeter.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/OutputChannel.h"
#include "session/ConsoleSession.h"
#include "settings/ConsoleSettingsFile.h"
#include "settings/Options.h"
#include "snapshots/forms/CueModesForm.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/KeyPad.h"
#include "ui/MeterScales.h"
#include "ui/Sliders32.h"
#include "ui/TouchForms.h"

namespace zx {

namespace {
// Fader starts fire one step above the backstop and stop three above it.
constexpr int32_t FaderStartAboveBackstop = 1;
constexpr int32_t FaderStopAboveBackstop = 3;
} // namespace

void FillStripOptions() {
    const tOptionValues& v = OptionValues();
    tStripOptions& o = ChannelFormGlobals().Options;
    o.SwitchSoloChoiceOnSolo = v.SwitchSoloChoiceOnSolo;
    // Option/All doing cue auto-update keeps it from copying strip changes.
    o.TheatreOptionAll = v.OptionAllCueUpdate;
    o.FaderStartThresholdA = FaderStartAboveBackstop;
    o.FaderStartThresholdB = FaderStopAboveBackstop;
}

namespace {

// Every channel form of every channel of the console.
template <class F> void ForEachChannelForm(F Each) {
    const tConsole* console = ConsoleMapGlobals().Console;
    if (!console) return;
    for (int32_t g = 0; g < console->Count(); ++g) {
        tGroup* group = console->Items(g);
        for (int32_t i = 0; group && i < group->Count(); ++i) {
            tChannel* channel = group->Items(i);
            if (!channel || !channel->ChannelForms) continue;
            // A form may leave the list while it reacts.
            std::vector<tChannelView*> views;
            for (int32_t k = 0; k < channel->ChannelForms->Count(); ++k) views.push_back(channel->ChannelForms->Items(k));
            for (tChannelView* v : views)
                if (auto* form = dynamic_cast<TChannelForm*>(v)) Each(*form);
        }
    }
}

// Without the touch keyboard no on-screen keypad opens.
void ApplyKeyPadSetting() { KeyPadGlobals().KeyPadMode = ConsoleMapGlobals().ConsoleRec.TouchKeyboard != 0 ? 1 : 0; }

void SwitchMeterScales() {
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    MeterScalesGlobals().CurrentMeterStandard = rec.MeterStandard;
    MeterScalesGlobals().MeterOperatingLevel = OptionValues().OperatingLevel;
    MacroCommandsGlobals().MeterReferenceLevel = OptionValues().OperatingLevel;
    ForEachChannelForm([&](TChannelForm& f) { f.SetMeterStandard(rec.MeterStandard); });
}

void SwitchFaderResponses() {
    const bool backstop = FaderCurveBackstop() != 0;
    ForEachChannelForm([&](TChannelForm& f) { f.SetFaderResponse(backstop); });
}

void CloseSetupForms() {
    for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
        if (screen.SetupForm) screen.SetupForm->Close();
}

// The button rows of the strips of every surface showing no aux sends form.
void RefreshButtonRows() {
    for (int32_t s = 0; s < static_cast<int32_t>(ChannelFormGlobals().Screens.size()); ++s)
        if (!ChannelFormGlobals().Screens[static_cast<size_t>(s)].AuxSendsForm) RefreshStripRowSwitches(s);
}

// Every strip of every surface draws itself again.
void RedrawStrips() {
    for (int32_t s = 0; s < static_cast<int32_t>(ChannelFormGlobals().Screens.size()); ++s)
        for (int32_t strip = 1; strip <= 12; ++strip)
            if (TChannelForm* form = StripFormOn(s, strip)) form->Invalidate();
}

void UpdateDualSoloButtons() {
    ForEachChannelForm([](TChannelForm& f) {
        if (auto* solo = dynamic_cast<TSoloChannelForm*>(&f)) solo->SetDualSoloButton();
    });
}

// The mute keys of the strips showing the master group's channel let go of their buttons (a lit
// lamp stays lit), or take them back.
void SwitchMasterMuteKeys(bool Detach) {
    const uint8_t group = ConsoleMapGlobals().ConsoleRec.MasterGroupID;
    const tConsole* console = ConsoleMapGlobals().Console;
    tChannel* master = console && group != 255 ? console->FindChannelID(static_cast<uint16_t>(ctGroupOutputs * 256 + group)) : nullptr;
    tSurface* surface = GlobalSurface();
    if (!master || !surface) return;
    auto letGo = [](tSurfaceSwitch* key) {
        if (!key) return;
        const bool lit = key->Led() && key->Led()->Brightness() > 0;
        tSurfaceAssigner::UnassignSwitch(key);
        if (lit && key->Led()) key->Led()->SetOn(true);
    };
    for (int32_t s = 1; s <= surface->ChannelSectionCount(); ++s)
        for (int32_t strip = 1; strip <= 12; ++strip) {
            TChannelForm* form = StripFormOn(s, strip);
            if (!form || form->Channel != master) continue;
            if (Detach) letGo(GetMuteSwitch(surface->GetFaderSection(s), strip - 1));
            else form->AssignChannelMute(s, strip);
        }
    tMasterSection* section = surface->MasterSection();
    TMasterFadersForm* masters = MasterFadersForm();
    const auto& slots = Session().ConsoleLayout.MasterFaderChannelIDs;
    for (int32_t i = 0; section && i < 4; ++i) {
        if (slots[static_cast<size_t>(i)] != master->DataRec.ID) continue;
        tSurfaceSwitch* key = section->GetMasterMuteSwitch(i);
        if (Detach) {
            letGo(key);
        } else if (TMasterStripForm* strip = masters ? masters->StripForm(i < 2 ? -1 : 0, i % 2 == 0 ? 13 : 14) : nullptr;
                   key && strip && strip->MainFaderFrame) {
            tSurfaceAssigner::AssignSwitch(*key, strip->MainFaderFrame->MuteButton1);
        }
    }
}

// Every strip of every surface draws its channel LCD again.
void RedrawStripLCDs() {
    for (int32_t s = 0; s < static_cast<int32_t>(ChannelFormGlobals().Screens.size()); ++s)
        for (int32_t strip = 1; strip <= 12; ++strip)
            if (TChannelForm* form = StripFormOn(s, strip)) form->DisplayChannelLCD(s, strip);
}

// Each surface's layer and bank LCDs drawn again and its current bank put back on its strips.
void RedrawSurfaceBanks() {
    for (int32_t s = 0; s < static_cast<int32_t>(ChannelFormGlobals().Screens.size()); ++s) {
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(s);
        if (!layout) continue;
        FaderBankCalls().DisplayLayerAndBankLCDs(s);
        FaderBankCalls().SwitchSurfaceBank(s, layout->CurrentBank[layout->CurrentLayer]);
    }
}

// Every strip form takes the mouse-wheel touch-turn setting; each surface's strips let go of
// their processing and rotary rows and take their current bank again, so that the rotaries are
// bound the new way.
void ApplyMouseWheelTouchTurn() {
    const bool on = SurfaceCommandState().MouseWheelTouchTurn;
    ForEachChannelForm([on](TChannelForm& f) { f.UsesTouchTurn = on; });
    // Consoles of types 19, 20 and 24 leave their last surface out.
    const uint8_t type = Session().ConsoleType;
    const bool lastOut = type == 19 || type == 20 || type == 24;
    const int32_t last = Globals().SurfaceCount - (lastOut ? 1 : 0);
    for (int32_t s = 1; s <= last && s < static_cast<int32_t>(ChannelFormGlobals().Screens.size()); ++s) {
        FaderBankCalls().UnassignSurfaceProcessing(s);
        for (int32_t strip = 1; strip <= 12; ++strip)
            tSurfaceAssigner::UnassignRotaryRows(s, strip);
        if (const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(s))
            FaderBankCalls().SwitchSurfaceBank(s, layout->CurrentBank[layout->CurrentLayer]);
    }
}

} // namespace

void ReactToOption(uint16_t SubID, int32_t Index) {
    FillStripOptions();
    tMasterFadersCalls& masters = MasterFadersCalls();
    switch (SubID) {
    case 4:
        // The EQ panels' gain rings are drawn at the LED brightness.
        for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
            if (screen.EQForm) screen.EQForm->Invalidate();
        break;
    case 10:
        ApplyKeyPadSetting();
        break;
    case 13:
        RefreshButtonRows();
        UpdateDualSoloButtons();
        break;
    case 38: case 39:
        // The operating level moves only the scales of a standard other than the default.
        if (SubID == 38 || ConsoleMapGlobals().ConsoleRec.MeterStandard != 0) SwitchMeterScales();
        break;
    case 36: case 37:
        // The overview strips showing channels of the switched types build their meters again.
        ForEachChannelForm([SubID](TChannelForm& f) {
            auto* strip = dynamic_cast<TOverviewChannelForm*>(&f);
            if (!strip || !strip->Channel) return;
            const uint8_t type = strip->Channel->ChannelGroup();
            const bool inputs = (type >= 1 && type <= 4) || type == 12 || type == 18;
            const bool outputs = type == 5 || type == 6 || type == 16;
            if (SubID == 36 ? inputs : outputs) strip->SwitchMeterView();
        });
        break;
    case 53: case 57:
        // The snapshot views show the Option/All behaviour and the relative changes again.
        if (TSnapshotsForm* f = SnapshotsForm()) f->GetValues();
        if (SubID == 57) {
            if (TSnapshotGroupsForm* f = SnapshotGroupsForm()) f->GetValues();
            if (TCueModesForm* f = CueModesForm()) f->GetValues();
        }
        break;
    case 58:
        // Delays change their scale: the panels showing them close, the solo panels and the
        // output strips of the aux, group and matrix outputs switch their readouts.
        for (int32_t s = 0; s < static_cast<int32_t>(ChannelFormGlobals().Screens.size()); ++s) CloseExpandedForms(s, nullptr);
        if (MatrixInputsForm()) MatrixInputsPanelCommand(0, 0, false);
        ForEachChannelForm([](TChannelForm& f) {
            if (auto* solo = dynamic_cast<TSoloChannelForm*>(&f)) solo->SwitchDelayWholeMilliseconds();
            else if (auto* out = dynamic_cast<TOutputChannelForm*>(&f);
                     out && out->Channel && out->BussTrimFrame && out->BussTrimFrame->InputDelay) {
                const uint8_t type = out->Channel->ChannelGroup();
                if (type == ctAuxOutputs || type == ctGroupOutputs || type == ctMatrixOutputs)
                    out->SwitchDelayWholeMilliseconds();
            }
        });
        break;
    case 5: case 8:
        // Dimmed or inverted LCD pictures: every bank, master and smart-key LCD is drawn again.
        RedrawSurfaceBanks();
        if (masters.MasterFadersFormExists()) masters.RefreshMasterFaders();
        MacroSurfaceCalls().TallySmartKeys();
        SnapshotsPanel().UpdateSurfaceDisplays();
        break;
    case 15: case 19:
        // Large names: the strips' and the master strips' LCDs are drawn again.
        RedrawStripLCDs();
        if (masters.MasterFadersFormExists()) masters.RefreshMasterFaders();
        break;
    case 27:
        // Rounded dB readouts: every control showing a value in dB shows it again.
        if (const tConsole* console = ConsoleMapGlobals().Console)
            console->ForEachModule([](tModule& m) {
                for (tController* c : m)
                    if (c && c->Lib && c->Lib->Units.str() == "dB") c->StoreTallyOutput(true);
            });
        break;
    case 34: case 35:
        // The bridge meters of the kinds changed take their new meter points.
        for (int32_t s = 0; s <= 3; ++s)
            if (TBridgeForm* bridge = BridgeScreen(s)) bridge->RefreshBridgeChannelForms(SubID == 35);
        for (TMeterForm* meter : std::vector<TMeterForm*>(MeterForms())) meter->RebuildMeters();
        break;
    case 91: case 93:
        // The speakers' and matrix inputs' delay lists show the new units.
        if (SubID == 91)
            if (TSpeakersForm* f = SpeakersForm()) f->GetValues();
        if (SubID == 93)
            if (TMatrixInputsForm* f = MatrixInputsForm()) f->GetValues();
        break;
    case 122:
        ApplyMouseWheelTouchTurn();
        break;
    case 60:
        if (Index == 3) RedrawStrips();
        if (Index == 5) CloseSetupForms();
        if (Index == 9) SwitchMasterMuteKeys((ConsoleMapGlobals().ConsoleRec.DisableOptions & (1u << 9)) != 0);
        break;
    case 61:
        // The slots changed: the master faders take their channels again.
        if (masters.MasterFadersFormExists()) masters.AssignMasterFaders(0);
        break;
    case 45: case 110:
        SwitchFaderResponses();
        if (masters.MasterFadersFormExists()) masters.RefreshMasterFaders();
        break;
    case 54: case 70: case 71: case 72: case 73:
        // The master surface's faders let their overrides go; detents redraw the master faders,
        // the fader-off colour every strip LCD.
        FaderBankCalls().ReleaseSurfaceFaderOverrides(0);
        if (masters.MasterFadersFormExists()) masters.RefreshMasterFaders();
        if (SubID == 54) RedrawStripLCDs();
        break;
    case 100:
        RefreshButtonRows();
        CloseSetupForms();
        UpdateDualSoloButtons();
        break;
    default: break;
    }
}

namespace {
class tProgramOptionForms : public tOptionFormCalls {
public:
    void CloseAuxExpansionForms(uint8_t Kind) override {
        for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
            if (TTouchForm* f = Kind == 1 ? screen.AuxNodeForm : Kind == 2 ? screen.KlangForm : nullptr) f->Close();
    }
    int32_t PlayerCount() override {
        const tPlayersList* players = PlayersList();
        return players ? players->Count() : -1;
    }
};
} // namespace

void RegisterOptionReactions() {
    static tProgramOptionForms optionForms;
    tUpward<tOptionFormCalls>::Register(&optionForms);
    static tSubscription settingsRead, optionChanged, sessionBuilding;
    settingsRead = ConsoleSettingsRead().Subscribe([] {
        FillStripOptions();
        MeterScalesGlobals().MeterOperatingLevel = OptionValues().OperatingLevel;
        MacroCommandsGlobals().MeterReferenceLevel = OptionValues().OperatingLevel;
    });
    // A loaded session's disabled controls reach the snapshots panel before it takes them up.
    sessionBuilding = ConsoleSessionBuilding().Subscribe([] {
        ApplySnapshotDisableOptions();
        ApplyLCDImageOptions();
    });
    optionChanged = OptionChanged().Subscribe([](uint16_t SubID, int32_t Index) { ReactToOption(SubID, Index); });
    FillStripOptions();
}

} // namespace zx
