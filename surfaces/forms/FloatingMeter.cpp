/*
 * Shows channel meters as small floating windows that can be dragged about the main screen. The
 * calls object at the end of the anonymous namespace opens, moves and closes the windows; each
 * window builds a bridge channel view that suits its channel and takes its place from the
 * channel's record. A list shared by all windows, together with the one whose button panel is
 * open, links them. Dragging, resizing, changing screen and removing don't edit the record here
 * but go out as floating meter commands carrying the channel's ID. Registration must come before
 * other code can reach these windows through the calls interface.
 */
#include "surfaces/forms/FloatingMeter.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/FloatingMeterCalls.h"
#include "surfaces/forms/BridgeChannel.h"

namespace zx {

namespace {

// Widths of the bridge view inside the window. The window itself is 4 wider, so a full or small
// meter is 89 wide and a master one 72.
constexpr int32_t FullWidth = 85, MasterWidth = 68;
constexpr TColor DragFrameColour1 = 8421504, DragFrameColour2 = 4210752;
constexpr TColor PanelTextOn = clSilver, PanelTextOff = clGray;

// Shared by all meter windows. A form joins Forms in FormCreate and leaves in FormClose or its
// destructor; Current is the form whose button panel is open, or null.
struct tMeterFormsState {
    std::vector<TMeterForm*> Forms;   // not owned
    TMeterForm* Current = nullptr;
};
// A local static is built on first use, so the list exists whenever it is first asked for,
// whatever the order of static initialisation.
tMeterFormsState& State() {
    static tMeterFormsState s;
    return s;
}

// Frees the forms without FormClose. Each is taken off the list before Free, so the loop ends
// whatever the destructor does, and the destructor's own erase then finds nothing.
void CloseAll() {
    auto& forms = State().Forms;
    while (!forms.empty()) {
        TMeterForm* f = forms.back();
        forms.pop_back();
        f->Free();
    }
    State().Current = nullptr;
}
const bool FloatingMeterResetRegistered = RegisterUnitReset("FloatingMeterForms", &CloseAll, tResetPhase::Windows);

uint8_t ViewOf(const tChannel& C) { return C.DataRec.FloatingMeterView; }

// Picks the view for the channel. The small bit is tested before the full bit, and with neither
// set a master view results. For full views a multi counts its members and skips the dynamics
// view: a multi with a count of 2 gets Full1, an ordinary channel with StereoMode 2 gets FullDyn,
// and a count of 6 gets Full5 for both.
tBridgeFormKind KindFor(const tChannel& C) {
    const uint8_t view = ViewOf(C);
    const bool multi = (C.DataRec.ID >> 8) == ctMultis;
    const int32_t count = multi ? GetMultiCount(C) : C.DataRec.StereoMode;
    if (view & fmvSmall) return C.DataRec.StereoMode < 5 ? tBridgeFormKind::Small : tBridgeFormKind::Small5;
    if (view & fmvFull) {
        if (count >= 6) return tBridgeFormKind::Full5;
        if (count > 2 || multi) return tBridgeFormKind::Full1;
        return tBridgeFormKind::FullDyn;
    }
    return count < 6 ? tBridgeFormKind::Master1 : tBridgeFormKind::Master5;
}

// The form owns the button while the panel is its parent, so showing or hiding the panel takes the
// button with it. Buttons start latching; the constructor turns that off for one-shot actions.
tPXButton32* MakePanelButton(TMeterForm* Form, TPanel* Panel, const char* Name, const char* Caption, int32_t Top) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Panel);
    b->SetBounds(2, Top, 60, 22);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    b->SetLatching(true);
    b->DownNotify = false;
    return b;
}

TWinControl* HomeOf(const tChannel&) {
    // The overview screen is not in this program: overview meters open on the main screen too.
    return Application().MainForm();
}

class tFloatingMeterWindows : public tFloatingMeterCalls {
public:
    void OpenFloatingMeter(tChannel& C) override {
        // A view value below the master screen bit puts the meter on no screen, so no window
        // opens. A channel that already has a window doesn't get a second one.
        if (ViewOf(C) < fmvMasterScreen || FindFloatingMeterForm(C)) return;
        TWinControl* home = HomeOf(C);
        auto* f = CreateForm<TMeterForm>(home);
        // Set before Show, so the window appears with its final size, place and view.
        f->SetChannel(&C);
        f->Show();
    }
    void CloseFloatingMeter(tChannel& C) override {
        if (TMeterForm* f = FindFloatingMeterForm(C)) {
            f->Close();
        }
    }
    void MoveFloatingMeter(tChannel& C, tMeterPosition P) override {
        TMeterForm* f = FindFloatingMeterForm(C);
        // A form already at P is left alone, which spares a redraw when a drag has just put it
        // there. The size is kept.
        if (f && (f->Left() != P.x || f->Top() != P.y)) f->SetBounds(P.x, P.y, f->Width(), f->Height());
    }
    void CloseFloatingMeters() override {
        while (!State().Forms.empty()) State().Forms.back()->Close();
    }
};

} // namespace

// Builds the empty shell: the bridge view is made later, in SetChannel, because its kind depends
// on the channel.
TMeterForm::TMeterForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MeterForm");
    KeepDesignedStyle = true;
    DontRescale = true;
    // Meters are narrower and lower than a panel.
    Constraints.MinWidth = 0;
    Constraints.MinHeight = 0;
    IgnoreSv8AutoStyling = true;
    SetBorderWidth(0);
    SetBounds(0, 0, 73, 164);
    SetColor(clBlack);
    // The title and sizing controls of the base form are hidden, since a meter is dragged by its
    // face and removed from its own panel.
    for (TControl* c : {static_cast<TControl*>(CloseButton), static_cast<TControl*>(TitleLabel1),
                        static_cast<TControl*>(TitleLabel2), static_cast<TControl*>(ResizeButton),
                        static_cast<TControl*>(ResizeLeftButton), static_cast<TControl*>(Separator_Bevel),
                        static_cast<TControl*>(CloseButtonSmall)})
        if (c) c->SetVisible(false);

    MeterViewPanel = Make<TPanel>(this);
    MeterViewPanel->SetName("MeterViewPanel");
    MeterViewPanel->SetParent(this);
    MeterViewPanel->SetColor(0x303030);
    MeterViewPanel->SetBounds(4, 4, 64, 130);
    MeterViewPanel->SetVisible(false);
    SnapToGridButton = MakePanelButton(this, MeterViewPanel, "SnapToGridButton", "snap to grid", 2);
    FloatingMeterSizeButton = MakePanelButton(this, MeterViewPanel, "FloatingMeterSizeButton", "larger", 27);
    FloatingMeterSizeButton->SetLatching(false);
    MasterMeterButton = MakePanelButton(this, MeterViewPanel, "MasterMeterButton", "master", 52);
    OverviewMeterButton = MakePanelButton(this, MeterViewPanel, "OverviewMeterButton", "overview", 77);
    RemoveMeterButton = MakePanelButton(this, MeterViewPanel, "RemoveMeterButton", "remove", 102);
    RemoveMeterButton->SetLatching(false);
    SnapToGridButton->OnChange = [this](TObject* S) { SnapToGridButtonChange(S); };
    FloatingMeterSizeButton->OnChange = [this](TObject* S) { FloatingMeterSizeButtonChange(S); };
    MasterMeterButton->OnChange = [this](TObject* S) { MeterScreenButtonChange(S); };
    OverviewMeterButton->OnChange = [this](TObject* S) { MeterScreenButtonChange(S); };
    RemoveMeterButton->OnChange = [this](TObject* S) { RemoveMeterButtonChange(S); };
    OnPaint = [this](TObject* S) { FormPaint(S); };
}

// Repeats the clean-up of FormClose for forms freed without being closed, as CloseAll does.
// Erasing a form that has already left the list changes nothing.
TMeterForm::~TMeterForm() {
    auto& forms = State().Forms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (State().Current == this) State().Current = nullptr;
}

void TMeterForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetBorderWidth(0);
    State().Forms.push_back(this);
}

// Lets go of the channel and leaves the list at once, so searches no longer find this form even if
// it is freed later. CloseFloatingMeters relies on this: its loop ends because each Close shortens
// the list.
void TMeterForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (BridgeChannelForm) BridgeChannelForm->SetChannel(nullptr);
    FChannel = nullptr;
    auto& forms = State().Forms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (State().Current == this) State().Current = nullptr;
    TTouchForm::FormClose(Sender, Action);
    // Set after the base class has run, so that this choice stands and the closed form is freed.
    Action = caFree;
}

tChannel* TMeterForm::Channel() const { return FChannel; }

// Rebuilds the window for a channel: the old bridge view is detached and freed, then a new one is
// made to fit the channel's view bits. Null just drops the view and leaves the window empty.
void TMeterForm::SetChannel(tChannel* aChannel) {
    if (BridgeChannelForm) {
        BridgeChannelForm->SetChannel(nullptr);
        BridgeChannelForm->Free();
        BridgeChannelForm = nullptr;
    }
    FChannel = aChannel;
    if (!aChannel) return;
    const tBridgeFormKind kind = KindFor(*aChannel);
    const TPoint designed = BridgeFormDesignedSize(kind);
    int32_t width = FullWidth, height = designed.Y;
    const uint8_t view = ViewOf(*aChannel);
    if (view & fmvFull) {
        height -= 2;
        // Centres the panel across the full-width view: with a panel 64 wide, (85 - 64) / 2 puts
        // it at 10.
        MeterViewPanel->SetBounds((FullWidth - MeterViewPanel->Width()) / 2, 167, MeterViewPanel->Width(),
                                  MeterViewPanel->Height());
    } else if (!(view & fmvSmall)) {
        width = MasterWidth;
        height -= 2;
        MeterViewPanel->SetBounds(2, 4, MeterViewPanel->Width(), MeterViewPanel->Height());
    }
    // A stored y of 0 means no place has been chosen yet; the window then keeps its present corner
    // until AutoPosition runs below.
    const tMeterPosition p = aChannel->DataRec.FloatingMeterPosition;
    SetBounds(p.y != 0 ? p.x : Left(), p.y != 0 ? p.y : Top(), width + 4, height + 4);

    BridgeChannelForm = CreateBridgeChannelForm(this, kind);
    BridgeChannelForm->SetParent(this);
    BridgeChannelForm->ChannelLabelVertical = false;
    BridgeChannelForm->MeterViewType = tMeterViewType::layerMeters;
    BridgeChannelForm->SetBounds(1, 1, width, height);
    // Touches that the bridge view passes on reach the window's own handler, so the meter can be
    // dragged by the view covering it.
    BridgeChannelForm->OnPassTouch = [this](uint8_t S, int32_t X, int32_t Y) { TouchForm(S, X, Y); };
    BridgeChannelForm->MeterViewButton->SetVisible(true);
    // Widens the touch area from 12 above the button to the right and bottom edges of the view, as
    // the button alone is a small target.
    BridgeChannelForm->MeterViewButton->TouchRect =
        Rect(BridgeChannelForm->MeterViewButton->Left(), BridgeChannelForm->MeterViewButton->Top() - 12,
             BridgeChannelForm->Width(), BridgeChannelForm->Height());
    BridgeChannelForm->MeterViewButton->OnChange = [this](TObject* S) { MeterViewButtonChange(S); };
    BridgeChannelForm->SetChannel(aChannel);
    // Needs the final size set above, because placing depends on width and height. The result is
    // written straight to the record, so the next rebuild finds the same place.
    if (p.y == 0) {
        AutoPosition();
        aChannel->DataRec.FloatingMeterPosition = {static_cast<int16_t>(Left()), static_cast<int16_t>(Top())};
    }
    BridgeChannelForm->Show();
    // The new bridge view is a later sibling of the panel and would otherwise cover it.
    MeterViewPanel->BringToFront();
    SnapToGridButton->SetValue(FloatingMeterGlobals().SnapToGrid ? 1 : 0);
    FloatingMeterSizeButton->SetCaption(Height() < 201 ? "larger" : "smaller");
    MasterMeterButton->SetValue(view & fmvMasterScreen ? 1 : 0);
    OverviewMeterButton->SetValue(view & fmvOverviewScreen ? 1 : 0);
}

// Passing its own channel makes SetChannel read the view bits and position afresh.
void TMeterForm::RebuildMeters() { SetChannel(FChannel); }

// Finds a free spot by handing over the centres of the other meters. Those under another parent or
// with different screen bits don't count. A meter at left 100 and 89 wide gives a centre x of 144.
void TMeterForm::AutoPosition() {
    SetParentRect();
    const TRect area = ParentRect.IsEmpty() && Parent() ? Parent()->ClientRect() : ParentRect;
    std::vector<TPoint> taken;
    for (TMeterForm* other : State().Forms)
        if (other != this && other->Parent() == Parent() && other->FChannel && FChannel &&
            (ViewOf(*other->FChannel) & fmvScreenBits) == (ViewOf(*FChannel) & fmvScreenBits))
            taken.push_back({other->Left() + other->Width() / 2, other->Top() + other->Height() / 2});
    const TPoint p = AutoPositionFloatingMeter(area, Width(), Height(), taken, {});
    SetBounds(p.X, p.Y, Width(), Height());
}

void TMeterForm::SnapToGrid() {
    SetParentRect();
    const TRect area = ParentRect.IsEmpty() && Parent() ? Parent()->ClientRect() : ParentRect;
    const TPoint p = SnapFloatingMeterToGrid(area, Left(), Top(), Width(), Height());
    SetBounds(p.X, p.Y, Width(), Height());
}

// A touch arms the drag and the first slide makes it real, so a plain tap moves nothing and sends
// no command.
void TMeterForm::TouchForm(uint8_t State_, int32_t X, int32_t Y) {
    if (State_ == tsTouch) {
        TouchMoving = true;
        Dragged = false;
    } else if (State_ == tsSlide && TouchMoving) {
        Dragged = true;
        Invalidate();
    }
    // Worked out before the base class handles the release, so nothing it does to TouchMoving can
    // affect the answer.
    const bool wasDragged = State_ == tsRelease && TouchMoving && Dragged;
    TTouchForm::TouchForm(State_, X, Y);
    if (!wasDragged) return;
    Dragged = false;
    // Snapping comes before the command, so the position sent is the snapped one.
    if (FloatingMeterGlobals().SnapToGrid) SnapToGrid();
    Invalidate();
    IssueCommand(fmMoveMeter, tMeterPosition{static_cast<int16_t>(Left()), static_cast<int16_t>(Top())}.Value());
}

// Draws a two-line frame while a drag is under way; the Invalidate calls in TouchForm make it
// appear and vanish.
void TMeterForm::FormPaint(TObject*) {
    if (!TouchMoving || !Dragged) return;
    TCanvas& c = Canvas();
    c.Brush.Color = DragFrameColour1;
    c.FrameRect(Rect(0, 0, ClientWidth(), ClientHeight()));
    c.Brush.Color = DragFrameColour2;
    c.FrameRect(Rect(1, 1, ClientWidth() - 1, ClientHeight() - 1));
}

void TMeterForm::MeterViewButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // A reference into the shared state, so assigning to it changes which panel counts as open for
    // all windows.
    TMeterForm*& current = State().Current;
    if (b->Value()) {
        // One panel is open at a time: opening this one hides the other window's panel and
        // unlights its button.
        if (current && current != this) {
            current->MeterViewPanel->SetVisible(false);
            if (current->BridgeChannelForm) {
                current->BridgeChannelForm->MeterViewButton->SetValue(0);
                current->BridgeChannelForm->MeterViewButton->Font().SetColor(PanelTextOff);
            }
        }
        MeterViewPanel->SetVisible(true);
        MeterViewPanel->BringToFront();
        b->Font().SetColor(PanelTextOn);
        current = this;
    } else {
        MeterViewPanel->SetVisible(false);
        b->Font().SetColor(PanelTextOff);
        if (current == this) current = nullptr;
    }
}

// The setting is shared by all meters. It moves nothing now; it takes effect when a drag ends.
void TMeterForm::SnapToGridButtonChange(TObject* Sender) {
    FloatingMeterGlobals().SnapToGrid = static_cast<tPXButton32*>(Sender)->Value() != 0;
}

void TMeterForm::FloatingMeterSizeButtonChange(TObject*) {
    if (!FChannel) return;
    // Sends 1 when a size bit is set and 2 when none is, so the button steps between the sizes.
    IssueCommand(fmResizeMeter, (ViewOf(*FChannel) & fmvSizeBits) ? 1 : 2);
}

void TMeterForm::RemoveMeterButtonChange(TObject*) { IssueCommand(fmDeleteMeter, 0); }

void TMeterForm::MeterScreenButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    // A lit screen button stays lit: the meter has to be somewhere.
    if (!b->Value()) {
        b->SetValue(1);
        return;
    }
    IssueCommand(fmMeterScreen, b == OverviewMeterButton ? 1 : 0);
}

// Common way out for the panel's buttons and the drag. Without a channel there is no ID to
// address, so nothing is sent.
void TMeterForm::IssueCommand(uint16_t SubID, int32_t Value) {
    if (!FChannel) return;
    CommandList().Execute(FloatingMeterCommandSection, SubID, FChannel->DataRec.ID, Value, true);
}

const std::vector<TMeterForm*>& MeterForms() { return State().Forms; }

// Matches by the channel's address, not its ID. Null when no window shows this channel.
TMeterForm* FindFloatingMeterForm(const tChannel& Channel) {
    for (TMeterForm* f : State().Forms)
        if (f->Channel() == &Channel) return f;
    return nullptr;
}

void RegisterFloatingMeterForms() {
    // Static because the registry is given its address and the object must outlive this call.
    static tFloatingMeterWindows windows;
    tUpward<tFloatingMeterCalls>::Register(&windows);
}

} // namespace zx
