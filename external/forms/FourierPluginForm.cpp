/*
 * Shows a channel's plug-in chain as a grid beside live video of the selected plug-in, and sends
 * touches and mouse events back to it. Commands and link callbacks look up the open form through
 * PluginFormInstance. Selecting a row requests a stream; once the link reports streaming,
 * NotifyStatusUpdate starts the video, FrameHandler configures the decoder and posts a copy of the
 * frame, and FrameTask decodes it on the main thread. Routed chains are shared and read under
 * RoutedChainLock, while ImageLock covers the picture and the decode buffer. Closing detaches the
 * frame callback and waits for a running handler before the buffers go.
 */
#include "external/forms/FourierPluginForm.h"
#include "external/RemoteDLLFourierWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "external/CorvexH264.h"
#include "external/FourierRemoteLib.h"
#include "external/FourierVideo.h"
#include "external/forms/FourierSettings.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/RTControls.h"
#include "platform/MainThread.h"
#include "platform/PictureData.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ScreenSwitching.h"
#include "surfaces/forms/SurfaceForm.h"
#include "surfaces/forms/TouchTurner.h"
#include "settings/Options.h"
#include "ui/FormControls.h"
#include "ui/TouchForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Sixteen plug-in rows sit under one header row, so both grids are created with PluginGridRows + 1
// = 17 rows, and plug-in i of a chain is shown in row i + 1.
constexpr int32_t PluginGridLeft = 10, PluginGridTop = 84, PluginGridRows = 16;
constexpr int32_t PluginWindowTopEdge = 84;
// Starting size of the decode buffer. FrameHandler enlarges it when H264Configure asks for more
// bytes and does not shrink it again.
constexpr int32_t PluginInitialBitmapBytes = 3000000;
// TColor values hold blue in the high byte and red in the low one, so 0x0000FF below is red.
// Color32 takes red first, so the two notations can't be copied into each other.
constexpr TColor PluginButtonColour = 0x414141, PluginActiveRowColour = 0x5B5B5B, PluginCellColour = 0x414141;
constexpr TColor PluginWhiteText = 0xFFFFFF, PluginRedText = 0x0000FF, PluginGreyText = 0x808080;
// A lamp's colour by the link's state: off, connected, connecting.
constexpr TColor PluginLampColours[] = {0x808080, 0x00C000, 0x00A5FF};

// Holds the one open window, or null. The constructor sets it near its end; FormClose, the
// destructor and the unit reset clear it. Callbacks go through it instead of keeping a form
// pointer, so a late call finds null rather than a freed form.
TFourierPluginForm*& PluginFormInstance() {
    static TFourierPluginForm* w = nullptr;
    return w;
}
// The variable exists for its initialiser, which registers the reset during static initialisation.
// The reset forgets the pointer and does not free the form.
[[maybe_unused]] const bool FourierPluginFormResetRegistered =
    RegisterUnitReset("FourierPluginForm", [] { PluginFormInstance() = nullptr; });

// Pictures drawn once: flat shapes on the window's grey, so that they scale nowhere.
void PluginDisc(TBitmap32& B, int32_t Cx, int32_t Cy, int32_t R, TColor32 C) {
    // Walks the square around the centre and keeps the pixels whose squared distance is at most R
    // * R. With R = 2 the offset (1, 1) gives 2 and is drawn, while (2, 1) gives 5 and is left
    // out.
    for (int32_t y = Cy - R; y <= Cy + R; ++y)
        for (int32_t x = Cx - R; x <= Cx + R; ++x)
            if ((x - Cx) * (x - Cx) + (y - Cy) * (y - Cy) <= R * R) B.SetPixel(x, y, C);
}
void PluginBar(TBitmap32& B, int32_t L, int32_t T, int32_t R, int32_t Bt, TColor32 C) { B.FillRect({L, T, R, Bt}, C); }

// Gives a square filled with the same grey as PluginCellColour, so an icon's background disappears
// into an ordinary row. The shapes below also use this grey to cut pieces out of what is already
// drawn.
TBitmap32 PluginIcon(int32_t Size) {
    TBitmap32 b(Size, Size);
    b.FillRect(b.BoundsRect(), Color32(0x41, 0x41, 0x41));
    return b;
}

TBitmap32 MakePluginRocket() {
    TBitmap32 b(200, 240);
    b.FillRect(b.BoundsRect(), Color32(0x10, 0x14, 0x30));
    // Small discs of radius 2 serve as stars. They are drawn before the rocket, so the later
    // shapes cover any that they overlap.
    for (const auto& [x, y] : {std::pair{20, 30}, {170, 50}, {40, 180}, {160, 200}, {100, 20}, {30, 110}})
        PluginDisc(b, x, y, 2, clWhite32);
    PluginBar(b, 80, 60, 120, 170, Color32(0xD0, 0xD0, 0xD8));     // body
    // nose cone, pointing up
    for (int32_t i = 0; i < 30; ++i) PluginBar(b, 100 - i * 20 / 30, 30 + i, 100 + i * 20 / 30 + 1, 31 + i, Color32(0xE0, 0x30, 0x30));
    PluginDisc(b, 100, 100, 10, Color32(0x30, 0x90, 0xE0));          // window
    PluginBar(b, 62, 140, 80, 180, Color32(0xE0, 0x30, 0x30));       // fins
    PluginBar(b, 120, 140, 138, 180, Color32(0xE0, 0x30, 0x30));
    PluginBar(b, 88, 170, 112, 200, Color32(0xFF, 0xA0, 0x20));      // flame
    PluginBar(b, 94, 200, 106, 220, Color32(0xFF, 0xE0, 0x40));
    return b;
}

// Fills the form's icon members once, at construction. The order of the calls within an icon
// matters, because grey shapes drawn later erase parts of the coloured ones.
void MakePluginIcons(TFourierPluginForm& F) {
    const TColor32 green = Color32(0x30, 0xC0, 0x40), amber = Color32(0xF0, 0xA0, 0x20), red = Color32(0xE0, 0x30, 0x30),
                   blue = Color32(0x40, 0x80, 0xF0), yellow = Color32(0xF0, 0xE0, 0x30), grey = Color32(0x90, 0x90, 0x90),
                   cyan = Color32(0x30, 0xD0, 0xD0), purple = Color32(0xA0, 0x50, 0xE0);
    F.PluginReady = PluginIcon(18);
    PluginDisc(F.PluginReady, 9, 9, 7, green);
    F.NotReady = PluginIcon(18);
    PluginDisc(F.NotReady, 9, 9, 7, amber);
    F.FailedToStart = PluginIcon(18);
    // Two diagonals, three pixels wide, form a cross. At i = 2 the bars start at x = 1 and x = 13;
    // at i = 15 they start at x = 14 and x = 0.
    for (int32_t i = 2; i < 16; ++i) {
        PluginBar(F.FailedToStart, i - 1, i, i + 2, i + 1, red);
        PluginBar(F.FailedToStart, 17 - i - 2, i, 17 - i + 1, i + 1, red);
    }
    F.RestartingAfterFailure = PluginIcon(18);
    PluginDisc(F.RestartingAfterFailure, 9, 9, 7, blue);
    // The smaller grey disc turns the blue one into a ring, and the grey bar after it opens the
    // ring's upper right quarter.
    PluginDisc(F.RestartingAfterFailure, 9, 9, 4, Color32(0x41, 0x41, 0x41));
    PluginBar(F.RestartingAfterFailure, 9, 1, 17, 9, Color32(0x41, 0x41, 0x41));
    F.ByPassed = PluginIcon(18);
    PluginBar(F.ByPassed, 2, 7, 16, 11, yellow);
    PluginBar(F.ByPassed, 2, 3, 6, 15, yellow);
    F.NotAvailable = PluginIcon(18);
    PluginDisc(F.NotAvailable, 9, 9, 7, grey);
    PluginBar(F.NotAvailable, 4, 8, 14, 10, Color32(0x41, 0x41, 0x41));
    F.Smited = PluginIcon(18);
    // A bolt in three parts: a stroke running down to the left, a crossbar, then a second stroke
    // that starts further right and again runs left.
    for (int32_t i = 0; i < 8; ++i) PluginBar(F.Smited, 10 - i, 1 + i, 13 - i, 2 + i, red);
    PluginBar(F.Smited, 4, 8, 14, 10, red);
    for (int32_t i = 0; i < 8; ++i) PluginBar(F.Smited, 12 - i, 9 + i, 15 - i, 10 + i, red);
    F.RecallSafe = PluginIcon(18);
    PluginBar(F.RecallSafe, 3, 2, 15, 10, cyan);
    // Each step moves both sides in by one pixel, so the block above it tapers downwards into a
    // shield. The mini version does the same in three steps.
    for (int32_t i = 0; i < 6; ++i) PluginBar(F.RecallSafe, 3 + i, 10 + i, 15 - i, 11 + i, cyan);
    F.MiniRecallSafe = PluginIcon(9);
    PluginBar(F.MiniRecallSafe, 1, 1, 8, 5, cyan);
    for (int32_t i = 0; i < 3; ++i) PluginBar(F.MiniRecallSafe, 1 + i, 5 + i, 8 - i, 6 + i, cyan);
    F.SideChain = PluginIcon(18);
    PluginBar(F.SideChain, 2, 4, 16, 7, purple);
    PluginBar(F.SideChain, 2, 11, 16, 14, purple);
    PluginBar(F.SideChain, 13, 4, 16, 14, purple);
    F.TempoConnect = PluginIcon(18);
    // The width grows by one pixel on each side for every two rows: the bar runs from 9 to 10 at i
    // = 0 and from 3 to 16 at i = 13. The grey bar afterwards cuts a slot down the middle.
    for (int32_t i = 0; i < 14; ++i) PluginBar(F.TempoConnect, 9 - i / 2, 2 + i, 10 + i / 2, 3 + i, green);
    PluginBar(F.TempoConnect, 8, 4, 10, 13, Color32(0x41, 0x41, 0x41));
}

// Rounded toward zero, as the picture's offsets are.
int32_t PluginHalf(int32_t V) { return V / 2; }

// The link's status listener and window hooks: each reaches the open window only.
void PluginWarningListener() {
    if (TFourierPluginForm* f = PluginFormInstance()) f->ShowSessionIntegWarning();
}
void PluginNetworkLamp(int32_t State) {
    if (TFourierPluginForm* f = PluginFormInstance()) f->SetNetworkLamp(State);
}
void PluginRendererLamp(int32_t State) {
    if (TFourierPluginForm* f = PluginFormInstance()) f->SetRendererLamp(State);
}
void PluginNetworkLost() {
    if (TFourierPluginForm* f = PluginFormInstance()) f->NetworkLost();
}

uint16_t PluginStreamIndex() { return static_cast<uint16_t>(FourierVideoStreamIndex()); }

// Copies the ids in chain order, so that a caller can release RoutedChainLock before using them.
// When C is an element of the shared list, the caller must hold the lock during this call.
std::vector<TUuid> ChainInstances(const tRoutedChainCopy& C) {
    std::vector<TUuid> ids;
    for (const TPluginInfo& i : C.pluginInstanceInfo) ids.push_back(i.pluginInstanceId);
    return ids;
}
// Index i here belongs to the same plug-in as index i of ChainInstances. StateButtonChange relies
// on that pairing to find a plug-in's template.
std::vector<TUuid> ChainTemplates(const tRoutedChainCopy& C) {
    std::vector<TUuid> ids;
    for (const TPluginInfo& i : C.pluginInstanceInfo) ids.push_back(i.pluginTemplateId);
    return ids;
}
// Takes the lock itself and returns a plain answer, which may be out of date as soon as the lock
// is released.
bool AnyRoutedChain() {
    std::lock_guard guard(RoutedChainLock());
    return !FourierRoutedChains().empty();
}

} // namespace

void TFourierRenderImage::Paint() {
    // The picture is drawn unscaled from the control's top left corner. Fitting is done
    // beforehand, by the decoder's output size and by AdjustRenderImagePosition.
    if (Picture.Empty()) return;
    Canvas().Draw(0, 0, Picture);
}

TFourierPluginForm* FourierPluginForm() { return PluginFormInstance(); }

// Builds the controls first, then resets the shared link data, and only then publishes the form
// and attaches the callbacks. That order matters: the lamp hooks find the form through
// PluginFormInstance, so status calls made before it is set would not reach this window.
TFourierPluginForm::TFourierPluginForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("FourierPluginForm");
    SetBounds((2048 - FormWidth) / 2 - 100, (2048 - FormHeight) / 2 - 300, FormWidth, FormHeight);
    SetTitle("Transform Plugins");
    ActiveColour = PluginActiveRowColour;
    CellColour = PluginCellColour;
    TextColour = PluginWhiteText;
    Grid->SetColCount(1);
    Grid->SetRowCount(PluginGridRows + 1);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetRowHeights(0, 22);
    Grid->SetColWidths(0, LargeGrid - 4);
    Grid->SetCells(0, 0, "Plugin Name");
    Grid->SetColor(PluginCellColour);
    Grid->SetBounds(PluginGridLeft, PluginGridTop, LargeGrid, 22 + RowHeight * 16 + 4);
    // With default drawing off, the handler has to paint the whole cell, background and header
    // included.
    Grid->DefaultDrawing = false;
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        PluginGridDrawCell(S, C, R, Rc, St);
    };
    Scroller->SetBounds(PluginGridLeft + LargeGrid, PluginGridTop, 22, Grid->Height());
    // UpdatePluginScroller lays the window out again only when the scroller's visibility changes,
    // so this hidden start has to agree with the bounds set here.
    Scroller->SetVisible(false);
    SelectPanel->SetVisible(false);
    ResetWidthsButton->SetVisible(false);

    // The cursor stays on the first chain's plug-in rows; outside editing the list form's own
    // rules apply as well.
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) {
        // Stays 0 when there are no chains, which makes the test below refuse every row. Row 0 is
        // the header and is refused in any case.
        int32_t first = 0;
        {
            std::lock_guard guard(RoutedChainLock());
            if (!FourierRoutedChains().empty()) first = int32_t(ChainInstances(FourierRoutedChains()[0]).size());
        }
        Can = R >= 1 && R <= first;
        if (Can && !(Grid->Options() & goEditing)) GridSelectCell(S, C, R, Can);
    };
    // Any key in the chains, and the arrows in the plug-ins, end a list action first.
    Grid->OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) {
        if (K == VK_UP || K == VK_DOWN) Action = 0;
        GridKeyDown(S, K, Sh);
    };
    // The chain grid takes the same place and size as the plug-in grid, so it starts hidden. Its
    // row numbers are one-based positions in the shared chain list.
    GroupsGrid = Make<TListGrid>(this);
    GroupsGrid->SetName("GroupsGrid");
    GroupsGrid->SetParent(this);
    GroupsGrid->SetColCount(1);
    GroupsGrid->SetRowCount(PluginGridRows + 1);
    GroupsGrid->SetFixedRows(1);
    GroupsGrid->SetFixedCols(0);
    GroupsGrid->SetDefaultRowHeight(RowHeight);
    GroupsGrid->SetRowHeights(0, 22);
    GroupsGrid->SetColWidths(0, LargeGrid - 4);
    GroupsGrid->SetCells(0, 0, "Routed Chains");
    GroupsGrid->SetBounds(PluginGridLeft, PluginGridTop, LargeGrid, Grid->Height());
    GroupsGrid->DefaultDrawing = false;
    GroupsGrid->OnDrawCell = [this](TObject*, int32_t C, int32_t R, const TRect& Rc, TGridDrawState) {
        TCanvas& c = GroupsGrid->Canvas();
        c.Brush.Color = R == GroupsGridActiveRow && R > 0 ? PluginActiveRowColour : PluginCellColour;
        c.FillRect(Rc);
        c.Font.SetColor(PluginWhiteText);
        c.TextOut(Rc.Left + 4, Rc.Top + (R == 0 ? 3 : 7), GroupsGrid->Cells(C, R));
    };
    GroupsGrid->OnKeyDown = [this](TObject*, uint16_t&, TShiftState) { Action = 0; };
    GroupsGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        GroupsGridTouched(X, Y);
    };
    GroupsGrid->SetVisible(false);

    // The two helpers build the controls above the grids and give them a common look. The name
    // passed in becomes the control's name, the caption its visible text.
    auto label = [this](const char* Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
        tPXLabel32* l = MakeControl<tPXLabel32>(this, Name, Caption, X, Y, W, 20);
        l->Font().SetColor(PluginWhiteText);
        return l;
    };
    ChannelChainLabel = label("ChannelChainLabel", "Channel", PluginGridLeft, 34, 60);
    ChannelLabel = label("ChannelLabel", "", PluginGridLeft + 64, 34, 160);
    ChainNameLabel = label("ChainNameLabel", "Chain", PluginGridLeft, 58, 60);
    ChainLabel = label("ChainLabel", "", PluginGridLeft + 64, 58, 160);
    StatusLabel = label("StatusLabel", "", 250, 58, 220);
    TouchTurnAvailableLabel = label("TouchTurnAvailableLabel", "", 250, 34, 220);
    SessionIntegWarning = label("SessionIntegWarning", "", 480, 34, 400);
    SessionIntegWarning->SetVisible(false);
    FourierNetworkIndicator = label("FourierNetworkIndicator", "Network", 1000, 34, 100);
    AudioRendererStatus = label("AudioRendererStatus", "Audio Renderer", 1100, 34, 120);
    auto button = [this](const char* Name, const char* Caption, int32_t X, bool Latching) {
        tPXButton32* b = MakeButton(this, Name, Caption, X, 58, 90, 22, Latching);
        b->SetColor(PluginButtonColour);
        return b;
    };
    SettingsButton = button("SettingsButton", "Settings", 480, false);
    SettingsButton->OnChange = [this](TObject*) { ShowSettings(); };
    RecallSafeButton = button("RecallSafeButton", "Recall Safe", 580, true);
    BypassButton = button("BypassButton", "Bypass", 680, true);
    SmiteButton = button("SmiteButton", "Smite", 780, true);
    TempoConnectButton = button("TempoConnectButton", "Tempo_Connect", 880, true);
    // The four latching buttons share one handler, which tells them apart by the sender's pointer.
    for (tPXButton32* b : {RecallSafeButton, BypassButton, SmiteButton, TempoConnectButton})
        b->OnChange = [this](TObject* S) { StateButtonChange(S); };
    SideChainLabel = label("SideChainLabel", "Sidechain", 1000, 58, 70);
    SideChainActiveLabel = label("SideChainActiveLabel", "Active", 1070, 58, 60);
    SideChainLabel->SetVisible(false);
    SideChainActiveLabel->SetVisible(false);
    CollapseButton = MakeButton(this, "CollapseButton", "Collapse", PluginGridLeft, PluginGridTop + Grid->Height() + 4, LargeGrid,
                                22, false);
    CollapseButton->SetColor(PluginButtonColour);
    CollapseButton->DownNotify = false;
    CollapseButton->OnRelease = [this](TObject* S) { CollapseButtonRelease(S); };

    PluginWindow = Make<TPanel>(this);
    PluginWindow->SetName("PluginWindow");
    PluginWindow->SetParent(this);
    PluginWindow->SetBounds(PluginGridLeft + LargeGrid + 10, PluginWindowTopEdge, PluginWindowWidth, PluginWindowHeight);
    PluginWindow->SetColor(0x202020);
    FourierRenderImage = Make<TFourierRenderImage>(this);
    FourierRenderImage->SetName("FourierRenderImage");
    // The image is a child of PluginWindow, so its position is relative to that panel. TouchForm
    // gets form coordinates and therefore subtracts both offsets.
    FourierRenderImage->SetParent(PluginWindow);
    FourierRenderImage->SetBounds(8, 8, RenderWidth, RenderHeight);
    FourierRenderImage->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        OnImageMouseDown(S, B, Sh, X, Y);
    };
    FourierRenderImage->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
        OnImageMouseMove(S, Sh, X, Y);
    };
    FourierRenderImage->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        OnImageMouseUp(S, B, Sh, X, Y);
    };
    TeleporterStatus = Make<tPXLabel32>(this);
    TeleporterStatus->SetName("TeleporterStatus");
    TeleporterStatus->SetParent(PluginWindow);
    TeleporterStatus->SetBounds(20, PluginWindowHeight / 2 - 10, PluginWindowWidth - 40, 20);
    TeleporterStatus->SetAlignment(taCenter);
    TeleporterStatus->Font().SetColor(PluginWhiteText);
    TeleporterStatus->SetVisible(false);

    TransformRocket = MakePluginRocket();
    // One pixel smaller than the panel on each side. DisplayBlank takes two more off each
    // dimension before it shows the picture.
    BlankImage = TBitmap32(PluginWindowWidth - 2, PluginWindowHeight - 2);
    BlankImage.FillRect(BlankImage.BoundsRect(), clBlack32);
    MakePluginIcons(*this);

    SetMessageHandler(umCloseFourierPlugin, [this](TMessage&) { Close(); });
    // Closing from the window goes through its command, so that the mirrored consoles follow.
    CloseButton->OnChange = [this](TObject*) {
        CommandList().Execute(FourierPluginSection, 1, SoloedChannelOpened, 0, true);
    };

    // The link's state is not part of the form and may still hold an earlier session's value.
    // SetChannel and StartSession compare it with idle, so it is reset before either can run for
    // this window.
    FourierLink().TeleporterState = tsTeleporterIdle;
    BitmapBuffer.resize(PluginInitialBitmapBytes);
    // The window starts without chains or details. Rows appear when RoutedChainsChanged,
    // PluginInstancesChanged and PluginDetailsChanged report new lists.
    FourierFreeRoutedChains();
    {
        std::lock_guard guard(RoutedChainLock());
        FourierPluginDetails().clear();
    }
    DisplayTransformRocket();
    PluginFormInstance() = this;
    // The callback captures this form, so it must be detached before the form goes. FormClose does
    // so, and the destructor does it for a form that is freed while still registered.
    SetFourierFrameReadyProc([this](const uint8_t* P, int32_t N) { FrameHandler(P, N); });
    // The listener is a plain function that looks up the open window, so this registration keeps
    // no pointer to the form.
    FourierAddStatusListener(&PluginWarningListener);
    FourierNetworkStatusChanged();
    FourierRendererStatusChanged();
    ShowSessionIntegWarning();
    const tFourierLinkState& link = FourierLink();
    // Integration switched off gives 0, an active link 1, and anything else 2. An enabled link
    // that is still waiting therefore shows the connecting colour.
    SetNetworkLamp(!link.IntegrationEnabled ? 0 : link.LinkActive.load() == 1 ? 1 : 2);
    // Without an engine address there is nothing to connect to, so the settings open at once.
    if (link.IntegrationEnabled && link.EngineIPAddress.empty()) ShowSettings();
}

// A disabled session control takes precedence over a synchronisation error. When neither applies
// the old caption stays in place, but the label is hidden.
void TFourierPluginForm::ShowSessionIntegWarning() {
    const tFourierLinkState& link = FourierLink();
    if (!link.SessionSnapshotControl) {
        SessionIntegWarning->SetCaption("Session and Snapshots Control is not enabled");
        SessionIntegWarning->Font().SetColor(PluginGreyText);
    } else if (link.SyncError != 0) {
        SessionIntegWarning->SetCaption("Synchronisation error - see Fourier Settings");
        SessionIntegWarning->Font().SetColor(PluginRedText);
    }
    SessionIntegWarning->SetVisible(!link.SessionSnapshotControl || link.SyncError != 0);
    SessionIntegWarning->Invalidate();
}

void TFourierPluginForm::SetNetworkLamp(int32_t State) {
    // The clamp keeps the value a valid index into the three lamp colours: -1 becomes 0 and 7
    // becomes 2.
    NetworkLampState = std::clamp(State, 0, 2);
    FourierNetworkIndicator->Font().SetColor(PluginLampColours[NetworkLampState]);
    FourierNetworkIndicator->Invalidate();
}

void TFourierPluginForm::SetRendererLamp(int32_t State) {
    RendererLampState = std::clamp(State, 0, 2);
    AudioRendererStatus->Font().SetColor(PluginLampColours[RendererLampState]);
    AudioRendererStatus->Invalidate();
}

void TFourierPluginForm::NetworkLost() {
    // ClearFourierVideoData leaves the status at stopped, so a repeated loss report ends here and
    // the message is not set twice.
    if (CurrentTeleportStatus != tsTeleporterStreaming) return;
    ClearFourierVideoData();
    DisplayTeleporterStatus(9);
}

void TFourierPluginForm::ShowSettings() {
    TFourierSettingsForm* open = FourierSettingsForm();
    // This form is passed only when no settings form is open yet. FormClose uses the settings
    // form's owner to decide whether to close it as well.
    ShowFourierSettingsForm(open ? nullptr : this);
}

TFourierPluginForm::~TFourierPluginForm() {
    // The comparison protects a newer window's registration. After a normal close the pointer is
    // already cleared and the status is idle, so neither step below runs a second time.
    if (PluginFormInstance() == this) {
        PluginFormInstance() = nullptr;
        SetFourierFrameReadyProc(nullptr);
    }
    // Freed without closing: no frame handler may still run on it.
    if (CurrentTeleportStatus == tsTeleporterStreaming) FourierStopVideo();
}

// Finds a picture by its exact, case-sensitive name and returns null for an unknown one. The
// pointer refers to a member of F and is valid only as long as that form exists.
const TBitmap32* FourierPluginPicture(const TFourierPluginForm& F, const std::string& Name) {
    const std::pair<const char*, const TBitmap32*> pictures[] = {
        {"TransformRocket", &F.TransformRocket}, {"BlankImage", &F.BlankImage}, {"PluginReady", &F.PluginReady},
        {"NotReady", &F.NotReady}, {"FailedToStart", &F.FailedToStart},
        {"RestartingAfterFailure", &F.RestartingAfterFailure}, {"ByPassed", &F.ByPassed},
        {"NotAvailable", &F.NotAvailable}, {"Smited", &F.Smited}, {"RecallSafe", &F.RecallSafe},
        {"MiniRecallSafe", &F.MiniRecallSafe}, {"SideChain", &F.SideChain}, {"TempoConnect", &F.TempoConnect}};
    for (const auto& [n, p] : pictures)
        if (Name == n) return p;
    return nullptr;
}

// ---- Channel and plug-ins ----

void TFourierPluginForm::LeaveTouchTurnDisplay() {
    // Without this test, leaving a plug-in would blank a touch-turn display that this window had
    // not taken over.
    if (!TouchTurnEngaged) return;
    TouchTurner().SetLCD("", "", "", "", 0);
    TouchTurner().SetRingColour(0);
    TouchTurnEngaged = false;
}

// Value packs two one-based numbers, the return in the upper part and the send in the lower 16
// bits. For 131075 the division gives 2 and the remainder 3, stored as zero-based indexes 1 and 2.
// Zero stays 0, so "none" and "first" both give index 0. The raw value is kept so that
// OpenPluginWindow can reopen the same channel.
void TFourierPluginForm::SetChannelType(uint16_t ChannelID, int32_t Value) {
    LeaveTouchTurnDisplay();
    SoloedChannelOpened = ChannelID;
    OpenedValue = Value;
    ReturnIndex = Value / 65536;
    SendIndex = Value % 65536;
    if (ReturnIndex > 0) --ReturnIndex;
    if (SendIndex > 0) --SendIndex;
    // Without a console, or with an id it doesn't know, SetChannel is not called and the previous
    // channel and its rows stay.
    tConsole* console = ConsoleMapGlobals().Console;
    if (tChannel* ch = console ? console->FindChannelID(ChannelID) : nullptr) SetChannel(ch);
}

void TFourierPluginForm::SetChannel(tChannel* AChannel) {
    StatusLabel->SetCaption("");
    Channel = AChannel;
    // While a session is under way the selected plug-in still belongs to the previous channel.
    // Clearing its id keeps the state buttons from acting on it until StartSession sets a new one.
    if (FourierLink().TeleporterState != tsTeleporterIdle) {
        SetTitle("Transform Plugins");
        CurrentPluginId = {};
    }
    ChannelLabel->SetCaption(Channel ? Channel->GetDefaultChannelName() : "");
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    // The entry point is tested separately from the library and its handle, since calling through
    // a null function pointer would crash.
    if (t.Loaded && t.Handle != 0 && t.SelectChannel) t.SelectChannel(t.Handle, SendIndex, ReturnIndex, 0);
    // Rebuilds the rows straight away from the chains held now. A later change report from the
    // link runs the same method again.
    UpdatePluginInstanceChange();
}

int32_t TFourierPluginForm::PluginCount() const { return static_cast<int32_t>(FRowInstances.size()); }

// Writes the names for the rows in FRowInstances. A plug-in whose details have not arrived yet
// gets an empty cell, which UpdatePluginDetails fills in later.
void TFourierPluginForm::FillGrid() {
    for (int32_t r = 1; r < Grid->RowCount(); ++r) {
        tPluginDetailCopy d;
        const bool known = r <= PluginCount() && FindFourierPluginDetail(FRowInstances[size_t(r - 1)], d);
        Grid->SetCells(0, r, known ? d.name : "");
    }
    UpdatePluginScroller();
    Grid->Invalidate();
}

void TFourierPluginForm::UpdatePluginScroller() {
    const int32_t n = PluginCount(), page = PluginGridRows;
    Scroller->SetPageSize(page);
    // With 20 plug-ins the range is max(16, 21) - 1 = 20 above the minimum. With 5 it is 15, the
    // same range that HandleNoPlugins sets.
    Scroller->SetCurveMax(float(std::max(page, n + 1) - 1) + Scroller->CurveMin());
    // Sixteen plug-ins still fit without the scroller; the seventeenth brings it up.
    const bool show = n > page;
    if (show == Scroller->Visible()) return;
    Scroller->SetVisible(show);
    // The collapse button spans the grid and the scroller; the plug-in window moves over.
    const int32_t grid = Grid->Width(), scroll = show ? Scroller->Width() : 0;
    Scroller->SetLeft(Grid->Left() + grid);
    CollapseButton->SetWidth(grid + (show ? scroll + 5 : 0));
    const int32_t left = Grid->Left() + grid + scroll + 10;
    // The right edge stays 10 pixels inside the form, so the panel gives up exactly the width that
    // the grid and scroller take. CollapseButtonRelease repeats this arithmetic, and the two must
    // stay in step.
    PluginWindow->SetBounds(left, PluginWindow->Top(), Width() - 10 - left, PluginWindow->Height());
    // FrameHandler passes this width to H264Configure when it next sets up the decoder.
    RenderAreaWidth = PluginWindow->Width() - 20;
}

// Takes the active chain's plug-ins into the form's own row lists and selects one, which also
// starts its stream. The copying happens under the lock; filling the grid and starting the session
// happen after it is released.
void TFourierPluginForm::UpdatePluginInstanceChange() {
    Grid->SetTopRow(1);
    {
        std::lock_guard guard(RoutedChainLock());
        const auto& all = FourierRoutedChains();
        const int32_t chains = static_cast<int32_t>(all.size());
        // A chain may have been removed since the last call. An active row of 4 with 2 chains left
        // falls back to 1, and so does any row when the list is empty.
        if (GroupsGridActiveRow < 1 || GroupsGridActiveRow > chains) GroupsGridActiveRow = 1;
        const tRoutedChainCopy* chain = chains ? &all[size_t(GroupsGridActiveRow - 1)] : nullptr;
        FRowInstances = chain ? ChainInstances(*chain) : std::vector<TUuid>{};
        FRowTemplates = chain ? ChainTemplates(*chain) : std::vector<TUuid>{};
        ChainLabel->SetCaption(chain ? chain->name : "");
    }
    // Five plug-ins still give 17 rows, so the grid keeps its full height; twenty give 21.
    Grid->SetRowCount(std::max(PluginCount() + 1, PluginGridRows + 1));
    FillGrid();
    if (FRowInstances.empty()) return HandleNoPlugins();
    // The plug-in last opened from the channel, else the first.
    int32_t row = 1;
    // SelectPluginRow stores the choice per logical channel. If the remembered plug-in is not in
    // this chain, no row matches and row 1 is kept.
    if (Channel)
        if (const auto id = TransformData().PluginMap.FindItem(Channel->DataRec.nLogicalChannel))
            for (int32_t i = 0; i < PluginCount(); ++i)
                if (FRowInstances[size_t(i)] == *id) row = i + 1;
    SelectPluginRow(row);
}

// Refreshes names and button states only; the selected row and its stream are left alone.
void TFourierPluginForm::UpdatePluginDetails() {
    FillGrid();
    RefreshStateButtons();
}

void TFourierPluginForm::UpdateRoutedChainChange() {
    // SetGroup either empties the row list or rebuilds it, so the grid is filled from the new list
    // afterwards.
    SetGroup();
    FillGrid();
}

// Refreshes the chain names, then selects the active chain and its plug-ins. With no chains left
// it clears the rows and stops a running stream.
void TFourierPluginForm::SetGroup() {
    std::vector<std::string> names;
    {
        std::lock_guard guard(RoutedChainLock());
        for (const tRoutedChainCopy& c : FourierRoutedChains()) names.push_back(c.name);
    }
    // GroupsGridTouched checks a touched row against this copy, so it must match the names shown
    // in the grid.
    GroupsList = names;
    if (names.empty()) {
        for (int32_t r = 1; r < Grid->RowCount(); ++r) Grid->SetCells(0, r, "");
        Grid->SetTopRow(1);
        FRowInstances.clear();
        HandleNoPlugins();
        ChainLabel->SetCaption("");
        // HandleNoPlugins writes its own status text, so this more exact message has to come after
        // it.
        StatusLabel->SetCaption("No chain for channel");
        StatusLabel->Font().SetColor(PluginRedText);
        return;
    }
    StatusLabel->SetCaption("");
    for (int32_t r = 1; r < GroupsGrid->RowCount(); ++r)
        GroupsGrid->SetCells(0, r, r <= int32_t(names.size()) ? names[size_t(r - 1)] : "");
    SelectChain(GroupsGridActiveRow);
    UpdatePluginInstanceChange();
}

// Tells the link which plug-ins belong to the chosen chain. The ids are copied first, so the link
// is called without the lock held. A row outside the list changes nothing.
void TFourierPluginForm::SelectChain(int32_t Row) {
    std::vector<TUuid> ids;
    {
        std::lock_guard guard(RoutedChainLock());
        const auto& all = FourierRoutedChains();
        if (Row < 1 || Row > int32_t(all.size())) return;
        ids = ChainInstances(all[size_t(Row - 1)]);
    }
    GroupsGridActiveRow = Row;
    FourierSelectPluginInstance(ids.data(), static_cast<int32_t>(ids.size()), 0);
    GroupsGrid->Invalidate();
}

void TFourierPluginForm::GroupsGridTouched(int32_t X, int32_t Y) {
    Action = 0;
    const int32_t header = GroupsGrid->RowHeights(0);
    if (Y < header) return;
    // Converts the touch position to a row, counting from the first visible one. With TopRow at 1,
    // a touch one full row height below the header gives 1 + 1 = row 2.
    const int32_t row = (Y - header) / RowHeight + GroupsGrid->TopRow();
    if (row < 1 || row > int32_t(GroupsList.size())) return;
    SelectChain(row);
    SetGroup();
    FillGrid();
    (void)X;
}

// With Request set, it drops the known details, the selection and the video, and asks the link for
// the chain's plug-ins again. Without it, only the chain label and the grid's size are brought up
// to date. In both cases a missing chain ends in the empty state.
void TFourierPluginForm::RefreshPluginInstances(bool Request) {
    std::vector<TUuid> ids;
    std::string name;
    bool chains = false;
    {
        std::lock_guard guard(RoutedChainLock());
        const auto& all = FourierRoutedChains();
        chains = !all.empty();
        if (chains) {
            // The active row may point past the end of a shortened list. With 2 chains, row 5 is
            // clamped to 2, which is index 1.
            const size_t at = size_t(std::clamp<int32_t>(GroupsGridActiveRow, 1, int32_t(all.size())) - 1);
            ids = ChainInstances(all[at]);
            name = all[at].name;
        }
    }
    if (Request) {
        for (int32_t r = 1; r < Grid->RowCount(); ++r) Grid->SetCells(0, r, "");
        {
            std::lock_guard guard(RoutedChainLock());
            FourierPluginDetails().clear();
        }
        ActiveRow = 0;
        CurrentPluginId = {};
        ClearFourierVideoData();
        // Must follow ClearFourierVideoData so that the message stands over the blank picture. If
        // no chain is left, the call with 0 further down empties the text again.
        DisplayTeleporterStatus(8);
        if (chains) FourierSelectPluginInstance(ids.data(), static_cast<int32_t>(ids.size()), 1);
    } else {
        ChainLabel->SetCaption(name);
    }
    if (!chains) {
        Grid->SetRowCount(PluginGridRows + 1);
        StatusLabel->SetCaption("No chain for channel");
        StatusLabel->Font().SetColor(PluginRedText);
        SetTitle("Transform Plugins");
        ChainLabel->SetCaption("");
        TouchTurnAvailableLabel->SetCaption("");
        CurrentPluginId = {};
        DisplayTeleporterStatus(0);
    } else {
        Grid->SetRowCount(std::max(int32_t(ids.size()) + 1, PluginGridRows + 1));
    }
    Grid->SetTopRow(1);
}

void TFourierPluginForm::OnTouchAndTurnChange(int32_t Value) { FourierSendTouchTurn(Value); }

void TFourierPluginForm::RefreshStateButtons() {
    tPluginDetailCopy d;
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    // Returning here leaves the buttons as they are, so missing details don't look like
    // "everything off".
    if (!t.Loaded || t.Handle == 0 || !CurrentPluginId.IsSet() || !FindFourierPluginDetail(CurrentPluginId, d)) return;
    SmiteButton->SetValue(d.smitted ? 1 : 0);
    BypassButton->SetValue(d.bypass ? 1 : 0);
    RecallSafeButton->SetValue(d.recallSafe ? 1 : 0);
    SideChainLabel->SetVisible(d.sideChainActive);
    SideChainActiveLabel->SetVisible(d.sideChainActive);
    // The detail records a disconnection while the button shows a connection, so the value is
    // inverted: not disconnected lights the button.
    TempoConnectButton->SetValue(d.tempoDisconnected ? 0 : 1);
}

// Works out the new setting from the stored details, not from the button's own position. A plug-in
// recorded as bypassed gets 0 whatever the button shows, and the button is set from the details
// again in RefreshStateButtons.
void TFourierPluginForm::StateButtonChange(TObject* Sender) {
    tPluginDetailCopy d;
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!t.Loaded || t.Handle == 0 || !CurrentPluginId.IsSet() || !FindFourierPluginDetail(CurrentPluginId, d)) {
        // With no plug-in to act on, the latching button is put back up; otherwise it would show a
        // state that nothing has.
        b->SetValue(0);
        return;
    }
    // Looks up the template at the same index as the selected instance. If the instance has left
    // the row list, the id keeps its default value.
    TUuid templ;
    for (size_t i = 0; i < FRowInstances.size(); ++i)
        if (FRowInstances[i] == CurrentPluginId && i < FRowTemplates.size()) templ = FRowTemplates[i];
    if (b == RecallSafeButton) FourierSetRecallSafe(CurrentPluginId, d.recallSafe ? 0 : 1, templ, d.recallSafe ? 0 : 1);
    else if (b == BypassButton) FourierSetBypass(CurrentPluginId, d.bypass ? 0 : 1);
    else if (b == SmiteButton) FourierSetSmite(CurrentPluginId, d.smitted ? 0 : 1);
    else if (b == TempoConnectButton) FourierSetTempoConnect(CurrentPluginId, d.tempoDisconnected ? 0 : 1);
}

void TFourierPluginForm::SelectRow(int32_t /*ACol*/, int32_t ARow) {
    // A touch on a row only issues a command. The selection itself changes in SelectPluginRow,
    // which tPluginFormCalls offers to the commands. Empty rows and the header issue nothing.
    if (ARow >= 1 && ARow <= PluginCount()) CommandList().Execute(FourierPluginSection, 2, 0, ARow, true);
}

// Makes a row active, remembers it for the channel and starts its session. With no plug-ins it
// shows a message and sets ActiveRow to 0, which highlights no plug-in row.
void TFourierPluginForm::SelectPluginRow(int32_t Row) {
    LeaveTouchTurnDisplay();
    if (FRowInstances.empty()) {
        // Separates a chain without plug-ins from having no chain at all, so that the message
        // fits.
        const bool chains = AnyRoutedChain();
        StatusLabel->SetCaption(chains ? "No plugins available for this channel" : "No plugins available");
        StatusLabel->Font().SetColor(PluginRedText);
        ActiveRow = 0;
        return;
    }
    if (Row < 1 || Row > PluginCount()) Row = 1;
    ActiveRow = Row;
    Grid->SetRow(Row);
    // Scrolls only when the row is out of sight, and then tries to place it last. Row 20 with 16
    // visible rows gives 20 - 16 + 1 = 5, so rows 5 to 20 show; row 3 would give a negative number
    // and is held at 1.
    if (Row < Grid->TopRow() || Row >= Grid->TopRow() + PluginGridRows) Grid->SetTopRow(std::max(1, Row - PluginGridRows + 1));
    if (Channel) TransformData().PluginMap.AddOrSetValue(Channel->DataRec.nLogicalChannel, FRowInstances[size_t(Row - 1)]);
    StartSession(Row);
    Grid->Invalidate();
}

// Requests the plug-in's stream and prepares the window for it. Row must lie between 1 and
// PluginCount(), which SelectPluginRow ensures. The video starts later, in NotifyStatusUpdate,
// once the link reports that it is streaming.
void TFourierPluginForm::StartSession(int32_t Row) {
    const TUuid instance = FRowInstances[size_t(Row - 1)];
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    // Without the library the row stays selected, but no session is requested.
    if (!t.Loaded || t.Handle == 0) return;
    TeleporterStatus->SetVisible(false);
    if (FourierLink().TeleporterState != tsTeleporterIdle) CurrentPluginId = {};
    tPluginDetailCopy d;
    const bool known = FindFourierPluginDetail(instance, d);
    SetTitle(known ? "Transform Plugins - " + d.name : "Transform Plugins");
    TouchTurnAvailableLabel->SetCaption(known && d.supportsFindParam ? "" : "Touch Turn Unavailable");
    FourierSetLastMousePosition(0, 0);
    // The id has to be set before RefreshStateButtons, which reads the details of the current
    // plug-in.
    CurrentPluginId = instance;
    // TouchForm reads this copy on a touch to decide whether to select the parameter under the
    // finger as well.
    CurrentPluginSupportsFindParam = known && d.supportsFindParam;
    RefreshStateButtons();
    FourierStartPluginStream(instance);
}

// Brings the window to its empty state. It ends the local video first, then the link's session,
// then blanks the picture.
void TFourierPluginForm::HandleNoPlugins() {
    LeaveTouchTurnDisplay();
    Scroller->SetCurveMax(float(PluginGridRows - 1) + Scroller->CurveMin());
    if (CurrentTeleportStatus == tsTeleporterStreaming) {
        // An exception from the stop is logged and swallowed, so that the remaining cleanup still
        // runs.
        try {
            FourierStopVideo();
        } catch (const std::exception& e) {
            SendDebugText(std::string("HandleNoPlugins: Fourier Exception = ") + e.what());
        }
        CurrentTeleportStatus = tsTeleporterIdle;
    }
    const uint8_t state = FourierLink().TeleporterState;
    // A session that is already stopped or idle needs no stop request.
    if (state != tsTeleporterStopped && state != tsTeleporterIdle) {
        CurrentPluginId = {};
        FourierStopPluginStream(FourierLink().TeleporterSessionId);
    }
    // The blanking runs later from the main thread's queue. It looks the form up again instead of
    // capturing it, because the window may have closed by then.
    MainThreadQueue().Post([] {
        if (TFourierPluginForm* f = FourierPluginForm()) f->DisplayBlank();
    });
    StatusLabel->SetCaption("No plugins available");
    StatusLabel->Font().SetColor(PluginRedText);
    Grid->SetTopRow(1);
    Scroller->SetValue(0);
    ActiveRow = 0;
}

// Status selects one of the fixed messages. Values 2 to 9 show their text, and other values except
// 1 show an empty label. Status 1 means the chain was deleted: it tells the user and closes the
// window, so callers must not use the form afterwards.
void TFourierPluginForm::DisplayTeleporterStatus(int32_t Status) {
    static const char* const texts[] = {"",
                                        "",
                                        "Teleporter session failure. Try selecting plugin again.",
                                        "Duplicate teleporter session exists. Unable to open.",
                                        "Plugin not ready or disabled. Try again when plugin is ready.",
                                        "Plugin is not available. Check transform.client.",
                                        "Plugin reloading.",
                                        "Plugin failed to restart. Check transform.client.",
                                        "Chain has been modified. Please select a plugin.",
                                        "Fourier connection error. Try selecting plugin once connection is back."};
    TeleporterStatus->SetVisible(true);
    if (Status == 1) {
        ShowInformation("Chain " + ChainLabel->Caption() + " has been deleted.", 0);
        Close();
        return;
    }
    TeleporterStatus->SetCaption(Status >= 2 && Status <= 9 ? texts[Status] : "");
}

// ---- Video ----

void TFourierPluginForm::NotifyStatusUpdate() {
    // Two states are compared: the link's TeleporterState and CurrentTeleportStatus, which records
    // whether this form has its video running. Work is done only where they disagree, so repeated
    // reports of the same state start or stop nothing.
    tFourierLinkState& data = FourierLink();
    if (CurrentTeleportStatus == tsTeleporterStreaming && data.TeleporterState == tsTeleporterStopped) {
        FourierStopVideo();
        CurrentTeleportStatus = tsTeleporterStopped;
    }
    if (data.TeleporterState == tsTeleporterStreaming &&
        (CurrentTeleportStatus == tsTeleporterStopped || CurrentTeleportStatus == tsTeleporterIdle)) {
        // Forces FrameHandler to set up the decoder on the first frame, even if the new video has
        // the same size as the last.
        SizeChanged = true;
        // Only the engine's own datagrams are heard.
        FourierVideoSettings().EngineAddress = OptionValues().FourierIPAddress;
        // The engine's address must be in the settings before the receiver starts.
        FourierStartVideo(data.TeleporterSessionId);
        CurrentTeleportStatus = tsTeleporterStreaming;
    }
}

// Centres a picture in the panel. A panel 1000 wide and a picture 600 wide give 499 - 300 + 2 =
// 201; an exact fit gives 2. It takes no lock, since ShowPicture and FrameTask both call it with
// ImageLock held.
void TFourierPluginForm::AdjustRenderImagePosition(int32_t Width, int32_t Height) {
    const int32_t pw = PluginWindow->Width(), ph = PluginWindow->Height();
    const int32_t x = Width == pw ? 2 : PluginHalf(pw - 2) - PluginHalf(Width) + 2;
    const int32_t y = Height == ph ? 2 : PluginHalf(ph - 2) - PluginHalf(Height) + 2;
    FourierRenderImage->SetBounds(x, y, Width, Height);
}

void TFourierPluginForm::ShowPicture(const TBitmap32& Picture, int32_t Width, int32_t Height) {
    std::lock_guard guard(ImageLock);
    FourierRenderImage->SetBounds(1, 1, PluginWindow->Width() - 2, PluginWindow->Height() - 2);
    FourierRenderImage->Picture = Picture;
    AdjustRenderImagePosition(Width, Height);
    // Recording the still picture's size makes a video of another size look new to FrameHandler,
    // which then sets the decoder up again.
    LastVideoWidth = Width;
    LastVideoHeight = Height;
    FourierRenderImage->Invalidate();
}

void TFourierPluginForm::DisplayTransformRocket() {
    ShowPicture(TransformRocket, TransformRocket.Width(), TransformRocket.Height());
}

void TFourierPluginForm::DisplayBlank() {
    TBitmap32 blank(BlankImage.Width() - 2, BlankImage.Height() - 2);
    BlankImage.DrawTo(blank, 0, 0);
    ShowPicture(blank, blank.Width(), blank.Height());
}

void TFourierPluginForm::ClearFourierVideoData() {
    // The stop comes before the blanking, so that new frames don't replace the blank picture.
    // Stopped is one of the two states from which NotifyStatusUpdate can start the video again.
    FourierStopVideo();
    CurrentTeleportStatus = tsTeleporterStopped;
    DisplayBlank();
}

void TFourierPluginForm::FrameHandler(const uint8_t* PayLoad, int32_t Size) {
    // Busy admits one handler at a time, and a frame that arrives meanwhile is dropped. The link
    // state is tested first, so Busy is not claimed for frames that are ignored anyway.
    if (FourierLink().TeleporterState != tsTeleporterStreaming || Busy.exchange(true)) return;
    if (!ClosingForm) {
        // The decoding happens later in a posted task, so the frame needs its own copy. A negative
        // size is treated as empty.
        std::vector<uint8_t> copy(PayLoad, PayLoad + std::max(0, Size));
        const tVideoDimensions v = FourierVideoDimensions();
        // The decoder is set up again when the video's size differs from the last one shown, when
        // a stream has just started, or when the list was collapsed or expanded.
        if (v.Width != LastVideoWidth || v.Height != LastVideoHeight || SizeChanged || CollapseChanged) {
            CollapseChanged = false;
            H264Reset();
            int32_t w = 0, h = 0, bytes = 0;
            // The returned scale is the factor between video and screen; FindPosition divides by
            // it to turn a touch back into video coordinates.
            DisplayScale = H264Configure(v.Width, v.Height, RenderAreaWidth, RenderHeight, w, h, bytes);
            H264Start();
            {
                // FrameTask writes into this buffer under the same lock, so a resize can't move it
                // in the middle of a decode.
                std::lock_guard guard(ImageLock);
                if (bytes > int32_t(BitmapBuffer.size())) BitmapBuffer.resize(size_t(bytes));
            }
            OutWidth = w;
            OutHeight = h;
            // Stays set until FrameTask has placed the image control for the new output size.
            SizeChanged = true;
            LastVideoWidth = v.Width;
            LastVideoHeight = v.Height;
        }
        // The task compares the form with the open window before using it, because the window may
        // close while the task waits in the queue.
        MainThreadQueue().Post([this, copy = std::move(copy)] {
            if (FourierPluginForm() == this) FrameTask(copy);
        });
    }
    Busy = false;
}

// Decodes one frame and shows it. This runs from the main thread's queue, so it may touch the
// controls. A frame that yields no bytes or can't be loaded leaves the previous picture on screen.
void TFourierPluginForm::FrameTask(const std::vector<uint8_t>& PayLoad) {
    if (ClosingForm) return;
    std::lock_guard guard(ImageLock);
    const tVideoDimensions v = FourierVideoDimensions();
    const int32_t n = H264DecodeToBitmap(PayLoad.data(), int32_t(PayLoad.size()), v.Width, v.Height,
                                         BitmapBuffer.data(), int32_t(BitmapBuffer.size()));
    if (n <= 0) return;
    // The buffer is usually larger than one picture, so only the n bytes just written are passed
    // on.
    MemoryStream.assign(BitmapBuffer.begin(), BitmapBuffer.begin() + n);
    // The exchange clears the flag in the same step, so the control is placed once for each
    // request.
    if (SizeChanged.exchange(false)) AdjustRenderImagePosition(OutWidth, OutHeight);
    TBitmap32 picture;
    if (LoadBitmapFromBMPBytes(picture, MemoryStream.data(), MemoryStream.size())) {
        FourierRenderImage->Picture = std::move(picture);
        FourierRenderImage->Invalidate();
    }
}

// Turns a point on the image into video coordinates, rounding toward zero. At a scale of 0.5 the
// point 301 becomes 602; at 1.5 the point 100 becomes 66. Before a scale is known 1 is used, which
// also avoids a division by zero.
TPoint TFourierPluginForm::FindPosition(int32_t X, int32_t Y) const {
    const tVideoDimensions v = FourierVideoDimensions();
    if (v.Width < 0 || v.Height < 0) return {0, 0};
    const float scale = DisplayScale.load() > 0 ? DisplayScale.load() : 1.0f;
    return {static_cast<int32_t>(std::trunc(float(X) / scale)), static_cast<int32_t>(std::trunc(float(Y) / scale))};
}

namespace {
uint8_t PluginButtonOf(TMouseButton B) { return B == mbLeft ? 0 : B == mbMiddle ? 1 : 2; }
} // namespace

void TFourierPluginForm::OnImageMouseDown(TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (FourierLink().TeleporterState != tsTeleporterStreaming) return;
    const TPoint p = FindPosition(X, Y);
    // A press at zero or below is not sent. FindPosition also returns (0, 0) while the video's
    // size is negative, so that case is caught here as well.
    if (p.X <= 0 || p.Y <= 0) return;
    FourierSendMouseButton(PluginStreamIndex(), PluginButtonOf(Button), 1, p.X, p.Y);
}

void TFourierPluginForm::OnImageMouseMove(TObject*, TShiftState, int32_t X, int32_t Y) {
    if (FourierLink().TeleporterState != tsTeleporterStreaming) return;
    const TPoint p = FindPosition(X, Y);
    FourierSendMouseMove(PluginStreamIndex(), p.X, p.Y);
}

void TFourierPluginForm::OnImageMouseUp(TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (FourierLink().TeleporterState != tsTeleporterStreaming) return;
    const TPoint p = FindPosition(X, Y);
    // Unlike the press, the release is sent without checking the position, so a button pressed
    // inside the picture does not stay down when let go at its edge.
    FourierSendMouseButton(PluginStreamIndex(), PluginButtonOf(Button), 0, p.X, p.Y);
}

bool TFourierPluginForm::InPicture(int32_t X, int32_t Y) const {
    // Tests the whole panel in form coordinates, not just the picture inside it. The right and
    // bottom edges are outside.
    const TRect b = PluginWindow->BoundsRect();
    return X >= b.Left && X < b.Right && Y >= b.Top && Y < b.Bottom;
}

// Turns touches on the panel into mouse events for the plug-in. A touch that starts there is
// followed until its release, and slides count only while they stay on the panel.
void TFourierPluginForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The inherited handler may lead to this form being freed. The token is taken beforehand, so
    // its expiry can be seen without touching the form.
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::TouchForm(State, X, Y);
    if (!alive.lock()) return;
    const bool streaming = FourierLink().TeleporterState == tsTeleporterStreaming;
    // With the panel at 400 and the image at 201 inside it, a touch at X = 801 is 200 on the
    // image, and 400 in the video at a scale of 0.5.
    const TPoint p = FindPosition(X - PluginWindow->Left() - FourierRenderImage->Left(),
                                  Y - PluginWindow->Top() - FourierRenderImage->Top());
    const bool onPicture = InPicture(X, Y);
    if (State == tsTouch && onPicture) {
        // Set even when nothing is streaming, so that the matching release finds it and clears it.
        PictureTouchMoving = true;
        if (!streaming) return;
        // The pointer is moved to the spot before the button goes down there.
        FourierSendMouseMove(PluginStreamIndex(), p.X, p.Y);
        if (p.X > 0 && p.Y > 0) FourierSendMouseButton(PluginStreamIndex(), 0, 1, p.X, p.Y);
        if (CurrentPluginSupportsFindParam && p.X > 0 && p.Y > 0)
            FourierSelectParameter(p.X, p.Y, PluginStreamIndex(), CurrentPluginId);
    } else if (State == tsSlide && PictureTouchMoving && onPicture) {
        if (streaming) FourierSendMouseMove(PluginStreamIndex(), p.X, p.Y);
    } else if (State == tsRelease && PictureTouchMoving) {
        PictureTouchMoving = false;
        if (!streaming) return;
        // A finger lifted outside the panel still has to let the plug-in's button go, so the
        // release is then sent at (0, 0).
        if (onPicture) FourierSendMouseButton(PluginStreamIndex(), 0, 0, p.X, p.Y);
        else FourierSendMouseButton(PluginStreamIndex(), 0, 0, 0, 0);
    }
}

void TFourierPluginForm::CollapseButtonRelease(TObject*) {
    // Switches between the two grid widths and gives the difference to the plug-in panel.
    Collapsed = !Collapsed;
    const int32_t grid = Collapsed ? SmallGrid : LargeGrid;
    const int32_t scroll = Scroller->Visible() ? Scroller->Width() : 0;
    Grid->SetWidth(grid);
    Grid->SetColWidths(0, grid - 4);
    CollapseButton->SetWidth(grid + (Scroller->Visible() ? scroll + 5 : 0));
    CollapseButton->SetCaption(Collapsed ? "Expand" : "Collapse");
    Scroller->SetLeft(Grid->Left() + grid);
    const int32_t left = Grid->Left() + grid + scroll + 10;
    PluginWindow->SetBounds(left, PluginWindow->Top(), Width() - 10 - left, PluginWindow->Height());
    RenderAreaWidth = PluginWindow->Width() - 20;
    // Makes the next frame set the decoder up for the new RenderAreaWidth; until then the picture
    // keeps its old size.
    CollapseChanged = true;
}

// Shortens a name until it fits Room with dots. With 10 pixels per character and Room 60,
// "Equaliser" first exceeds the room at k = 7; three characters make way for the dots and two more
// are dropped, which leaves "Eq...". A flagged row already counts 60 as too wide, so k is 6 and
// "E..." remains.
std::string FourierTruncatedName(const std::string& Name, int32_t Room, bool Flagged,
                                 const std::function<int32_t(const std::string&)>& TextWidth) {
    auto over = [&](int32_t W) { return Flagged ? W >= Room : W > Room; };
    // A name that fits is returned unchanged.
    if (!over(TextWidth(Name))) return Name;
    size_t k = 1;
    while (k < Name.size() && !over(TextWidth(Name.substr(0, k)))) ++k;
    // Room for the dots: the last characters before the cut, up to three of them.
    const int32_t dots = TextWidth("...");
    int32_t taken = 0;
    size_t n = 0;
    // Counts back from the cut until the removed characters are as wide as the dots. The index is
    // unsigned, so the loop has to end at 1 and must not go below zero.
    for (size_t i = k - 1; i >= 1 && n < 3 && taken < dots; --i, ++n) taken += TextWidth(Name.substr(i - 1, 1));
    // If fewer characters are left than must be removed, the result is the dots alone.
    const size_t keep = k >= 2 + n ? k - 2 - n : 0;
    return Name.substr(0, keep) + "...";
}

void TFourierPluginForm::PluginGridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& c = Grid->Canvas();
    c.Brush.Color = ARow == 0 || (ARow == ActiveRow && ARow > 0) ? PluginActiveRowColour : PluginCellColour;
    c.FillRect(Rect);
    c.Font.SetColor(PluginWhiteText);
    c.Font.SetStyle(c.Font.Style() | fsBold);
    tPluginDetailCopy d;
    const bool known = ARow >= 1 && ARow <= PluginCount() && FindFourierPluginDetail(FRowInstances[size_t(ARow - 1)], d);
    // The header and rows without details show the cell's text, which FillGrid leaves empty for
    // unknown plug-ins.
    if (!known) {
        c.TextOut(Rect.Left + 4, Rect.Top + (ARow == 0 ? 3 : 7), Grid->Cells(ACol, ARow));
        return;
    }
    // Status 3 with no other mark is the plain case, where the name may use the full width. Any
    // flagged row reserves 28 pixels on the right for the icon.
    const bool flagged = d.pluginStatus != 3 || d.smitted || d.bypass || d.recallSafe || d.sideChainActive;
    const int32_t room = Grid->Width() - 4 - (flagged ? 28 : 0);
    c.TextOut(Rect.Left + 4, Rect.Top + 7,
              FourierTruncatedName(d.name, room, flagged, [&c](const std::string& T) { return c.TextWidth(T); }));
    // One full-size icon is shown, and the order of the tests is its priority: a plug-in both
    // smitted and bypassed shows Smited.
    const TBitmap32* icon = d.smitted ? &Smited
                            : d.pluginStatus == 4 ? &NotReady
                            : d.bypass ? &ByPassed
                            : d.pluginStatus == 5 ? &NotAvailable
                            : d.pluginStatus == 6 ? &RestartingAfterFailure
                            : d.pluginStatus == 7 ? &FailedToStart
                            : d.sideChainActive ? &SideChain
                            : d.recallSafe ? &RecallSafe
                                           : nullptr;
    // A status outside 3 to 7 with no other mark counts as flagged but has no icon, so just the
    // shortened name is drawn.
    if (!icon) return;
    const int32_t x = Rect.Left + std::max(1, Grid->Width() - 25);
    // Centres the 18-pixel icon vertically: a row 30 high puts it 6 below the top.
    const int32_t y = Rect.Top + (Rect.Bottom - Rect.Top - 18) / 2;
    if (flagged) c.TextOut(x - 2, y, "   ");
    c.Draw(x, y, *icon);
    // When a more important icon has taken the place, recall safe is shown as the small shield at
    // the upper right.
    if (d.recallSafe && icon != &RecallSafe) c.Draw(x + 13, y - 7, MiniRecallSafe);
}

// Takes the form apart in an order that keeps the video side off freed data: refuse new work,
// detach the callback, stop the video, wait for a running handler, then clear the buffers.
void TFourierPluginForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Set first, so that a handler or a queued task that still gets through returns without
    // touching the decoder or the buffers.
    ClosingForm = true;
    LeaveTouchTurnDisplay();
    // Only a settings window owned by this form is closed; one opened from elsewhere stays.
    if (TFourierSettingsForm* settings = FourierSettingsForm(); settings && settings->Owner() == this) settings->Close();
    if (PluginFormInstance() == this) PluginFormInstance() = nullptr;
    SetFourierFrameReadyProc(nullptr);
    if (CurrentTeleportStatus == tsTeleporterStreaming) {
        // A failing stop is logged and must not break off the close, since the buffers and the
        // session still have to be dealt with.
        try {
            FourierStopVideo();
        } catch (const std::exception& e) {
            SendDebugText(std::string("FormClose: Fourier Exception = ") + e.what());
        }
        CurrentTeleportStatus = tsTeleporterIdle;
    }
    if (FourierLink().TeleporterState != tsTeleporterIdle) {
        CurrentPluginId = {};
        FourierStopPluginStream(FourierLink().TeleporterSessionId);
    }
    // The process thread is joined by the stop; a handler still running holds Busy.
    while (Busy.load()) std::this_thread::yield();
    {
        std::lock_guard guard(ImageLock);
        BitmapBuffer.clear();
        MemoryStream.clear();
    }
    // FrameHandler configures the decoder while it holds Busy, so the reset has to wait until Busy
    // has been released.
    H264Reset();
    TListForm::FormClose(Sender, Action);
    // Action here is the parameter, which hides the member of the same name. It is set after the
    // inherited call so that the form is freed whatever that call chose.
    Action = caFree;
}

// ---- The commands' calls ----

namespace {

// Lets the commands reach the window without knowing its class. The window is looked up anew on
// each call, and calls that need one do nothing while it is closed.
class tPluginFormCalls : public tFourierPluginFormCalls {
public:
    bool IntegrationEnabled() override { return OptionValues().FourierEnabled; }
    bool PluginWindowOpen() override { return PluginFormInstance() != nullptr; }
    uint16_t PluginWindowChannel() override { return PluginFormInstance() ? PluginFormInstance()->SoloedChannelOpened : 0; }
    void OpenPluginWindow(uint16_t ChannelID, int32_t Value) override {
        TFourierPluginForm* f = PluginFormInstance();
        if (!f) f = CreateForm<TFourierPluginForm>(MainUnit().MainForm);
        // Channel 0 stands for the channel the form was last opened with, so its stored id and
        // packed value are used again.
        if (ChannelID == 0) {
            ChannelID = f->SoloedChannelOpened;
            Value = f->OpenedValue;
        }
        // The channel is set before the form is shown, so it appears with its names and rows
        // already in place.
        f->SetChannelType(ChannelID, Value);
        ShowMasterScreen();
        f->Show();
        f->BringToFront();
    }
    void ClosePluginWindow() override {
        if (TFourierPluginForm* f = PluginFormInstance()) f->Close();
    }
    void RefreshSettingsAudioList() override {
        if (TFourierSettingsForm* s = FourierSettingsForm()) s->RefreshAudioList();
    }
    void PressSelectedScreenButton() override {
        // The surface screen whose channel view is up, if any.
        const int32_t n = SurfaceAssignerState().MasterVisible ? -1 : ScreenSwitchState().ShownSurface;
        // With the master visible n is -1, and a number beyond the configured surfaces is refused
        // too, so no button is pressed in either case.
        if (n < 1 || n > Globals().SurfaceCount) return;
        if (const TSurfaceForm* s = SurfaceFormOf(n)) SwitchScreenFromSurface(n, s->ScreenAssignButton);
    }
    void SelectPluginRow(int32_t Row) override {
        if (TFourierPluginForm* f = PluginFormInstance()) f->SelectPluginRow(Row);
    }
    void ShowPluginInformation(const std::string& Text) override { ShowInformation(Text, 0); }
    void RoutedChainsChanged() override {
        if (TFourierPluginForm* f = PluginFormInstance()) f->UpdateRoutedChainChange();
    }
    void PluginDetailsChanged() override {
        if (TFourierPluginForm* f = PluginFormInstance()) f->UpdatePluginDetails();
    }
    void PluginInstancesChanged() override {
        if (TFourierPluginForm* f = PluginFormInstance()) f->UpdatePluginInstanceChange();
    }
    void RefreshPluginInstances(bool Request) override {
        if (TFourierPluginForm* f = PluginFormInstance()) f->RefreshPluginInstances(Request);
    }
    void TeleporterChanged(int32_t Status) override {
        TFourierPluginForm* f = PluginFormInstance();
        if (!f) return;
        // The video is brought in line with the link before the message appears. Status 0 leaves
        // the present text alone. Status 1 closes the form, so nothing may use f after the second
        // call.
        f->NotifyStatusUpdate();
        if (Status != 0) f->DisplayTeleporterStatus(Status);
    }
};

} // namespace

// Connects this window to the commands and to the link, and has to run before either can reach it.
// The static object lives until the program ends, so the registered pointer stays valid; the hooks
// are plain functions and can be set with no window open.
void RegisterFourierPluginFormCalls() {
    static tPluginFormCalls calls;
    tUpward<tFourierPluginFormCalls>::Register(&calls);
    tFourierWindowHooks& hooks = FourierWindowHooks();
    hooks.NetworkState = &PluginNetworkLamp;
    hooks.RendererState = &PluginRendererLamp;
    hooks.NetworkLost = &PluginNetworkLost;
}

} // namespace zx
