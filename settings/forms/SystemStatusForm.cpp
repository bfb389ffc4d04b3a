/*
 * Builds and runs the small status panel, which holds the open instance in one file-level pointer
 * that the show, close and reset functions share. The constructor makes one designed row, and
 * FormCreate asks the shared status state which items to show and clones that row for the rest. A
 * one-second timer then calls GetValues, which recolours the lights and adds columns as networked
 * consoles appear. A light's Tag holds its item number and links refresh, touch and diagnostics
 * page. Mouse drags go down, move, up through handlers hooked onto the form and its child
 * indicators, and the drop records the docking place in IniParameter.
 */
#include "settings/forms/SystemStatusForm.h"

#include <algorithm>
#include <cctype>

#include "foundation/CommandManager.h"
#include "links/NetMessages.h"
#include "platform/Bitmap32.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "platform/widgets/Forms.h"
#include "settings/SystemStatus.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

constexpr int32_t RowSpacing = 18;
constexpr TColor StatusPanelColour = 2631720;
constexpr TColor CaptionColour = 3947580;
constexpr TColor CaptionFontColour = 16752207;
constexpr TColor StatusTitleColour = 13523968;
constexpr TColor DragFrameColour1 = 8421504, DragFrameColour2 = 4210752;
// Where the panel opens: its bottom right corner on the main screen.
constexpr int32_t HomeRight = 1536, HomeBottom = 1434;
constexpr int32_t LightWidth = 25, LightHeight = 15;
// Not monitored, OK, error, low, alarm.
constexpr TColor LevelColours[5] = {0x404040, 0x00C000, 0x0000E0, 0x00B0FF, 0x0000FF};

// Returned by reference so that the reset hook, the form's own destructor and the base class,
// through SetVarPointer, can all change the one pointer.
TSystemStatusForm*& StatusPanelVar() {
    static TSystemStatusForm* f = nullptr;
    return f;
}

// The constant exists for the side effect of its initialiser, which registers the reset during
// static initialisation. The reset forgets the panel but does not delete it.
[[maybe_unused]] const bool SystemStatusFormResetRegistered =
    RegisterUnitReset("SystemStatusForm", [] { StatusPanelVar() = nullptr; });

// The pixel size is passed negated: in the VCL and Windows font convention a negative height asks
// for the character height, a positive one for the whole cell.
void SetArial(tIndicator32& C, int32_t Pixels, TColor Colour) {
    C.Font().SetName("Arial");
    C.Font().SetHeight(-Pixels);
    C.Font().SetColor(Colour);
}

} // namespace

// The frames lie side by side in level order, so the order of LevelColours must match the level
// numbers. Each frame is 25 by 15 pixels, which makes the strip 125 wide; level 2 starts at x =
// 50, and its lamp, inset by 3 on each side, measures 19 by 9.
TGlyphStrip StatusLightGlyphs() {
    auto strip = std::make_shared<TBitmap32>(LightWidth * 5, LightHeight);
    for (int32_t level = 0; level < 5; ++level) {
        const TRect frame = Bounds(level * LightWidth, 0, LightWidth, LightHeight);
        strip->FillRect(frame, Color32(uint32_t(0x202020)));
        TRect lamp = frame;
        InflateRect(lamp, -3, -3);
        strip->FillRect(lamp, Color32(uint32_t(LevelColours[level])));
        strip->FrameRect(frame, Color32(uint32_t(0x101010)));
    }
    return strip;
}

// The family word is looked for in a lower-case copy, so its spelling in capitals or small letters
// does not matter. A name without it comes back with just its blanks removed.
std::string StatusColumnHeading(const std::string& ConsoleName) {
    std::string name;
    for (char c : ConsoleName)
        if (c != ' ') name += c;
    std::string lower = name;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which plain char can yield for letters beyond ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const std::string family = "solvane";
    if (lower.find(family) == std::string::npos) return name;
    std::string shortened;
    // Both strings have the same length, so index i means the same place in each. "Solvane Rack 2"
    // has become "SolvaneRack2" here, turns into "SvRack2" and leaves the function as "SvRac".
    for (size_t i = 0; i < name.size();) {
        if (lower.compare(i, family.size(), family) == 0) {
            shortened += "Sv";
            i += family.size();
        } else {
            shortened += name[i++];
        }
    }
    return shortened.substr(0, 5);
}

// Console 0 is the local one in SystemStatusValue, so peers are numbered from 1; GetValues passes
// its zero-based column index plus one.
uint8_t PeerStatusLevel(int32_t Item, int32_t Console) {
    if (Item == siAudioEngine) return RawSystemStatus(siEngineRun, Console);
    return SystemStatusValue(Item, Console);
}

// Makes the controls of row 0, which also serve as the models that CopyLabel and CopyIndicator
// clone. Their positions here therefore set the layout of the whole panel. No rows are added yet,
// because the list of items is first read in FormCreate.
TSystemStatusForm::TSystemStatusForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SystemStatusForm");
    SetCaption("SystemStatusForm");
    KeepDesignedStyle = true;
    IgnoreSv8AutoStyling = true;
    SetBorderWidth(0);
    Constraints.MinWidth = 119;
    Constraints.MinHeight = 38;
    SetClientWidth(119);
    SetClientHeight(38);
    SetColor(StatusPanelColour);
    // The title controls inherited from the touch form have no room in a 119 by 38 panel. They are
    // disabled as well as hidden so that they take no touches.
    for (TControl* c : {static_cast<TControl*>(CloseButton), static_cast<TControl*>(TitleLabel1),
                        static_cast<TControl*>(TitleLabel2), static_cast<TControl*>(CloseButtonSmall)}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }

    StatusIndicator = MakeControl<tIndicator32>(this, "StatusIndicator", "", 88, 17, LightWidth, LightHeight);
    StatusIndicator->SetGlyphs(StatusLightGlyphs());
    StatusIndicator->SetNumGlyphs(5);
    StatusIndicator->ValueAltersText = false;
    StatusIndicator->OnTouch = [this](TObject* S) { StatusIndicatorTouch(S); };

    StatusLabel = MakeControl<tPXLabel32>(this, "StatusLabel", " system memory", 5, 18, 80, 13);
    StatusLabel->SetColor(CaptionColour);
    SetArial(*StatusLabel, 11, CaptionFontColour);
    StatusLabel->SetAlignment(taLeftJustify);
    // Touching a caption moves the panel, while touching a light opens a page, so the two kinds of
    // control get different handlers.
    StatusLabel->OnTouch = [this](TObject* S) { ControllerTouch(S); };
    StatusLabel->OnRelease = [this](TObject* S) { ControllerRelease(S); };

    ColumnLabel = MakeControl<tPXLabel32>(this, "ColumnLabel", "local", 83, 2, 27, 14);
    ColumnLabel->SetColor(StatusPanelColour);
    SetArial(*ColumnLabel, 9, clWhite);
    ColumnLabel->SetAlignment(taCenter);

    tPXLabel321 = MakeControl<tPXLabel32>(this, "tPXLabel321", "STATUS", 7, 2, 38, 14);
    tPXLabel321->SetColor(StatusPanelColour);
    SetArial(*tPXLabel321, 9, StatusTitleColour);
    tPXLabel321->SetAlignment(taCenter);

    RefreshTimer = Make<TTimer>(this);
    RefreshTimer->SetInterval(1000);
    RefreshTimer->OnTimer = [this](TObject*) { GetValues(); };

    OnPaint = [this](TObject* S) { PaintPanel(S); };
}

TSystemStatusForm::~TSystemStatusForm() {
    if (StatusPanelVar() == this) StatusPanelVar() = nullptr;
}

// The inverse of PlaceOf. Null has two meanings here, the main window or a screen that is not
// open, and FormCreate treats both as the main window.
TWinControl* TSystemStatusForm::ScreenOf(int32_t Place) const {
    if (Place == dpMeterBridge) return SystemStatusFormCalls().MeterBridgeScreen();
    if (Place == dpOverview) return SystemStatusFormCalls().OverviewScreen();
    return nullptr;
}

int32_t TSystemStatusForm::PlaceOf(const TWinControl* aParent) const {
    // This test must come first: a closed screen is also null, so a null parent would otherwise
    // compare equal to it and be reported as docked there.
    if (!aParent) return dpMainWindow;
    if (aParent == SystemStatusFormCalls().OverviewScreen()) return dpOverview;
    if (aParent == SystemStatusFormCalls().MeterBridgeScreen()) return dpMeterBridge;
    return dpMainWindow;
}

// The child stays the Sender, so X and Y arrive in the child's own co-ordinates and the handlers
// convert them through ScreenPoint.
void TSystemStatusForm::HookMouse(TControl& Control) {
    Control.OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        PanelMouseDown(S, B, Sh, X, Y);
    };
    Control.OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) { PanelMouseMove(S, Sh, X, Y); };
    Control.OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        PanelMouseUp(S, B, Sh, X, Y);
    };
}

void TSystemStatusForm::FormCreate(TObject* Sender) {
    // The row list is made again on every creation.
    LastStatusShown = -1;
    // The shared index is reset before FillStatusShown runs; CreateLocalIndicators then copies the
    // new value back into the member.
    SystemStatusState().LastStatusShown = -1;
    FillStatusShown();
    CreateLocalIndicators();

    // The rows must exist by now, because the top is worked out from the final height. A panel 119
    // wide opens at left 1536 - 119 = 1417.
    SetLeft(HomeRight - Width());
    SetTop(HomeBottom - Height());
    // Set back to the designed gap so that the scaling further down starts from 28 even if
    // FormCreate runs again.
    ColumnGap = 28;
    TTouchForm::FormCreate(Sender);
    SetBorderWidth(0);
    SetVarPointer(&StatusPanelVar());

    // Docked where it was left; the height it has stays.
    const int32_t height = Height();
    // A remembered screen that is not open falls back to the main window, and IniParameter is
    // corrected to match: place 1 without a meter bridge becomes 0.
    TWinControl* screen = ScreenOf(IniParameter);
    TWinControl* target = screen ? screen : Application().MainForm();
    if (target && Parent() != target) SetParent(target);
    if (!screen) IniParameter = dpMainWindow;
    SetHeight(height);
    SetVisible(true);

    HookMouse(*this);
    // Buttons are left out so that they keep their own mouse handling. Row copies were already
    // hooked when they were made; hooking them again just assigns equal handlers.
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(Components(i)); c && !dynamic_cast<tPXButton32*>(c)) HookMouse(*c);

    BringToFront();

    // Width and column gap are scaled alike, so columns added later keep in step with the scaled
    // panel. The top is then set afresh from the current height.
    const int32_t scaled = ScaleForDPI(Width());
    if (scaled != Width()) SetWidth(scaled);
    ColumnGap = ScaleForDPI(ColumnGap);
    SetTop(HomeBottom - Height());
    SetParentRect();
    RestrictPosition();
    RefreshTimer->SetEnabled(true);
}

// The timer stops first so that no refresh runs on a closing panel. The pointer is cleared only if
// it still names this panel, since CloseSystemStatusForm may already have cleared it. With caFree
// the form is destroyed once closed.
void TSystemStatusForm::FormClose(TObject* Sender, TCloseAction& Action) {
    RefreshTimer->SetEnabled(false);
    if (StatusPanelVar() == this) StatusPanelVar() = nullptr;
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
}

// The form owns the copy, but it sits in the model's parent. Hooking the mouse here matters for
// network columns, which can appear long after the loop in FormCreate has run.
tPXLabel32* TSystemStatusForm::CopyLabel(const tPXLabel32& Model, const std::string& Caption, int32_t aLeft,
                                         int32_t aTop) {
    auto* l = Make<tPXLabel32>(this);
    CloneIndicator32(Model, *l);
    l->SetParent(Model.Parent());
    l->SetBounds(aLeft, aTop, Model.Width(), Model.Height());
    l->SetCaption(Caption);
    l->SetVisible(true);
    HookMouse(*l);
    return l;
}

tIndicator32* TSystemStatusForm::CopyIndicator(int32_t aLeft, int32_t aTop, int32_t Item) {
    auto* light = Make<tIndicator32>(this);
    CloneIndicator32(*StatusIndicator, *light);
    light->SetParent(StatusIndicator->Parent());
    light->SetBounds(aLeft, aTop, StatusIndicator->Width(), StatusIndicator->Height());
    // GetValues reads the Tag to fetch the level, and StatusIndicatorTouch reads it to find the
    // page.
    light->Tag = Item;
    light->SetVisible(true);
    HookMouse(*light);
    return light;
}

// Row 0 reuses the designed controls and later rows are copies. StatusLabels and StatusIndicators
// get one entry per row, so the same index means the same row in both.
void TSystemStatusForm::CreateLocalIndicators() {
    const tSystemStatusState& s = SystemStatusState();
    LastStatusShown = s.LastStatusShown;
    StatusLabels.clear();
    StatusIndicators.clear();
    // LastStatusShown is the index of the last row, not a count, so -1 means there are no rows and
    // 0 means one.
    if (LastStatusShown < 0) {
        StatusLabel->SetVisible(false);
        StatusIndicator->SetVisible(false);
        return;
    }
    const bool psuPanel = s.PSUPanel;
    const int32_t firstItem = s.StatusShown[0];
    StatusIndicator->Tag = firstItem;
    StatusLabel->SetCaption(std::string(" ").append(SystemStatusItemName(firstItem)));
    StatusLabels.push_back(StatusLabel);
    if (psuPanel) {
        StatusIndicator->SetVisible(false);
        // The null entry keeps the row numbers aligned. GetValues skips it, and
        // CreateNetworkIndicators works out the row's height itself.
        StatusIndicators.push_back(nullptr);
    } else {
        StatusIndicators.push_back(StatusIndicator);
    }
    // With the light's top at 17, row 2 gets its light at 17 + 36 = 53 and its caption at 54, the
    // same one-pixel offset as in row 0.
    const int32_t top0 = StatusIndicator->Top();
    for (int32_t r = 1; r <= LastStatusShown; ++r) {
        const int32_t item = s.StatusShown[size_t(r)];
        const int32_t y = top0 + RowSpacing * r;
        tPXLabel32* caption = CopyLabel(*StatusLabel, std::string(" ").append(SystemStatusItemName(item)), StatusLabel->Left(), y + 1);
        caption->SetTextTop(-1);
        StatusLabels.push_back(caption);
        if (psuPanel && item == siPowerSupplies) StatusIndicators.push_back(nullptr);
        else StatusIndicators.push_back(CopyIndicator(StatusIndicator->Left(), y, item));
    }
    // Row 0 is already in the designed height: three rows give 38 + 2 * 18 = 74.
    SetHeight(Height() + RowSpacing * LastStatusShown);
}

// Adds just the missing columns, so GetValues can call it on each tick at little cost. Columns are
// not taken away when the number of consoles falls.
void TSystemStatusForm::CreateNetworkIndicators(int32_t Consoles) {
    const int32_t first = static_cast<int32_t>(NetIndicators.size());
    if (Consoles <= first) return;
    NetIndicators.resize(size_t(Consoles));
    // Two new columns at the unscaled gap widen a panel of 119 to 175. If its right edge then
    // passes the parent's, the panel moves left, but not beyond 0.
    SetWidth(Width() + ColumnGap * (Consoles - first));
    if (Parent() && Left() + Width() > Parent()->ClientWidth()) SetLeft(std::max(0, Parent()->ClientWidth() - Width()));
    for (int32_t n = first + 1; n <= Consoles; ++n) {
        tNetIndicatorRec& column = NetIndicators[size_t(n - 1)];
        const int32_t x = StatusIndicator->Left() + ColumnGap * n;
        column.NameLabel = CopyLabel(*ColumnLabel, "", ColumnLabel->Left() + ColumnGap * n, ColumnLabel->Top());
        column.NameLabel->SetAlignment(taLeftJustify);
        for (int32_t r = 0; r <= LastStatusShown; ++r) {
            // A peer gets a light even in a row where the local one is null, and its height then
            // comes from the row number.
            const tIndicator32* local = StatusIndicators[size_t(r)];
            const int32_t y = local ? local->Top() : StatusIndicator->Top() + RowSpacing * r;
            column.Indicators.push_back(CopyIndicator(x, y, SystemStatusState().StatusShown[size_t(r)]));
        }
    }
}

// Local lights are refreshed whether or not there is a network. The columns are created before the
// loop, so NetIndicators holds at least as many entries as there are peers.
void TSystemStatusForm::GetValues() {
    for (tIndicator32* light : StatusIndicators)
        if (light) light->SetValue(SystemStatusValue(light->Tag, 0));
    const tNetState& net = NetState();
    if (!net.NetworkEnabled || !net.PeerList) return;
    const int32_t consoles = static_cast<int32_t>(net.PeerList->Peers.size());
    CreateNetworkIndicators(consoles);
    for (int32_t n = 0; n < consoles; ++n) {
        const tNetPeer* peer = net.PeerList->Peers[size_t(n)].get();
        tNetIndicatorRec& column = NetIndicators[size_t(n)];
        // A peer entry may be null, which leaves its heading empty; the name is filled in on the
        // first later tick that finds the peer, and an existing heading is kept.
        if (peer && column.NameLabel->Caption().empty()) column.NameLabel->SetCaption(StatusColumnHeading(peer->Name));
        for (tIndicator32* light : column.Indicators) light->SetValue(PeerStatusLevel(light->Tag, n + 1));
    }
}

// On the main window the left margin and the top pixel are kept free; on each docking screen 100
// pixels are reserved at the bottom.
void TSystemStatusForm::SetParentRect() {
    TWinControl* p = Parent();
    if (!p) return;
    ParentRect = p->ClientRect();
    if (PlaceOf(p) == dpMainWindow) {
        ParentRect.Left = TouchFormsGlobals().MainScreenLeftMargin + 1;
        ParentRect.Top = 1;
    }
    ParentRect.Bottom -= 100;
}

void TSystemStatusForm::DropForm() {
    IniParameter = PlaceOf(Parent());
    BringToFront();
    Invalidate();
}

// The base class handles the movement first, so by the time a release reaches DropForm the parent
// it looks up is the current one.
void TSystemStatusForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if (State == tsRelease) {
        DropForm();
    } else if (State == tsTouch) {
        TouchMoving = true;
        Invalidate();
    }
}

void TSystemStatusForm::ControllerTouch(TObject*) { TouchForm(tsTouch, TouchPoint.X, TouchPoint.Y); }

void TSystemStatusForm::ControllerRelease(TObject*) { TouchForm(tsRelease, TouchPoint.X, TouchPoint.Y); }

void TSystemStatusForm::StatusIndicatorTouch(TObject* Sender) {
    // The sender must be a TComponent, since the static cast is not checked; the dynamic cast then
    // rejects anything that is not an indicator.
    const auto* light = dynamic_cast<const tIndicator32*>(static_cast<TComponent*>(Sender));
    if (!light) return;
    const int32_t page = SystemStatusItemPage(light->Tag);
    if (page == NoStatusPage) return;
    // The command comes first because ShowDiagnosticsPage turns to a page of a diagnostics form
    // that is already open.
    CommandList().Execute(DiagnosticsCommandSection, 0, 0, 1, true);
    SystemStatusFormCalls().ShowDiagnosticsPage(page);
}

TPoint TSystemStatusForm::ScreenPoint(TObject* Sender, int32_t X, int32_t Y) const {
    const auto* c = dynamic_cast<const TControl*>(static_cast<TComponent*>(Sender));
    return c ? c->ClientToScreen({X, Y}) : ClientToScreen({X, Y});
}

// A press on a light opens its page and starts no drag. Labels are indicators too, so they are
// excluded by type. For a drag, the grip is stored relative to the form: a press at (10, 4) in a
// label at (5, 18) gives (15, 22).
void TSystemStatusForm::PanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (Button != mbLeft) return;
    auto* c = dynamic_cast<TControl*>(static_cast<TComponent*>(Sender));
    const bool isLight = c && c != this && !dynamic_cast<tPXLabel32*>(c) && dynamic_cast<tIndicator32*>(c);
    if (isLight) {
        StatusIndicatorTouch(Sender);
        return;
    }
    MouseMoving = true;
    const TPoint grip = ScreenToClient(ScreenPoint(Sender, X, Y));
    MouseX = grip.X;
    MouseY = grip.Y;
    BringToFront();
    // With the capture held, moves still arrive when the pointer leaves the panel, which a change
    // of screen depends on.
    SetMouseCapture(true);
    Invalidate();
}

void TSystemStatusForm::PanelMouseMove(TObject* Sender, TShiftState, int32_t X, int32_t Y) {
    if (!MouseMoving || !Parent()) return;
    TPoint p = ScreenPoint(Sender, X, Y);
    if (p.Y == 65535) {
        p.Y = 65534;
        SetCursorPos(p);
    }
    TWinControl* parent = Parent();
    const TPoint origin = parent->ClientToScreen({0, 0});
    const TRect bounds = Bounds(origin.X, origin.Y, parent->ClientWidth(), parent->ClientHeight());
    // Within the parent the panel follows freely: pointer (300, 200) with grip (15, 22) puts its
    // corner at (285, 178). The limits are applied on release by PanelMouseUp.
    if (bounds.Contains(p)) {
        const TPoint inParent = parent->ScreenToClient(p);
        SetBounds(inParent.X - MouseX, inParent.Y - MouseY, Width(), Height());
        return;
    }
    // Outside the parent, an open docking screen under the pointer becomes the next parent.
    // Otherwise a panel on another screen returns to the main window, and one already there stays
    // put. The null test on under matters because closed screens are null too.
    TWinControl* under = FindTopLevelWindowAt(p);
    TWinControl* overview = SystemStatusFormCalls().OverviewScreen();
    TWinControl* bridge = SystemStatusFormCalls().MeterBridgeScreen();
    TWinControl* next = nullptr;
    if (under && (under == overview || under == bridge)) next = under;
    else if (parent != Application().MainForm()) next = Application().MainForm();
    if (!next || next == parent) return;
    SetParent(next);
    BringToFront();
    // The capture is taken again after the change of parent so that the same drag goes on.
    SetMouseCapture(true);
    const TPoint inNext = next->ScreenToClient(p);
    // The inner max keeps the upper bound at 0 or more when the panel is larger than the screen;
    // std::clamp is undefined if the upper bound lies below the lower.
    const int32_t l = std::clamp(inNext.X - MouseX, 0, std::max(0, next->ClientWidth() - Width()));
    const int32_t t = std::clamp(inNext.Y - MouseY, 0, std::max(0, next->ClientHeight() - Height()));
    SetBounds(l, t, Width(), Height());
}

// MouseMoving is cleared before DropForm repaints, so PaintPanel leaves out the drag frame. The
// position is limited before DropForm records the place.
void TSystemStatusForm::PanelMouseUp(TObject*, TMouseButton Button, TShiftState, int32_t, int32_t) {
    if (Button != mbLeft || !MouseMoving) return;
    SetParentRect();
    RestrictPosition();
    MouseMoving = false;
    SetMouseCapture(false);
    DropForm();
}

// During a drag two nested one-pixel frames are drawn over the normal painting. FrameRect uses the
// brush, not the pen, hence the brush colours.
void TSystemStatusForm::PaintPanel(TObject* Sender) {
    TTouchForm::FormPaint(Sender);
    if (!MouseMoving && !TouchMoving) return;
    TCanvas& c = Canvas();
    c.Brush.Color = DragFrameColour1;
    c.FrameRect(Rect(0, 0, ClientWidth(), ClientHeight()));
    c.Brush.Color = DragFrameColour2;
    c.FrameRect(Rect(1, 1, ClientWidth() - 1, ClientHeight() - 1));
}

TSystemStatusForm* SystemStatusForm() { return StatusPanelVar(); }

void ShowSystemStatusForm(bool Show) {
    TSystemStatusForm* f = StatusPanelVar();
    if (!Show) {
        CloseSystemStatusForm();
        return;
    }
    // The panel docks on the main window; a program without one has no panel.
    if (f || !Application().MainForm()) return;
    StatusPanelVar() = CreateForm<TSystemStatusForm>(Application().MainForm());
}

void CloseSystemStatusForm() {
    TSystemStatusForm* f = StatusPanelVar();
    if (!f) return;
    // Cleared before Close, so SystemStatusForm() already gives null while the panel closes and
    // FormClose finds nothing to clear.
    StatusPanelVar() = nullptr;
    f->Close();
}

} // namespace zx
