/*
 * Keeps one bridge screen per surface and fills its grid cells with the forms drawn above the
 * strips. OpenBridgeScreen makes a screen and runs RebuildBridgeScreen, which reads the current
 * layer and bank from the session's layout and has SetBridgeStrip close and remake the strip
 * cells. The layer's mode and ShowMeters decide between a small form, a full form and a macro key
 * form. A form is handed the address of its cell, so code that closes or moves forms must keep
 * cell and form in step. An unfolded multi-channel uses a separate row of cells, marked by bank 0.
 */
#include "surfaces/forms/BridgeUnit.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/Banks.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/ChMacroButtons.h"
#include "ui/Rescaler.h"

namespace zx {

namespace {

constexpr int32_t SurfaceCount = 8;
constexpr int32_t BridgeScreenWidth = 1024, BridgeScreenHeight = 768;
constexpr int32_t LightPanelHeight = 368;

// The array is a function static, made on the first call, so it does not depend on the order in
// which static objects are initialised.
std::array<TBridgeForm*, SurfaceCount>& Screens() {
    static std::array<TBridgeForm*, SurfaceCount> s{};
    return s;
}

void ResetScreens() {
    for (TBridgeForm*& s : Screens())
        if (s) {
            TBridgeForm* f = s;
            // The slot is emptied before Free, so code running during the destruction finds no
            // half-destroyed screen through BridgeScreen.
            s = nullptr;
            f->Free();
        }
}
// The constant exists for its initialiser, which registers ResetScreens while static objects are
// set up.
const bool BridgeUnitResetRegistered = RegisterUnitReset("BridgeUnit", &ResetScreens, tResetPhase::Windows);

// The kind of a channel is the high byte of its ID: 0x0305 gives 5 as the number within the kind
// and 3 as the kind, which is returned.
uint8_t BridgeUnitTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// The layer and bank the screen's surface shows now.
void CurrentRow(int32_t Surface, int32_t& Layer, int32_t& Bank) {
    const tBankLayoutRec& l = Session().ConsoleLayout.Layout(Surface);
    Layer = l.CurrentLayer;
    // A layer at or past BridgeLayers has no bank entry and gives bank 0. Callers check the layer
    // before they use it as a grid index.
    Bank = Layer < BridgeLayers ? l.CurrentBank[static_cast<size_t>(Layer)] : 0;
}

} // namespace

// SurfaceIndex is still 0 here, so nothing that depends on the surface may be done in the
// constructor; OpenBridgeScreen sets the index and then builds the strips.
TBridgeForm::TBridgeForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("MeterBridge");
    SetCaption("MeterBridge");
    SetBorderStyle(bsNone);
    SetColor(clBlack);
    SetBounds(0, 0, BridgeScreenWidth, BridgeScreenHeight);
    LightPanel = Make<TPanel>(this);
    LightPanel->SetName("LightPanel");
    LightPanel->SetParent(this);
    LightPanel->SetColor(clBlack);
    // The panel fills the bottom of the screen: its top is 768 - 368 = 400.
    LightPanel->SetBounds(0, BridgeScreenHeight - LightPanelHeight, BridgeScreenWidth, LightPanelHeight);
    RowState.fill(1);
}

// A screen freed by other means than ResetScreens still has its slot here; clearing it keeps
// BridgeScreen from returning a dead pointer.
TBridgeForm::~TBridgeForm() {
    for (TBridgeForm*& s : Screens())
        if (s == this) s = nullptr;
}

// Layers count from 0, banks and strips from 1: Cell(2, 1, 5) is BridgeForms[2][0][4]. A bank or
// strip of 0 wraps to a huge index and at() throws, so callers check ranges first. The result is a
// reference into the grid, whose address a form may keep as long as the screen lives.
TBridgeChannelForm*& TBridgeForm::Cell(int32_t Layer, int32_t Bank, int32_t Strip) {
    return BridgeForms.at(static_cast<size_t>(Layer)).at(static_cast<size_t>(Bank - 1)).at(static_cast<size_t>(Strip - 1));
}

tChMacroButtonsForm*& TBridgeForm::MacroCell(int32_t Layer, int32_t Bank, int32_t Strip) {
    return MacroForms.at(static_cast<size_t>(Layer)).at(static_cast<size_t>(Bank - 1)).at(static_cast<size_t>(Strip - 1));
}

void TBridgeForm::CloseMacroCell(tChMacroButtonsForm*& Cell) {
    if (!Cell) return;
    tChMacroButtonsForm* f = Cell;
    Cell = nullptr;
    // Without VarPointer, FormClose neither writes to the cell nor asks for caFree, which leaves
    // the freeing to the Release below.
    f->VarPointer = nullptr;
    // Closed by the screen: freed with the queued calls, like the bridge forms.
    f->Close();
    f->Release();
}

void TBridgeForm::CloseCell(TBridgeChannelForm*& Cell) {
    if (!Cell) return;
    TBridgeChannelForm* f = Cell;
    Cell = nullptr;
    // The link to the cell is cut before Close, so the closing form cannot clear a cell that has
    // been given another form.
    f->SetVarPointer<TBridgeChannelForm>(nullptr);
    f->Close();
}

// Looks up the channel through the bank assigned to the row. A row without a bank, a strip outside
// 1..BankStrips, a missing bank list or console and an ID of 0 (an empty strip) all give null.
tChannel* TBridgeForm::StripChannel(int32_t Layer, int32_t Bank, int32_t Strip) const {
    const int32_t index = BridgeRowBankIndex(SurfaceIndex, Layer, Bank);
    tChannelBanks* banks = ChannelBanks();
    tConsole* console = Console();
    if (index < 0 || !banks || index >= banks->Count() || !console || Strip < 1 || Strip > BankStrips) return nullptr;
    const uint16_t id = banks->Items(index)->ChannelIDs[static_cast<size_t>(Strip - 1)];
    return id ? console->FindChannelID(id) : nullptr;
}

// Makes a full-height form but does not store it; the caller puts it in a cell and registers the
// cell's address. Channel may be null, which gives a form for an empty strip.
TBridgeChannelForm* TBridgeForm::CreateBridgeForm(tChannel* Channel, int32_t Layer, int32_t Strip, int32_t Bank) {
    // Bank 0 is no real row: ShowUnfoldedMulti passes it, and only aux and group outputs then
    // count as unfolded.
    const bool unfolded =
        Bank == 0 && Channel && (BridgeUnitTypeOf(*Channel) == ctAuxOutputs || BridgeUnitTypeOf(*Channel) == ctGroupOutputs);
    TBridgeChannelForm* f = CreateBridgeChannelForm(this, BridgeFullFormKind(Channel, unfolded));
    f->nWS = SurfaceIndex;
    f->nLayer = static_cast<uint8_t>(Layer);
    f->nRow = static_cast<uint8_t>(Bank);
    f->nStrip = static_cast<uint8_t>(Strip);
    f->Unfolded = unfolded;
    f->CopyToFolded = BridgeDisplayCount(Channel, unfolded) == 2 && !unfolded;
    f->MeterViewType = tMeterViewType::bankMeters;
    f->SetParent(this);
    // On the master screen the top depends on the row, elsewhere it is fixed. The form reaches
    // down to the bottom edge: with a top of 400 on a screen 768 high, it is 368 high.
    const int32_t top = SurfaceIndex == 0 ? MasterBridgeFormTop(Layer, Bank) : BridgeTop;
    f->SetBounds(BridgeFullFormLeft(Strip, Scale), top, BridgeFormWidth(Scale), Height() - top);
    // Wider strips: the controls move along, the background widens; the meters are placed
    // again by the rescale.
    ShiftFormControls(*f, true, Scale);
    if (Scale != 1.0f) f->MeterPositionRescale = Scale;
    // The strip's branded processing view, as the bank records it.
    const int32_t index = BridgeRowBankIndex(SurfaceIndex, Layer, Bank);
    tChannelBanks* banks = ChannelBanks();
    // The view option 2 selects this view. When the row has no bank, the form keeps the setting it
    // was made with.
    if (banks && index >= 0 && index < banks->Count() && Strip >= 1 && Strip <= BankStrips)
        f->ViewingVantle = banks->Items(index)->ChannelViewOptions[static_cast<size_t>(Strip - 1)] == 2;
    f->SwitchProcessingView(f->ViewingVantle);
    f->SetChannel(Channel);
    // Only a form in a row now shown does this; an unfolded form, with bank 0, never does.
    if (Bank >= 1 && IsBridgeRowShown(SurfaceIndex, Layer, Bank)) f->ChMacroControlUpdate();
    return f;
}

// An empty strip still gets a form here, unlike in PutSmallBridgeForm. The cell stays as it was
// only when the row has no bank.
void TBridgeForm::PutBridgeForm(int32_t Layer, int32_t Bank, int32_t Strip) {
    if (BridgeRowBankIndex(SurfaceIndex, Layer, Bank) < 0) return;
    Cell(Layer, Bank, Strip) = CreateBridgeForm(StripChannel(Layer, Bank, Strip), Layer, Strip, Bank);
}

// An empty strip gets no small form, so its cell stays null and SetBridgeStrip stops there.
void TBridgeForm::PutSmallBridgeForm(int32_t Layer, int32_t Bank, int32_t Strip) {
    tChannel* c = StripChannel(Layer, Bank, Strip);
    if (!c) return;
    TBridgeChannelForm* f = CreateBridgeChannelForm(this, BridgeSmallFormKind(*c));
    f->nWS = SurfaceIndex;
    f->nLayer = static_cast<uint8_t>(Layer);
    f->nRow = static_cast<uint8_t>(Bank);
    f->nStrip = static_cast<uint8_t>(Strip);
    f->MeterViewType = tMeterViewType::layerMeters;
    f->SetParent(this);
    // The form keeps the height it was made with, and its top is worked out from the bank, so the
    // banks of a layer can be visible together.
    f->SetBounds(BridgeSmallFormLeft(Strip, Scale), BridgeSmallFormTop(Bank, f->Height(), Height()),
                 BridgeFormWidth(Scale), f->Height());
    f->SetChannel(c);
    f->BackgroundBevel->SetColor(clNone);
    if (IsBridgeRowShown(SurfaceIndex, Layer, Bank)) f->ChMacroControlUpdate();
    Cell(Layer, Bank, Strip) = f;
}

// Replaces what a cell holds: the old form is closed first, then one is made for the channel now
// on the strip. With Show false the new form is kept in the cell but not shown.
void TBridgeForm::SetBridgeStrip(int32_t Layer, int32_t Bank, bool Show, int32_t Strip) {
    TBridgeChannelForm*& cell = Cell(Layer, Bank, Strip);
    CloseCell(cell);
    // A screen of macro keys makes no meter forms; its strips are the macro forms.
    if (!ShowMeters) {
        RefreshMacroButtonsStrip(Layer, Bank, Show, Strip);
        return;
    }
    const uint8_t mode = Session().ConsoleLayout.Layout(SurfaceIndex).BridgeLayerMode[static_cast<size_t>(Layer)];
    if (mode == 1) PutSmallBridgeForm(Layer, Bank, Strip);
    else PutBridgeForm(Layer, Bank, Strip);
    // The Put methods write to this same cell, so the reference now shows whether a form was made.
    if (!cell) return;
    cell->SetVarPointer(&cell);
    if (Show) {
        cell->Show();
        // Small forms of other layers may still be visible on the strip; this hides them.
        if (mode == 1) BringBridgeStripToFront(Strip);
    }
}

// Remakes one bank of a layer, also when it is not the shown one; its forms then wait hidden. Only
// the first FaderPanelStrips strips are remade, on the master screen too. A layer or bank out of
// range is ignored.
void TBridgeForm::RebuildBridgeBank(int32_t Layer, int32_t Bank) {
    if (Layer < 0 || Layer >= BridgeLayers || Bank < 1 || Bank > BankCount()) return;
    const bool shown = IsBridgeRowShown(SurfaceIndex, Layer, Bank);
    for (int32_t s = 1; s <= FaderPanelStrips; ++s) {
        SetBridgeStrip(Layer, Bank, shown, s);
        UpdateBridgeOverLabel(s);
    }
    ExternalCalls().SendRemoteConsoleOvers();
}

void TBridgeForm::RebuildBridgeScreen() {
    // Must come before the labels are updated: while a strip has an unfolded form,
    // UpdateBridgeOverLabel writes to that one instead of the grid's.
    CloseUnfoldForms();
    int32_t layer = 0, bank = 0;
    CurrentRow(SurfaceIndex, layer, bank);
    if (layer >= 0 && layer < BridgeLayers) {
        // Forms are closed in all banks of the current layer but made again only for the current
        // bank. Other layers keep theirs.
        for (int32_t b = 1; b <= BankCount(); ++b)
            for (int32_t s = 1; s <= StripCount(); ++s) CloseCell(Cell(layer, b, s));
        for (int32_t s = 1; s <= StripCount(); ++s) {
            SetBridgeStrip(layer, bank, true, s);
            UpdateBridgeOverLabel(s);
        }
    }
    ExternalCalls().SendRemoteConsoleOvers();
    FinishRebuild();
}

void TBridgeForm::FinishRebuild() {
    Refreshed = true;
    RowState.fill(1);
    int32_t layer = 0, bank = 0;
    CurrentRow(SurfaceIndex, layer, bank);
    // Only the current layer can get 2, and only on bank 1: layer 3 on bank 1 sets RowState[3] to
    // 2 and leaves the others at 1, while on bank 2 all stay at 1.
    if (layer >= 0 && layer < BridgeLayers && bank == 1) RowState[static_cast<size_t>(layer)] = 2;
}

// Sorts out the forms stacked on one strip. Other layers are hidden, small forms of the current
// layer are all shown, and of its full forms the current bank's is raised. Full forms of its other
// banks are not hidden, merely covered.
void TBridgeForm::BringBridgeStripToFront(int32_t Strip) {
    int32_t current = 0, bank = 0;
    CurrentRow(SurfaceIndex, current, bank);
    for (int32_t layer = 0; layer < BridgeLayers; ++layer)
        for (int32_t b = 1; b <= FaderPanelBanks; ++b) {
            TBridgeChannelForm* f = Cell(layer, b, Strip);
            if (!f) continue;
            if (layer != current) {
                f->Hide();
            } else if (Session().ConsoleLayout.Layout(SurfaceIndex).BridgeLayerMode[static_cast<size_t>(layer)] == 1) {
                f->Show();
            } else if (b == bank) {
                f->Show();
                f->BringToFront();
            }
        }
    UpdateBridgeOverLabel(Strip);
    ExternalCalls().SendRemoteConsoleOvers();
}

// Tells on the visible form of a strip that a channel on a hidden row of the same strip is over.
void TBridgeForm::UpdateBridgeOverLabel(int32_t Strip) {
    if (Strip < 1 || Strip > BridgeStrips) return;
    int32_t layer = 0, bank = 0;
    CurrentRow(SurfaceIndex, layer, bank);
    // An unfolded form covers the strip, so it takes the label before the form of the current row.
    TBridgeChannelForm* shown = Strip <= UnfoldStrips && UnfoldForms[static_cast<size_t>(Strip - 1)]
                                    ? UnfoldForms[static_cast<size_t>(Strip - 1)]
                                : layer >= 0 && layer < BridgeLayers && bank >= 1 ? Cell(layer, bank, Strip)
                                                                                  : nullptr;
    if (!shown || !shown->OtherOverLabel) return;
    for (int32_t l = 0; l <= 5; ++l)
        for (int32_t b = 1; b <= BridgeBanks; ++b) {
            TBridgeChannelForm* f = Cell(l, b, Strip);
            // The visible form shows its own over, so it is passed by. The first match wins, by
            // layer and then bank: overs at layer 1 bank 4 and layer 2 bank 1 name layer 1 bank 4.
            if (f && f != shown && f->OverActive) {
                shown->OtherOverLabel->SetCaption(BridgeOverLabelText(l, b));
                return;
            }
        }
    shown->OtherOverLabel->SetCaption("");
}

void TBridgeForm::ShowUnfoldedMulti(tChannel& Multi) {
    CloseUnfoldForms();
    const int32_t n = GetMultiCount(Multi);
    const int32_t blanks = UnfoldLeadingBlanks(n);
    // A count with no leading blanks is not unfolded; any earlier unfolded forms are already
    // closed by then.
    if (!blanks) return;
    for (int32_t p = 1; p <= UnfoldStrips; ++p) {
        // The members sit between blank strips: with 3 blanks and 2 members, strips 4 and 5 get
        // members 0 and 1, and the others get forms without a channel.
        tChannel* member = p > blanks && p <= blanks + n ? GetMultiMember(Multi, p - blanks - 1) : nullptr;
        TBridgeChannelForm*& cell = UnfoldForms[static_cast<size_t>(p - 1)];
        cell = CreateBridgeForm(member, 0, p, 0);
        cell->SetVarPointer(&cell);
        cell->Show();
    }
}

// CloseCell passes over empty cells, so this does nothing when no multi-channel is unfolded.
void TBridgeForm::CloseUnfoldForms() {
    for (TBridgeChannelForm*& f : UnfoldForms) CloseCell(f);
}

// Empties the grids of all layers, while the screen itself stays open. No row has forms
// afterwards, so RowState is 1 throughout.
void TBridgeForm::CloseBridgeForms() {
    for (auto& layer : BridgeForms)
        for (auto& bank : layer)
            for (TBridgeChannelForm*& f : bank) CloseCell(f);
    for (auto& layer : MacroForms)
        for (auto& bank : layer)
            for (tChMacroButtonsForm*& f : bank) CloseMacroCell(f);
    CloseUnfoldForms();
    Refreshed = true;
    RowState.fill(1);
}

void TBridgeForm::FlipMasterBridgeRows() {
    if (SurfaceIndex != 0) return;
    std::swap(BridgeForms[1], BridgeForms[2]);
    // Together with the swap of layers above, a form at layer 1 bank 2 ends at layer 2 bank 6.
    // MacroForms stays untouched, as the master screen makes no macro forms.
    for (int32_t layer = 0; layer <= 5; ++layer)
        for (int32_t b = 1; b <= 4; ++b) std::swap(BridgeForms[size_t(layer)][size_t(b - 1)], BridgeForms[size_t(layer)][size_t(b + 3)]);
    // A form that moved answers to its new cell: it clears that one when it closes.
    for (int32_t layer = 0; layer < BridgeLayers; ++layer)
        for (int32_t b = 1; b <= BridgeBanks; ++b)
            for (int32_t s = 1; s <= BridgeStrips; ++s) {
                TBridgeChannelForm*& cell = Cell(layer, b, s);
                if (!cell) continue;
                cell->nLayer = static_cast<uint8_t>(layer);
                cell->nRow = static_cast<uint8_t>(b);
                cell->SetVarPointer(&cell);
                // Only the top changes. Layers above 5 took no part in the swaps and keep their
                // bounds.
                if (layer <= 5) cell->SetBounds(cell->Left(), MasterBridgeFormTop(layer, b), cell->Width(), cell->Height());
            }
}

void TBridgeForm::RefreshBridgeChannelForms(bool OutputKinds) {
    auto refresh = [OutputKinds](TBridgeChannelForm* f) {
        if (!f || !f->Channel) return;
        const uint8_t g = static_cast<uint8_t>(f->Channel->DataRec.ID >> 8);
        const bool output = g == ctAuxOutputs || g == ctGroupOutputs || g == ctBusses || g == ctMatrixOutputs;
        const bool input = g == ctInputs || g == ctTalkbackInput || g == ctMultis;
        // Setting the same channel again makes the form take up its data anew without being
        // remade. A kind in neither list is left alone.
        if (OutputKinds ? output : input) f->SetChannel(f->Channel);
    };
    for (auto& layer : BridgeForms)
        for (auto& bank : layer)
            for (TBridgeChannelForm* f : bank) refresh(f);
    for (TBridgeChannelForm* f : UnfoldForms) refresh(f);
}

// Form is closed on the way, so the caller must not use it afterwards; its place is copied out
// first for that reason.
void TBridgeForm::RefreshBridgeStrip(TBridgeChannelForm& Form) {
    const int32_t layer = Form.nLayer, bank = Form.nRow, strip = Form.nStrip;
    if (layer < 0 || layer >= BridgeLayers || bank < 1 || bank > BridgeBanks || strip < 1 || strip > BridgeStrips) return;
    // A form that no longer holds its cell must not replace the one that does. Unfolded forms,
    // with row 0, are already turned away by the range check.
    if (Cell(layer, bank, strip) != &Form) return;
    int32_t current = 0, currentBank = 0;
    CurrentRow(SurfaceIndex, current, currentBank);
    const bool unfolded = std::any_of(UnfoldForms.begin(), UnfoldForms.end(), [](const auto* f) { return f != nullptr; });
    const uint8_t mode = Session().ConsoleLayout.Layout(SurfaceIndex).BridgeLayerMode[static_cast<size_t>(layer)];
    // Nothing is shown over unfolded forms. Small forms show in all banks of the current layer;
    // full forms show on the strips past the fader panel's in any row, and on the others only in a
    // shown row.
    const bool show = !unfolded && (mode == 1 ? layer == current : strip > FaderPanelStrips || IsBridgeRowShown(SurfaceIndex, layer, bank));
    SetBridgeStrip(layer, bank, show, strip);
}

tChMacroButtonsForm* TBridgeForm::CreateMacroButtonsForm(tChannel* Channel, int32_t Layer, int32_t Strip, int32_t Bank) {
    const uint8_t type = Channel ? BridgeUnitTypeOf(*Channel) : 0;
    const bool unfolded = Bank == 0 && (type == ctAuxOutputs || type == ctGroupOutputs);
    auto* f = CreateForm<tChMacroButtonsForm>(this, type);
    // Surface and strip must be set before ChMacroControlUpdate, which finds the hardware switches
    // by them.
    f->nWS = SurfaceIndex;
    f->nLayer = Layer;
    f->nRow = Bank;
    f->nStrip = Strip;
    f->SetParent(this);
    f->Unfolded = unfolded;
    f->CopyToFolded = BridgeDisplayCount(Channel, unfolded) == 2 && !unfolded;
    f->MeterViewType = tMeterViewType::channelMacros;
    f->SetBounds(BridgeSmallFormLeft(Strip, Scale), BridgeTop, MacroButtonsFormWidth(Scale), Height() - BridgeTop);
    ShiftFormControls(*f, true, Scale);
    f->SetChannel(Channel);
    f->ChMacroControlUpdate();
    return f;
}

void TBridgeForm::PutMacroButtonsForm(int32_t Layer, int32_t Bank, int32_t Strip) {
    if (BridgeRowBankIndex(SurfaceIndex, Layer, Bank) < 0) return;
    MacroCell(Layer, Bank, Strip) = CreateMacroButtonsForm(StripChannel(Layer, Bank, Strip), Layer, Strip, Bank);
}

void TBridgeForm::RefreshMacroButtonsStrip(int32_t Layer, int32_t Bank, bool Show, int32_t Strip) {
    if (ShowMeters) return;
    tChMacroButtonsForm*& cell = MacroCell(Layer, Bank, Strip);
    // The old form goes first because its FormClose unassigns the strip's switches, which the new
    // form then takes.
    CloseMacroCell(cell);
    if (SurfaceIndex == 0) return;
    PutMacroButtonsForm(Layer, Bank, Strip);
    if (!cell) return;
    cell->VarPointer = &cell;
    if (Show) cell->Show();
}

// Closes the layer's macro forms in all banks and makes those of the current bank. While
// ShowMeters is set, RefreshMacroButtonsStrip makes none, so only the closing remains.
void TBridgeForm::RebuildMacroButtons() {
    int32_t layer = 0, bank = 0;
    CurrentRow(SurfaceIndex, layer, bank);
    if (layer >= 0 && layer < BridgeLayers) {
        for (int32_t b = 1; b <= FaderPanelBanks; ++b)
            for (int32_t s = 1; s <= FaderPanelStrips; ++s) CloseMacroCell(MacroCell(layer, b, s));
        if (bank >= 1 && bank <= FaderPanelBanks)
            for (int32_t s = 1; s <= FaderPanelStrips; ++s) RefreshMacroButtonsStrip(layer, bank, true, s);
    }
    FinishRebuild();
}

// Surface is not used: the keys refreshed are those of this screen's own current layer.
void TBridgeForm::UpdateMacroButtons(int32_t Surface, int32_t Macro, int32_t Action) {
    (void)Surface;
    int32_t layer = 0, bank = 0;
    CurrentRow(SurfaceIndex, layer, bank);
    if (layer < 0 || layer >= BridgeLayers) return;
    for (int32_t b = 1; b <= BankCount(); ++b)
        for (int32_t s = 1; s <= StripCount(); ++s)
            if (tChMacroButtonsForm* f = MacroCell(layer, b, s); f && f->Channel)
                f->UpdateButtons(Macro == f->Channel->DataRec.ID ? -1 : Macro, Action);
}

TBridgeForm* OpenBridgeScreen(int32_t Surface) {
    // A screen shows its surface's bank layout: a surface without one has no screen.
    if (Surface < 0 || Surface >= SurfaceCount || Surface > HighestLayoutSurface) return nullptr;
    TBridgeForm*& s = Screens()[static_cast<size_t>(Surface)];
    if (!s) {
        s = CreateForm<TBridgeForm>(nullptr);
        // The index decides the layout, the strip count and the tops, so it must be set before the
        // rebuild. A later call returns the open screen without rebuilding it.
        s->SurfaceIndex = static_cast<uint8_t>(Surface);
        s->Show();
        s->RebuildBridgeScreen();
    }
    return s;
}

// Never makes a screen, so callers must expect null for a surface not opened yet.
TBridgeForm* BridgeScreen(int32_t Surface) {
    return Surface >= 0 && Surface < SurfaceCount ? Screens()[static_cast<size_t>(Surface)] : nullptr;
}

} // namespace zx
