#include "channel_forms/forms/Channel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "modules/FaderModule.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "snapshots/Presets.h"
#include "snapshots/forms/PresetsFormCalls.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr uint8_t ModAux = 2;
constexpr uint8_t ModDynamics = 5;
constexpr uint8_t ModAutomation = 10;
constexpr uint8_t ModFader = 12;
constexpr uint8_t ParGang = 5;
constexpr uint8_t ParCopy = 238;
constexpr uint8_t GroupMulti = 18;
constexpr uint8_t GroupControlGroup = 10;
constexpr uint8_t ChannelTypeTalkback = 12;

tChannelFormGlobals& Globals_() {
    static tChannelFormGlobals g;
    return g;
}

void ResetChannelFormGlobals() { Globals_() = tChannelFormGlobals(); }
[[maybe_unused]] const bool ChannelResetRegistered = RegisterUnitReset("Channel", &ResetChannelFormGlobals);

uint8_t ChannelTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

} // namespace

// A drawn control in its controller's tally list: the controller's changes reach the control
// as its curve value (a text controller's as its caption).
class tFormTally : public tDrawnControl {
public:
    tFormTally(tIndicator32& Control, std::weak_ptr<bool> Alive) : FControl(Control), FAlive(std::move(Alive)) {}
    void SetValue(float Value) override {
        if (!FAlive.expired()) FControl.SetCurveValue(Value);
    }
    void SetCaption(const std::string& Caption) override {
        if (!FAlive.expired()) FControl.SetCaption(Caption);
    }
    void RefreshValue() override {
        if (tController* c = FControl.TagController; c && !FAlive.expired()) FControl.SetCurveValue(c->OutputValue);
    }
    std::string ControlName() const override { return FControl.Name(); }

private:
    tIndicator32& FControl;
    std::weak_ptr<bool> FAlive;
};

namespace {

template <class F> void ForEachDrawn(TComponent& Container, const F& Each) {
    for (int32_t i = 0; i < Container.ComponentCount(); ++i) {
        TComponent* c = Container.Components(i);
        if (auto* drawn = dynamic_cast<tIndicator32*>(c)) Each(*drawn);
        else if (dynamic_cast<TFrame*>(c)) ForEachDrawn(*c, Each);
    }
}

tSurfaceSection* FaderSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetFaderSection(Surface) : nullptr;
}

} // namespace

tChannelFormGlobals& ChannelFormGlobals() { return Globals_(); }

// ---- Creation and close ----

TChannelForm::TChannelForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetCaption("ChannelForm");
    SetBorderStyle(bsNone);
    SetClientWidth(140);
    SetClientHeight(1105);
    PopupTimer = Make<TTimer>(this);
    PopupTimer->SetEnabled(false);
    PopupTimer->SetInterval(500);
    PopupTimer->OnTimer = [this](TObject* S) { PopupTimerEvent(S); };
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
    // A controller that goes leaves the controls bound to it unbound.
    FGoing = ControllersGoing().Subscribe([this](tController& C) {
        for (auto it = FTallies.begin(); it != FTallies.end();) {
            if (it->first.second != &C) {
                ++it;
                continue;
            }
            if (it->first.first->TagController == &C) it->first.first->TagController = nullptr;
            it = FTallies.erase(it);
        }
        if (TopChanLabelColourControl == &C) TopChanLabelColourControl = nullptr;
    });
}

TChannelForm::~TChannelForm() { ReleaseTallies(); }

void TChannelForm::BeforeDestruction() {
    // A form freed without closing still leaves its channel and its controllers' tallies while
    // its controls exist.
    if (Channel) {
        DisconnectComponents(*this);
        if (Channel->ChannelForms) Channel->ChannelForms->Extract(this);
        Channel = nullptr;
    }
    ReleaseTallies();
    TTouchForm::BeforeDestruction();
}

void TChannelForm::JoinTallies(tIndicator32& Control, tController& Controller) {
    auto& t = FTallies[{&Control, &Controller}];
    if (t) return;
    t = std::make_unique<tFormTally>(Control, FAlive);
    Controller.Tallys->AddObject(t.get());
}

void TChannelForm::LeaveTallies(tIndicator32& Control, tController& Controller) {
    auto it = FTallies.find({&Control, &Controller});
    if (it == FTallies.end()) return;
    if (Controller.Tallys) Controller.Tallys->RemoveObject(it->second.get());
    FTallies.erase(it);
}

void TChannelForm::ReleaseTallies() {
    for (auto& [key, tally] : FTallies)
        if (key.second->Tallys) key.second->Tallys->RemoveObject(tally.get());
    FTallies.clear();
}

void TChannelForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SendHeight = 42;
    MaxSendVisible = 6;
}

void TChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    Closing = true;
    // The strip's LCD stops mirroring this form's LCD button.
    if (MainFaderFrame && nStrip >= 1)
        if (tSurfaceSection* f = FaderSectionOf(nWS))
            if (tSurfaceLCD* lcd = f->GetChannelLCD(nStrip - 1);
                lcd && MainFaderFrame->LCDButton && GetScreenComponent(lcd) == MainFaderFrame->LCDButton)
                SetScreenComponent(lcd, nullptr);
    SetChannel(nullptr);
    SendCount = 0;
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
    MainFaderFrame = nullptr;
}

void TChannelForm::CloseForm() { Close(); }

void TChannelForm::BringToFront() { TTouchForm::BringToFront(); }

// ---- Binding ----

tChannel* TChannelForm::GetOnTopChannel() const {
    if (!Channel) return nullptr;
    if (CopyToFolded && Channel->ChannelGroup() != GroupControlGroup)
        if (tChannel* m = GetMultiMember(*Channel, Channel->DataRec.OnTopIndex)) return m;
    return Channel;
}

tController* TChannelForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    tControlID id;
    id.Parameter = static_cast<uint8_t>(aMessageHeader);
    id.Module = static_cast<uint8_t>(aMessageHeader >> 8);
    id.Band = static_cast<uint8_t>(aMessageHeader >> 16);
    const auto top = static_cast<uint8_t>(aMessageHeader >> 24);
    if (top != 0) {
        id.Channel = id.Band;
        id.ChannelType = top;
        id.Band = 0;
        tConsole* console = Console();
        return console ? console->FindControllerID(id) : nullptr;
    }
    if (!Channel) return nullptr;
    // Per-channel controls stay on the channel shown; copyable ones follow the member on top.
    const bool bussDynamics = (ChannelTypeOf(*Channel) == 5 || ChannelTypeOf(*Channel) == 6) &&
                              Channel->DataRec.StereoMode == 2 && id.Module == ModDynamics &&
                              id.Parameter >= 48 && id.Parameter <= 55;
    const bool own = (!ControllerCopyable(id) && !(id.Module == ModDynamics && id.Parameter == 20)) || bussDynamics;
    tChannel* c = own ? Channel : GetOnTopChannel();
    if (!c) return nullptr;
    id.Channel = static_cast<uint8_t>(c->DataRec.ID);
    id.ChannelType = static_cast<uint8_t>(c->DataRec.ID >> 8);
    return c->FindController(id);
}

tController* TChannelForm::BoundController(const TControl* Control) {
    const auto* i = dynamic_cast<const tIndicator32*>(Control);
    return i ? i->TagController : nullptr;
}

void TChannelForm::ConnectControl(tIndicator32& aControl) {
    if (aControl.MessageHeader == 0 || !Channel || aControl.TagController) return;
    tController* k = GetMessageHeaderController(aControl.MessageHeader);
    if (!k) return;
    aControl.TagController = k;
    const uint8_t dataType = k->Lib ? k->Lib->DataType : 0;
    const bool label = aControl.ControlType == ctlLabel;
    // The value written here comes back through the control's own change handler: the echo
    // flag tells UpdateController not to send it to the model.
    auto seed = [&](float v) {
        const bool echo = static_cast<bool>(aControl.OnValueChange);
        if (echo) k->Changes |= chDisplayEcho;
        aControl.SetCurveValue(v);
        if (echo) k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
    };
    if (dataType == 2) {
        if (aControl.CurveValue() != k->OutputValue || label) seed(k->OutputValue < 0 ? 0 : k->OutputValue);
    } else if (dataType == 3) {
        if (auto* meter = dynamic_cast<tVMeter32*>(&aControl))
            meter->SetPeakValue(static_cast<int32_t>(std::lround(k->RestoreValue)));
        aControl.SetCurveValue(k->OutputValue);
    } else if (dataType == 4) {
        aControl.SetCaption(GetStringValue(*k, false, static_cast<float>(aControl.Value())).str());
    } else if (aControl.CurveValue() != k->Value || label) {
        seed(k->Value);
    }
    JoinTallies(aControl, *k);
    if (&aControl == ChannelLabel)
        if (tChannel* top = GetOnTopChannel(); top && top->LabelColourControl) {
            TopChanLabelColourControl = top->LabelColourControl;
            JoinTallies(aControl, *TopChanLabelColourControl);
            aControl.SetCurveValue(TopChanLabelColourControl->OutputValue);
        }
}

void TChannelForm::DisconnectControl(tIndicator32& aControl) {
    if (tController* k = aControl.TagController) {
        LeaveTallies(aControl, *k);
        aControl.TagController = nullptr;
    }
    if (&aControl == ChannelLabel && TopChanLabelColourControl)
        LeaveTallies(aControl, *TopChanLabelColourControl);
}

void TChannelForm::ReconnectControl(tIndicator32& aControl, uint32_t aMessageHeader) {
    DisconnectControl(aControl);
    aControl.MessageHeader = aMessageHeader;
    ConnectControl(aControl);
    if (tController* k = aControl.TagController) k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
}

void TChannelForm::ConnectComponents(TComponent& Container) {
    ForEachDrawn(Container, [this](tIndicator32& c) { ConnectControl(c); });
}

void TChannelForm::DisconnectComponents(TComponent& Container) {
    if (!Channel) return;
    ForEachDrawn(Container, [this](tIndicator32& c) { DisconnectControl(c); });
}

void TChannelForm::SetChannel(tChannel* aChannel) {
    ReadoutsActive = false;
    TouchTurnerCalls().TouchTurnerRelease(this);
    if (Channel && Channel->ChannelForms) Channel->ChannelForms->Extract(this);
    DisconnectComponents(*this);
    Channel = aChannel;
    if (Channel) {
        ConnectComponents(*this);
        if (Channel->ChannelForms && Channel->ChannelForms->IndexOf(this) < 0) Channel->ChannelForms->Add(this);
    }
    ReadoutsActive = true;
}

// ---- Changes ----

void TChannelForm::ControllerChange(TObject* Sender) {
    auto* c = dynamic_cast<tIndicator32*>(Sender);
    tController* k = c ? c->TagController : nullptr;
    if (!k) return;
    if (k->ID.Module == ModAutomation) return;
    UpdateController(*k, c->CurveValue());
    if (MainFaderFrame && Sender == MainFaderFrame->Fader) PrevFaderPos = c->Value();
}

void TChannelForm::DisplayMuteChange(TObject* Sender) {
    tPXButton32* button = MainFaderFrame ? MainFaderFrame->MuteButton1 : nullptr;
    tController* k = BoundController(button ? button : dynamic_cast<TControl*>(Sender));
    // The solo buss has no mute.
    if (!k || k->ID.ChannelType == ctSolo) {
        if (button) button->SetValue(0);
        return;
    }
    auto* fm = dynamic_cast<tFaderModule*>(k->Parent);
    if (!fm || !fm->ChannelMuteControl) {
        ControllerChange(Sender);
        return;
    }
    tController& channelMute = *fm->ChannelMuteControl;
    const float target = channelMute.OutputValue == 0 ? 1.0f : 0.0f;
    if (k->OutputValue != 0 && fm->VCAMuteControl && fm->VCAMuteControl->OutputValue != 0) {
        // Muted by a control group: the press lets that mute go and remembers the channel's own.
        UpdateController(*fm->VCAMuteControl, 0);
        fm->WasMuted = target == 0;
        if (channelMute.OutputValue != 0) UpdateController(channelMute, 0);
    } else if (channelMute.OutputValue != target) {
        UpdateController(channelMute, target);
    }
    ControllerChange(Sender);
}

void TChannelForm::UpdateController(tController& aController, float aValue) {
    if (aController.Changes & chDisplayEcho) {
        aController.Changes &= static_cast<uint16_t>(~chDisplayEcho);
        return;
    }
    if (CopyToFolded && aValue != 0 && aController.ID.Module == ModFader && aController.ID.Parameter == ParCopy)
        aValue += 1;
    const float diff = aValue - aController.NextValue;
    if (!aController.SecurityCheck(nWS)) {
        // Refused by the console lock: the bound controls fall back to the model's value.
        aController.StoreTallyOutput(true);
        CheckAutoAssignFunctions(aController);
        return;
    }
    aController.TouchModeChange();
    aController.SetFromSurface(false, aValue);
    // Ganged channels follow by the controller's gang rule.
    const uint8_t gangFlag = aController.Lib ? aController.Lib->GangFlag : 0;
    const uint8_t dataType = aController.Lib ? aController.Lib->DataType : 0;
    uint8_t mode = aController.ID.Module == ModFader && aController.ID.Parameter == ParGang ? 2 : gangFlag;
    if (mode > 1 && (aController.Changes & (chgFurtherSignal | chgNoGang))) mode = 0;
    tChannel* owner = aController.GetChannel();
    if (owner) {
        auto copy = [&](bool Difference, float Value) {
            CopyControllerUpdate(*owner, aController.ID, Difference, CopyToFolded, false, false, false, false, Value);
        };
        if (mode == 1 && dataType == 0) copy(false, aValue);
        else if (mode == 1 && dataType == 1) copy(true, diff);
        else if (mode == 2) copy(false, aValue);
        else if (mode == 3) copy(true, diff);
    }
    CheckAutoAssignFunctions(aController);
}

// ---- The surface strip ----

void TChannelForm::AssignChannelFader(int32_t Surface, int32_t Strip) {
    tSurfaceSection* f = FaderSectionOf(Surface);
    if (!f) return;
    const int32_t index = Strip <= 12 || LeftMasterFader ? Strip - 1 : Strip + 1;
    tSurfaceFader* fader = f->GetFader(index);
    if (!fader) return;
    if (!Channel || ChannelTypeOf(*Channel) == ChannelTypeTalkback || !MainFaderFrame) {
        tSurfaceAssigner::AssignFader(fader, false, nullptr);
        fader->SetPosition(0);
        return;
    }
    tSurfaceAssigner::AssignFader(fader, UseFaderDetent(*Channel), MainFaderFrame->Fader);
    PrevFaderPos = fader->Position();
}

void TChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    tSurfaceSection* f = FaderSectionOf(Surface);
    if (!f || Strip < 1) return;
    tSurfaceSwitch* mute = f->GetMuteSwitch(Strip - 1);
    if (!mute) return;
    // Solo and talkback strips (channel IDs 2816..3327) have no mute.
    if (!Channel || (Channel->DataRec.ID >= 2816 && Channel->DataRec.ID <= 3327) || !MainFaderFrame) {
        tSurfaceAssigner::AssignSwitch(*mute, nullptr);
        return;
    }
    tSurfaceAssigner::AssignSwitch(*mute, MainFaderFrame->MuteButton1);
}

void TChannelForm::AssignChannelLCD(int32_t Surface, int32_t Strip) {
    tSurfaceSection* f = FaderSectionOf(Surface);
    if (!f || Strip < 1) return;
    if (tSurfaceLCD* lcd = f->GetChannelLCD(Strip - 1))
        SetScreenComponent(lcd, MainFaderFrame ? MainFaderFrame->LCDButton : nullptr);
    DisplayChannelLCD(Surface, Strip);
}

void TChannelForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    AssignBridgeMeter();
    AssignChannelMute(Surface, Strip);
    AssignChannelLCD(Surface, Strip);
    AssignRows();
}

void TChannelForm::AssignRow(int32_t Row) {
    if (nWS != 0 && !UsesTouchTurn) AssignRowControllers(nWS, Row);
}

void TChannelForm::AssignRows() {
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank || nStrip < 1 || nStrip > 12) return;
    // The kind the rows are for: a folded multi's member on top, a leg's own output.
    tChannel* reference = Channel && Channel->ChannelGroup() == ctMultis ? GetOnTopChannel() : Channel;
    const uint8_t kind = reference ? reference->MainChannelGroup() : 0;
    const std::string modules = ChannelModuleTypes(kind);
    AssignedSend = static_cast<uint8_t>(std::max(0, std::min<int32_t>(bank->AssignedSend, SendCount - 1)));
    ChannelMetersVisible = (bank->ViewOptions & 1) != 0;
    auto shows = [&](uint32_t RowID) {
        const uint32_t row = GetAssignableRowID(RowID);
        return row != 0 && modules.find(static_cast<char>(row >> 8)) != std::string::npos ? row : 0u;
    };
    const auto strip = static_cast<size_t>(nStrip - 1);
    for (size_t row = 0; row < 3; ++row) {
        uint32_t id = shows(bank->LockedRowIDs[strip][row]);
        uint8_t lockedFrom = bank->LockedRows[strip];
        if (id == 0) {
            // The first other strip of the same class (inputs or not) lends its row and its lock.
            for (size_t j = 0; j < 12; ++j) {
                const uint16_t other = bank->ChannelIDs[j];
                if (j == strip || other == 0 || (other >= 256 && other <= 1279) != (kind == ctInputs)) continue;
                id = shows(bank->LockedRowIDs[j][row]);
                lockedFrom = bank->LockedRows[j];
                break;
            }
        }
        if (id != 0) AssignedRowIDs[row] = static_cast<int32_t>(id);
        // Nothing to show and nothing shown yet: keep the bank's row, so that writing the rows
        // back (UpdateBankRec) loses nothing.
        else if (AssignedRowIDs[row] == 0) AssignedRowIDs[row] = static_cast<int32_t>(bank->LockedRowIDs[strip][row]);
        if (row > 0) AssignedRowLocked[row] = (lockedFrom >> row & 1) != 0;
        AssignRow(static_cast<int32_t>(row));
    }
    // Row 3 is not shown on the surface; it stays as the bank keeps it.
    AssignedRowIDs[3] = static_cast<int32_t>(bank->LockedRowIDs[strip][3]);
    AssignedRowLocked[3] = (bank->LockedRows[strip] >> 3 & 1) != 0;
}

uint32_t TChannelForm::GetAssignableRowID(uint32_t RowID) const {
    if (!Channel) return 0;
    uint8_t type = Channel->ChannelGroup();
    // A buss leg shows what its aux or group output shows.
    if (type == ctBusses) type = Channel->MainChannelGroup();
    const uint8_t module = static_cast<uint8_t>(RowID >> 8);
    const uint32_t band = RowID & 0x00FF0000u;
    constexpr uint8_t TrimParameter = 1, TalkParameter = 30;
    if (module == mtInput && (type == ctAuxOutputs || type == ctGroupOutputs || type == ctMatrixOutputs)) {
        RowID = (uint32_t{mtBussTrim} << 8) | TrimParameter;
    } else if (module == mtAuxSend) {
        const bool talk = type == ctAuxOutputs ||
                          ((type == ctGroupOutputs || type == ctMatrixOutputs) && ConsoleMapGlobals().BroadcastFlag &&
                           (CopyToFolded || Channel->DataRec.StereoMode == 1));
        if (talk) RowID = band | (uint32_t{mtFader} << 8) | TalkParameter;
    }
    const uint8_t rowModule = static_cast<uint8_t>(RowID >> 8);
    if (ChannelModuleTypes(type).find(static_cast<char>(rowModule)) != std::string::npos) return RowID;
    if (type == ctMultis && rowModule < 32 && (Channel->DataRec.MultiModulesOnTop >> rowModule & 1)) return RowID;
    return 0;
}

void TChannelForm::SwitchAssignedRow(uint32_t RowID) {
    AssignedRowIDs[1] = static_cast<int32_t>(RowID);
    AssignedRowLocked[1] = static_cast<uint8_t>(RowID >> 8) != mtAuxSend;
    UpdateBankRec();
    if (GetAssignableRowID(RowID) != 0 || (Channel && Channel->ChannelGroup() == ctControlGroups)) {
        AssignRow(1);
        return;
    }
    // Nothing to show: the strip's first aux row lets go.
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    if (!section || nStrip < 1 || nStrip > 12) return;
    if (ConsoleMapGlobals().ConsoleRec.ExtraOptions & 8) ConditionallyAssignRowSwitch(nWS, 1);
    else tSurfaceAssigner::UnassignSwitch(section->GetAuxSwitch(0, nStrip - 1));
    tSurfaceAssigner::AssignRotary(section->GetAuxRotary(0, nStrip - 1), nullptr);
}

void TChannelForm::UpdateBankRec() {
    if (nStrip < 1 || nStrip > 12) return;
    const TSurfaceForm* surface = SurfaceFormOf(nWS);
    if (surface && surface->Unfolded()) return;
    tChannelBanks* banks = ChannelBanks();
    tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank) return;
    const auto strip = static_cast<size_t>(nStrip - 1);
    if (SendCount > 0) {
        bank->AssignedSend = AssignedSend;
        bank->SendScrollIndex = static_cast<int16_t>(SendScrollIndex);
        bank->AssignedSendCol[strip] = AssignedSendCol;
    }
    if (!AllAuxAssigned) {
        for (size_t row = 0; row < 4; ++row) bank->LockedRowIDs[strip][row] = static_cast<uint32_t>(AssignedRowIDs[row]);
        uint8_t locked = 0;
        for (size_t row = 1; row < 4; ++row)
            if (AssignedRowLocked[row]) locked = static_cast<uint8_t>(locked | 1u << row);
        bank->LockedRows[strip] = locked;
    }
    if (!Channel) return;
    const uint8_t type = Channel->ChannelGroup();
    if (type == ctInputs || (type == ctMultis && (Channel->DataRec.MultiModulesOnTop & 2)))
        bank->ViewOptions = static_cast<uint8_t>(ChannelMetersVisible ? bank->ViewOptions | 1 : bank->ViewOptions & ~1);
}

void TChannelForm::AssignModules() {
    if (nStrip >= 1 && nStrip <= 12) AssignModuleControllers(nWS);
    if (AssignedToCentre()) AssignModuleControllers(3);
}

void TChannelForm::BankActivated() {}

void TChannelForm::SwitchAssignHighlight(bool On) {
    FAssignHighlight = On;
    if (ChannelLabel) ChannelLabel->SetBorderColour1(On ? clYellow : clBlack);
}

bool TChannelForm::AssignedToCentre() const {
    return (nWS == 0 || nWS == 3) && nWS == ChannelFormGlobals().CentreIndex;
}

// ---- Touch ----

void TChannelForm::umTouchScreen(TMessage& Message) {
    const uint8_t state = static_cast<uint8_t>(Message.WParam);
    if (state == tsTouch) ++TouchesCounted;
    umTouchScreenMessage(Message);
    if (state != tsTouch || !UsesTouchTurn || !Channel) return;
    // A touched knob or horizontal slider goes to the touch-turn encoder with its button.
    auto* touched = dynamic_cast<tIndicator32*>(PressedControl());
    if (!touched || (touched->ControlType != ctlRotary && touched->ControlType != ctlHSlider)) return;
    TouchTurnerCalls().TouchTurnerAssign(touched, GetAssociatedButton(touched->MessageHeader));
}

void TChannelForm::TouchForm(uint8_t State, int32_t X, int32_t Y) { TTouchForm::TouchForm(State, X, Y); }

void TChannelForm::PopupTimerEvent(TObject*) {
    // The dynamics pop-up of the screen closes when its count runs out.
    if (DynamicsPopupTimerCount <= 0) return;
    if (--DynamicsPopupTimerCount > 0) return;
    PopupTimer->SetEnabled(false);
    TTouchForm*& slot = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].DynamicsForm;
    if (slot) slot->Close();
}

// ---- The lower master strip ----

void TLowerMasterChannelForm::SetAuxSend(int32_t Index, tChannel* aChannel) {
    AuxSendIndex = Index;
    AuxToMaster = Index >= 0 && aChannel;
    // The send controls (module 2) follow the send's band.
    ForEachDrawn(*this, [&](tIndicator32& c) {
        if (static_cast<uint8_t>(c.MessageHeader >> 8) == ModAux && (c.MessageHeader >> 24) == 0)
            ReconnectControl(c, (c.MessageHeader & 0xFF00FFFFu) |
                                    (static_cast<uint32_t>(std::max(Index, 0) & 0xFF) << 16));
    });
    if (aChannel != Channel) SetChannel(aChannel);
}

void TLowerMasterChannelForm::AssignMasterFaderChannelLCD(int32_t Side, int32_t Strip) {
    LeftMasterFader = Side == 13;
    AssignChannelStrip(3, Strip);
}

// ---- Screens ----

void RegisterScreenForm(TTouchForm*& Slot, TTouchForm* Form) {
    Slot = Form;
    if (Form) Form->SetVarPointer(&Slot);
}

void CloseExpandedForms(int32_t aScreen, const TControl* Except) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens) return;
    tChannelFormScreen& s = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)];
    auto close = [Except](TTouchForm* F, bool OnlyVisible) {
        if (F && F != Except && (!OnlyVisible || F->Visible())) F->Close();
    };
    close(s.EQForm, true);
    close(s.DynamicsForm, false);
    close(s.AuxSendsForm, false);
    close(s.AuxNodeForm, false);
    close(s.SetupForm, false);
    close(s.FeedsForm, false);
    close(s.ExternalForm, false);
    close(s.KlangForm, false);
    close(s.VantlePreAmpForm, false);
    close(s.VantleEQForm, true);
    close(s.VantleDynamicsForm, false);
}

void StoreUndoPreset(int32_t aScreen, tChannel* aChannel, int32_t From) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens || From < 0 || From > 1) return;
    auto& presets = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)].UndoPresets;
    for (int32_t i = From; i <= 1; ++i) presets[static_cast<size_t>(i)].reset();
    if (aChannel) presets[static_cast<size_t>(From)] = tPreset::Create(*aChannel, 1, false);
}

void SetUndoSwitchLed(int32_t aScreen, bool On) {
    const int32_t surface = aScreen == 0 && ChannelFormGlobals().CentreIndex == 0 ? 3 : aScreen;
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(surface) : nullptr;
    tSurfaceSwitch* undo = c ? c->GetChannelUndoSwitch() : nullptr;
    if (undo && undo->Led()) undo->Led()->SetOn(On);
}

void ArmProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens || !aChannel) return;
    tChannel* ch = aChannel;
    if (Folded && ch->ChannelGroup() == GroupMulti)
        if (tChannel* m = GetMultiMember(*ch, ch->DataRec.OnTopIndex)) ch = m;
    tChannelFormScreen& s = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)];
    const auto* eq = dynamic_cast<const TChannelForm*>(s.EQForm);
    if (!eq || eq->Channel != ch || !ch->UndoControl) return;
    ch->UndoControl->SetOutputValue(true, true, 1);
    if (s.UndoButton) s.UndoButton->SetValue(1);
    SetUndoSwitchLed(aScreen, true);
}

namespace {

class tProcessingUndoCalls : public tPresetsFormCalls {
public:
    void ArmProcessingUndo(int32_t Screen, tChannel& Channel, bool Folded) override {
        zx::ArmProcessingUndo(Screen, &Channel, Folded);
    }
};

} // namespace

void RegisterProcessingUndoCalls() {
    static tProcessingUndoCalls calls;
    tUpward<tPresetsFormCalls>::Register(&calls);
}

void ResetProcessingUndo(int32_t aScreen, tChannel* aChannel, bool Folded) {
    if (aScreen < 0 || aScreen >= ChannelFormScreens) return;
    tChannel* undoOf = aChannel;
    if (Folded && aChannel && aChannel->ChannelGroup() == GroupMulti)
        if (tChannel* m = GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex)) undoOf = m;
    if (undoOf && undoOf->UndoControl) {
        undoOf->UndoControl->SetOutputValue(true, true, 0);
        StoreUndoPreset(aScreen, aChannel, 0);
    }
    if (tIndicator32* b = ChannelFormGlobals().Screens[static_cast<size_t>(aScreen)].UndoButton) b->SetValue(0);
    SetUndoSwitchLed(aScreen, false);
}

} // namespace zx
