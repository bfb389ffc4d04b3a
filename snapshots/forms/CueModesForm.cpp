// The cue modes panel.
#include "snapshots/forms/CueModesForm.h"

#include <algorithm>
#include <initializer_list>

#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// Shows the state of auto-update and relative changes on a small panel that can be dragged between
// the main window and two other screens. GetValues compares the snapshot globals and list with the
// states last shown and touches the controls just on a change. A mouse drag runs from
// CueModesMouseDown through CueModesMouseMove, which may change the host, to CueModesMouseUp,
// which confines the panel. Mouse and touch drags both end in DropForm, which stores the host's
// number in IniParameter, and FormCreate picks the host from that number.
constexpr int32_t CueModesFormDesignedWidth = 150, CueModesFormDesignedHeight = 84;
// The edges of the part of the main window that the panel may occupy, applied in SetParentRect.
constexpr int32_t MainLeft = 96, MainTop = 1, MainBottom = 1434;
constexpr TColor MovingFrameColour = 0x808080;

TCueModesForm*& CueModesFormPanel() {
    static TCueModesForm* p = nullptr;
    return p;
}

[[maybe_unused]] const bool CueModesFormResetRegistered = RegisterUnitReset("CueModesForm", [] { CueModesFormPanel() = nullptr; });

TWinControl* MainWindow() { return MainUnit().MainForm; }

// A null host counts as not on a screen, so it is handled like the main window.
bool OnScreenForm(const TWinControl* Host) { return Host && Host != MainWindow(); }

} // namespace

TCueModesForm* CueModesForm() { return CueModesFormPanel(); }

TCueModesForm::TCueModesForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("CueModesForm");
    // Starts at the lower left of the main window's area: top 1434 - 84 = 1350.
    SetBounds(MainLeft, MainBottom - CueModesFormDesignedHeight, CueModesFormDesignedWidth, CueModesFormDesignedHeight);
    TitleCaption = MakeControl<tPXLabel32>(this, "TitleCaption", "CUE MODES", 4, 4, CueModesFormDesignedWidth - 8, 18);
    AutoUpdateCaption = MakeControl<tPXLabel32>(this, "AutoUpdateCaption", "auto-update", 4, 26, 72, 22);
    AutoUpdateBevel = MakeControl<tPXBevel32>(this, "AutoUpdateBevel", "", 80, 26, 66, 22);
    AutoUpdateLabel = MakeControl<tPXLabel32>(this, "AutoUpdateLabel", "OFF|ON", 81, 27, 64, 20);
    RelativeChangesBevel = MakeControl<tPXBevel32>(this, "RelativeChangesBevel", "", 4, 54, CueModesFormDesignedWidth - 8, 24);
    RelativeChangesLabel =
        MakeControl<tPXLabel32>(this, "RelativeChangesLabel", "DISABLED|ENABLED|ACTIVE", 5, 55, CueModesFormDesignedWidth - 10, 22);
    // The value picks one of the caption's parts between the bars: 0 gives OFF or DISABLED, 2
    // gives ACTIVE.
    for (tPXLabel32* l : {AutoUpdateLabel, RelativeChangesLabel}) l->ValueAltersText = true;
    // No title bar and no close button: the panel is all status.
    for (TControl* c : std::initializer_list<TControl*>{CloseButton, CloseButtonSmall, TitleLabel1, TitleLabel2})
        if (c) c->SetVisible(false);
    // Any part of the panel starts a drag, by touch or with the mouse.
    for (tPXLabel32* l : {TitleCaption, AutoUpdateCaption, AutoUpdateLabel, RelativeChangesLabel}) {
        l->OnTouch = [this](TObject* S) { ControllerTouch(S); };
        l->OnRelease = [this](TObject* S) { ControllerRelease(S); };
        l->UseMouse = false;
        l->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
            // The mouse arrives in the label's own co-ordinates, while the shared handlers expect
            // the panel's.
            const TPoint p = FormPoint(S, X, Y);
            CueModesMouseDown(S, B, Sh, p.X, p.Y);
        };
        l->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
            const TPoint p = FormPoint(S, X, Y);
            CueModesMouseMove(S, Sh, p.X, p.Y);
        };
        l->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
            const TPoint p = FormPoint(S, X, Y);
            CueModesMouseUp(S, B, Sh, p.X, p.Y);
        };
    }
    // Presses on the bare panel are already in its own co-ordinates and need no conversion.
    OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        CueModesMouseDown(S, B, Sh, X, Y);
    };
    OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) { CueModesMouseMove(S, Sh, X, Y); };
    OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        CueModesMouseUp(S, B, Sh, X, Y);
    };
    OnPaint = [this](TObject* S) { CueModesFormPaint(S); };
    CueModesFormPanel() = this;
    FRefresh = SnapshotForms().CueModesRefresh.Subscribe([this] { GetValues(); });
}

TCueModesForm::~TCueModesForm() {
    if (CueModesFormPanel() == this) CueModesFormPanel() = nullptr;
}

TWinControl* TCueModesForm::HostFor(int32_t Place) {
    // The place is checked before it is used as an index, so any other remembered number leads to
    // the main window.
    if (Place == 1 || Place == 2)
        if (TCustomForm* screen = TouchServices().SurfaceScreenForms[static_cast<size_t>(Place)]) return screen;
    return MainWindow();
}

void TCueModesForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // The remembered place decides the host.
    TWinControl* host = HostFor(IniParameter);
    // The host must be set before SetParentRect, which measures the current parent, and that
    // before RestrictPosition, which needs the result.
    if (host && Parent() != host) SetParent(host);
    // A remembered screen that has no form now falls back to 0: with IniParameter 2 and no second
    // screen form, the host is the main window.
    IniParameter = OnScreenForm(host) ? IniParameter : 0;
    SetParentRect();
    RestrictPosition();
    // On another screen the panel lies on top; in the main window it goes behind the other
    // controls.
    if (OnScreenForm(host)) BringToFront();
    else SendToBack();
    GetValues();
}

void TCueModesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
    if (CueModesFormPanel() == this) CueModesFormPanel() = nullptr;
}

void TCueModesForm::GetValues() {
    // A requested auto-update already counts as on.
    const int32_t autoUpdate = SnapshotGlobals().SnapshotAutoUpdate || SnapshotGlobals().SnapshotAutoUpdateRequest;
    // The stored states start at -1, which no reading gives, so the first call sets both labels
    // and colours.
    if (autoUpdate != AutoUpdateState) {
        AutoUpdateState = autoUpdate;
        AutoUpdateLabel->SetValue(autoUpdate);
        AutoUpdateBevel->SetColor(autoUpdate ? OnColour : OffColour);
    }
    const tSnapshotList& l = SnapshotList();
    int32_t relative = 0;
    // Bit 1 of GroupOptions enables relative changes. They count as active once the current
    // snapshot exists, belongs to a group (number above 0) and that group has relative changes.
    if (l.GroupOptions & 2) {
        relative = 1;
        const tConsoleSnapshot* current = l.Snapshot(l.CurrentSnapshotIndex);
        if (current && current->GroupNumber > 0 && l.Groups && l.Groups->RelativeChangesInGroup(current->GroupNumber))
            relative = 2;
    }
    if (relative != RelativeChangesState) {
        RelativeChangesState = relative;
        RelativeChangesLabel->SetValue(relative);
        RelativeChangesBevel->SetColor(relative == 0 ? DisabledColour : relative == 1 ? EnabledColour : ActiveColour);
    }
}

// Sets the area for RestrictPosition. On a screen form it is the whole client area; in the main
// window left and top are fixed, and the bottom is 1434 when ScreenLayoutFlag is 0, else the
// client area's own.
void TCueModesForm::SetParentRect() {
    TWinControl* parent = Parent();
    if (!parent) return;
    ParentRect = parent->ClientRect();
    if (OnScreenForm(parent)) return;
    ParentRect.Left = MainLeft;
    ParentRect.Top = MainTop;
    if (TouchServices().ScreenLayoutFlag == 0) ParentRect.Bottom = MainBottom;
}

TPoint TCueModesForm::FormPoint(TObject* Sender, int32_t X, int32_t Y) const {
    // Adds one level of offset, which is enough for controls lying directly on the panel. Point
    // 10, 5 on AutoUpdateLabel, at 81, 27, becomes 91, 32.
    if (const auto* c = dynamic_cast<const TControl*>(Sender); c && c != this) return {X + c->Left(), Y + c->Top()};
    return {X, Y};
}

void TCueModesForm::CueModesMouseDown(TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (Button != mbLeft) return;
    MouseMoving = true;
    MouseX = X;
    MouseY = Y;
    BringToFront();
    // With the capture, moves keep coming when the pointer leaves the panel, which dragging to
    // another screen needs.
    SetMouseCapture(true);
    // MouseMoving is set by now, so this paint draws the moving frame.
    Repaint();
}

void TCueModesForm::CueModesMouseMove(TObject*, TShiftState, int32_t X, int32_t Y) {
    if (!MouseMoving) return;
    // Screen co-ordinates serve as the common ground: the panel moves under the pointer, and its
    // parent may change.
    TPoint screen = ClientToScreen({X, Y});
    // The pointer is kept within the vertical range the co-ordinates can carry.
    if (screen.Y < 0 || screen.Y > 65534) {
        screen.Y = std::clamp(screen.Y, 0, 65534);
        SetCursorPos(screen);
    }
    TWinControl* parent = Parent();
    if (!parent) return;
    // The pressed point stays under the pointer (the client area starts inside the frame).
    const TPoint origin = ClientToScreen({0, 0}), corner = parent->ClientToScreen({Left(), Top()});
    // The distance from the panel's outer corner to the pressed point. Pressed at 30, 10 with no
    // frame, and with the pointer at 500, 400 in the parent, the panel goes to 470, 390.
    const int32_t dx = MouseX + origin.X - corner.X, dy = MouseY + origin.Y - corner.Y;
    const TPoint inParent = parent->ScreenToClient(screen);
    if (parent->ClientRect().Contains(inParent)) {
        // Not confined during the drag, so the panel may hang over an edge until CueModesMouseUp.
        SetBounds(inParent.X - dx, inParent.Y - dy, Width(), Height());
        return;
    }
    // Outside its host: the screen form under the pointer takes it, else the main window.
    TWinControl* host = MainWindow();
    // Screen 2 is tried before screen 1, and a hidden form can't take the panel.
    for (int32_t place : {2, 1}) {
        TCustomForm* screenForm = TouchServices().SurfaceScreenForms[static_cast<size_t>(place)];
        if (!screenForm || !screenForm->Visible()) continue;
        if (screenForm->ClientRect().Contains(screenForm->ScreenToClient(screen))) {
            host = screenForm;
            break;
        }
    }
    // Over no other host the panel stays where it was last put.
    if (!host || host == parent) return;
    SetParent(host);
    BringToFront();
    // Taken again for the new parent, since a change of parent can lose the capture and the drag
    // would stop.
    SetMouseCapture(true);
    const TPoint inHost = host->ScreenToClient(screen);
    const TRect r = host->ClientRect();
    // std::clamp needs its upper limit not below the lower, hence the std::max for a host smaller
    // than the panel. In a host 1000 wide the 150 wide panel gets a left of at most 850.
    SetBounds(std::clamp(inHost.X - dx, r.Left, std::max(r.Left, r.Right - Width())),
              std::clamp(inHost.Y - dy, r.Top, std::max(r.Top, r.Bottom - Height())), Width(), Height());
}

void TCueModesForm::CueModesMouseUp(TObject*, TMouseButton Button, TShiftState, int32_t, int32_t) {
    if (Button != mbLeft || !MouseMoving) return;
    SetMouseCapture(false);
    // The host may have changed during the drag, so the area is measured again before the panel is
    // confined to it.
    SetParentRect();
    RestrictPosition();
    // Cleared before DropForm, whose repaint would otherwise draw the moving frame again.
    MouseMoving = false;
    DropForm();
}

void TCueModesForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if (State == tsTouch) {
        TouchMoving = true;
        Repaint();
    } else if (State == tsRelease) {
        DropForm();
    }
}

// The labels cover much of the panel, so a touch on one starts the same moving state as a touch on
// the panel itself.
void TCueModesForm::ControllerTouch(TObject*) {
    TouchMoving = true;
    BringToFront();
    Repaint();
}

void TCueModesForm::ControllerRelease(TObject*) {
    TouchMoving = false;
    DropForm();
}

// Settles the panel after a drag: stores the place for the next FormCreate and restores the
// stacking order that goes with the host.
void TCueModesForm::DropForm() {
    TWinControl* parent = Parent();
    // The test for a parent matters: without it a null parent would equal the null entry of a
    // missing screen.
    if (parent && parent == TouchServices().SurfaceScreenForms[2]) IniParameter = 2;
    else if (parent && parent == TouchServices().SurfaceScreenForms[1]) IniParameter = 1;
    else IniParameter = 0;
    if (OnScreenForm(parent)) BringToFront();
    else SendToBack();
    Repaint();
}

void TCueModesForm::CueModesFormPaint(TObject* Sender) {
    // The panel is painted first so that the frame lies over it.
    FormPaint(Sender);
    if (MouseMoving || TouchMoving) DrawTouchFormBorder(*this, 2, MovingFrameColour);
}

void ShowCueModesForm(bool Show) {
    TCueModesForm* form = CueModesFormPanel();
    if (!Show) {
        if (form) form->Close();
        return;
    }
    if (form) return;
    // Made on the main form in every case; FormCreate then moves it to the remembered host.
    form = CreateForm<TCueModesForm>(MainUnit().MainForm);
    form->Show();
}

} // namespace zx
