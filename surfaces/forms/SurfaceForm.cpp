/*
 * Puts banks of channel strips onto the control surfaces and ties each surface's keys to the
 * buttons of its form. A form enters itself in an array indexed by surface number, and the free
 * functions here find it there through SurfaceFormOf. SwitchSurfaceBank is the main path: it ends
 * an unfold, holds off fader input, fills an empty slot, creates missing strip forms, binds the
 * strips and then tells the listeners. AssignSurfaceForms creates the forms and wires their keys
 * before the first bank comes up; RefreshSurfaceAssignments repeats the bank part later. The bank
 * layout code reaches the forms through the object registered in RegisterFaderBankCalls.
 */
#include "surfaces/forms/SurfaceForm.h"

#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/FaderHolderCalls.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/OverviewBankForm.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/AutoUpdateOptionDisplay.h"

#include <algorithm>
#include <cmath>

#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "modules/FaderModule.h"
#include "session/ConsoleSession.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/ExternalCalls.h"
#include "foundation/AutomationServices.h"
#include "foundation/Module.h"
#include "foundation/Controller.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "links/MeterRemoteCalls.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/LCDMenus.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "surfaces/forms/StripFormCalls.h"
#include "platform/Bitmap32.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx {

namespace {

// Indexed by surface number. The array does not own the forms: a constructor enters its form and
// the destructor takes it out again, so a null entry means that the surface has no form.
std::array<TSurfaceForm*, SurfaceFormCount> FSurfaceForms{};

void ResetSurfaceForms() { FSurfaceForms.fill(nullptr); }
// The constant exists for its initialiser, which registers the reset during static initialisation,
// before any form can be made.
[[maybe_unused]] const bool SurfaceFormResetRegistered = RegisterUnitReset("SurfaceForm", &ResetSurfaceForms);

// The width of one strip in pixels at scale 1. Option displays are also moved sideways in steps of
// this size.
constexpr int32_t StripPitch = 85;
// The option displays of surfaces 0 and 3 sit on this line.
constexpr int32_t OptionDisplayBottom = 1436;
// The encoder LCD's context while a bank comes onto the surface.
constexpr uint8_t EncoderBankContext = 30;
// The keys left of the layer panels: the layer key, then the bank keys below it.
// The layer panels: twelve strips of 85 pixels wide, right of the keys or at the left edge.
constexpr int32_t LayerPanelLeft = 1280, LayerPanelLeftEdge = 96, LayerPanelTop = 256, LayerPanelWidth = 1024,
                  LayerPanelHeight = 768;
// Must stay smaller than KeyWidth by KeyHeight for the picture to fit on its key.
constexpr int32_t KeyGlyphWidth = 50, KeyGlyphHeight = 36;
// Row n of the key column starts at KeyTop + n * (KeyHeight + KeyGap), so row 0 is at 256, row 1
// at 312 and row 2 at 368.
constexpr int32_t SurfaceFormKeyLeft = 8, KeyTop = 256, KeyWidth = 80, KeyHeight = 48, KeyGap = 8;
// The keys' numbers on a channel section, as the strip forms hear them.
constexpr int32_t ScrollLeftKey = 66, ScrollRightKey = 67, AuxRow1Key = 105, AuxRow2Key = 106, ScrollUpKey = 109,
                  ScrollDownKey = 110;
// The value ResetSurfaceFormCountdown puts back into an armed countdown.
constexpr int32_t CountdownStart = 10;
// The width is LayerPanelLeft + LayerPanelWidth, 1280 + 1024 = 2304, so a panel on the right ends
// exactly at the form's edge. Change these together.
constexpr int32_t FormWidth = 2304, FormHeight = 1440;
// The broadcast consoles' backstop option in the console record's MiscOptions.
constexpr uint16_t BackstopOptionBit = 0x8000;

// A recalled or stored current bank of 255 (none) counts as bank 1.
int32_t BankOrFirst(uint8_t Bank) { return Bank >= 1 && Bank <= MaxBanksPerLayer ? Bank : 1; }

} // namespace

std::array<TSurfaceForm*, SurfaceFormCount>& SurfaceForms() { return FSurfaceForms; }

// Takes any number: one outside the array gives null, like a surface without a form. Callers
// therefore pass surface numbers unchecked and test the result.
TSurfaceForm* SurfaceFormOf(int32_t S) {
    return S >= 0 && S < SurfaceFormCount ? FSurfaceForms[static_cast<size_t>(S)] : nullptr;
}

// The pitch is rounded up to whole pixels, and one more pixel is added after each group of four
// strips. At scale 1, strip 1 is at 1, strip 4 at 256, strip 5 at 342 and strip 12 at 938, so the
// twelfth ends at 1023, inside a panel 1024 wide. At scale 0.5 the pitch is 43, not 42.5.
int32_t StripFormLeft(int32_t Strip, double Scale) {
    const auto pitch = static_cast<int32_t>(std::ceil(Scale * StripPitch));
    return pitch * (Strip - 1) + (Strip - 1) / 4 + 1;
}

// Picks the start from the size so that the members sit near the middle of the twelve strips.
// Counted from the returned strip, 3 members end at strip 7, 8 members at strip 11, and 9 or more
// need the whole row from strip 1.
int32_t UnfoldStrip(int32_t Members) {
    if (Members > 8) return 1;
    if (Members < 4) return 5;
    return 4;
}

TSurfaceForm::TSurfaceForm(TComponent* AOwner, int32_t aSurfaceNumber) : TForm(AOwner), SurfaceNumber(aSurfaceNumber) {
    SetCaption("Channel Surface");
    // A surface screen: the keys at the left, the layer panels beside them, the option displays
    // along the bottom.
    SetBounds(0, 0, FormWidth, FormHeight);
    // Makes one key in the column at the left. Row numbers must differ, or the keys cover each
    // other.
    auto key = [this](const std::string& Name, const std::string& Caption, int32_t Row) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(SurfaceFormKeyLeft, KeyTop + Row * (KeyHeight + KeyGap), KeyWidth, KeyHeight);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        // The key mirrors its LCD: the bank's or layer's picture is drawn into its glyph.
        b->SetNumGlyphs(1);
        b->SetGlyphShared(false);
        // Each key gets a bitmap of its own, so drawing one bank's picture leaves the other keys
        // alone. It starts out transparent and lets the caption show until something is drawn.
        auto glyph = std::make_shared<TBitmap32>(KeyGlyphWidth, KeyGlyphHeight);
        glyph->Clear(clTransparent32);
        b->SetGlyphs(glyph);
        return b;
    };
    LayerButton = key("LayerButton", "LAYER", 0);
    LayerButton->OnChange = [this](TObject* Sender) { LayerButtonTouch(Sender); };
    for (int32_t n = 1; n <= MaxBanksPerLayer; ++n) {
        tPXButton32* b = key("Bank" + std::to_string(n) + "Button", "BANK " + std::to_string(n), n);
        // BankButtonTouch reads the bank number back from the Tag. Banks count from 1, while
        // BankButtons is indexed from 0.
        b->Tag = n;
        b->OnChange = [this](TObject* Sender) { BankButtonTouch(Sender); };
        BankButtons[static_cast<size_t>(n - 1)] = b;
    }
    // The channel section's keys below the bank keys, one row each.
    struct tKeyRow {
        const char* Name;
        const char* Caption;
        // The member that receives the new button, so that the loop below can fill the form's
        // named fields.
        tPXButton32* TSurfaceForm::*Field;
        // Null for keys without a handler of their own here. Their buttons are still created and
        // are bound to hardware switches in AssignSurfaceFormSwitches.
        void (TSurfaceForm::*Change)(TObject*);
        int32_t Tag;   // the key number the scroll and aux-row keys pass on
    };
    // The order of the entries is the order of the keys on the screen, from top to bottom.
    static const tKeyRow keyRows[] = {
        {"LCDfunctionButton", "LCD", &TSurfaceForm::LCDfunctionButton, &TSurfaceForm::LCDfunctionButtonChange, 0},
        {"Function2Button", "2nd", &TSurfaceForm::Function2Button, &TSurfaceForm::Function2ButtonChange, 0},
        {"OptionButton", "OPTION", &TSurfaceForm::OptionButton, &TSurfaceForm::OptionButtonChange, 0},
        {"ScreenAssignButton", "SCREEN", &TSurfaceForm::ScreenAssignButton, &TSurfaceForm::ScreenAssignButtonChange, 0},
        {"SurfaceUndoButton", "UNDO", &TSurfaceForm::SurfaceUndoButton, nullptr, 0},
        {"ScrollUpButton", "UP", &TSurfaceForm::ScrollUpButton, &TSurfaceForm::VerticalScrollButtonChange, ScrollUpKey},
        {"ScrollDownButton", "DOWN", &TSurfaceForm::ScrollDownButton, &TSurfaceForm::VerticalScrollButtonChange,
         ScrollDownKey},
        {"ScrollLeftButton", "LEFT", &TSurfaceForm::ScrollLeftButton, &TSurfaceForm::ScrollSideButtonChange,
         ScrollLeftKey},
        {"ScrollRightButton", "RIGHT", &TSurfaceForm::ScrollRightButton, &TSurfaceForm::ScrollSideButtonChange,
         ScrollRightKey},
        {"AuxRow1Button", "ROW 1", &TSurfaceForm::AuxRow1Button, &TSurfaceForm::VerticalScrollButtonChange, AuxRow1Key},
        {"AuxRow2Button", "ROW 2", &TSurfaceForm::AuxRow2Button, &TSurfaceForm::VerticalScrollButtonChange, AuxRow2Key},
        {"AllAuxButton", "ALL AUX", &TSurfaceForm::AllAuxButton, nullptr, 0},
        {"LogoButton", "LOGO", &TSurfaceForm::LogoButton, nullptr, 0},
    };
    // Row 0 holds the layer key and rows 1 to MaxBanksPerLayer the bank keys, so the table starts
    // one row below them.
    int32_t row = MaxBanksPerLayer + 1;
    for (const tKeyRow& r : keyRows) {
        tPXButton32* b = key(r.Name, r.Caption, row++);
        b->Tag = r.Tag;
        // The member pointer is copied into the closure and called on this form. A key with a null
        // entry keeps an empty OnChange.
        if (r.Change) b->OnChange = [this, change = r.Change](TObject* Sender) { (this->*change)(Sender); };
        this->*r.Field = b;
    }
    // The first form made for a number keeps the entry. A second one with the same number, or one
    // with a number outside the array, works as a form but is not found by SurfaceFormOf.
    if (aSurfaceNumber >= 0 && aSurfaceNumber < SurfaceFormCount && !FSurfaceForms[static_cast<size_t>(aSurfaceNumber)])
        FSurfaceForms[static_cast<size_t>(aSurfaceNumber)] = this;
}

TSurfaceForm::~TSurfaceForm() {
    // Searches by pointer and not by SurfaceNumber, so that a form that did not get the entry
    // cannot clear the one belonging to another form.
    for (TSurfaceForm*& f : FSurfaceForms)
        if (f == this) f = nullptr;
}

// Brings bank N (from 1) of the current layer onto the surface. S has to be this form's own
// number: the layout, slot and section are looked up by S, but ClearSurfaceBank, LayerForms and
// CreateStripChannelForm work on the form itself. The same bank may be asked for again, which
// binds everything anew.
void TSurfaceForm::SwitchSurfaceBank(int32_t S, int32_t N) {
    tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(S);
    // These checks come before anything is touched, so a refused switch leaves the old bank fully
    // bound. They also keep the later indexing by layer and N within the arrays.
    if (!layout || layout->CurrentLayer >= BankLayoutRows || N < 1 || N > MaxBanksPerLayer) return;
    if (S == 0) ReleaseSurfaceFaderOverrides(nullptr);
    StripFormCalls().CloseExpandedForms(S);
    // Has to run before CurrentBank changes below: it returns the saved strip selection and rows
    // to the bank that BankLayoutCurrentChannel names at this moment.
    ClearSurfaceBank();
    // The motors travel to the new bank's positions: what the faders report meanwhile is not a move.
    tSurfaceAssigner::DisableFaderInput(S);
    const int32_t layer = layout->CurrentLayer;
    // A reference into the layout, so that the assignment of a new bank's key below changes the
    // layout itself.
    int16_t& slot = *tFaderBanks::Slot(S, layer, N);
    tChannelBanks* banks = ChannelBanks();
    // A pending assignment is made on its own bank; the other banks show where it goes.
    tFaderFunctionState& functions = FaderFunctionState();
    // A PendingBank of -1 means that no assignment is waiting. The range check on S protects
    // FaderFunction, which has FaderFunctionSurfaces entries.
    if (functions.PendingBank != -1 && S >= 0 && S < FaderFunctionSurfaces) {
        uint8_t& code = functions.FaderFunction[static_cast<size_t>(S)];
        if (code == ffAssignFaders || code == ffAssignTarget) {
            const uint8_t old = code;
            // With bank 7 pending, coming to the slot that holds 7 gives ffAssignFaders, and
            // coming to any other gives ffAssignTarget. The solo switches are reassigned just when
            // this changes the code.
            code = slot == functions.PendingBank ? ffAssignFaders : ffAssignTarget;
            if (code != old) SurfaceFormCalls().ReassignStripSoloSwitches(S, old, code);
        }
    }
    // A key always leads to a bank.
    if (banks) {
        const tChannelBankRec* bank = banks->Bank(slot);
        // Slot is overwritten with the new bank's key, so the bank is looked up again below
        // instead of using the pointer from this test.
        if (!bank || bank->BankLocked == BankFree) slot = static_cast<int16_t>(banks->CreateBank(nullptr)->Key);
    }
    tLCDMenu* menu = SurfaceLCDMenu(S);
    // Pairs with DisplayButtons further down: the menu lets go of its buttons before the strips
    // are bound and takes them again afterwards.
    if (menu) menu->RestoreButtons();
    const int32_t bankIndex = slot;
    tChannelBankRec* bank = banks ? banks->Bank(bankIndex) : nullptr;
    if (bank)
        for (int32_t strip = 1; strip <= BankStrips; ++strip)
            if (bank->ChannelForms[static_cast<size_t>(strip - 1)] == 0) CreateStripChannelForm(layer, N, strip);
    // Set once the strip forms exist and before anything is displayed or bound, because the calls
    // that follow find the bank through the layout.
    layout->CurrentBank[static_cast<size_t>(layer)] = static_cast<uint8_t>(N);
    for (int32_t n = 1; n <= std::min(BanksPerLayer(), MaxBanksPerLayer); ++n) DisplayBankLCD(S, n, true);
    // An index of -1 unbinds every strip, so a surface without a bank record does not go on
    // working the previous channels.
    AssignBankStrips(S, bank ? bankIndex : -1);
    StripFormCalls().RefreshStripRowSwitches(S);
    // The panels of a form share the same bounds, so bringing this one to the front covers the
    // others, and none of them has to be hidden.
    if (TSurfaceLayerForm* panel = LayerForms[static_cast<size_t>(layer)][static_cast<size_t>(N - 1)]) {
        panel->Show();
        panel->BringToFront();
        CurrentLayerForm = panel;
    }
    // The selected strip of the bank takes the surface's processing controls; without one they
    // let go of the channel they had, which is no longer on the surface.
    const int32_t selected = bank ? bank->AssignedStrip : 0;
    // Surfaces 1 and 2 can keep a selection. Surfaces 0 and 3 take the unassign path even when the
    // bank has a selected strip.
    const bool keepsSelection = selected >= 1 && selected <= BankStrips && (S == 1 || S == 2);
    if (keepsSelection) StripFormCalls().AssignModules(bankIndex, S, selected);
    else tSurfaceAssigner::UnassignChannelProcessing(S);
    if (menu) menu->DisplayButtons();
    tSurface* surface = GlobalSurface();
    if (tChannelSection* section = surface ? surface->GetChannelSection(S) : nullptr)
        if (tSurfaceLCD* encoders = section->GetEncoderLCD()) encoders->SetContext(EncoderBankContext);
    // The encoders follow the new bank; surface 0's are the centre surface's while its form shows.
    SurfaceEncodersChanged().Announce(S == 0 && SurfaceFormCalls().SurfaceFormVisible(3) ? 3 : S);
    // A fader held through the switch holds the new bank's control from the start.
    if (tChannelSection* section = bank && surface ? surface->GetChannelSection(S) : nullptr)
        for (int32_t i = 0; i < section->GetFaderCount(); ++i)
            if (tSurfaceFader* fader = section->GetFader(i); fader && fader->Touched())
                if (auto* slider = dynamic_cast<tVSlider32*>(fader->Bound<TControl>())) slider->Touch(0, 0);
    // The announcements come last, so that whoever answers them finds the new bank current and its
    // strips already bound.
    if (bank) StripFormCalls().BankActivated(bankIndex);
    ExternalCalls().RemoteSwitchActiveBank(S);
}

// Makes the panel that holds the strip forms of one bank. Layer counts from 0 and Bank from 1;
// anything outside the table gives null. An existing entry is replaced without a check, so callers
// test LayerForms first.
TSurfaceLayerForm* TSurfaceForm::CreateLayerForm(int32_t Layer, int32_t Bank) {
    if (Layer < 0 || Layer >= BankLayoutRows || Bank < 1 || Bank > BankLayoutPositions) return nullptr;
    auto* panel = new TSurfaceLayerForm(this);
    panel->SetParent(this);
    // Panels of surfaces 0 and 3 start at 96, just right of the keys, which end at 8 + 80 = 88.
    // The other surfaces have them in the right part of the form.
    const bool leftEdge = SurfaceNumber == 0 || SurfaceNumber == 3;
    panel->SetBounds(leftEdge ? LayerPanelLeftEdge : LayerPanelLeft, LayerPanelTop, LayerPanelWidth, LayerPanelHeight);
    LayerForms[static_cast<size_t>(Layer)][static_cast<size_t>(Bank - 1)] = panel;
    return panel;
}

// Creates the form of one strip, and first the bank's panel if there is none yet. Nothing happens
// when the slot does not lead to a bank record.
void TSurfaceForm::CreateStripChannelForm(int32_t Layer, int32_t Bank, int32_t Strip) {
    const tChannelBanks* banks = ChannelBanks();
    const int16_t* slot = tFaderBanks::Slot(SurfaceNumber, Layer, Bank);
    // The null slot covers a layer or bank out of range, which keeps the indexing of LayerForms
    // below within its bounds.
    if (!banks || !slot || !banks->Bank(*slot)) return;
    if (!LayerForms[static_cast<size_t>(Layer)][static_cast<size_t>(Bank - 1)]) CreateLayerForm(Layer, Bank);
    StripFormCalls().CreateStripChannelForm(SurfaceNumber, Layer, Bank, Strip);
}

// Binds the surface's strips to a bank, or unbinds them all when BankIndex is -1. In that case
// withForm stays false throughout, so the short circuit below skips AssignChannelStrip and each
// strip goes to UnassignChannelStrip.
void TSurfaceForm::AssignBankStrips(int32_t S, int32_t BankIndex) {
    // Faders first, then mutes, solos, LCDs and rows; a strip without a form is unbound whole.
    std::array<bool, BankStrips> withForm{};
    if (BankIndex >= 0)
        for (int32_t j = 1; j <= BankStrips; ++j)
            withForm[static_cast<size_t>(j - 1)] = StripFormCalls().AssignChannelFader(BankIndex, S, j);
    // Runs after all faders are done. A strip whose fader was bound but whose other controls were
    // refused is unbound as well, so no strip stays half assigned.
    for (int32_t j = 1; j <= BankStrips; ++j)
        if (!withForm[static_cast<size_t>(j - 1)] || !StripFormCalls().AssignChannelStrip(BankIndex, S, j))
            tSurfaceAssigner::UnassignChannelStrip(S, j);
}

// The panel's visibility is the state itself. Showing or hiding UnfoldPanel is therefore what
// starts or ends an unfold for all code that asks here.
bool TSurfaceForm::Unfolded() const { return UnfoldPanel && UnfoldPanel->Visible(); }

// Returns null for a strip out of range, for one without a form, and for one whose form has been
// destroyed in the meantime. The alive token tells the last case, since the raw pointer alone
// would still look valid.
TForm* TSurfaceForm::UnfoldForm(int32_t Strip) const {
    if (Strip < 1 || Strip > BankStrips) return nullptr;
    const auto j = static_cast<size_t>(Strip - 1);
    return UnfoldFormsAlive[j].expired() ? nullptr : UnfoldForms[j];
}

// Creates the panel on first use and returns the same one from then on.
TSurfaceLayerForm* TSurfaceForm::GetUnfoldPanel() {
    if (!UnfoldPanel) {
        UnfoldPanel = new TSurfaceLayerForm(this);
        UnfoldPanel->SetName("UnfoldPanel");
        UnfoldPanel->SetParent(this);
        const bool leftEdge = SurfaceNumber == 0 || SurfaceNumber == 3;
        UnfoldPanel->SetBounds(leftEdge ? LayerPanelLeftEdge : LayerPanelLeft, LayerPanelTop, LayerPanelWidth,
                               LayerPanelHeight);
        // The new panel has to be hidden: Unfolded tests its visibility, and the surface would
        // otherwise count as unfolded before any member is on it.
        UnfoldPanel->Hide();
    }
    return UnfoldPanel;
}

// Ends an unfold and hands the bank its own state back; without an unfold it does nothing. It
// leaves the strips unbound, so the caller has to bind a bank afterwards.
void TSurfaceForm::ClearSurfaceBank() {
    const int32_t S = SurfaceNumber;
    if (!Unfolded()) return;
    StripFormCalls().CloseExpandedForms(S);
    // Hidden first, so that whatever the following calls reach already sees the surface as folded.
    UnfoldPanel->Hide();
    tSurfaceAssigner::UnassignChannelProcessing(S);
    // The bank gets back what the unfold lent to its strips.
    tChannelBanks* banks = ChannelBanks();
    // The current bank must still be the one that was unfolded, because the saved values are
    // written into whichever bank the layout names now.
    if (tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(S)) : nullptr) {
        bank->AssignedStrip = SavedAssignedStrip;
        bank->LockedRowIDs = StripRowIDs;
        bank->LockedRows = StripLockedRows;
    }
    for (int32_t strip = BankStrips; strip >= 1; --strip) {
        TForm* form = UnfoldForm(strip);
        if (!form) continue;
        // The strip is released while its form still exists, before Close can take the bound
        // controls away.
        tSurfaceAssigner::UnassignChannelStrip(S, strip);
        form->Close();
        UnfoldForms[static_cast<size_t>(strip - 1)] = nullptr;
        // The pointer and its token are cleared together, as UnfoldForm relies on the pair.
        UnfoldFormsAlive[static_cast<size_t>(strip - 1)].reset();
    }
    ChannelButton = nullptr;
    UnfoldChannelStrip = 0;
}

// Takes the aux sends and the bands off this surface's faders, so that they can carry channels
// again. Except is passed on to both release calls; null makes no exception.
void TSurfaceForm::ReleaseSurfaceFaderOverrides(const TForm* Except) {
    // The aux sends leave the faders through their mode's controller.
    if (tController* auxOnFaders = ModuleRefs().AuxSendsToFadersController)
        auxOnFaders->DirectInput(TransportState().Timecode.load(), 0.0f);
    FaderHolderCalls().ReleaseAuxSendsOnFaders(SurfaceNumber, Except);
    FaderHolderCalls().ReleaseBandsOnFaders(SurfaceNumber, Except);
}

// Binds the current bank's strips again without switching. While a multi-channel is unfolded its
// members hold the strips, so nothing is done. A free or absent bank leads to -1, which unbinds
// every strip.
void TSurfaceForm::RefreshBankStripForms() {
    if (Unfolded()) return;
    const int32_t bankIndex = BankLayoutCurrentChannel(SurfaceNumber);
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(bankIndex) : nullptr;
    AssignBankStrips(SurfaceNumber, bank && bank->BankLocked != BankFree ? bankIndex : -1);
}

// The key does not call SwitchSurfaceBank itself. It issues the switch-to-bank command with the
// address of the slot, made from this surface, its current layer and the bank number in the Tag.
void TSurfaceForm::BankButtonTouch(TObject* Sender) {
    const auto* b = dynamic_cast<const tPXButton32*>(Sender);
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(SurfaceNumber);
    if (!b || !layout) return;
    const auto bank = static_cast<int32_t>(b->Tag);
    tFaderBanks::SwitchToBankCommand(nullptr, fbSwitchToBank,
                                     tFaderBanks::SlotAddress(SurfaceNumber, layout->CurrentLayer, bank), 0, true);
}

// The value -1 asks for the next layer instead of a given one.
void TSurfaceForm::LayerButtonTouch(TObject*) { SwitchSurfaceLayer(-1); }

// Finds how far the layer key steps. It looks from the highest normal layer down to the first that
// is not empty, and falls back to layer 0, which is not tested.
int32_t TSurfaceForm::LastUsedLayer() const {
    const tChannelBanks* banks = ChannelBanks();
    if (!banks) return 0;
    const int32_t highest = std::min(HighestLayer(), HighestNormalLayer);
    for (int32_t layer = highest; layer >= 1; --layer) {
        if (banks->LayerEmpty(SurfaceNumber, layer)) continue;
        // A full layer opens the one above it, so that there is room to go on. If layer 2 is the
        // last with banks, the result is 2 while it has free places and 3 once it is full, but it
        // does not go past the highest layer.
        return banks->LayerFull(SurfaceNumber, layer) && layer < highest ? layer + 1 : layer;
    }
    return 0;
}

// Steps from Current to the next layer up to Last, skipping omitted ones and wrapping to 0. With
// Current 2 and Last 2, layer 3 is too high, so the search goes on at 0. If no other layer
// qualifies, Current is returned.
int32_t TSurfaceForm::NextLayer(int32_t Current, int32_t Last) const {
    bool wrapped = false;
    for (int32_t layer = Current + 1;; ++layer) {
        if (layer > Last) {
            // Needed when Current lies above Last: with Current 4, Last 2 and layers 0 to 2
            // omitted, the search does not meet Current again and would otherwise go round without
            // end.
            if (wrapped) return Current;
            wrapped = true;
            layer = 0;
        }
        if (layer == Current) return Current;
        if (!tFaderBanks::LayerOmitted(SurfaceNumber, layer)) return layer;
    }
}

// Shows the given layer, or the next one when Layer is negative. A number above SpillLayer is
// refused. The layer comes up with the bank it had last, or bank 1 if none is recorded.
void TSurfaceForm::SwitchSurfaceLayer(int32_t Layer) {
    tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(SurfaceNumber);
    if (!layout || Layer > SpillLayer) return;
    // Comes before CurrentLayer changes, since the saved strips and rows belong to the bank of the
    // old layer.
    ClearSurfaceBank();
    // While a spill is on the surface, a layer change just ends the spill, and the requested layer
    // is not used.
    if (layout->CurrentLayer >= SpillLayer) {
        SurfaceCalls().ClearSpill();
        return;
    }
    const int32_t layer = Layer >= 0 ? Layer : NextLayer(layout->CurrentLayer, LastUsedLayer());
    layout->CurrentLayer = static_cast<uint8_t>(layer);
    const int32_t bank = BankOrFirst(layout->CurrentBank[static_cast<size_t>(layer)]);
    // Built from the new layer and bank, so that remote clients receive the same slot that is
    // switched to here.
    const int32_t address = tFaderBanks::SlotAddress(SurfaceNumber, layer, bank);
    SwitchSurfaceToBank(SurfaceNumber, bank, false);
    DisplayLayerAndBankLCDs(SurfaceNumber);
    ResendMuteLeds(SurfaceNumber);
    if (RemoteClientCalls().RemoteClientsExist())
        RemoteClientCalls().RemoteSendControlMessage(FaderBanksCommandSection, fbSwitchToBank, address, 0);
}

// Takes this surface's layer and banks from a recalled layout. If the recalled layer and its bank
// are the ones already showing, it returns without binding anything again.
void TSurfaceForm::ApplySurfaceLayout(const tConsoleLayoutRec& Layout) {
    tBankLayoutRec* live = tFaderBanks::SurfaceLayout(SurfaceNumber);
    if (!live) return;
    const tBankLayoutRec& recalled = Layout.Layout(SurfaceNumber);
    if (recalled.CurrentLayer >= BankLayoutRows) return;
    // Kept as stored for the comparison below; a value of 255 is turned into bank 1 only for the
    // switch at the end.
    const uint8_t bank = recalled.CurrentBank[recalled.CurrentLayer];
    if (recalled.CurrentLayer == live->CurrentLayer && live->CurrentLayer < BankLayoutRows &&
        bank == live->CurrentBank[live->CurrentLayer])
        return;
    // Has to be worked out before the next line overwrites the live layer.
    const bool layerChanged = recalled.CurrentLayer != live->CurrentLayer;
    live->CurrentLayer = recalled.CurrentLayer;
    live->CurrentBank = recalled.CurrentBank;
    if (layerChanged) DisplayLayerAndBankLCDs(SurfaceNumber);
    SwitchSurfaceBank(SurfaceNumber, BankOrFirst(bank));
}

namespace {

// The windows the layout shows itself on: the surface forms, the master faders form (through
// its own calls) and the fader banks editor while it is open.
class tSurfaceFormsFaderBankCalls : public tFaderBankCalls {
public:
    // The form is looked up on every call, so a surface whose form does not exist yet, or is gone,
    // is simply passed over.
    void SwitchSurfaceBank(int32_t S, int32_t N) override {
        if (TSurfaceForm* f = SurfaceFormOf(S)) f->SwitchSurfaceBank(S, N);
    }
    void SwitchSurfaceLayer(int32_t S, int32_t Layer) override {
        if (TSurfaceForm* f = SurfaceFormOf(S)) f->SwitchSurfaceLayer(Layer);
    }
    // The qualification is needed: inside the class the plain name means this method, which would
    // then call itself.
    void DisplayLayerAndBankLCDs(int32_t S) override { zx::DisplayLayerAndBankLCDs(S); }
    void RebuildBridgeBank(int32_t S, int32_t Layer, int32_t Bank) override {
        if (TBridgeForm* screen = BridgeScreen(S)) screen->RebuildBridgeBank(Layer, Bank);
    }
    void UnassignSurfaceStrip(int32_t S, int32_t Strip) override { tSurfaceAssigner::UnassignChannelStrip(S, Strip); }
    void UnassignSurfaceProcessing(int32_t S) override { tSurfaceAssigner::UnassignChannelProcessing(S); }
    void CloseExpandedForms(int32_t S) override { StripFormCalls().CloseExpandedForms(S); }
    void ReleaseSurfaceFaderOverrides(int32_t S) override {
        if (TSurfaceForm* f = SurfaceFormOf(S)) f->ReleaseSurfaceFaderOverrides(nullptr);
    }
    void RefreshStripRowSwitches(int32_t S) override { StripFormCalls().RefreshStripRowSwitches(S); }
    void CloseStripForm(int32_t BankIndex, int32_t Strip) override { StripFormCalls().CloseStripForm(BankIndex, Strip); }
    // Makes one strip's form anew after its channel has changed. Current says that the bank is on
    // the surface; otherwise the form is created but no hardware is bound to it.
    void RenewStripForm(int32_t S, int32_t Layer, int32_t Bank, int32_t Strip, bool Current) override {
        TSurfaceForm* f = SurfaceFormOf(S);
        const int16_t* slot = tFaderBanks::Slot(S, Layer, Bank);
        if (!f || !slot) return;
        f->CreateStripChannelForm(Layer, Bank, Strip);
        // An unfolded multi-channel keeps the strips until it folds.
        if (!Current || f->Unfolded()) return;
        // The fader comes first, as in AssignBankStrips. If it finds no form, the strip is unbound
        // completely and does not keep its former channel.
        if (StripFormCalls().AssignChannelFader(*slot, S, Strip)) StripFormCalls().AssignChannelStrip(*slot, S, Strip);
        else tSurfaceAssigner::UnassignChannelStrip(S, Strip);
    }
    void SwitchMasterFadersBank(int32_t S, int32_t N) override { MasterFadersCalls().SwitchMasterFadersBank(S, N); }
    void DisplaySurfaceBankLCDs(int32_t S) override { MasterFadersCalls().DisplaySurfaceBankLCDs(S); }
    void RefreshMasterFaders() override { MasterFadersCalls().RefreshMasterFaders(); }
    void AssignMasterFaders(int32_t Side) override { MasterFadersCalls().AssignMasterFaders(Side); }
    void UnassignMasterFader(int32_t Side, int32_t Strip) override {
        MasterFadersCalls().UnassignMasterFader(Side, Strip);
    }
    // The bridge strips and overview forms have no processing view of their own here.
    void SwitchStripProcessingView(int32_t, int32_t, int32_t, int32_t BankIndex, int32_t Strip, bool View) override {
        StripFormCalls().SwitchProcessingView(BankIndex, Strip, View);
    }
    // The bridge strips have no processing view of their own here.
    void SwitchMemberProcessingView(tChannel& Main, tChannel& Member, bool View) override {
        StripFormCalls().SwitchMemberProcessingView(Main, Member, View);
    }
    void RebuildBankOverview(int32_t BankIndex) override {
        if (TOverviewBankForm* f = BankOverviewForm(BankIndex)) {
            f->RebuildChannels();
            f->ShowBankTitle();
        }
    }
    void ShowBankOverview(int32_t BankIndex) override { zx::ShowBankOverview(BankIndex); }
    void RefreshFaderBanksEditor() override {
        if (TFaderBanksCustomForm* editor = FaderBanksCustomForm()) {
            editor->UpdateBanks();
            editor->SetBankValues();
        }
    }
    void HighlightActiveBanks() override {
        // The highlights are drawn just while the editor's bank switch button is on.
        if (TFaderBanksCustomForm* editor = FaderBanksCustomForm(); editor && editor->BankSwitchButton->Value() != 0)
            editor->HighlightActiveBanks();
    }
    void UpdateLayerDetails() override {
        if (TFaderBanksCustomForm* editor = FaderBanksCustomForm()) editor->UpdateLayerDetails();
    }
    void ShowBridgeLocks(const void* Sender) override {
        // The editor is skipped when the change came from itself.
        if (TFaderBanksCustomForm* editor = FaderBanksCustomForm(); editor && Sender != editor) editor->SetBankValues();
    }
};

} // namespace

// Shows or removes one of the form's two option displays. With Show false it only takes over the
// partner's reference, and no window is made or removed.
void TSurfaceForm::SetOptionDisplay(tOptionDisplay Display, bool On, bool Show) {
    tOptionDisplayRef& ref = OptionDisplay(Display);
    // Surfaces 0 and 3 share one display.
    const int32_t partner = SurfaceNumber == 0 ? CentreSectionNumber : SurfaceNumber == CentreSectionNumber ? 0 : -1;
    TSurfaceForm* other = partner >= 0 ? SurfaceFormOf(partner) : nullptr;
    // Taking over the partner's reference first means that switching on finds a display already
    // there and makes no second one.
    if (other && other->OptionDisplay(Display).Get()) ref = other->OptionDisplay(Display);
    if (!Show) return;
    if (On && !ref.Get()) {
        auto* display = CreateForm<TAutoUpdateOptionDisplayForm>(this);
        if (Display == tOptionDisplay::OptionAll) {
            display->SecondFunctionImage->SetVisible(false);
            display->AutoUpdateImage->SetVisible(true);
        }
        // Surfaces 0 and 3 align the lower edge: a display 100 pixels high gets its top at 1336.
        if (SurfaceNumber == 0 || SurfaceNumber == CentreSectionNumber)
            display->SetTop(OptionDisplayBottom - display->Height());
        // The token lets Get notice that the display is gone. The slot is -1 until
        // PlaceOptionDisplay chooses one.
        ref = {display, display->AliveToken(), -1};
        PlaceOptionDisplay(Display);
        display->Show();
    } else if (!On && ref.Get()) {
        ref.Form->Hide();
        ref.Form->Release();
        // The partner shares it: its reference goes too.
        if (other && other->OptionDisplay(Display).Form == ref.Form) other->OptionDisplay(Display) = {};
        ref = {};
    }
}

// Gives a new display the first slot that the form's other display does not hold. With the other
// in slot 0 this one takes slot 1 and moves 85 pixels to the right; without another, or with it in
// slot 1, it takes slot 0 and stays where it is.
void TSurfaceForm::PlaceOptionDisplay(tOptionDisplay Display) {
    tOptionDisplayRef& ref = OptionDisplay(Display);
    const tOptionDisplayRef& other =
        OptionDisplay(Display == tOptionDisplay::SecondFunction ? tOptionDisplay::OptionAll : tOptionDisplay::SecondFunction);
    if (!ref.Get()) return;
    const int32_t taken = other.Get() ? other.Slot : -1;
    int32_t p = 0;
    while (p == taken && p < 7) ++p;
    ref.Slot = p;
    // The offset is added to the present position, so this may run once per display. A second call
    // would move a display in slot 1 by another 85 pixels.
    ref.Form->SetLeft(ref.Form->Left() + p * StripPitch);
}

namespace {

// Packs a control into one number for the strip forms: the object type above the low 16 bits and
// the low byte of the ID beneath. Type 2 with ID 66 gives 131138. The mask drops higher ID bits,
// so 0x142 is passed on as 66.
uint32_t KeyMessage(const tSurfaceObject& Sender) {
    return uint32_t{Sender.ID.ObjectType} * 65536u + (Sender.ID.ObjectID & 0xFFu);
}

// Replaces the handler an object had before. Null is accepted, so the wiring below can pass on the
// result of each getter without testing it.
template <class T> void SetNotify(T* Object, tSurfaceNotifyEvent Handler) {
    if (Object) Object->OnNotify = std::move(Handler);
}

} // namespace

// Reports a control that belongs to a strip. Index runs on from row to row, so the remainder gives
// the strip: with twelve strips, index 0 is strip 1, 11 is strip 12 and 14 is strip 3.
void StripKeyNotify(int32_t S, const tSurfaceObject& Sender) {
    StripFormCalls().SurfaceKey(BankLayoutCurrentChannel(S), Sender.Index % BankStrips + 1, KeyMessage(Sender), 0);
}

// Reports a control of the processing section, which has no strip of its own, to the bank's
// selected strip. Without a selection the event is dropped.
void SelectedStripKeyNotify(int32_t S, const tSurfaceObject& Sender) {
    tChannelBanks* banks = ChannelBanks();
    const int32_t index = BankLayoutCurrentChannel(S);
    const tChannelBankRec* bank = banks ? banks->Bank(index) : nullptr;
    if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > BankStrips) return;
    StripFormCalls().SurfaceKey(index, bank->AssignedStrip, KeyMessage(Sender), 0);
}

// S is the surface whose bank hears the keys and Section the hardware they sit on. They differ
// when the centre section works for another surface. The handlers keep just S and look the bank up
// at each event, so a bank switch needs no new wiring.
void WireStripKeyNotify(int32_t S, int32_t Section) {
    tSurface* surface = GlobalSurface();
    tChannelSection* c = surface ? surface->GetChannelSection(Section) : nullptr;
    if (!c) return;
    const tSurfaceNotifyEvent strip = [S](tSurfaceObject& Sender) { StripKeyNotify(S, Sender); };
    const tSurfaceNotifyEvent selected = [S](tSurfaceObject& Sender) { SelectedStripKeyNotify(S, Sender); };
    for (int32_t row = 0; row <= 2; ++row)
        for (int32_t j = 1; j <= BankStrips; ++j) {
            SetNotify(c->GetChannelRotary(row, j), strip);
            SetNotify(c->GetChannelSwitch(row, j), strip);
        }
    // From here on there is one control for the whole section and not one per strip, hence the
    // selected strip's handler.
    SetNotify(c->GetEQDynamicsOrderSwitch(), selected);
    for (int32_t band = 0; band < 2; ++band) {
        SetNotify(c->GetFilterFreqRotary(band), selected);
        SetNotify(c->GetFilterOnSwitch(band), selected);
        SetNotify(c->GetDynamicsThreshRotary(band), selected);
        SetNotify(c->GetDynamicsOnSwitch(band), selected);
    }
    for (int32_t band = 0; band < 4; ++band) {
        SetNotify(c->GetEQFreqRotary(band), selected);
        SetNotify(c->GetEQGainRotary(band), selected);
        SetNotify(c->GetEQQRotary(band), selected);
        SetNotify(c->GetEQCurveSwitch(band), selected);
    }
    SetNotify(c->GetEQOnSwitch(), selected);
    SetNotify(c->GetDynamicsGainRotary(), selected);
}

// Searches from From in steps of Direction for a strip with a channel that is not a control group.
// It returns From itself when there is none, which callers read as no move.
int32_t NextStripWithChannel(int32_t S, int32_t From, int32_t Direction) {
    if (Direction == 0) return From;
    // From 0 means that nothing is selected. Going left then starts one past the end, so that the
    // last strip is tested first; going right needs no change, as 0 + 1 is the first strip.
    int32_t strip = From == 0 && Direction < 0 ? BankStrips + 1 : From;
    for (;;) {
        strip += Direction;
        if (strip < 1 || strip > BankStrips) return From;
        const tChannel* channel = StripFormCalls().StripChannel(S, strip);
        if (channel && channel->ChannelGroup() != ctControlGroups) return strip;
    }
}

// Moves the selection to the next strip left or right. If the opposite scroll key is held down,
// the press goes to the selected strip instead and the selection stays. Keys other than the two
// scroll keys are ignored.
void ScrollSurfaceStrips(int32_t S, int32_t Key) {
    TSurfaceForm* form = SurfaceFormOf(S);
    if (!form || (Key != ScrollLeftKey && Key != ScrollRightKey)) return;
    const int32_t direction = Key == ScrollLeftKey ? -1 : 1;
    // Surface 0 reads its scroll keys from the centre section.
    const int32_t section = S == 0 ? CentreSectionNumber : S;
    tSurface* surface = GlobalSurface();
    const tChannelSection* c = surface ? surface->GetChannelSection(section) : nullptr;
    const tSurfaceSwitch* other = !c ? nullptr : Key == ScrollLeftKey ? c->GetScrollRightSwitch() : c->GetScrollLeftSwitch();
    tChannelBanks* banks = ChannelBanks();
    const int32_t bankIndex = BankLayoutCurrentChannel(S);
    const tChannelBankRec* bank = banks ? banks->Bank(bankIndex) : nullptr;
    const int32_t from = bank ? bank->AssignedStrip : 0;
    // The same layout as KeyMessage makes, so the strip forms cannot tell a screen key from a
    // hardware one.
    const uint32_t message = SwitchObjectType * 65536u + static_cast<uint32_t>(Key);
    // The key goes to the unfold's form while a multi-channel is unfolded, else to the bank's.
    auto send = [&](int32_t Strip, int32_t LParam) {
        if (form->Unfolded()) {
            TForm* f = form->UnfoldForm(Strip);
            if (f) f->Perform(umWSController, message, LParam);
            return f != nullptr;
        }
        return StripFormCalls().SurfaceKey(bankIndex, Strip, message, LParam);
    };
    // This press carries 0 as its last value and the selecting one at the end carries 65536, which
    // lets the receiving form tell them apart. With no strip selected, the press scrolls as usual.
    if (other && other->Down && from >= 1 && from <= BankStrips) {
        if (send(from, 0)) ExternalCalls().RemoteSwitchActiveBank(S);
        return;
    }
    int32_t next = from;
    if (form->Unfolded()) {
        next = NextStripWithChannel(S, from, direction);
        // Going right passes over the unfold's own strip.
        if (direction > 0 && next != from && next == form->UnfoldChannelStrip) {
            const int32_t after = NextStripWithChannel(S, next, direction);
            // With strip 5 as the unfold's own, going right from 4 leads to 6. If no channel
            // follows strip 5, the selection stays at 4.
            next = after == next ? from : after;
        }
    } else if (banks) {
        next = banks->FindNextChannelStrip(bankIndex, from, direction);
    }
    // Nothing is sent at the end of the row, where the search has returned the strip it started
    // from.
    if (next != from) send(next, 65536);
}

void SwitchRowOnSurface(int32_t S, uint32_t RowID) {
    if (!SurfaceFormOf(S)) return;
    for (int32_t strip = 1; strip <= BankStrips; ++strip) StripFormCalls().SwitchStripRow(S, strip, RowID);
    // The row switches are refreshed once, after all strips have changed.
    StripFormCalls().RefreshStripRowSwitches(S);
}

void QuickSelect(int32_t S, uint32_t RowID) {
    // No aux-sends form is among the program's windows, so none is open on S to close.
    const TSurfaceForm* form = SurfaceFormOf(S);
    if (!form) return;
    SwitchRowOnSurface(S, RowID);
    // The option bit extends the choice to the other surfaces and to the banks not on show. An
    // unfolded surface keeps it to itself.
    if ((ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x10) == 0 || form->Unfolded()) return;
    for (int32_t other = 1; other <= Globals().SurfaceCount; ++other)
        if (other != S) SwitchRowOnSurface(other, RowID);
    tChannelBanks* banks = ChannelBanks();
    if (!banks) return;
    for (int32_t b = 0; b < banks->Count(); ++b) {
        tChannelBankRec* bank = banks->Bank(b);
        for (int32_t strip = 1; bank && strip <= BankStrips; ++strip) {
            uint32_t row = 0;
            bool locked = false;
            int32_t surface = -1;
            // A strip that refuses the row leaves its bank record as it was.
            if (!StripFormCalls().SetStripRow(b, strip, RowID, row, locked, surface)) continue;
            const auto j = static_cast<size_t>(strip - 1);
            bank->LockedRowIDs[j][1] = row;
            // Bit 2 of LockedRows belongs to entry 1 of LockedRowIDs, and the other bits stay: a
            // value of 1 becomes 3 when locked and 1 again when not.
            bank->LockedRows[j] = static_cast<uint8_t>(locked ? bank->LockedRows[j] | 2 : bank->LockedRows[j] & ~2);
            // An unfold keeps the bank's rows aside until it folds back: they change there too.
            TSurfaceForm* owner = surface >= 1 && surface <= Globals().SurfaceCount ? SurfaceFormOf(surface) : nullptr;
            // Without this, ClearSurfaceBank would later copy the old rows back over the ones just
            // stored in the bank.
            if (owner && owner->Unfolded()) {
                owner->StripRowIDs[j][1] = row;
                owner->StripLockedRows[j] = static_cast<uint8_t>(locked ? owner->StripLockedRows[j] | 2
                                                                        : owner->StripLockedRows[j] & ~2);
            }
        }
    }
}

// ---- The form's keys ----

void TSurfaceForm::Function2ButtonChange(TObject*) {
    // The command carries the button's new state, with any value other than 0 sent as 1.
    CommandList().Execute(SecondFunctionCommandSection, 0, SurfaceNumber, Function2Button->Value() != 0 ? 1 : 0, true);
}

void TSurfaceForm::OptionButtonChange(TObject*) {
    CommandList().Execute(OptionAllCommandSection, 0, SurfaceNumber, OptionButton->Value() != 0 ? 1 : 0, true);
}

namespace {

// A key that acts and holds no state shows off again.
void Momentary(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

// Gives the number stored in the button's Tag. A sender that is no button counts as 0, like a key
// without a number.
int32_t KeyNumber(const TObject* Sender) {
    const auto* b = dynamic_cast<const tPXButton32*>(Sender);
    return b ? static_cast<int32_t>(b->Tag) : 0;
}

} // namespace

// Serves the two scroll keys and both aux-row keys, which differ just in the number passed on.
void TSurfaceForm::VerticalScrollButtonChange(TObject* Sender) {
    Momentary(Sender);
    if (const int32_t key = KeyNumber(Sender); key != 0)
        CommandList().Execute(VerticalScrollCommandSection, 0, SurfaceNumber, key, true);
}

void TSurfaceForm::ScrollSideButtonChange(TObject* Sender) {
    Momentary(Sender);
    ScrollSurfaceStrips(SurfaceNumber, KeyNumber(Sender));
}

void TSurfaceForm::ScreenAssignButtonChange(TObject* Sender) {
    Momentary(Sender);
    SwitchScreenFromSurface(SurfaceNumber, Sender);
}

void TSurfaceForm::LCDfunctionButtonChange(TObject* Sender) {
    Momentary(Sender);
    // Keeps the indexing within FaderFunction, which need not have an entry for each surface that
    // has a form.
    if (SurfaceNumber < 0 || SurfaceNumber >= FaderFunctionSurfaces) return;
    // The key opens the LCD menu, or leaves it for solo.
    const uint8_t code = FaderFunctionState().FaderFunction[static_cast<size_t>(SurfaceNumber)];
    ApplySurfaceFormFaderFunction(SurfaceNumber, code == ffLCDMenu ? ffSolo : ffLCDMenu);
}

void SwitchScreenFromSurface(int32_t S, const TObject* Button) {
    const TSurfaceForm* form = SurfaceFormOf(S);
    int32_t value = 0;
    // The form's own screen key gives 2 on surface 0, 1 on the centre surface and 0 elsewhere. Any
    // other button, or none, also gives 0.
    if (form && Button && Button == form->ScreenAssignButton) value = S == 0 ? 2 : S == CentreSectionNumber ? 1 : 0;
    CommandList().Execute(SwitchScreenCommandSection, 0, 0, value, true);
}

// ---- Binding the surface keys ----

namespace {

// Callers hand over the result of a section's getter directly, because AssignSwitch ignores a null
// switch. A control that the section lacks thus needs no test.
void SurfaceFormBind(tSurfaceSwitch* Switch, tPXButton32* Button) { tSurfaceAssigner::AssignSwitch(Switch, Button); }

// The screen keys glow dimly while nothing lights them.
void BindDim(tSurfaceSwitch* Switch, tPXButton32* Button) {
    SurfaceFormBind(Switch, Button);
    // Set after the binding, and just on keys that have a lamp.
    if (Switch && Switch->Led()) Switch->Led()->SetBrightness(1);
}

} // namespace

// Puts the form's keys into their starting state and binds them to the hardware of the same
// surface. Every control is optional: without a fader or channel section, that part is passed
// over.
void AssignSurfaceFormSwitches(int32_t S) {
    TSurfaceForm* f = SurfaceFormOf(S);
    if (!f) return;
    // Cleared before the binding, as the lamps take their state from the buttons.
    f->OptionButton->SetValue(0);
    f->Function2Button->SetValue(0);
    f->LogoButton->SetValue(0);
    tSurface* surface = GlobalSurface();
    if (tSurfaceSection* faders = surface ? surface->GetFaderSection(S) : nullptr) {
        // The hardware may have fewer bank keys than the form, or more; the smaller number keeps
        // both lookups in range.
        for (int32_t n = 1; n <= std::min(faders->GetBankCount(), MaxBanksPerLayer); ++n)
            SurfaceFormBind(faders->GetBankSwitch(n - 1), f->BankButtons[static_cast<size_t>(n - 1)]);
        SurfaceFormBind(faders->GetLCDFunctionSwitch(), f->LCDfunctionButton);
    }
    if (S >= 0 && S < FaderFunctionSurfaces) {
        // The current and the saved function are reset together, so that a later return to the
        // saved one does not bring back an old mode.
        FaderFunctionState().FaderFunction[static_cast<size_t>(S)] = ffSolo;
        FaderFunctionState().SavedFunction[static_cast<size_t>(S)] = ffSolo;
    }
    f->ScreenAssignButton->SetEnabled(true);
    StripFormCalls().SetScreenUndoButton(S, f->SurfaceUndoButton);
    // Surface 0 has no channel section of its own here. It takes its screen key from the master
    // section, and the rest of the wiring is skipped.
    tChannelSection* c = surface && S >= 1 ? surface->GetChannelSection(S) : nullptr;
    if (!c) {
        if (tMasterSection* m = surface && S == 0 ? surface->MasterSection() : nullptr)
            BindDim(m->GetScreenAssignSwitch(), f->ScreenAssignButton);
        return;
    }
    BindDim(c->GetScreenAssignSwitch(), f->ScreenAssignButton);
    SurfaceFormBind(c->GetLayerSwitch(), f->LayerButton);
    SurfaceFormBind(c->GetAuxRowSwitch(0), f->AuxRow1Button);
    SurfaceFormBind(c->GetAuxRowSwitch(1), f->AuxRow2Button);
    SurfaceFormBind(c->GetChannelUndoSwitch(), f->SurfaceUndoButton);
    SurfaceFormBind(c->GetSecondFunctionSwitch(), f->Function2Button);
    SurfaceFormBind(c->GetOptionAllSwitch(), f->OptionButton);
    SurfaceFormBind(c->GetScrollUpSwitch(), f->ScrollUpButton);
    SurfaceFormBind(c->GetScrollDownSwitch(), f->ScrollDownButton);
    SurfaceFormBind(c->GetScrollLeftSwitch(), f->ScrollLeftButton);
    SurfaceFormBind(c->GetScrollRightSwitch(), f->ScrollRightButton);
    f->LogoButton->SetEnabled(true);
    SurfaceFormBind(c->GetCorvexSwitch(), f->LogoButton);
    WireStripKeyNotify(S, S);
    // The master-screen key belongs to the screens form, which is not among the program's
    // windows: it is only lit.
    if (tSurfaceSwitch* master = c->GetMasterScreenSwitch(); master && master->Led()) master->Led()->SetOn(true);
    SurfaceFormBind(c->GetAllAuxSwitch(), f->AllAuxButton);
}

// Makes the centre section's keys work for surface S by binding them to that form's buttons. The
// keys of S's own section stay bound to the same buttons, so either key operates them.
void AssignSurfaceChannelSwitches(int32_t S) {
    TSurfaceForm* f = SurfaceFormOf(S);
    if (!f) return;
    // The graphic-EQ and insert-rack forms that could hold surface 0's faders are not among the
    // program's windows.
    SurfaceCommandState().CentreSurface = S;
    tSurface* surface = GlobalSurface();
    if (tChannelSection* c = surface ? surface->GetChannelSection(CentreSectionNumber) : nullptr) {
        SurfaceFormBind(c->GetChannelUndoSwitch(), f->SurfaceUndoButton);
        SurfaceFormBind(c->GetSecondFunctionSwitch(), f->Function2Button);
        SurfaceFormBind(c->GetOptionAllSwitch(), f->OptionButton);
        SurfaceFormBind(c->GetScrollLeftSwitch(), f->ScrollLeftButton);
        SurfaceFormBind(c->GetScrollRightSwitch(), f->ScrollRightButton);
    }
    // Replaces the handlers the centre section had for another surface, so its strip and
    // processing controls now reach the bank of S.
    WireStripKeyNotify(S, CentreSectionNumber);
    const tChannelBanks* banks = ChannelBanks();
    const int32_t bankIndex = BankLayoutCurrentChannel(S);
    const tChannelBankRec* bank = banks ? banks->Bank(bankIndex) : nullptr;
    // Runs after CentreSurface has been set, so the selected strip's controls are assigned with
    // the centre section already counted to S.
    if (bank && bank->AssignedStrip >= 1 && bank->AssignedStrip <= BankStrips)
        StripFormCalls().AssignModules(bankIndex, S, bank->AssignedStrip);
}

// True for surface 0, and for every surface while the option is on.
bool SurfaceOptionOrMaster(int32_t S) { return S == 0 || SurfaceCommandState().MouseWheelTouchTurn; }

// Gives the aux controls of strips First to Last back to the strips' own row, and unbinds them
// where a strip has none. Row counts from 1. The range includes both ends and is cut to the
// existing strips, so 0 to 3 becomes 1 to 3.
void UnassignAuxRows(int32_t S, int32_t Row, int32_t First, int32_t Last) {
    if (SurfaceOptionOrMaster(S) || Last < First) return;
    tSurface* surface = GlobalSurface();
    tChannelSection* own = surface ? surface->GetChannelSection(S) : nullptr;
    // The centre section is included just while it works for S; otherwise its controls belong to
    // another surface and must be left alone.
    tChannelSection* centre = surface && (S == 1 || S == 2) && SurfaceCommandState().CentreSurface == S
                                  ? surface->GetChannelSection(CentreSectionNumber)
                                  : nullptr;
    for (int32_t strip = std::max(First, 1); strip <= std::min(Last, BankStrips); ++strip) {
        if (StripFormCalls().AssignStripRow(S, strip, Row)) continue;
        for (tChannelSection* c : {own, centre}) {
            if (!c) continue;
            tSurfaceAssigner::UnassignSwitch(c->GetAuxSwitch(Row - 1, strip - 1));
            // Assigning a null control is how a rotary is unbound.
            tSurfaceAssigner::AssignRotary(c->GetAuxRotary(Row - 1, strip - 1), nullptr);
        }
    }
}

void ResetSurfaceFormCountdown(int32_t S) {
    // A countdown that is not armed is left as it is.
    if (TSurfaceForm* f = SurfaceFormOf(S); f && f->CountdownArmed) f->Countdown = CountdownStart;
}

void ResetSurfaceFormsState() {
    for (int32_t S = 0; S <= CentreSectionNumber; ++S) {
        TSurfaceForm* f = SurfaceFormOf(S);
        if (!f) continue;
        // The strip forms go with the session: an unfold's references are dropped, not folded
        // back into bank records that go too.
        f->UnfoldForms.fill(nullptr);
        for (auto& alive : f->UnfoldFormsAlive) alive.reset();
        // Hiding the panel makes Unfolded false, so a later ClearSurfaceBank returns at once and
        // does not write the saved rows into a bank of the next session.
        if (f->UnfoldPanel) f->UnfoldPanel->Hide();
        f->ChannelButton = nullptr;
        f->UnfoldChannelStrip = 0;
    }
}

void RefreshSurfaceAssignments() {
    // The surface options again with their stored values, not sent on; the timecode settings
    // and the snapshot key lamps.
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const auto block = ConsoleMapGlobals().ConsoleOptions.ToBytes();
    tCommandList& commands = CommandList();
    commands.Execute(600, 1, 0, rec.BridgeLightBrightness, false);
    commands.Execute(600, 3, 0, rec.TouchScreenBrightness, false);
    commands.Execute(600, 2, 0, rec.BridgeScreenBrightness, false);
    commands.Execute(600, 143, 0, block[14], false);
    commands.Execute(600, 144, 0, block[13], false);
    commands.Execute(600, 7, 0, SurfaceCommandState().FaderTouchGate ? 1 : 0, false);
    if (ConsoleMapGlobals().BroadcastFlag)
        commands.Execute(600, 45, 0, (rec.MiscOptions & BackstopOptionBit) != 0 ? 1 : 0, false);
    ApplyTimecodeSettings();
    SnapshotsPanel().UpdateSurfaceLeds(-1);
    // The options above do not depend on a session. Everything below shows banks, so it ends here
    // when there are none.
    if (!ChannelBanks()) return;
    // The master faders on both sides. The solo, talkback and video-link strips, the smart keys
    // and the screen keys' lamps belong to windows and models not in the program.
    tMasterFadersCalls& masters = MasterFadersCalls();
    const int32_t side = Globals().MasterSideSurface;
    if (masters.MasterFadersFormExists()) {
        // Both sides stop listening to their faders before the banks are switched, since the
        // motors move then.
        tSurfaceAssigner::DisableFaderInput(0);
        tSurfaceAssigner::DisableFaderInput(side);
        for (int32_t s : {0, side}) {
            masters.DisplaySurfaceBankLCDs(s);
            const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(s);
            if (layout && layout->CurrentLayer < BankLayoutRows)
                masters.SwitchMasterFadersBank(s, BankOrFirst(layout->CurrentBank[layout->CurrentLayer]));
        }
        masters.AssignMasterFaders(0);
    }
    if (SnapshotsForm()) {
        SnapshotsPanel().AssignSurfaceSwitches();
        SnapshotsPanel().UpdateSurfaceDisplays();
    }
    // Skips surfaces without a form or with a layer outside the table; the rest get their current
    // bank again in full.
    for (int32_t S = 0; S <= Globals().SurfaceCount; ++S) {
        TSurfaceForm* f = SurfaceFormOf(S);
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(S);
        if (!f || !layout || layout->CurrentLayer >= BankLayoutRows) continue;
        DisplayLayerAndBankLCDs(S);
        f->SwitchSurfaceBank(S, BankOrFirst(layout->CurrentBank[layout->CurrentLayer]));
    }
    if (!MasterFaderAssignmentChanged().Empty()) MasterFaderAssignmentChanged().Announce();
    if (!SurfaceAssignmentsRefreshed().Empty()) SurfaceAssignmentsRefreshed().Announce();
    // Comes after all bindings and listeners, so the hardware is refreshed once with the final
    // state.
    if (tSurface* surface = GlobalSurface()) surface->RefreshHardware(-1);
}

tListenerList<>& SurfaceAssignmentsRefreshed() {
    // Created on first use, so the list is ready for a subscriber however early it comes.
    static tListenerList<> list("SurfaceForms.SurfaceAssignmentsRefreshed");
    return list;
}

// Creates the forms of the configured surfaces and brings each one's current bank up. An existing
// form is used again, so the function may be called repeatedly.
void AssignSurfaceForms(TComponent* Owner) {
    // Limited to the size of the form array: a form with a higher number would not be found there
    // and would be made again on each call.
    for (int32_t S = Globals().FirstSurfaceNumber; S <= std::min(Globals().SurfaceCount, SurfaceFormCount - 1); ++S) {
        TSurfaceForm* f = SurfaceFormOf(S);
        if (!f) f = CreateForm<TSurfaceForm>(Owner, S);
        // The keys are wired before the bank is switched, because this call sets the fader
        // function back to solo and the bank's strips should be bound with that already in place.
        AssignSurfaceFormSwitches(S);
        DisplayLayerAndBankLCDs(S);
        const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(S);
        if (layout && layout->CurrentLayer < BankLayoutRows)
            f->SwitchSurfaceBank(S, BankOrFirst(layout->CurrentBank[layout->CurrentLayer]));
    }
}

void RegisterFaderBankCalls() {
    // Static because its address is handed over and must stay valid after this function returns.
    static tSurfaceFormsFaderBankCalls calls;
    tUpward<tFaderBankCalls>::Register(&calls);
}

void RegisterSurfaceFormsSessionClose() {
    // Static so that the subscription lasts beyond this call; a local one would end with it.
    static tSubscription closing;
    closing = ConsoleSessionClosing().Subscribe([] { ResetSurfaceFormsState(); });
}

} // namespace zx
