/*
 * Turns the LCD buttons of a surface's strips into a temporary menu of fader functions, and
 * carries out on the surface forms what the surface model asks for. At most one menu per surface
 * lives in FMenus. While it exists it holds the strips' LCD buttons and solo switches, and its
 * destructor gives them back, so opening and closing are simply making and destroying the object.
 * A press, or the countdown running out, ends in LCDMenuButtonAction, which may destroy the menu
 * that called it.
 */
#include "surfaces/forms/ScreenSwitching.h"
#include "surfaces/forms/LCDMenus.h"
#include "surfaces/SurfaceCommands.h"

#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "modules/FaderModule.h"
#include "platform/MainThread.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "surfaces/forms/LayerSelectForm.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"

namespace zx {

namespace {

constexpr int32_t MenuSurfaces = FaderFunctionSurfaces;
constexpr int32_t SpillLayerButtons = 4;
constexpr int32_t RevertTicks = 10;

// An empty slot means that no menu is open on that surface.
std::array<std::unique_ptr<tLCDMenu>, MenuSurfaces> FMenus;
// Destroying the menus here also runs their destructors, which hand the buttons back.
[[maybe_unused]] const bool LCDMenusResetRegistered = RegisterUnitReset("LCDMenus", [] {
    for (auto& menu : FMenus) menu.reset();
});

tSurfaceSection* FaderSectionOf(int32_t S) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetFaderSection(S) : nullptr;
}

// Null when the LCD has no screen component or one that is not an indicator; the callers test for
// it.
tIndicator32* LCDButton(const tSurfaceSection* Section, int32_t Index) {
    return dynamic_cast<tIndicator32*>(GetScreenComponent(GetChannelLCD(Section, Index)));
}

bool ValidMenuSurface(int32_t S) { return S >= 0 && S < MenuSurfaces; }

// The control groups' join switch (control-group module 16, parameter 23 "join-leave").
constexpr uint8_t JoinedGroupKind = 10, JoinModule = 16, JoinParameter = 23;

// The surface forms' side of the model's calls. A strip without a strip form has its solo key
// released and its LCD cleared.
class tSurfaceFormServices : public tSurfaceFormCalls {
public:
    bool SurfaceFormExists(int32_t Surface) override { return SurfaceFormOf(Surface) != nullptr; }
    // The zx:: is needed: without it the name would find this member and call itself without end.
    // The same holds for ShowSurfaceScreen and QuickSelect below.
    void ShowMasterScreen() override { zx::ShowMasterScreen(); }
    void ShowSurfaceScreen(int32_t Surface) override { zx::ShowSurfaceScreen(Surface); }
    bool SnapshotsFormExists() override { return SnapshotsForm() != nullptr; }
    const TBitmap32* Image(tSurfaceFormImage Which) override { return SurfaceKeyImage(Which); }
    // The surface form hears the touch as a touch message of its own.
    void ProcessScreenTouch(int32_t Surface, int32_t X, int32_t Y, uint8_t TouchState) override {
        // Both coordinates travel in one parameter, Y in the upper part: X = 100 and Y = 2 give
        // 100 + 2 * 65536 = 131172.
        if (TSurfaceForm* form = SurfaceFormOf(Surface))
            form->Perform(umTouchScreen, TouchState, static_cast<intptr_t>(X) + static_cast<intptr_t>(Y) * 65536);
    }
    bool SurfaceFormVisible(int32_t Surface) override {
        const TSurfaceForm* form = SurfaceFormOf(Surface);
        return form && form->Visible();
    }
    // Sends the key to each strip of the bank the surface shows now, counting strips from 1.
    // Without a surface form nothing is sent.
    void SendStripKey(int32_t Surface, uint32_t WParam, int32_t LParam) override {
        if (!SurfaceFormOf(Surface)) return;
        const int32_t bank = BankLayoutCurrentChannel(Surface);
        for (int32_t strip = 1; strip <= BankStrips; ++strip) StripFormCalls().SurfaceKey(bank, strip, WParam, LParam);
    }
    bool AuxSendsFormOpen(int32_t Surface) override { return StripFormCalls().AuxSendsFormOpen(Surface); }
    void QuickSelect(int32_t Surface, uint32_t RowID) override { zx::QuickSelect(Surface, RowID); }
    void SetOptionDisplay(int32_t Surface, tOptionDisplay Display, bool On, bool Show) override {
        TSurfaceForm* form = SurfaceFormOf(Surface);
        if (!form) return;
        form->SetOptionDisplay(Display, On, Show);
        // The last Option/All gone closes the form of table entry 4 too.
        if (Display == tOptionDisplay::OptionAll && Show && !On && SurfaceCommandState().OptionAllMask == 0)
            if (TSurfaceForm* fourth = SurfaceFormOf(4)) fourth->Close();
    }
    // Any mode other than SecondFunction lands on the option button.
    void SetModeButton(int32_t Surface, tOptionDisplay Mode, bool On) override {
        TSurfaceForm* form = SurfaceFormOf(Surface);
        if (!form) return;
        (Mode == tOptionDisplay::SecondFunction ? form->Function2Button : form->OptionButton)->SetValue(On ? 1 : 0);
    }
    // Banks count from 1, the array from 0; a bank outside the range gives null, as a missing form
    // does.
    TObject* BankKey(int32_t Surface, int32_t Bank) override {
        const TSurfaceForm* form = SurfaceFormOf(Surface);
        return form && Bank >= 1 && Bank <= MaxBanksPerLayer ? form->BankButtons[static_cast<size_t>(Bank - 1)] : nullptr;
    }
    TObject* LayerKey(int32_t Surface) override {
        const TSurfaceForm* form = SurfaceFormOf(Surface);
        return form ? form->LayerButton : nullptr;
    }
    bool MasterFadersFormExists() override { return MasterFadersCalls().MasterFadersFormExists(); }
    // The master faders form is enough to let the command through when the surface has no form of
    // its own.
    void SwitchToBankCommand(int32_t Surface, int32_t SlotAddress, bool Echo) override {
        if (SurfaceFormOf(Surface) || MasterFadersCalls().MasterFadersFormExists())
            tFaderBanks::SwitchToBankCommand(nullptr, fbSwitchToBank, SlotAddress, 0, Echo);
    }
    // Side -1 is the master faders form's.
    void AssignFaderCommand(int32_t Surface, int32_t SlotAddress, int32_t Value, bool Echo) override {
        if (Surface == -1 ? MasterFadersCalls().MasterFadersFormExists() : SurfaceFormOf(Surface) != nullptr)
            tFaderBanks::AssignFaderCommand(nullptr, fbAssignFader, SlotAddress, Value, Echo);
    }
    void SetSurfaceFaderFunction(int32_t Surface, uint8_t Code) override {
        MasterFadersCalls().SetSurfaceFaderFunction(Surface, Code);
    }
    void OpenLCDMenu(int32_t Surface, uint8_t CurrentLCDFunction) override {
        if (!ValidMenuSurface(Surface)) return;
        auto& menu = FMenus[static_cast<size_t>(Surface)];
        // The old menu must be gone before the new one is built. Otherwise the new one would save
        // the old menu's handlers as the strips' own, and the old one's destructor would then undo
        // what the new one had set.
        menu.reset();
        menu = std::make_unique<tLCDMenu>(nullptr, Surface);
        // The constructor starts from the surface's current fader function; the caller's value
        // replaces it.
        menu->CurrentLCDFunction = CurrentLCDFunction;
    }
    void CloseLCDMenu(int32_t Surface) override {
        if (ValidMenuSurface(Surface)) FMenus[static_cast<size_t>(Surface)].reset();
    }
    // With no menu open the caller's CurrentLCDFunction is left as it was.
    bool LCDMenuFunction(int32_t Surface, uint8_t& CurrentLCDFunction) override {
        const tLCDMenu* menu = SurfaceLCDMenu(Surface);
        if (menu) CurrentLCDFunction = menu->CurrentLCDFunction;
        return menu != nullptr;
    }
    void UpdateLayerLabels() override {
        if (TLayerSelectForm* f = LayerSelectForm()) f->UpdateLayerLabels();
    }
    bool AssignStripModules(int32_t Surface, int32_t Strip) override {
        return SurfaceFormOf(Surface) && StripFormCalls().AssignModules(BankLayoutCurrentChannel(Surface), Surface, Strip);
    }
    // Each solo switch is released before its strip is assigned again. Sections count strips from
    // 0 and the strip forms from 1, hence i and i + 1 side by side.
    void ReassignStripSoloSwitches(int32_t Surface, uint8_t OldCode, uint8_t Code) override {
        const tSurfaceSection* section = FaderSectionOf(Surface);
        if (!section) return;
        const bool joinEnds = OldCode == ffJoinCG && Code != ffJoinCG;
        for (int32_t i = 0; i < LCDMenuButtons; ++i) {
            if (tSurfaceSwitch* solo = GetSoloSwitch(section, i)) tSurfaceAssigner::UnassignSwitch(*solo);
            if (!StripFormCalls().AssignStripLCD(Surface, i + 1)) {
                ClearLCD(GetChannelLCD(section, i));
                continue;
            }
            // Leaving "join control group", the group being joined on a strip stops joining.
            tChannel* channel = joinEnds ? StripFormCalls().StripChannel(Surface, i + 1) : nullptr;
            // Only a strip that carries the selected control group itself is touched: the kind
            // must match, and the low byte of its ID must be the selected group's number.
            if (channel && channel->ChannelGroup() == JoinedGroupKind &&
                (channel->DataRec.ID & 0xFF) == FaderModuleSettings().SelectedControlGroup)
                if (tController* join = channel->FindController(JoinModule, 0, JoinParameter)) join->SetFromSurface(false, 0.0f);
        }
    }
};

} // namespace

// Takes over the buttons at once and then starts the countdown if the option asks for it; without
// the option LCDRevertTimer is not set up. The modulo keeps the index inside the table of
// functions.
tLCDMenu::tLCDMenu(TComponent* Owner, int32_t Surface)
    : nSurface(static_cast<uint8_t>(Surface)), CurrentLCDFunction(FaderFunctionState().FaderFunction[static_cast<size_t>(Surface) % MenuSurfaces]) {
    DisplayButtons();
    // Bit 6 of the console's LCD options: an untouched menu falls back to solo.
    if ((ConsoleMapGlobals().ConsoleRec.LCDoptions & 0x40) == 0) return;
    if (Owner) {
        LCDRevertTimer = new TTimer(Owner);
    } else {
        // Without an owner the menu keeps the timer itself, as it does for menus opened through
        // OpenLCDMenu.
        FOwnTimer = std::make_unique<TTimer>(nullptr);
        LCDRevertTimer = FOwnTimer.get();
    }
    // The interval is in milliseconds and ten ticks make up the wait, so AutoRevertLCDTime comes
    // out in seconds: a value of 5 gives ticks of 500 ms and falls back after 5 seconds.
    LCDRevertTimer->SetInterval(Globals().AutoRevertLCDTime * 100u);
    LCDRevertTimer->OnTimer = [this](TObject* Sender) { LCDRevertTimerEvent(Sender); };
    LCDRevertTimeCount = RevertTicks;
    LCDRevertTimer->SetEnabled(true);
}

// The buttons go back first; then the timer is stopped and loses its handler, which points to this
// menu.
tLCDMenu::~tLCDMenu() {
    RestoreButtons();
    if (LCDRevertTimer) {
        LCDRevertTimer->SetEnabled(false);
        LCDRevertTimer->OnTimer = nullptr;
    }
    // A timer held by FOwnTimer is freed with that member, so deleting it here as well would free
    // it twice. If no timer was made, this deletes null, which does nothing.
    if (!FOwnTimer) delete LCDRevertTimer;
}

// On the spill layer only the first four buttons carry an entry; the rest are taken over too, but
// blank and with number 0.
void tLCDMenu::DisplayButtons() {
    const tSurfaceSection* section = FaderSectionOf(nSurface);
    if (!section) return;
    const bool spill = SurfaceCurrentLayer(nSurface) == SpillLayer;
    for (int32_t i = 1; i <= LCDMenuButtons; ++i) {
        tIndicator32* button = LCDButton(section, i - 1);
        if (!button) continue;
        tTakenButton& taken = FTaken[static_cast<size_t>(i - 1)];
        // The strip's handler is saved only when the button is a new one. On a repeated call the
        // button already holds the menu's handler, and saving that would lose the original.
        if (taken.Button != button) taken = {button, button->OnChange, button->MessageHeader};
        button->SetValue(0);
        button->OnChange = [this](TObject* Sender) { LCDButtonChange(Sender); };
        // MessageHeader carries the menu number, counted from 1, which LCDButtonChange reads back
        // on a press.
        button->MessageHeader = spill && i > SpillLayerButtons ? 0 : static_cast<uint32_t>(i);
        if (tSurfaceSwitch* solo = GetSoloSwitch(section, i - 1)) tSurfaceAssigner::AssignSwitch(*solo, button);
    }
    // A loop of its own, because an LCD gets its caption even where no button was found for it.
    for (int32_t i = 1; i <= LCDMenuButtons; ++i)
        if (tSurfaceLCD* lcd = GetChannelLCD(section, i - 1))
            DisplayLCDCaption(*lcd, spill && i > SpillLayerButtons ? "" : LCDMenuLabel(i), false);
}

void tLCDMenu::RestoreButtons() {
    const tSurfaceSection* section = FaderSectionOf(nSurface);
    // Surface 0 and the master side surface have solo switches 1 to 14 released. A
    // MasterSideSurface of 0 counts as not set. Switches past the menu's buttons are only
    // released, since nothing was saved for them.
    const int32_t count = nSurface == 0 || (Globals().MasterSideSurface != 0 && nSurface == Globals().MasterSideSurface)
                              ? 14 : LCDMenuButtons;
    for (int32_t i = 1; i <= count; ++i) {
        if (tSurfaceSwitch* solo = GetSoloSwitch(section, i - 1)) tSurfaceAssigner::UnassignSwitch(*solo);
        if (i > LCDMenuButtons) continue;
        // The button's own handler again, as the strip form had set it.
        tTakenButton& taken = FTaken[static_cast<size_t>(i - 1)];
        // Restored only if the strip still shows the same button. If the screen component has
        // changed since, the saved pointer may be stale, so it is compared but not followed.
        if (taken.Button && taken.Button == LCDButton(section, i - 1)) {
            taken.Button->OnChange = taken.OnChange;
            taken.Button->MessageHeader = taken.MessageHeader;
        }
        // Cleared so that a second call has nothing left to put back.
        taken = {};
    }
}

void tLCDMenu::ButtonAction(int32_t nButton) {
    // The action may close this menu: nothing of it is touched afterwards.
    const int32_t surface = nSurface;
    const uint8_t function = CurrentLCDFunction;
    LCDMenuButtonAction(surface, function, nButton);
}

// A sender that is not an indicator counts as button 0, the same number as a blank spill button.
void tLCDMenu::LCDButtonChange(TObject* Sender) {
    const auto* button = dynamic_cast<const tIndicator32*>(Sender);
    ButtonAction(button ? static_cast<int32_t>(button->MessageHeader) : 0);
}

// Counts down from ten and acts on the tick that reaches 0; a later tick finds 0 and returns at
// the first line.
void tLCDMenu::LCDRevertTimerEvent(TObject* /*Sender*/) {
    if (LCDRevertTimeCount <= 0) return;
    if (--LCDRevertTimeCount > 0) return;
    LCDRevertTimer->SetEnabled(false);
    // Falling back frees this menu and its timer, so it runs after the tick.
    const int32_t surface = nSurface;
    // Copied by value, since the menu may already be gone when the posted call runs. Button 1 is
    // the entry it falls back to.
    const uint8_t function = CurrentLCDFunction;
    MainThreadQueue().Post([surface, function] { LCDMenuButtonAction(surface, function, 1); });
}

// The pointer is only lent: it is good until the menu is closed or another is opened on the same
// surface.
tLCDMenu* SurfaceLCDMenu(int32_t Surface) {
    return ValidMenuSurface(Surface) ? FMenus[static_cast<size_t>(Surface)].get() : nullptr;
}

void RegisterSurfaceFormCalls() {
    // Static, so that the registered pointer stays valid after this function returns; a second
    // call registers the same object.
    static tSurfaceFormServices services;
    tUpward<tSurfaceFormCalls>::Register(&services);
}

} // namespace zx
