/*
 * Shows the auxes as grid cells and puts the sends of the touched one onto the faders. Touches and
 * keys run commands or change the shared options, and GetValues then sets the keys from those
 * options, so the form holds no selection of its own. Changes of the auxes' controllers arrive
 * through FTally, which starts a 100 ms timer that ends in the same GetValues. The constructor
 * builds the controls; FormCreate must follow to list the auxes, attach their controllers and
 * publish the form through AuxToFadersForm().
 */
#include "surfaces/forms/AuxToFadersForm.h"

#include <algorithm>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "platform/widgets/Forms.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/forms/PanelCommands.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// Does not own the form; the pointer is set in FormCreate and cleared on closing or destruction.
struct tAuxToFadersFormGlobals {
    TAuxToFadersForm* Form = nullptr;
};

tAuxToFadersFormGlobals& AuxToFadersFormGlobals() {
    // Created on first use, so it is ready even for code that runs during static initialisation.
    static tAuxToFadersFormGlobals g;
    return g;
}

void ResetAuxToFadersFormGlobals() { AuxToFadersFormGlobals() = tAuxToFadersFormGlobals{}; }
// The constant exists for its initialiser, which registers the reset when the program starts.
[[maybe_unused]] const bool AuxToFadersFormResetRegistered = RegisterUnitReset("AuxToFadersForm", &ResetAuxToFadersFormGlobals);

constexpr int32_t RowHeight = 60;
constexpr int32_t GridTop = 34;
constexpr int32_t ButtonHeight = 30;
constexpr TColor AuxGridColour = 0x583E58;

void DrawTick(TBitmap32& B) {
    B.SetSize(15, 14);
    B.LineAA(2.5f, 7.5f, 6.0f, 11.0f, Color32(0x00, 0xC0, 0x00), 2.5f);
    B.LineAA(6.0f, 11.0f, 12.5f, 2.5f, Color32(0x00, 0xC0, 0x00), 2.5f);
    // Blending lets the cell show through where the two strokes leave the bitmap empty.
    B.DrawMode = dmBlend;
}

// The aux's fader-module controllers the form follows.
std::vector<tController*> TalliedControllers(const tChannel& Aux) {
    const auto* f = dynamic_cast<const tFaderModule*>(Aux.FaderModule);
    // An aux without a fader module has nothing to follow, and the empty list attaches nothing.
    if (!f) return {};
    return {f->AuxToFadersControl, f->SoloControl, f->AlternateSoloControl, f->StatusControl, Aux.LabelControl};
}

} // namespace

TAuxToFadersForm* AuxToFadersForm() { return AuxToFadersFormGlobals().Form; }

TAuxToFadersForm::TAuxToFadersForm(TComponent* AOwner)
    : TBusCellsForm(AOwner, GridTop, RowHeight, 6 + ButtonHeight + 6) {
    SetName("AuxToFadersForm");
    SetTitle("Aux Sends to Faders");
    // The base constructor has already placed the grid, so the row of keys can hang from its lower
    // edge.
    const int32_t buttonsTop = Grid->Top() + Grid->Height() + 6;

    FadersOnlyButton = MakeKey("FadersOnlyButton", "faders only", 2, buttonsTop, 100, ButtonHeight);
    // The tag is both the option value the key stands for and the value sent with the solo
    // command: 0 without solo, 1 with it.
    FadersOnlyButton->Tag = 0;
    ActivateSoloButton = MakeKey("ActivateSoloButton", "activate solo", 106, buttonsTop, 100, ButtonHeight);
    ActivateSoloButton->Tag = 1;
    for (tPXButton32* b : {FadersOnlyButton, ActivateSoloButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { SoloButtonChange(S); };
    }
    ClearButton = MakeKey("ClearButton", "clear", 230, buttonsTop, 90, ButtonHeight);
    ClearButton->OnChange = [this](TObject* S) { ClearButtonChange(S); };
    // Puts the key out again after the touch. The change handlers of both momentary keys ignore 0,
    // so this does not repeat their action.
    ClearButton->OnRelease = [this](TObject*) { ClearButton->SetValue(0); };
    BringToSurfaceButton = MakeKey("BringToSurfaceButton", "bring to surface", 324, buttonsTop, 120, ButtonHeight);
    BringToSurfaceButton->OnChange = [this](TObject* S) { BringToSurfaceButtonChange(S); };
    BringToSurfaceButton->OnRelease = [this](TObject*) { BringToSurfaceButton->SetValue(0); };
    ClearOnCloseButton = MakeKey("ClearOnCloseButton", "clear on close", 468, buttonsTop, 110, ButtonHeight);
    ClearOnCloseButton->SetLatching(true);
    ClearOnCloseButton->OnChange = [this](TObject* S) { ClearOnCloseButtonChange(S); };
    AuxTallyButton = MakeKey("AuxTallyButton", "", 0, 0, 10, ButtonHeight);
    AuxTallyButton->SetValue(255);
    AuxTallyButton->Hide();

    RefreshTimer = Make<TTimer>(this);
    RefreshTimer->SetInterval(100);
    RefreshTimer->SetEnabled(false);
    RefreshTimer->OnTimer = [this](TObject* S) { RefreshTimerTimer(S); };
    DrawTick(TickImage);
    FOptionsChanged = AuxToFadersOptionsChanged().Subscribe([this] {
        // Before FormCreate and after FormClose the form is not the published one, and option
        // changes pass it by.
        if (AuxToFadersForm() == this) GetValues();
    });
}

TAuxToFadersForm::~TAuxToFadersForm() {
    // The tally calls back into this form, so it is detached before the members go. FormClose may
    // already have done so.
    FTally.DetachAll();
    // The comparison protects a newer form that has taken the place in the meantime.
    if (AuxToFadersFormGlobals().Form == this) AuxToFadersFormGlobals().Form = nullptr;
}

void TAuxToFadersForm::FormCreate(TObject* Sender) {
    Auxes = ListBusses(ctAuxOutputs, "AuxToFadersFormList");
    const int32_t count = Auxes ? Auxes->Count() : 0;
    const int32_t rows = List.Count();
    FloatOnDesktop = true;
    SetResizable(true);
    for (int32_t i = 0; i < count; ++i)
        for (tController* c : TalliedControllers(*Auxes->Items(i))) FTally.Attach(c);
    DontRescale = true;
    DarkenColours = true;
    const int32_t h = Height();
    const int32_t shown = std::clamp(rows, 1, 16);
    // The height h is counted as two rows. With 5 rows the form opens at h + 180 and may not grow
    // further; with 20 it opens at h + 840, showing 16, and may grow to h + 1080.
    SetConstraints(TSizeConstraints{0, h - RowHeight, 0, std::max(h, h + RowHeight * (rows - 2))});
    SetHeight(h + RowHeight * (shown - 2));
    // Centred after the height is set, because the position depends on the final size.
    SetLeft((2048 - Width()) / 2);
    SetTop((1436 - Height()) / 2);
    TListForm::FormCreate(Sender);
    AuxToFadersFormGlobals().Form = this;

    ColourGrid(AuxGridColour);
    // Assigned after the base class has run, so this handler stays in place whatever the base set.
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GridDrawCell(S, C, R, Rc, St);
    };
    GetValues();
}

void TAuxToFadersForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (AuxToFadersOptions().AuxToFadersClearOnClose) AuxToFadersClearCommand();
    // Detached before the form closes, so a late controller change cannot start the timer.
    FTally.DetachAll();
    TListForm::FormClose(Sender, Action);
    // Set after the base call, so the form is freed whatever the base chose.
    Action = caFree;
    if (AuxToFadersFormGlobals().Form == this) AuxToFadersFormGlobals().Form = nullptr;
}

void TAuxToFadersForm::GetValues() {
    TListForm::GetValues();
    const tAuxToFadersOptions& o = AuxToFadersOptions();
    // Both keys show one option from opposite sides, so one of them is lit and the other dark.
    FadersOnlyButton->SetValue(o.AuxToFadersIncludesSolo ? 0 : 1);
    ActivateSoloButton->SetValue(o.AuxToFadersIncludesSolo ? 1 : 0);
    ClearOnCloseButton->SetValue(o.AuxToFadersClearOnClose ? 1 : 0);
    BringToSurfaceButton->SetEnabled(ActiveAuxToFadersControl() != nullptr);
    Grid->Invalidate();
}

bool TAuxToFadersForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    const tChannel* aux = CellAux(ACol, ARow);
    tController* active = ActiveAuxToFadersControl();
    // Without the test of active, an aux whose control is null would match a null active control
    // and light up while nothing is on the faders.
    return aux && active && AuxToFadersControlOf(*aux) == active;
}

void TAuxToFadersForm::SelectRow(int32_t ACol, int32_t ARow) {
    tChannel* aux = CellAux(ACol, ARow);
    if (!aux) return;
    PickAuxToFaders(*aux);
    // The highlight is worked out from the active control during drawing, so a repaint is enough
    // to move it.
    Grid->Invalidate();
}

void TAuxToFadersForm::GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                    TGridDrawState State) {
    TListForm::GridDrawCell(Sender, ACol, ARow, Rect, State);
    const tChannel* aux = CellAux(ACol, ARow);
    if (!aux) return;
    TCanvas& c = Grid->Canvas();
    c.Brush.Style = bsClear;
    c.Font.SetSize(ScaleForDPI(8));
    c.TextOut(Rect.Left + 4, Rect.Top + 2, CellStatusText(*aux));
    if (AuxToFadersOptions().AuxToFadersIncludesSolo)
        if (const tController* solo = AuxSoloControlOf(*aux)) {
            const TColor font = c.Font.Color();
            c.Font.SetSize(ScaleForDPI(7));
            if (Grid->Font().Color() == clBlack) c.Font.SetColor(ScaleColour(CellColour, 0.5f));
            const bool on = solo->OutputValue != 0;
            // The trailing spaces make room for the tick in the centred text. In a cell 100 wide
            // with text measuring 40, the text starts at 30 and the tick at 30 + 40 - 7 = 63.
            const std::string text = SwitchValueString(*solo).str() + (on ? "   " : "");
            const int32_t w = c.TextWidth(text);
            const int32_t x = Rect.Left + (Rect.Width() - w) / 2;
            c.TextOut(x, Rect.Top + ScaleForDPI(41), text);
            if (on) c.Draw(x + w - TickImage.Width() / 2, Rect.Top + ScaleForDPI(43), TickImage);
            // The title below is drawn with the same font, so the solo text's colour must not stay
            // in it.
            c.Font.SetColor(font);
        }
    // Keeps the title between the status line and the solo line: in a cell 60 high it may use 18
    // to 43.
    const TRect clip{Rect.Left + 2, Rect.Top + 18, Rect.Right - 2, Rect.Bottom - 17};
    DrawCellTitle(c, Rect, clip, aux->DataRec.Title.str(), 9, Rect.Top + 20);
}

void TAuxToFadersForm::SoloButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // True when the key already stands for the current option: tag 1 with solo included, or tag 0
    // without. No command is sent then.
    const bool lit = (b->Tag == 1) == AuxToFadersOptions().AuxToFadersIncludesSolo;
    if (!lit) {
        CommandList().Execute(AuxToFadersCommandSection, AuxToFadersSoloSubID, 0, int32_t(b->Tag), true);
        if (b->Tag == 1)
            for (tModule* m : ModuleRefs().SoloModules)
                if (auto* solo = dynamic_cast<tSoloModule*>(m); solo && solo->SoloSingleControl)
                    solo->SoloSingleControl->SetFromSurface(false, 1.0f);
    }
    // Needed even when nothing was sent: touching the lit key has unlatched it, and this lights it
    // again.
    GetValues();
}

void TAuxToFadersForm::ClearButtonChange(TObject* /*Sender*/) {
    // The release sets the key to 0, which must not clear a second time.
    if (ClearButton->Value() == 0) return;
    CommandList().Execute(AuxToFadersCommandSection, AuxToFadersClearSubID, 0, 0, true);
    Grid->Invalidate();
}

void TAuxToFadersForm::BringToSurfaceButtonChange(TObject* /*Sender*/) {
    if (BringToSurfaceButton->Value() == 0) return;
    if (tController* c = ActiveAuxToFadersControl())
        if (tChannel* aux = c->GetChannel()) GoToChannelBank(*aux);
}

void TAuxToFadersForm::ClearOnCloseButtonChange(TObject* /*Sender*/) {
    // Written straight to the options, not through a command; FormClose reads it.
    AuxToFadersOptions().AuxToFadersClearOnClose = ClearOnCloseButton->Value() != 0;
}

// A burst of controller changes within the interval is answered by one refresh instead of one
// each.
void TAuxToFadersForm::AuxTallyButtonChange(TObject* /*Sender*/) { RefreshTimer->SetEnabled(true); }

void TAuxToFadersForm::RefreshTimerTimer(TObject* /*Sender*/) {
    GetValues();
    AuxTallyButton->SetValue(255);
    // Makes the timer fire once; the next tally change enables it again.
    RefreshTimer->SetEnabled(false);
}

void AuxToFadersPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    RunPanelCommand(AuxToFadersForm(), AuxToFadersCommandSection, AuxToFadersPanelSubID, Index, Value, ToNetwork);
}

void RegisterAuxToFadersPanelCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // A second registration leaves the existing entry alone.
    if (list.Find(AuxToFadersCommandSection, AuxToFadersPanelSubID)) return;
    list.CreateItem(AuxToFadersCommandSection, AuxToFadersPanelSubID, "Aux to Faders panel", AuxToFadersMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        AuxToFadersPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

} // namespace zx
