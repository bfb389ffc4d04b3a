// The macro editor window: its controls, their layout per console model, the page control with
// its drawn tabs, loading a macro and choosing the row and cell being edited.
#include "macros/forms/MacroEditor.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <set>
#include <optional>
#include <system_error>
#include <string>

#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Layout.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "links/LocalIOInterface.h"
#include "snapshots/BridgeCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SpillSets.h"
#include "ui/KeyPad.h"
#include "ui/TouchTurnerCalls.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "macros/MacroCommands.h"
#include "macros/MacroFormCalls.h"
#include "modules/ModuleTypes.h"
#include "macros/forms/MacrosForm.h"
#include "platform/UnitState.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "snapshots/forms/SnapshotOverviewForm.h"
#include "session/forms/MainUnit.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/MacroLabelText.h"
#include "foundation/LCDPalette.h"
#include "foundation/LinkCalls.h"
#include "macros/MacroSurfaceCalls.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/WarningForms.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "ui/TouchFram.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {
// A condition on a level (a meter point or the fader) has a value in dB.
bool IsLevelParameter(uint8_t P) { return P == 32 || P == 33 || P == 48 || P == 64; }

constexpr int32_t EditorWidth = 1000, EditorHeight = 760;
constexpr int32_t EdRowHeight = 22, CatalogueRows = 22, EdHeaderHeight = 16, MainRows = 10;
constexpr int32_t MainColWidths[5] = {170, 40, 38, 130, 99};
constexpr int32_t CatalogueTop = 96, EdGridLeft = 386, PagesTop = 384, PagesWidth = 608, PagesHeight = 372;
constexpr int32_t KeyFrame = 52, KeyColumnGap = 25, KeyPitch = 54, KeysLeft = 250, KeysTop = 36;
constexpr int32_t BankLeft = 40, BankTop = 40, BankWidth = 64, BankHeight = 26, BankPitch = 32;
constexpr int32_t ColourColumn = 400, ActionColumn = 500;
// Snapshot command "Macro Index": a snapshot's link to the macro it fires.
constexpr uint16_t SnapshotSection = 1800, SnapshotMacroIndexSubID = 194;
constexpr uint16_t OSCCommandID = 1090;
// The external page's number rows: the source number in the middle, the MIDI channel row at
// the right (its home), moved into the ON/OFF buttons' place when a program change shows it.
constexpr int32_t ExtSourceCaptionLeft = 283, ExtMIDICaptionLeft = 488, ExtMIDIButtonsLeft = 503,
                  ExtMIDILabelLeft = 511, ExtMIDIIndicatorLeft = 505, ExtActionLeft = 400;

TMacroEditorForm*& OpenMacroEditorForm() {
    static TMacroEditorForm* p = nullptr;
    return p;
}
[[maybe_unused]] const bool MacroEditorResetRegistered =
    RegisterUnitReset("MacroEditor", [] { OpenMacroEditorForm() = nullptr; });

bool IsControllerGroup(uint16_t Group) { return Group >= 1 && Group <= 24; }

// A registry command's ID and SubID as a macro row stores them.
uint16_t RowCommandID(const tMacroCommandRec& C) { return C.ControlID().IDhi(); }
uint16_t RowCommandSubID(const tMacroCommandRec& C) { return C.ControlID().IDlo(); }

std::string EdSwitchText(int32_t Value) {
    switch (Value) {
        case -1: return "toggle";
        case 0: return "off";
        case 1: return "on";
        default: return {};
    }
}

// A float in the shortest text that reads back as it.
std::string EdFloatText(float Value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return std::string(buffer, r.ptr);
}

// A white tick on transparent, for the tab of the assigned trigger's page.
TGlyphStrip EdTickGlyph() {
    constexpr int32_t w = 16, h = 14;
    auto g = std::make_shared<TBitmap32>(w, h);
    g->Clear(clTransparent32);
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t t = 0; t < 2; ++t) g->SetPixel(2 + i, 7 + i + t, clWhite32);
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t t = 0; t < 2; ++t) g->SetPixel(6 + i, 11 - i + t, clWhite32);
    g->DrawMode = dmBlend;
    return g;
}

TLabel* EdText(TForm* Owner, TWinControl* Parent, const std::string& Caption, int32_t Left, int32_t Top) {
    auto* l = Make<TLabel>(Owner);
    l->SetParent(Parent);
    l->SetCaption(Caption);
    l->SetLeft(Left);
    l->SetTop(Top);
    return l;
}

template <class T>
T* EdMakeIn(TForm* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption, int32_t Left,
          int32_t Top, int32_t Width, int32_t Height) {
    auto* c = Make<T>(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(Left, Top, Width, Height);
    c->SetCaption(Caption);
    return c;
}

tPXButton32* EdButton(TForm* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption,
                      int32_t Left, int32_t Top, int32_t Width, int32_t Height, bool Latching = true) {
    auto* b = EdMakeIn<tPXButton32>(Owner, Parent, Name, Caption, Left, Top, Width, Height);
    b->SetLatching(Latching);
    return b;
}

TStringGrid* CatalogueGrid(TForm* Owner, const std::string& Name, int32_t Left, int32_t Width, int32_t Rows) {
    auto* g = Make<TStringGrid>(Owner);
    g->SetName(Name);
    g->SetParent(Owner);
    g->SetColCount(1);
    g->SetRowCount(Rows);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetGridLineWidth(0);
    g->SetDefaultRowHeight(EdRowHeight);
    g->SetColWidths(0, Width);
    g->SetOptions(goRowSelect);
    g->SetColor(0x7C7C7C);
    g->SetBounds(Left, CatalogueTop, Width + 2, Rows * EdRowHeight + 2);
    return g;
}

} // namespace

// ---- Tab sheets and the page control ----

macroeditor::TTabsheet::TTabsheet(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    TPanel::SetColor(clBtnFace);
}

void macroeditor::TTabsheet::SetColor(uint32_t Value) {
    if (Value == Color()) return;
    TPanel::SetColor(SheetColour);
    Invalidate();
}

macroeditor::TPageControl::TPageControl(TComponent* AOwner) : TPanel(AOwner) {
    BevelOuter = bvNone;
    TPanel::SetColor(clBtnFace);
}

void macroeditor::TPageControl::SetColor(uint32_t Value) {
    if (Value == Color()) return;
    TPanel::SetColor(BarColour);
    Invalidate();
}

macroeditor::TTabsheet* macroeditor::TPageControl::AddPage(const std::string& Name, const std::string& Caption) {
    auto* sheet = Make<macroeditor::TTabsheet>(Owner());
    sheet->SetName(Name);
    sheet->SetParent(this);
    sheet->Hint = Caption;
    sheet->SetBoundsRect(SheetRect());
    sheet->SetVisible(Pages.empty());
    if (Pages.empty()) FActive = 0;
    Pages.push_back(sheet);
    return sheet;
}

TRect macroeditor::TPageControl::TabRect(int32_t Index) const {
    const int32_t n = std::max<int32_t>(1, int32_t(Pages.size()));
    const int32_t w = std::min(120, Width() / n);
    return {Index * w, 0, Index * w + w - 2, TabHeight};
}

TRect macroeditor::TPageControl::SheetRect() const { return {0, TabHeight, Width(), Height()}; }

void macroeditor::TPageControl::SetActivePageIndex(int32_t Index) {
    if (Index < 0 || Index >= int32_t(Pages.size())) return;
    FActive = Index;
    for (size_t i = 0; i < Pages.size(); ++i) Pages[i]->SetVisible(int32_t(i) == Index);
    Invalidate();
}

void macroeditor::TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TPanel::MouseDown(Button, Shift, X, Y);
    for (int32_t i = 0; i < int32_t(Pages.size()); ++i)
        if (TabRect(i).Contains({X, Y})) {
            const bool changed = i != FActive;
            SetActivePageIndex(i);
            if (changed && OnChange) OnChange(this);
            return;
        }
}

void macroeditor::TPageControl::DoEnter() {
    TPanel::DoEnter();
    if (OnFocused) OnFocused(this);
}

void macroeditor::TPageControl::Resize() {
    TPanel::Resize();
    for (macroeditor::TTabsheet* s : Pages) s->SetBoundsRect(SheetRect());
}

void macroeditor::TPageControl::PaintWindow(TCanvas& Canvas) {
    TPanel::PaintWindow(Canvas);
    for (int32_t i = 0; i < int32_t(Pages.size()); ++i) DrawTab(Canvas, i, TabRect(i), i == FActive);
}

void macroeditor::TPageControl::DrawTab(TCanvas& Canvas, int32_t Index, const TRect& Rect, bool Active) {
    Canvas.Brush.Color = clBlack;
    Canvas.FillRect(Rect);
    const std::string caption = TTouchForm::StripSpaces(Pages[size_t(Index)]->Hint);
    Canvas.Font.Assign(Font());
    Canvas.Font.SetColor(clWhite);
    Canvas.Font.SetStyle(Active ? TFontStyles(fsBold | fsItalic) : TFontStyles(0));
    const int32_t tw = Canvas.TextWidth(caption), th = Canvas.TextHeight(caption);
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(Rect.Left + (Rect.Width() - tw) / 2, Rect.Top + (Rect.Height() - th) / 2, caption);
    Canvas.Brush.Style = bsSolid;
    if (TickPicture && TabTicked && TabTicked(Index))
        Canvas.Draw(Rect.Right - TickPicture->Width() + 5, Rect.Top + 1, *TickPicture);
    if (Active) {
        Canvas.Brush.Color = ActiveBarColour;
        Canvas.FillRect({Rect.Left, Rect.Bottom - 4, Rect.Right, Rect.Bottom});
    }
}

// ---- The form ----

TMacroEditorForm* MacroEditorForm() { return OpenMacroEditorForm(); }

TMacroEditorForm* ShowMacroEditorForm() {
    TMacroEditorForm*& form = OpenMacroEditorForm();
    if (!form) {
        form = CreateForm<TMacroEditorForm>(MainUnit().MainForm);
        form->Show();
    }
    form->BringToFront();
    return form;
}

TPanel* TMacroEditorForm::SheetPanel(macroeditor::TTabsheet* Sheet, const std::string& Name) {
    auto* p = Make<TPanel>(this);
    p->SetName(Name);
    p->SetParent(Sheet);
    p->BevelOuter = bvNone;
    p->SetBounds(0, 0, Sheet->Width(), Sheet->Height());
    p->SetColor(0x3A3A3A);
    return p;
}

TMacroEditorForm::TMacroEditorForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("MacroEditorForm");
    SetBounds(0, 0, EditorWidth, EditorHeight);

    // The command rows.
    Grid->SetColCount(5);
    Grid->SetRowCount(MainRows + 1);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(EdRowHeight);
    int32_t width = 0;
    for (int32_t c = 0; c < 5; ++c) {
        Grid->SetColWidths(c, MainColWidths[c]);
        width += MainColWidths[c];
    }
    Grid->SetRowHeights(0, EdHeaderHeight);
    Grid->Anchors = akLeft | akTop;
    Grid->SetBounds(EdGridLeft, CatalogueTop, width + 2, EdHeaderHeight + MainRows * EdRowHeight + 2);
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { GridSelectCell(S, C, R, Can); };
    Grid->OnExit = [this](TObject* S) { GridExit(S); };
    Scroller->Anchors = akLeft | akTop;
    Scroller->SetBounds(Grid->Left() + Grid->Width(), CatalogueTop, 22, Grid->Height());
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    RecallButton = EdButton(this, this, "RecallButton", "fire macro", 8, 36, 100, 40, false);
    EdText(this, this, "macro name", 120, 36);
    MacroNameLabel = MakeControl<tPXLabel32>(this, "MacroNameLabel", "", 120, 52, 240, 24);
    MacroNameLabel->SetEditable(true);
    MacroNameLabel->MaxLength = int32_t(MacroNameLength);
    MacroNameLabel->OnChange = [this](TObject* S) { MacroNameLabelChange(S); };
    MacroAssignedToLabel = MakeControl<tPXLabel32>(this, "MacroAssignedToLabel", "Assigned to:", 380, 40, 400, 34);

    // The catalogue on the left.
    LeftBevel = MakeControl<tPXBevel32>(this, "LeftBevel", "", 2, CatalogueTop - 20, 380, CatalogueRows * EdRowHeight + 46);
    LeftBevel->SetColor(0x7C7C7C);
    EdText(this, this, "command types", 6, CatalogueTop - 16);
    CommandGrid = CatalogueGrid(this, "CommandGrid", 4, 140, CatalogueRows);
    CommandScroller = MakeControl<tVScroller32>(this, "CommandScroller", "", 146, CatalogueTop, 20,
                                                CommandGrid->Height());
    CommandScroller->SetPageSize(CatalogueRows);
    EdText(this, this, "commands", 172, CatalogueTop - 16);
    CommandFilterLabel = MakeControl<tPXLabel32>(this, "CommandFilterLabel", "", 240, CatalogueTop - 19, 116, 18);
    CommandFilterLabel->SetEditable(true);
    CommandFilterLabel->OnChange = [this](TObject* S) { CommandFilterLabelChange(S); };
    SubCommandGrid = CatalogueGrid(this, "SubCommandGrid", 170, 186, CatalogueRows);
    SubCommandScroller = MakeControl<tVScroller32>(this, "SubCommandScroller", "", 358, CatalogueTop, 20,
                                                   SubCommandGrid->Height());
    SubCommandScroller->SetPageSize(CatalogueRows);
    EdText(this, this, "* commands can only be captured", 6, CatalogueTop + CatalogueRows * EdRowHeight + 8);

    // Row editing on the right.
    const int32_t toolsLeft = Scroller->Left() + Scroller->Width() + 6;
    CaptureButton = EdButton(this, this, "CaptureButton", "capture", toolsLeft, CatalogueTop, 88, 34);
    InsertButton = EdButton(this, this, "InsertButton", "insert", toolsLeft, CatalogueTop + 38, 88, 34, false);
    InsertButton->OnChange = [this](TObject* S) { InsertButtonChange(S); };
    RemoveButton = EdButton(this, this, "RemoveButton", "remove", toolsLeft, CatalogueTop + 76, 88, 34, false);
    RemoveButton->OnChange = [this](TObject* S) { RemoveButtonChange(S); };
    IncButton = EdButton(this, this, "IncButton", "", toolsLeft, CatalogueTop + 120, 42, 34, false);
    DecButton = EdButton(this, this, "DecButton", "", toolsLeft + 46, CatalogueTop + 120, 42, 34, false);
    ValueLabel = MakeControl<tPXLabel32>(this, "ValueLabel", "   value ", toolsLeft, CatalogueTop + 158, 88, 30);
    ValueLabel->SetEditable(true);
    ValueIndicator = MakeControl<tIndicator32>(this, "ValueIndicator", "", toolsLeft, CatalogueTop + 158, 80, 24);
    EdText(this, this, "use commas to separate lines on button labels", EdGridLeft,
             Grid->Top() + Grid->Height() + 6);
    EdText(this, this, "* means last selected channel of that type", EdGridLeft, Grid->Top() + Grid->Height() + 22);

    // The trigger pages.
    PageControl1 = Make<macroeditor::TPageControl>(this);
    PageControl1->SetName("PageControl1");
    PageControl1->SetParent(this);
    PageControl1->SetBounds(EdGridLeft, PagesTop, PagesWidth, PagesHeight);
    TabSheet1 = PageControl1->AddPage("TabSheet1", "smart keys");
    TabSheet2 = PageControl1->AddPage("TabSheet2", "external");
    TabSheet3 = PageControl1->AddPage("TabSheet3", "snapshots");
    TabSheet4 = PageControl1->AddPage("TabSheet4", "other");
    TabSheet5 = PageControl1->AddPage("TabSheet5", "advanced");
    PageControl1->TabTicked = [this](int32_t Index) {
        return Index == ActivePage && CurrentMacro && CurrentMacro->AssignedType != 0;
    };
    PageControl1->OnFocused = [this](TObject*) { SetAssignment(); };

    // Smart keys.
    SmartKeyPanel = SheetPanel(TabSheet1, "SmartKeyPanel");
    SmartKeysCaption = EdText(this, SmartKeyPanel, "   smart keys   ", KeysLeft, KeysTop - 20);
    BanksCaption = EdText(this, SmartKeyPanel, "banks", BankLeft, 4);
    for (int32_t i = 0; i < BankButtonCount; ++i) {
        const int32_t col = i / 8, row = i % 8;
        tPXButton32* b = EdButton(this, SmartKeyPanel, "MacroButton" + std::to_string(i + 1), "",
                                  BankLeft + col * (BankWidth + 6), BankTop + row * BankPitch, BankWidth, BankHeight);
        b->MessageHeader = uint32_t(i);
        MacroButtons[size_t(i)] = b;
        BankNumberLabels[size_t(i)] = EdText(this, SmartKeyPanel, std::to_string(i + 1), b->Left() + 8, b->Top() + 5);
    }
    for (int32_t i = 0; i < SmartKeyCount; ++i) {
        const int32_t col = (i / 5) % 2, row = i % 5;
        const int32_t left = KeysLeft + col * (KeyFrame + KeyColumnGap), top = KeysTop + row * KeyPitch;
        tPXBevel32* frame = EdMakeIn<tPXBevel32>(this, SmartKeyPanel, "SmartBevel" + std::to_string(i + 1), "", left,
                                               top, KeyFrame, KeyFrame);
        frame->SetColor(0x1E1E1E);
        SmartBevels[size_t(i)] = frame;
        tPXButton32* key = EdButton(this, SmartKeyPanel, "SmartKeyButton" + std::to_string(i + 1), "", left + 3,
                                    top + 3, KeyFrame - 6, KeyFrame - 6);
        key->MessageHeader = uint32_t(i);
        SmartKeyButtonsAll[size_t(i)] = key;
    }
    for (int32_t i = 0; i < ShownSmartKeys; ++i) SmartKeyButtons[size_t(i)] = SmartKeyButtonsAll[size_t(i)];
    ColourCaption = EdText(this, SmartKeyPanel, "colour", ColourColumn, 4);
    ColourLeftButton = EdButton(this, SmartKeyPanel, "ColourLeftButton", "", ColourColumn, 24, 26, 30, false);
    MacroColourButton = EdButton(this, SmartKeyPanel, "MacroColourButton", "", ColourColumn + 28, 24, 40, 30, false);
    ColourRightButton = EdButton(this, SmartKeyPanel, "ColourRightButton", "", ColourColumn + 70, 24, 26, 30, false);
    ActionCaption = EdText(this, SmartKeyPanel, "action", ActionColumn, 4);
    ActionOnButton = EdButton(this, SmartKeyPanel, "ActionOnButton", "ON", ActionColumn, 24, 60, 30);
    ActionOffButton = EdButton(this, SmartKeyPanel, "ActionOffButton", "OFF", ActionColumn, 58, 60, 30);

    // External.
    GPIPanel = SheetPanel(TabSheet2, "GPIPanel");
    GPIMacroButton = EdButton(this, GPIPanel, "GPIMacroButton", "GPI", 20, 20, 90, 34);
    OSCMacroButton = EdButton(this, GPIPanel, "OSCMacroButton", "OSC", 20, 58, 90, 34);
    MIDIMacroButton = EdButton(this, GPIPanel, "MIDIMacroButton", "MIDI PC", 20, 96, 90, 34);
    SoundDevicesMacroButton = EdButton(this, GPIPanel, "SoundDevicesMacroButton", "      Zurozu", 20, 134, 90, 34);
    ExternalValueLabel = EdText(this, GPIPanel, "GPI", ExtSourceCaptionLeft, 20);
    GPIIncButton = EdButton(this, GPIPanel, "GPIIncButton", "", ExtSourceCaptionLeft - 8, 40, 56, 30, false);
    GPIValueLabel = EdMakeIn<tPXLabel32>(this, GPIPanel, "GPIValueLabel", "", ExtSourceCaptionLeft, 74, 40, 30);
    GPIValueIndicator =
        EdMakeIn<tIndicator32>(this, GPIPanel, "GPIValueIndicator", "", ExtSourceCaptionLeft - 6, 77, 52, 24);
    GPIDecButton = EdButton(this, GPIPanel, "GPIDecButton", "", ExtSourceCaptionLeft - 8, 108, 56, 30, false);
    MIDIChannelCaption = EdText(this, GPIPanel, "MIDI channel", ExtMIDICaptionLeft, 20);
    MidiChanIncButton = EdButton(this, GPIPanel, "MidiChanIncButton", "", ExtMIDIButtonsLeft, 40, 56, 30, false);
    MIDIChannelLabel = EdMakeIn<tPXLabel32>(this, GPIPanel, "MIDIChannelLabel", "1", ExtMIDILabelLeft, 74, 40, 30);
    MIDIChannelIndicator =
        EdMakeIn<tIndicator32>(this, GPIPanel, "MIDIChannelIndicator", "", ExtMIDIIndicatorLeft, 77, 52, 24);
    MidiChanDecButton = EdButton(this, GPIPanel, "MidiChanDecButton", "", ExtMIDIButtonsLeft, 108, 56, 30, false);
    for (TControl* c : std::initializer_list<TControl*>{MIDIChannelCaption, MIDIChannelLabel, MIDIChannelIndicator,
                                                        MidiChanIncButton, MidiChanDecButton})
        c->Hide();
    ExternalActionCaption = EdText(this, GPIPanel, "action", ExtActionLeft, 20);
    ActionOnExternalButton = EdButton(this, GPIPanel, "ActionOnExternalButton", "ON", ExtActionLeft, 40, 60, 30);
    ActionOffExternalButton = EdButton(this, GPIPanel, "ActionOffExternalButton", "OFF", ExtActionLeft, 74, 60, 30);
    MacroAlreadyMappedLabel = EdText(this, GPIPanel, "", 140, 150);
    MacroAlreadyMappedLabel->Hide();
    LastGPIOSCButton = OSCMacroButton;

    // Snapshots.
    SnapshotPanel = SheetPanel(TabSheet3, "SnapshotPanel");
    Snaposhots = EdButton(this, SnapshotPanel, "Snaposhots", "disabled", 10, 10, 100, 30);
    EditSnapshotsList = EdButton(this, SnapshotPanel, "EditSnapshotsList", "edit", 116, 10, 80, 30);
    SnapshotGrid = Make<TStringGrid>(this);
    SnapshotGrid->SetName("SnapshotGrid");
    SnapshotGrid->SetParent(SnapshotPanel);
    SnapshotGrid->SetColCount(5);
    SnapshotGrid->SetRowCount(10);
    SnapshotGrid->SetFixedRows(0);
    SnapshotGrid->SetFixedCols(0);
    SnapshotGrid->SetGridLineWidth(0);
    SnapshotGrid->SetDefaultRowHeight(EdRowHeight);
    SnapshotGrid->SetOptions(0);
    {
        const int32_t widths[5] = {50, 200, 156, 60, 1};
        for (int32_t c = 0; c < 5; ++c) SnapshotGrid->SetColWidths(c, widths[c]);
    }
    SnapshotGrid->SetBounds(10, 46, 50 + 200 + 156 + 60 + 1 + 2, 10 * EdRowHeight + 2);
    SnapshotGridScroller = EdMakeIn<tVScroller32>(this, SnapshotPanel, "SnapshotGridScroller", "",
                                                SnapshotGrid->Left() + SnapshotGrid->Width(), 46, 20,
                                                SnapshotGrid->Height());
    SnapshotGrid->DefaultDrawing = false;
    SnapshotGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState State) {
        SnapshotGridDrawCell(S, C, R, Rect, State);
    };

    // Other.
    OtherPanel = SheetPanel(TabSheet4, "OtherPanel");
    EdText(this, OtherPanel, "Keyboard F Keys:", 20, 16);
    for (int32_t i = 0; i < FKeyCount; ++i) {
        tPXButton32* b = EdButton(this, OtherPanel, "FunctionKeyButton" + std::to_string(i + 1),
                                  "F" + std::to_string(i + 1), 20 + i * 60, 36, 54, 34);
        b->MessageHeader = uint32_t(i);
        FunctionKeyButtons[size_t(i)] = b;
    }
    EdText(this, OtherPanel, "Audio Master:", 20, 90);
    MacroAudioMasterAButton = EdButton(this, OtherPanel, "MacroAudioMasterAButton", "A audio_master", 20, 110, 110, 40);
    MacroAudioMasterBButton = EdButton(this, OtherPanel, "MacroAudioMasterBButton", "B audio_master", 136, 110, 110, 40);
    MacroAudioMasterBButton->MessageHeader = 1;
    EdText(this, OtherPanel, "Snapshots:", 300, 90);
    MacroPrevButton = EdButton(this, OtherPanel, "MacroPrevButton", "     prev  ", 300, 110, 90, 40);
    MacroNextButton = EdButton(this, OtherPanel, "MacroNextButton", "    next  ", 396, 110, 90, 40);
    MacroNextButton->MessageHeader = 1;

    // Advanced: conditions.
    TriggerConditionPanel = SheetPanel(TabSheet5, "TriggerConditionPanel");
    FaderStartsButton = EdButton(this, TriggerConditionPanel, "FaderStartsButton", "disabled", 10, 10, 100, 30);
    TriggerConditionChannelListPanel = EdMakeIn<TPanel>(this, TriggerConditionPanel, "TriggerConditionChannelListPanel",
                                                      "", 10, 46, 330, 250);
    TriggerConditionChannelListPanel->BevelOuter = bvNone;
    TriggerConditionChannelListPanel->SetColor(0x3A3A3A);
    EdText(this, TriggerConditionChannelListPanel, "select channels:", 4, 4);
    AnyFaderStartButton = EdButton(this, TriggerConditionChannelListPanel, "AnyFaderStartButton", "ANY", 4, 22, 60, 28);
    EdText(this, TriggerConditionChannelListPanel, "or", 70, 28);
    AllFaderStartButton = EdButton(this, TriggerConditionChannelListPanel, "AllFaderStartButton", "ALL", 88, 22, 60, 28);
    AllFaderStartButton->MessageHeader = 1;
    AddChannel = EdButton(this, TriggerConditionChannelListPanel, "AddChannel", "ADD", 180, 22, 70, 28, false);
    RemoveChannel = EdButton(this, TriggerConditionChannelListPanel, "RemoveChannel", "REMOVE", 254, 22, 70, 28, false);
    ChannelListGrid = Make<TStringGrid>(this);
    ChannelListGrid->SetName("ChannelListGrid");
    ChannelListGrid->SetParent(TriggerConditionChannelListPanel);
    ChannelListGrid->SetColCount(5);
    ChannelListGrid->SetRowCount(9);
    ChannelListGrid->SetFixedRows(1);
    ChannelListGrid->SetFixedCols(0);
    ChannelListGrid->SetDefaultRowHeight(EdRowHeight);
    ChannelListGrid->SetOptions(goRowSelect);
    {
        // The last, one pixel wide, holds the selection when no row is to show it.
        const int32_t widths[5] = {85, 60, 75, 50, 1};
        for (int32_t c = 0; c < 5; ++c) ChannelListGrid->SetColWidths(c, widths[c]);
    }
    ChannelListGrid->SetBounds(4, 56, 85 + 60 + 75 + 50 + 1 + 5 * ChannelListGrid->GridLineWidth() + 2,
                               9 * EdRowHeight + 2);
    ChannelListScroller = EdMakeIn<tVScroller32>(this, TriggerConditionChannelListPanel, "ChannelListScroller", "",
                                               ChannelListGrid->Left() + ChannelListGrid->Width() + 2,
                                               56, 20, ChannelListGrid->Height());
    TriggerConditionsPanel = EdMakeIn<TPanel>(this, TriggerConditionPanel, "TriggerConditionsPanel", "", 350, 46, 120, 130);
    TriggerConditionsPanel->BevelOuter = bvNone;
    TriggerConditionsPanel->SetColor(0x3A3A3A);
    EdText(this, TriggerConditionsPanel, "state", 4, 4);
    ConditionEqualToButton = EdButton(this, TriggerConditionsPanel, "ConditionEqualToButton", "equal to", 4, 22, 110, 30);
    ConditionEqualToButton->MessageHeader = 60;
    ConditionEqualToButton->Hide();
    ConditionEqualToButton->SetEnabled(false);
    ConditionGreaterThanButton =
        EdButton(this, TriggerConditionsPanel, "ConditionGreaterThanButton", "greater than", 4, 56, 110, 30);
    ConditionGreaterThanButton->MessageHeader = 20;
    ConditionLessThanButton = EdButton(this, TriggerConditionsPanel, "ConditionLessThanButton", "less than", 4, 90, 110, 30);
    ConditionLessThanButton->MessageHeader = 40;
    FaderStartsPanel = EdMakeIn<TPanel>(this, TriggerConditionPanel, "FaderStartsPanel", "", 476, 46, 126, 190);
    FaderStartsPanel->BevelOuter = bvNone;
    FaderStartsPanel->SetColor(0x3A3A3A);
    EdText(this, FaderStartsPanel, "choose a trigger for", 4, 4);
    EdText(this, FaderStartsPanel, "the selected channel", 4, 18);
    ConditionalFaderButton = EdButton(this, FaderStartsPanel, "ConditionalFaderButton", "fader", 4, 38, 100, 34);
    ConditionalMuteButton = EdButton(this, FaderStartsPanel, "ConditionalMuteButton", "mute", 4, 76, 100, 34);
    ConditionalSoloButton = EdButton(this, FaderStartsPanel, "ConditionalSoloButton", "solo", 4, 114, 100, 34);
    ConditionalMeterButton = EdButton(this, FaderStartsPanel, "ConditionalMeterButton", "meter", 4, 152, 100, 34);
    ConditionsIncButton = EdButton(this, TriggerConditionPanel, "ConditionsIncButton", "", 350, 190, 40, 30, false);
    ConditionsDecButton = EdButton(this, TriggerConditionPanel, "ConditionsDecButton", "       value ", 394, 190, 40, 30,
                                   false);
    ConditionValueLabel = EdMakeIn<tPXLabel32>(this, TriggerConditionPanel, "ConditionValueLabel", "", 350, 226, 84, 30);
    ConditionValueIndicator =
        EdMakeIn<tIndicator32>(this, TriggerConditionPanel, "ConditionValueIndicator", "", 350, 226, 76, 24);
    NumKeyboardButton = EdButton(this, TriggerConditionPanel, "NumKeyboardButton", "", 440, 226, 30, 30, false);
    NumKeyboardButton->Hide();
    // The meter positions, level with the controller buttons, over the condition list's right
    // part while they are chosen (the value buttons stay free); hidden until "meter" shows them.
    AreaFrame = Make<TButtonListFrame>(this);
    AreaFrame->SetName("AreaFrame");
    AreaFrame->SetParent(TriggerConditionPanel);
    AreaFrame->SetBounds(220, 46, 120, 186);
    AreaFrame->Bevel->SetBounds(0, 0, 120, 186);
    AreaFrame->SelectScroller->SetVisible(false);
    AreaFrameHeader = EdButton(this, AreaFrame, "AreaFrameHeader", "meter position", 4, 4, 110, 26, false);
    {
        static constexpr const char* positions[6] = {"pre-trim", "post-trim", "pre-fader", "post-fader", "Space 4", ""};
        for (int32_t k = 0; k < 6; ++k) {
            tPXButton32* b = AreaFrame->SelectButtons[size_t(k)];
            b->SetCaption(positions[k]);
            b->SetBounds(4, 38 + k * 38, 110, 34);
            b->TouchRect = b->BoundsRect();
            b->SetLatching(true);
            b->MessageHeader = uint32_t(k);
            b->SetVisible(k < 4);
            b->OnChange = [this](TObject* S) { AreaFrameSelectButtonChange(S); };
        }
    }
    AreaFrame->SetVisible(false);
    // The frame hands its touches to its parent window: the windows between it and the form
    // hand them on.
    for (TWinControl* w : std::initializer_list<TWinControl*>{TriggerConditionPanel, TabSheet5, PageControl1})
        PassPointerMessagesToParent(*w);

    // Hidden.
    BankLabel1 = EdText(this, this, "", 0, 0);
    BankLabel2 = EdText(this, this, "", 0, 0);
    BankCaption = EdText(this, this, "bank", 0, 0);
    BankBevel = MakeControl<tPXBevel32>(this, "BankBevel", "", 0, 0, 10, 10);
    AssignMessage = EdText(this, this, "", 0, 0);
    for (TControl* c : std::initializer_list<TControl*>{BankLabel1, BankLabel2, BankCaption, BankBevel, AssignMessage})
        c->Hide();
    TickImage = MakeControl<tPXBevel32>(this, "TickImage", "", 0, 0, 16, 14);
    TickImage->SetGlyphs(EdTickGlyph());
    TickImage->Hide();
    PageControl1->TickPicture = TickImage->Glyphs().get();

    // The pages' handlers.
    const auto on = [this](tPXButton32* B, void (TMacroEditorForm::*Handler)(TObject*)) {
        B->OnChange = [this, Handler](TObject* S) { (this->*Handler)(S); };
    };
    on(RecallButton, &TMacroEditorForm::RecallButtonChange);
    for (tPXButton32* b : MacroButtons) on(b, &TMacroEditorForm::MacroButtonChange);
    for (tPXButton32* k : SmartKeyButtons) on(k, &TMacroEditorForm::SmartKeyButtonChange);
    on(ActionOnButton, &TMacroEditorForm::ActionOnOffButtonChange);
    on(ActionOffButton, &TMacroEditorForm::ActionOnOffButtonChange);
    ColourLeftButton->OnChange = [this](TObject*) { ChangeColour(-1); };
    ColourRightButton->OnChange = [this](TObject*) { ChangeColour(1); };
    on(GPIMacroButton, &TMacroEditorForm::GPIOSCMacroButtonChange);
    on(OSCMacroButton, &TMacroEditorForm::GPIOSCMacroButtonChange);
    on(MIDIMacroButton, &TMacroEditorForm::MIDIMacroButtonChange);
    on(SoundDevicesMacroButton, &TMacroEditorForm::SoundDevicesMacroButtonChange);
    on(ActionOnExternalButton, &TMacroEditorForm::ExternalOnOffButtonChange);
    on(ActionOffExternalButton, &TMacroEditorForm::ExternalOnOffButtonChange);
    GPIIncButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(1, SoundDevicesMacroButton->Value() == 0); };
    GPIDecButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(-1, SoundDevicesMacroButton->Value() == 0); };
    MidiChanIncButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(1, SoundDevicesMacroButton->Value() != 0); };
    MidiChanDecButton->OnChange = [this](TObject*) { ChangeGPIorMIDI(-1, SoundDevicesMacroButton->Value() != 0); };
    for (tPXButton32* f : FunctionKeyButtons) f->OnChange = [this](TObject* S) { OtherTriggerButtonChange(S, matFKey); };
    for (tPXButton32* b : {MacroPrevButton, MacroNextButton})
        b->OnChange = [this](TObject* S) { OtherTriggerButtonChange(S, matPrevNext); };
    for (tPXButton32* b : {MacroAudioMasterAButton, MacroAudioMasterBButton})
        b->OnChange = [this](TObject* S) { OtherTriggerButtonChange(S, matAudioMaster); };
    on(Snaposhots, &TMacroEditorForm::SnaposhotsChange);
    on(EditSnapshotsList, &TMacroEditorForm::EditSnapshotsListChange);
    on(FaderStartsButton, &TMacroEditorForm::FaderStartsButtonChange);
    on(AnyFaderStartButton, &TMacroEditorForm::AnyOrAllChannelChange);
    on(AllFaderStartButton, &TMacroEditorForm::AnyOrAllChannelChange);
    on(AddChannel, &TMacroEditorForm::AddChannelButtonChange);
    on(RemoveChannel, &TMacroEditorForm::RemoveChannelChange);
    for (tPXButton32* b : {ConditionGreaterThanButton, ConditionLessThanButton})
        on(b, &TMacroEditorForm::ConditionTypeButtonChange);
    for (tPXButton32* b : {ConditionalFaderButton, ConditionalMuteButton, ConditionalSoloButton})
        on(b, &TMacroEditorForm::ConditionalControlChange);
    on(ConditionalMeterButton, &TMacroEditorForm::ConditionalMeterButtonChange);
    on(ConditionsIncButton, &TMacroEditorForm::ConditionsIncDecButtonChange);
    on(ConditionsDecButton, &TMacroEditorForm::ConditionsIncDecButtonChange);
    for (tPXButton32* b : {ConditionsIncButton, ConditionsDecButton})
        b->OnRelease = [this](TObject* S) { IncDecButtonRelease(S); };
    ConditionValueLabel->SetValue(128);
    ConditionValueLabel->OnValueChange = [this](TObject*) { ProcessConditionalValueChange(); };
    ConditionValueLabel->OnChange = [this](TObject* S) { ConditionValueLabelChange(S); };
    ConditionValueIndicator->OnTouch = [this](TObject*) { NumberLabelTouch(ConditionValueLabel, ConditionValueIndicator); };
    ConditionValueLabel->OnRelease = [this](TObject*) { NumberLabelTouch(ConditionValueLabel, ConditionValueIndicator); };
    ConditionValueIndicator->OnMouseMove = [this](TObject*, TShiftState, int32_t, int32_t) {
        NumberLabelMove(ConditionValueLabel, ConditionValueIndicator);
    };
    PageControl1->OnChange = [this](TObject* S) { PageControl1Change(S); };
    SetMessageHandler(umTouchScreen, [this](TMessage& M) { umTouchScreen1315(M); });
    // The scrollers move their grids' top rows.
    CommandScroller->OnChange = [this](TObject*) {
        const int32_t last = std::max(0, CommandGrid->RowCount() - CommandGrid->VisibleRowCount());
        CommandGrid->SetTopRow(std::clamp(CommandScroller->Value(), 0, last));
    };
    SubCommandScroller->OnChange = [this](TObject*) {
        const int32_t last = std::max(0, SubCommandList.Count() - SubCommandGrid->VisibleRowCount());
        SubCommandGrid->SetTopRow(std::clamp(SubCommandScroller->Value(), 0, last));
    };
    ChannelListScroller->SetPageSize(ConditionPageRows);
    ChannelListScroller->OnChange = [this](TObject* S) { ChannelListScrollerChange(S); };
    ChannelListGrid->OnTopLeftChanged = [this](TObject* S) { ChannelListGridTopLeftChanged(S); };
    ChannelListGrid->DefaultDrawing = false;
    ChannelListGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState State) {
        ChannelListGridDrawCell(S, C, R, Rect, State);
    };
    for (TStringGrid* g : {CommandGrid, SubCommandGrid}) {
        g->DefaultDrawing = false;
        g->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rect, TGridDrawState State) {
            CommandGridDrawCell(S, C, R, Rect, State);
        };
    }
    SnapshotGridScroller->OnChange = [this](TObject*) {
        const int32_t last = std::max(0, SelectedSnapshots.Count() - SnapshotGrid->VisibleRowCount() + 1);
        SnapshotGrid->SetTopRow(std::clamp(SnapshotGridScroller->Value(), 0, last));
    };
    // Values.
    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(50);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };
    for (tPXButton32* b : {IncButton, DecButton}) {
        b->OnTouch = [this](TObject* S) { IncDecButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { IncDecButtonRelease(S); };
    }
    DecButton->SetCaption("   value ");
    ValueLabel->SetValue(128);
    ValueLabel->OnChange = [this](TObject* S) { ValueLabelChange(S); };
    ValueLabel->OnValueChange = [this](TObject* S) { ValueLabelValueChange(S); };
    ValueIndicator->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    ValueIndicator->OnMouseMove = [this](TObject* S, TShiftState, int32_t, int32_t) { ValueIndicatorMove(S); };
    ValueLabel->OnMouseMove = [this](TObject* S, TShiftState, int32_t, int32_t) { ValueIndicatorMove(S); };
    // The number labels: typed, turned as encoders, touched for the touch-turn encoder.
    GPIValueLabel->SetValue(128);
    MIDIChannelLabel->SetValue(128);
    GPIValueLabel->OnChange = [this](TObject* S) { GPIValueLabelChange(S); };
    GPIValueLabel->OnValueChange = [this](TObject* S) { GPIValueLabelValueChange(S); };
    MIDIChannelLabel->OnChange = [this](TObject* S) { MIDIChannelLabelChange(S); };
    MIDIChannelLabel->OnValueChange = [this](TObject* S) { MIDIChannelLabelValueChange(S); };
    for (const auto& [label, indicator] : {std::pair{GPIValueLabel, GPIValueIndicator},
                                           std::pair{MIDIChannelLabel, MIDIChannelIndicator}}) {
        tPXLabel32* l = label;
        tIndicator32* i = indicator;
        i->OnTouch = [this, l, i](TObject*) { NumberLabelTouch(l, i); };
        l->OnRelease = [this, l, i](TObject*) { NumberLabelTouch(l, i); };
        i->OnMouseMove = [this, l, i](TObject*, TShiftState, int32_t, int32_t) { NumberLabelMove(l, i); };
        l->OnMouseMove = [this, l, i](TObject*, TShiftState, int32_t, int32_t) { NumberLabelMove(l, i); };
    }
    for (TLabel* l : {BankLabel1, BankLabel2}) l->OnClick = [this](TObject* S) { BankLabelTouch(S); };
    // The number rows and the colour repeat while held.
    for (tPXButton32* b : {GPIIncButton, GPIDecButton, MidiChanIncButton, MidiChanDecButton, ColourLeftButton,
                           ColourRightButton}) {
        TNotifyEvent change = std::move(b->OnChange);
        b->OnChange = [this, change](TObject* S) {
            if (change) change(S);
            StartRepeat();
        };
        b->OnRelease = [this](TObject* S) { IncDecButtonRelease(S); };
    }

    EditActions.reset();
    DarkenColours = true;
    OpenMacroEditorForm() = this;
    FListChanged = SubscribeSession(MacroListChanged, [this](const tMacroListChange& C) {
        // Macros made, moved or deleted before this one move it in the list: the editor keeps
        // its macro, not its old place.
        if (CurrentMacro) {
            const int32_t at = MacrosList().IndexOf(CurrentMacro);
            if (at < 0) {
                CurrentMacro = nullptr;
                CurrentCommand = nullptr;
                List = nullptr;
            }
            CurrentListIndex = at;
        }
        // A row replaced or removed: the active row's command is looked up again.
        if (CurrentMacro && CurrentCommand && CurrentMacro->CommandList->IndexOf(CurrentCommand) < 0)
            CurrentCommand = ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()
                                 ? CurrentMacro->CommandList->Items(ActiveRow - 1)
                                 : nullptr;
        if (C.Index < 0 || C.Index == CurrentListIndex) {
            GetValues();
            SetAssignment();
        }
    });
    FSessionSwapped = SessionSwapped().Subscribe([this] { Close(); });
    FControllerChanges = ControllerChangeListeners().Subscribe([this](const tControllerChange& C) {
        if (!C.ForEditors) return;
        if (auto* controller = dynamic_cast<tController*>(&C.Control)) Receive_ControllerChange(*controller);
    });
    FCommandsExecuted = CommandList().Executed.Subscribe(
        [this](const tCommandExecution& E) { Receive_Command(E.Command, E.Index, E.Value); });
}

TMacroEditorForm::~TMacroEditorForm() {
    FListChanged.Reset();
    FSessionSwapped.Reset();
    FControllerChanges.Reset();
    FCommandsExecuted.Reset();
    if (OpenMacroEditorForm() == this) OpenMacroEditorForm() = nullptr;
}

void TMacroEditorForm::FormCreate(TObject* Sender) {
    // 1. Placed by its bottom right corner.
    SetBounds(1536 - Width(), 2048 - Height(), Width(), Height());
    // 2. Keys, number buttons and value indicators keep their size when the form is scaled.
    DontRescale = true;
    DarkenColours = true;
    if (TouchServices().PixelsPerInch > 96) Rescale();
    // 4. The list form's own creation.
    TListForm::FormCreate(Sender);
    SetClientWidth(EditorWidth);
    SetClientHeight(EditorHeight);
    SetTitle("Macro Editor");
    // 5. Sizes.
    ChannelListGrid->SetHeight(ChannelListGrid->Height() - 10);
    ChannelListScroller->SetHeight(ChannelListGrid->Height());
    SnapshotGrid->Font().SetSize(ButtonFontSize > 0 ? ButtonFontSize : SnapshotGrid->Font().Size());
    SnapshotGrid->SetHeight(SnapshotGrid->VisibleRowCount() * SnapshotGrid->DefaultRowHeight() + 2);
    SnapshotGridScroller->SetHeight(SnapshotGrid->Height());
    {
        const tPXButton32* heights[4] = {ConditionalFaderButton, ConditionalMuteButton, ConditionalSoloButton,
                                         ConditionalMeterButton};
        for (int32_t k = 0; k < 4; ++k) {
            tPXButton32* b = AreaFrame->SelectButtons[size_t(k)];
            b->SetBounds(b->Left(), b->Top() - (k == 1 || k == 2 ? 1 : 0), b->Width(), heights[k]->Height());
            b->TouchRect = b->BoundsRect();
        }
    }
    // 6. The variable that the list form clears when the form closes.
    SetVarPointer(&OpenMacroEditorForm());
    EditActions.reset();
    // 7.
    FillCommandGrid();
    Grid->SetCol(2);
    TabVertical = false;
    // 8. The condition list's headings.
    const char* headings[4] = {"channel", "trigger", "state", "value"};
    for (int32_t c = 0; c < 4; ++c) ChannelListGrid->SetCells(c, 0, headings[c]);
    // 9. The bank buttons take touches a little beyond their edges.
    for (int32_t i = 0; i < 8; ++i) {
        tPXButton32* b = MacroButtons[size_t(i)];
        b->TouchRect = {b->TouchRect.Left - 10, b->TouchRect.Top - 10, b->TouchRect.Right + 10,
                        b->TouchRect.Bottom + 10};
    }
    // 10.
    LayoutSmartKeyPage(Session().ConsoleType);
    // 11. The dark look.
    FaderStartsButton->SetColor(0x8080FF);
    Snaposhots->SetColor(0x8080FF);
    MacroAssignedToLabel->SetColor(FormColour);
    MacroAssignedToLabel->Font().SetColor(clWhite);
    for (tPXLabel32* l : {ValueLabel, ConditionValueLabel, GPIValueLabel, MIDIChannelLabel}) l->Font().SetColor(clWhite);
    CentreIndicatorOnLabel(*ValueIndicator, *ValueLabel);
    CentreIndicatorOnLabel(*ConditionValueIndicator, *ConditionValueLabel);
    CentreIndicatorOnLabel(*GPIValueIndicator, *GPIValueLabel);
    CentreIndicatorOnLabel(*MIDIChannelIndicator, *MIDIChannelLabel);
    for (tIndicator32* i : {ValueIndicator, ConditionValueIndicator, GPIValueIndicator, MIDIChannelIndicator})
        i->SetColor(OtherPanel->Color());
    for (TStringGrid* g : {CommandGrid, SubCommandGrid, SnapshotGrid, ChannelListGrid}) g->Font().SetColor(clWhite);
    for (TStringGrid* g : {CommandGrid, SubCommandGrid}) g->SetColor(ScaleColour(g->Color(), 0.3f));
    LeftBevel->SetColor(ScaleColour(LeftBevel->Color(), 0.3f));
    CommandScroller->SetColor(LeftBevel->Color());
    SubCommandScroller->SetColor(LeftBevel->Color());
    SnapshotGrid->SetColor(FormColour);
    ChannelListGrid->SetColor(FormColour);
    ChannelListScroller->SetColor(FormColour);
    for (tPXButton32* k : SmartKeyButtonsAll) k->Font().SetColor(clWhite);
    for (tPXButton32* b : MacroButtons) b->SetColor(SmartKeyPanel->Color());
    for (tPXButton32* f : FunctionKeyButtons) f->Font().SetColor(clNavy);
    Grid->Font().SetColor(clBlack);
    TextColour = clBlack;
    PageControl1->SetColor(clBlack);
    for (macroeditor::TTabsheet* s : PageControl1->Pages) s->SetColor(clBlack);
    // 12.
    TabSheet3->Hint = ConsoleMapGlobals().TheatreFlag ? "cues" : "snapshots";
}

void TMacroEditorForm::FormClose(TObject* Sender, TCloseAction& Action) {
    for (tPXLabel32* l : {ValueLabel, GPIValueLabel, MIDIChannelLabel})
        if (l->Editor) l->EditorExit(l->Editor);
    SubCommandList.Clear();
    SelectedSnapshots.Clear();
    ConditionalChannelList.Clear();
    if (TImportSnapshotsForm* list = MacroEditorImportList()) list->Close();
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    if (OpenMacroEditorForm() == this) OpenMacroEditorForm() = nullptr;
}

void TMacroEditorForm::LayoutSmartKeyPage(uint8_t ConsoleType) {
    enum tLayout { lyOlder, lyZX7, lyZX8, lyZX9, lyZX10, lyFourBanks, lyZX12, lySolvane8, lyEightBanks };
    tLayout layout = lyOlder;
    switch (ConsoleType) {
        case 14: case 21: layout = lyZX7; break;
        case 15: case 18: layout = lyZX8; break;
        case 16: layout = lyZX9; break;
        case 17: case 24: layout = lyZX10; break;
        case 19: case 20: case 23: case 25: layout = lyFourBanks; break;
        case 22: layout = lyZX12; break;
        case 26: layout = lySolvane8; break;
        case 27: layout = lyEightBanks; break;
        default: layout = lyOlder; break;
    }
    int32_t firstKey = 6, lastKey = 10, banks = 4;
    switch (layout) {
        case lyZX7: firstKey = 1, lastKey = 5, banks = 8; break;
        case lyZX8: case lyEightBanks: banks = 8; break;
        case lyZX9: firstKey = 11, lastKey = 10, banks = 8; break;
        case lyZX12: banks = 5; break;
        case lySolvane8: firstKey = 1, lastKey = 10, banks = 8; break;
        default: break;
    }
    const bool colours = layout == lyZX7 || layout == lySolvane8;
    const int32_t keySize = layout == lySolvane8 ? 48 : KeyFrame - 6;
    const int32_t keysTop = KeysTop + (layout == lyZX7 ? 15 : 0);
    const int32_t secondColumn = KeysLeft + KeyFrame + KeyColumnGap;

    for (int32_t i = 0; i < SmartKeyCount; ++i) {
        const int32_t n = i + 1;
        tPXButton32* key = SmartKeyButtonsAll[size_t(i)];
        tPXBevel32* frame = SmartBevels[size_t(i)];
        const bool shown = n <= 10 && n >= firstKey && n <= lastKey;
        key->SetVisible(shown);
        key->SetEnabled(shown);
        frame->SetVisible(shown);
        if (n > 10) continue;
        const int32_t left = n <= 5 ? KeysLeft : secondColumn, top = keysTop + ((n - 1) % 5) * KeyPitch;
        frame->SetBounds(left, top, KeyFrame, KeyFrame);
        key->SetBounds(left + (KeyFrame - keySize) / 2, top + (KeyFrame - keySize) / 2, keySize, keySize);
    }
    SmartKeysCaption->SetVisible(ConsoleType == 14 || ConsoleType == 21 || ConsoleType == 26);
    SmartKeysCaption->SetTop(layout == lySolvane8 ? keysTop - 30 : KeysTop - 20 + (layout == lyZX7 ? 10 : 0));
    BanksCaption->SetVisible(layout == lyZX7 || layout == lyZX8 || layout == lyZX9);

    // Bank buttons: a column, 15 pixels above key 6 on the models that follow the ZX8; in the
    // places of buttons 3..6 on the ZX10's; two rows of four left of the keys on the Solvane8.
    const int32_t columnTop = (layout == lyZX8 || layout == lyZX9) ? keysTop - 15 : BankTop;
    for (int32_t i = 0; i < BankButtonCount; ++i) {
        tPXButton32* b = MacroButtons[size_t(i)];
        const bool shown = i < banks;
        b->SetVisible(shown);
        BankNumberLabels[size_t(i)]->SetVisible(shown);
        int32_t left = BankLeft, top = columnTop + i * BankPitch;
        if (layout == lyZX10) top = columnTop + (i + 2) * BankPitch;
        if (layout == lySolvane8) {
            left = KeysLeft - 2 * (BankWidth / 2 + 4) - 20 + (i % 4 >= 2 ? BankWidth / 2 + 4 : 0) - BankWidth / 2;
            left = 20 + (i % 4) * (BankWidth / 2 + 8);
            top = keysTop + (i / 4) * BankPitch;
        }
        const int32_t width = layout == lySolvane8 ? BankWidth / 2 + 4 : BankWidth;
        if (i < 8) {
            b->SetBounds(left, top, width, BankHeight);
            b->TouchRect = {b->Left() - 10, b->Top() - 10, b->Left() + b->Width() + 10, b->Top() + b->Height() + 10};
        }
        BankNumberLabels[size_t(i)]->SetLeft(b->Left() + 8);
        BankNumberLabels[size_t(i)]->SetTop(b->Top() + 5);
    }
    BanksCaption->SetTop(ActionCaption->Top());

    // The colour controls, and the action column moved into their place when they are hidden.
    for (TControl* c : std::initializer_list<TControl*>{ColourCaption, ColourLeftButton, MacroColourButton,
                                                        ColourRightButton})
        c->SetVisible(colours);
    const int32_t actionLeft = colours ? ActionColumn : ColourColumn;
    ActionCaption->SetLeft(actionLeft);
    ActionOnButton->SetLeft(actionLeft);
    ActionOffButton->SetLeft(actionLeft);
    if (layout == lyZX12) LastGPIOSCButton = GPIMacroButton;
}

void TMacroEditorForm::CentreIndicatorOnLabel(tIndicator32& Indicator, const TControl& Label) {
    Indicator.SetBounds(Label.Left() + (Label.Width() - Indicator.Width()) / 2,
                        Label.Top() + (Label.Height() - Indicator.Height()) / 2, Indicator.Width(), Indicator.Height());
}

void TMacroEditorForm::Rescale() {
    const int32_t commandRows = CommandGrid->RowCount(), subRows = SubCommandGrid->RowCount(),
                  conditionRows = ChannelListGrid->RowCount(), snapshotRows = SnapshotGrid->RowCount();
    TListForm::Rescale();
    RescaleGrid(*CommandGrid, *CommandScroller, commandRows);
    RescaleGrid(*SubCommandGrid, *SubCommandScroller, subRows);
    RescaleGrid(*ChannelListGrid, *ChannelListScroller, conditionRows);
    RescaleGrid(*SnapshotGrid, *SnapshotGridScroller, snapshotRows);
    const int32_t third = int32_t(std::lround(SnapshotGrid->DefaultRowHeight() / 3.0));
    SnapshotGrid->SetHeight(SnapshotGrid->Height() + third);
    SnapshotGridScroller->SetHeight(SnapshotGridScroller->Height() + third);
    for (int32_t i = 0; i < 8; ++i) BankNumberLabels[size_t(i)]->SetLeft(MacroButtons[size_t(i)]->Left() + 8);
}

void TMacroEditorForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::TouchForm(State, X, Y);
    if (!alive.lock()) return;
    if (PressedControl() == PageControl1) {
        PassToMouse(State, X, Y);
        return;
    }
    if (State != tsTouch) return;
    const TPoint p{X, Y};
    if (CommandGrid->BoundsRect().Contains(p)) {
        CommandGridTouched(X - CommandGrid->Left(), Y - CommandGrid->Top());
    } else if (SubCommandGrid->BoundsRect().Contains(p)) {
        SubCommandGridTouched(X - SubCommandGrid->Left(), Y - SubCommandGrid->Top());
    } else if (PageControl1->BoundsRect().Contains(p) && PageControl1->ActivePage() == TabSheet5) {
        const TRect sheet = PageControl1->SheetRect();
        const TPoint inSheet{X - PageControl1->Left() - sheet.Left, Y - PageControl1->Top() - sheet.Top};
        const TRect panel = TriggerConditionChannelListPanel->BoundsRect();
        if (panel.Contains(inSheet)) {
            const TPoint inPanel{inSheet.X - panel.Left, inSheet.Y - panel.Top};
            if (ChannelListGrid->BoundsRect().Contains(inPanel))
                ChannelListGridTouched(inPanel.X - ChannelListGrid->Left(), inPanel.Y - ChannelListGrid->Top());
        }
    }
}

void TMacroEditorForm::umTouchScreen1315(TMessage& Message) {
    // The unattended console takes no touches.
    if (ControllerSettings().ConsoleLockState == LockLocked) return;
    const uint8_t state = uint8_t(Message.WParam);
    const int32_t X = int16_t(uint16_t(Message.LParam & 0xFFFF));
    const int32_t Y = int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF));
    if (state == tsTouch) {
        if (TouchMoving || TouchSizing || PressedControl()) return;
        SetPressedControl(FindTouched(X, Y));
    }
    TControl* control = PressedControl();
    Message.Result = control ? 1 : 0;
    std::weak_ptr<bool> alive = AliveToken();
    auto* drawn = dynamic_cast<tIndicator32*>(control);
    if (!drawn) {
        TouchForm(state, X, Y);
    } else {
        TPoint p{X, Y};
        for (const TWinControl* w = drawn->Parent(); w && w != this; w = w->Parent()) {
            p.X -= w->Left() + w->BorderWidth();
            p.Y -= w->Top() + w->BorderWidth();
        }
        p.X -= drawn->Left();
        p.Y -= drawn->Top();
        if (state == tsTouch) {
            TouchPoint = {X, Y};
            drawn->Touch(p.X, p.Y);
        } else if (state == tsSlide) {
            if (drawn->ControlType == ctlScroller) drawn->Slide(p.X, p.Y);
            else TouchForm(tsSlide, X, Y);
        } else if (state == tsRelease) {
            drawn->Release();
        }
    }
    if (alive.expired()) return;
    if (state == tsRelease) SetPressedControl(nullptr);
}

// ---- Loading a macro and choosing rows ----

void TMacroEditorForm::SetMacro(int32_t Index) {
    tMacrosList& macros = MacrosList();
    // The old list's row is left while the old list is still the shown one.
    if (List) Grid->SetRow(0);
    CurrentMacro = macros.Macro(Index);
    CurrentListIndex = Index;
    if (CurrentMacro) {
        MacroNameLabel->SetCaption(CurrentMacro->Name.str());
        List = CurrentMacro->CommandList.get();
    } else {
        List = nullptr;
    }
    SetActiveRow(0);
    Grid->SetCol(0);
    Grid->SetRow(0);
    Grid->Invalidate();
    CommandGrid->Invalidate();
    SelectedSnapshots.Clear();
    FillGrid();
    SetAssignment();
    if (CurrentMacro) {
        tSnapshotList& snapshots = SnapshotList();
        for (int32_t s = 0; s < snapshots.Count(); ++s) {
            if (snapshots.Items(s)->MacroIndex != Index) continue;
            SelectedSnapshots.Add(snapshots.Items(s));
            CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, s, Index, true);
        }
    }
    SetSnapshotGrid();
    ValueLabel->SetCaption("");
    EditColumns.reset();
    const bool sameTrigger = CurrentMacro && CurrentMacro->TriggerList && CurrentMacro->TriggerList->Count() > 1 &&
                             macros.ContainsSameAssignedTrigger(CurrentMacro);
    AllFaderStartButton->SetEnabled(!sameTrigger);
    if (sameTrigger) AllFaderStartButton->SetValue(0);
}

void TMacroEditorForm::GetValues() {
    FillGrid();
    SetHeadings(Grid->Row());
    if (CurrentMacro && CurrentCommand) {
        SetCommandGrid();
        SetSubCommandGrid();
    }
}

void TMacroEditorForm::FillGrid() {
    if (!CurrentMacro) List = nullptr;
    TListForm::FillGrid();
    CheckAudioMasterButtons();
    CheckReservedForTransport();
}

void TMacroEditorForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (!List) return;
    if (ARow > List.Count()) {
        InsertButtonChange(InsertButton);
        ARow = List.Count();
    }
    TListForm::SelectRow(ACol, ARow);
}

void TMacroEditorForm::SetActiveRow(int32_t ARow) {
    TListForm::SetActiveRow(ARow);
    const int32_t count = List.Count();
    CurrentCommand = ARow >= 1 && ARow <= count && CurrentMacro
                         ? CurrentMacro->CommandList->Items(ARow - 1)
                         : nullptr;
    if (CurrentCommand && CurrentCommand->CommandGroup() != 0 && CurrentCommand->CommandGroup() != CurrentType) {
        CommandFilterLabel->SetCaption("");
        CurrentType = CurrentCommand->CommandGroup();
        FillCommandGrid();
        FillSubCommandGrid();
    }
    SetHeadings(ARow);
    SetCommandGrid();
    if (CurrentCommand && CurrentCommand->CommandGroup() == ctFX) FillSubCommandGrid();
    SetSubCommandGrid();
    CommandGrid->Invalidate();
}

void TMacroEditorForm::GridSelectCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, bool& CanSelect) {
    WatchEditorExit();
    CanSelect = List && ARow >= 1 && ARow <= List.Count();
    // The editable columns are those of the row the cell is in (also on the first touch of a row).
    if (CanSelect && (ARow != Grid->Row() || ARow != ActiveRow)) SetHeadings(ARow);
    if (Grid->EditorMode()) {
        if (CanSelect) EditorExit(Grid->Col(), Grid->Row());
        else if (ARow == Grid->Row() && ACol == Grid->Col() + 1 && Grid->Row() + 1 < Grid->RowCount())
            Grid->SetRow(Grid->Row() + 1);
    }
    const tMacroCommandRec* command =
        CanSelect && CurrentMacro && List == CurrentMacro->CommandList.get() ? CurrentMacro->CommandList->Items(ARow - 1)
                                                                             : nullptr;
    if (!command) CanSelect = false;
    const bool stringColumn = command && command->DataType() == mdtString && ACol == 3;
    if (CanSelect && (InByteSet(EditColumns, ACol) || stringColumn)) {
        const std::string text = Grid->Cells(ACol, ARow);
        if (ACol == 0 || command->DataType() == mdtString) ValueLabel->SetCaption("");
        else ValueLabel->SetCaption(text);
        if (command && RowCommandID(*command) == OSCCommandID && !IsControllerGroup(command->CommandGroup())) {
            const bool shows = RowCommandSubID(*command) != mcStringOSC ? ACol >= 1 && ACol <= 4 : ACol == 4;
            ValueLabel->SetCaption(shows ? text : "");
        }
        CanSelect = !Grid->Cells(ACol, 0).empty();
        Grid->SetOptions(Grid->Options() | goEditing);
    } else {
        Grid->SetOptions(Grid->Options() & ~goEditing);
        ValueLabel->SetCaption("");
    }
}

void TMacroEditorForm::SetCellFont(TFont& AFont, int32_t /*ACol*/, int32_t ARow) {
    if (ARow == 0) {
        AFont.SetColor(clWhite);
        AFont.SetSize(8 * TouchServices().PixelsPerInch / 96);
    } else {
        AFont.SetColor(TextColour);
    }
}

void TMacroEditorForm::MacroNameLabelChange(TObject* /*Sender*/) {
    if (!CurrentMacro) return;
    MacroNameCommand(CurrentListIndex, MacroNameLabel->Caption().substr(0, MacroNameLength), true);
}

void TMacroEditorForm::CloseButtonChange(TObject* /*Sender*/) {
    // Ending the list form's edit action closes the editor through its own action change.
    if (TMacrosForm* list = MacrosForm(); list && list->Action == maEdit) {
        list->SetAction(maFire);
        return;
    }
    Close();
}

// ---- Rows ----

tController* TMacroEditorForm::FindExampleController(const tControlID& ID) {
    tConsole* console = Console();
    if (!console) return nullptr;
    switch (ID.ChannelType) {
        case 1: case 5: case 6: case 10: case 11: case 16: case 18:
            if (ID.Channel == 0) {
                const tGroup* group = console->FindGroup(ID.ChannelType);
                if (!group || group->Count() == 0) return nullptr;
                return group->Items(0)->FindController(ID);
            }
            break;
        default: break;
    }
    return console->FindController(ID);
}

namespace {

// The value text of a controller row.
std::string ControllerValueText(const tController& Example, const tMacroCommandRec& C) {
    const tControlID id = C.ControlID();
    const float v = C.FloatValue();
    if ((id.Module == 14 && (id.Parameter == 63 || id.Parameter == 254)) || (id.Module == 24 && id.Parameter == 111)) {
        // A socket: its number is the value's bit pattern.
        const int32_t bits = C.IntValue();
        const tConsole* console = Console();
        const int32_t socket = bits == INT32_MIN ? INT32_MAX : std::abs(bits);
        return (std::string(v > 0 ? "+" : "-") + (console ? console->FindSocketName(socket) : std::string())).substr(0, 31);
    }
    if (id.Module == 3 && id.Parameter == 9) {
        const int32_t r = int32_t(std::nearbyint(v));
        const std::string s = EdSwitchText(r);
        return s.empty() ? std::to_string(r) : s;
    }
    return GetStringValue(Example, false, v).str();
}

// The recorder's OSC commands by sub-ID 1..8.
const char* MurrenCommandText(uint16_t SubID) {
    static constexpr const char* texts[8] = {"/transport_play", "/transport_stop",   "/rewind",     "/ffwd",
                                             "/goto_start",     "/rec_enable_toggle", "/add_marker", "/marker"};
    return SubID >= 1 && SubID <= 8 ? texts[SubID - 1] : "";
}

} // namespace

void TMacroEditorForm::FillRow(int32_t ARow) {
    if (!CurrentMacro || ARow < 1 || ARow > CurrentMacro->CommandList->Count()) return;
    const tMacroCommandRec& c = *CurrentMacro->CommandList->Items(ARow - 1);
    const auto cell = [this, ARow](int32_t Col, const std::string& Text) { Grid->SetCells(Col, ARow, Text); };
    for (int32_t col = 0; col < 5; ++col) cell(col, "");
    const uint16_t group = c.CommandGroup();
    const uint16_t id = RowCommandID(c), sub = RowCommandSubID(c);
    if (IsControllerGroup(group)) {
        const tControlID cid = c.ControlID();
        const tController* example = FindExampleController(cid);
        if (!example) {
            cell(0, "<empty>");
            return;
        }
        cell(0, ChannelTypeName(cid.ChannelType));
        const int32_t first = ChannelIndexOfID(cid);
        cell(1, first == 0 ? "*" : std::to_string(first));
        cell(2, first == 0 ? "" : std::to_string(c.Index()));
        cell(3, GetName(*example, true, false).str());
        cell(4, c.DataType() == mdtString ? c.StringValue() : ControllerValueText(*example, c));
    } else if (const tCommandRec* command = CommandList().Find(id, sub); !command) {
        cell(0, "<empty>");
        return;
    } else {
        cell(0, command->Description.str());
        const bool onOff = command->MinValue == 0 && command->MaxValue == 1;
        if (id == 913) {
            cell(1, std::to_string(c.Index()));
            cell(2, std::to_string(c.IntValue()));
        } else if (id == OSCCommandID) {
            const std::string address = OSCAddressPart(c.StringValue());
            cell(0, address.empty() ? "<osc>" : address);
            cell(2, sub == mcStringOSC ? "s" : sub == mcIntegerOSC ? "i" : sub == mcFloatOSC ? "f" : "");
            cell(3, OSCArgumentPart(c.StringValue()));
            cell(4, c.Index() == -1 ? "n/a" : std::to_string(c.Index()));
        } else if (id == 2012) {
            if (sub != 201) cell(1, std::to_string(c.Index() + 1));
        } else if (id == 3420) {
            cell(1, std::string(1, char('A' + (c.Index() - 1) / 16)));
            if (sub != 240) cell(2, std::to_string((c.Index() - 1) % 16 + 1));
            if (sub == 240) {
                cell(3, MIDIBytesToHex(c.StringValue()));
            } else {
                if (MIDIDataByteCount(uint8_t(sub)) == 3) cell(3, std::to_string(uint32_t(c.IntValue()) >> 16));
                int32_t v = c.IntValue() & 65535;
                const tMIDIDeviceRec* device = MIDIDevice(c.Index());
                if (sub == 192 && device && (device->Options & mdoCountFromOne)) ++v;
                cell(4, std::to_string(v));
            }
        } else if (id == 4070) {
            cell(0, "Fire Zurozu Macro");
            cell(2, std::to_string(c.Index() & 65535));
            cell(3, std::to_string(uint32_t(c.Index()) >> 16));
        } else if (id == 4072 && sub < 1000) {
            cell(0, MurrenCommandText(sub));
            if (sub == 8) {
                cell(2, "s");
                cell(3, c.StringValue().empty() ? "mark" : c.StringValue());
            } else {
                cell(2, "i");
                cell(3, "1");
            }
        } else if (id == 4072) {
            if (onOff) cell(4, EdSwitchText(c.IntValue()));
        } else if (id == 1700 && sub == 12) {
            const int32_t screen = int32_t(uint32_t(c.Index()) >> 16);
            const std::vector<std::string>& names = BankScreenNames();
            cell(2, screen >= LowestBankScreen && screen < int32_t(names.size()) ? names[size_t(screen)] : "---");
            cell(3, std::to_string(((c.Index() >> 8) & 255) + 1));
            cell(4, std::to_string(c.Index() & 255));
        } else {
            if (id == 3201 && group == 203) cell(1, std::to_string(c.Index() + 1));
            if ((id == 1816 && (sub == 121 || sub == 122)) || (id == 1910 && sub == 220) || id == 1920)
                cell(1, std::to_string(c.Index()));
            switch (c.DataType()) {
                case mdtFloat: cell(4, EdFloatText(c.FloatValue())); break;
                case mdtChannelID: {
                    const tChannel* ch = Console() ? Console()->FindChannelID(c.ChannelIDValue()) : nullptr;
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "%08X", unsigned(c.IntValue()));
                    cell(4, ch ? ch->DataRec.Title.str() : std::string(hex));
                    break;
                }
                case mdtString: cell(3, c.StringValue()); break;
                case mdtInteger: {
                    const int32_t v = c.IntValue();
                    if (v >= 0 && v < int32_t(command->ValueNames.size())) {
                        cell(4, command->ValueNames[size_t(v)].str());
                    } else if (!onOff) {
                        cell(4, std::to_string(v));
                        if (id == 1800 && sub == 202) cell(3, SnapshotNameByNumber(v));
                    } else {
                        cell(4, EdSwitchText(v));
                    }
                    break;
                }
                default: break;
            }
        }
    }
    // The value label mirrors the cell being edited.
    const int32_t col = Grid->Col();
    if (InByteSet(EditColumns, col) && ARow == ActiveRow && c.DataType() != mdtString)
        ValueLabel->SetCaption(Grid->Cells(col, ARow));
    if (id == OSCCommandID && !IsControllerGroup(group) && InByteSet(EditColumns, col) && col != 0 &&
        ARow == Grid->Row())
        ValueLabel->SetCaption(sub != mcStringOSC || col == 4 ? Grid->Cells(col, ARow) : "");
}

void TMacroEditorForm::SetHeadings(int32_t ARow) {
    const tMacroCommandRec* c =
        CurrentMacro && ARow >= 1 && ARow <= CurrentMacro->CommandList->Count() ? CurrentMacro->CommandList->Items(ARow - 1)
                                                                               : nullptr;
    const auto headings = [this](const char* a, const char* b, const char* c, const char* d, const char* e) {
        const char* h[5] = {a, b, c, d, e};
        for (int32_t col = 0; col < 5; ++col) Grid->SetCells(col, 0, h[col]);
    };
    const auto heading = [this](int32_t Col, const char* Text) { Grid->SetCells(Col, 0, Text); };
    const auto columns = [this](std::initializer_list<int32_t> Cols) {
        EditColumns.reset();
        for (int32_t col : Cols) EditColumns.set(size_t(col));
    };
    if (!c || c->CommandGroup() == 0) {
        headings("", "", "", "", "");
        return;
    }
    const uint16_t group = c->CommandGroup(), id = RowCommandID(*c), sub = RowCommandSubID(*c);
    if (IsControllerGroup(group)) {
        headings("channel type", "from", "to", "controller", "value");
        columns({1, 2, 4});
        const tController* example = FindExampleController(c->ControlID());
        if (!example || !example->Lib || example->Lib->DataType == mdtChannelID || c->ControlID().IDlo() == 4 * 256 + 12)
            EditColumns.reset(4);
        return;
    }
    switch (group) {
        case 205:
            if (sub == 240) {
                headings("command", "port", "", "hex", "");
                columns({1, 3});
            } else if (MIDIDataByteCount(uint8_t(sub)) == 2) {
                headings("command", "port", "chan", "", "value");
                columns({1, 2, 4});
            } else {
                headings("command", "port", "chan", "note/controller", "value");
                columns({1, 2, 3, 4});
            }
            return;
        case 208:
            if (sub == 201) {
                headings("command", "", "", "", "");
                columns({});
                Grid->SetEditorMode(false);
            } else {
                headings("command", "num", "", "", "");
                columns({1});
            }
            return;
        case MacroOSCGroup:
            headings("OSC address", "", "type", "data", "device");
            columns({0, 3, 4});
            return;
        case 210:
            headings("macro", "", "device", "command", "");
            columns({2, 3});
            return;
        case 212:
            if (sub < 1000) {
                headings("OSC command", "", "type", "value", "");
                if (sub == 8) columns({3});
                else columns({});
            } else {
                headings("command", "", "", "", "value");
                if (sub == 1000) columns({4});
                else columns({});
            }
            return;
        default: break;
    }
    headings("command", "", "", "", "value");
    columns({4});
    switch (id) {
        case 411: case 419: case 421: case 431: case 432: case 436:
            heading(3, "filename");
            heading(4, "");
            columns({3});
            break;
        case 913:
            heading(1, "x");
            heading(2, "y");
            heading(4, "");
            columns({1, 2});
            break;
        case 1700:
            if (sub == 12) {
                heading(2, "screen");
                heading(3, "layer");
                heading(4, "bank");
                columns({2, 3, 4});
            }
            break;
        case 1800:
            if (sub == 202) heading(3, "name");
            break;
        case 1816:
            if (sub == 121 || sub == 122) {
                heading(1, "GPO");
                columns({1, 4});
            }
            break;
        case 1910:
            if (sub == 220) {
                heading(1, "set");
                columns({1, 4});
            }
            break;
        case 1920:
            heading(1, "CG");
            columns({1, 4});
            break;
        case 3201:
            heading(1, "solo");
            columns({1, 4});
            break;
        default: break;
    }
}

// ---- Trigger pages ----

int32_t TMacroEditorForm::PageOfTrigger(uint8_t AssignedType) {
    switch (AssignedType) {
        case matGPIOn: case matGPIOff: case matOSCOn: case matOSCOff: return 1;
        case matSmartKeyOn: case matSmartKeyOff: return 0;
        case matFKey: case matPrevNext: case matAudioMaster: return 3;
        case mtkRises: case mtkFalls: case mtkSwitchedOn: case mtkSwitchedOff: return 4;
        case matSnapshots: return 2;
        default: return AssignedType >= 128 && AssignedType <= 154 ? 1 : 0;
    }
}

void TMacroEditorForm::AssignTrigger(int32_t Value) {
    if (!CurrentMacro) return;
    CommandList().Execute(MacroCommandSection, mcAssignMacro, CurrentListIndex, Value, true);
}

void TMacroEditorForm::SetQuietly(tPXButton32* Button, bool On) {
    const bool keep = FSetting;
    FSetting = true;
    Button->SetValue(On ? 1 : 0);
    FSetting = keep;
}

void TMacroEditorForm::SetAssignment() {
    CheckReservedForTransport();
    const uint8_t t = CurrentMacro ? CurrentMacro->AssignedType : 0;
    const uint8_t i = CurrentMacro ? CurrentMacro->AssignedIndex : 0;
    const bool midi = t >= 128 && t <= 143, zurozu = t >= 144 && t <= 154;
    // 3. The ON/OFF buttons of both pages.
    if (IsSmartKey(t)) {
        SetQuietly(ActionOnButton, t == matSmartKeyOn);
        SetQuietly(ActionOffButton, t == matSmartKeyOff);
    }
    if ((t >= 1 && t <= 4) || IsOSCButton(t)) {
        SetQuietly(ActionOnExternalButton, t == matGPIOn || t == matOSCOn);
        SetQuietly(ActionOffExternalButton, t == matGPIOff || t == matOSCOff);
    }
    // 4. The smart keys.
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    if (IsSmartKey(t) && n > 0) SmartKeyBank = i / n;
    SetSmartKeys(IsSmartKey(t), i);
    // 5. The colour.
    MacroColourButton->SetColor(CurrentMacro ? CurrentMacro->Colour : 0x404040);
    MacroColourButton->SetCaption("");
    DrawMacroLabelText(*MacroColourButton, "");
    // 6. The source buttons.
    SetQuietly(GPIMacroButton, t == matGPIOn || t == matGPIOff);
    SetQuietly(OSCMacroButton, IsOSCButton(t));
    SetQuietly(MIDIMacroButton, midi);
    SetQuietly(SoundDevicesMacroButton, zurozu);
    for (tPXButton32* b : {OSCMacroButton, GPIMacroButton, MIDIMacroButton, SoundDevicesMacroButton})
        if (b->Value() != 0) {
            LastGPIOSCButton = b;
            break;
        }
    // 7. The number labels.
    if ((t >= 1 && t <= 2) || IsOSCButton(t) || midi) GPIValueLabel->SetCaption(std::to_string(i + 1));
    if (zurozu) MIDIChannelLabel->SetCaption(std::to_string(i + 1));
    if (midi) MIDIChannelLabel->SetCaption(std::to_string(t - 127));
    else if (zurozu) GPIValueLabel->SetCaption(std::to_string(t - 143));
    else MIDIChannelLabel->SetCaption("");
    // 8. A fader bank trigger: where the macro sits on the bank layouts.
    BankLabel1->SetCaption("");
    BankLabel2->SetCaption("");
    if (t == matBank && CurrentMacro)
        if (const tChannelBanks* banks = ChannelBanks())
            if (const tChannelBankRec* bank = banks->Bank(i))
                for (int32_t strip = 1; strip <= BankStrips; ++strip) {
                    if (bank->ChannelIDs[size_t(strip - 1)] != uint16_t(CurrentMacro->ID + 0x8000)) continue;
                    int32_t layout = 0, row = 0, position = 0;
                    if (FindInBankLayouts(int16_t(i), layout, row, position)) {
                        const std::string l = layout == -1 ? "LM" : layout == 0 ? "UM" : std::to_string(layout);
                        BankLabel1->SetCaption(bank->Name.str());
                        BankLabel2->SetCaption(l + "-" + std::to_string(row + 1) + "-" + std::to_string(position) +
                                               "-" + std::to_string(strip));
                    }
                    break;
                }
    // 9. The other page.
    for (int32_t k = 0; k < FKeyCount; ++k) SetQuietly(FunctionKeyButtons[size_t(k)], t == matFKey && i == k);
    SetQuietly(MacroPrevButton, t == matPrevNext && i == 0);
    SetQuietly(MacroNextButton, t == matPrevNext && i == 1);
    SetQuietly(MacroAudioMasterAButton, t == matAudioMaster && i == 0);
    SetQuietly(MacroAudioMasterBButton, t == matAudioMaster && i == 1);
    // 10., 11. The snapshots that fire the macro.
    ConditionalChannelList.Clear();
    if (CurrentMacro) {
        const tSnapshotList& snapshots = SnapshotList();
        for (const tConsoleSnapshot* s : SelectedSnapshots) {
            const int32_t at = snapshots.IndexOf(s);
            if (at >= 0)
                CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, at,
                                      t == matSnapshots ? CurrentListIndex : -1, true);
        }
    }
    SetQuietly(Snaposhots, t == matSnapshots);
    SetSnapshotGrid();
    Snaposhots->SetCaption(t == matSnapshots ? "enabled" : "disabled");
    MacroAssignedToLabel->SetCaption(
        t == matNone || !CurrentMacro
            ? std::string("Unassigned")
            : ("Assigned to: " + MacrosList().GetAssignedString(CurrentMacro)).substr(0, 44));
    // 12. The external page: the MIDI channel row at its home, shown in the ON/OFF buttons'
    // place for a program change or a Zurozu command.
    const bool numbered = midi || zurozu;
    for (TControl* c : std::initializer_list<TControl*>{MIDIChannelCaption, MIDIChannelLabel, MIDIChannelIndicator,
                                                        MidiChanIncButton, MidiChanDecButton})
        c->Hide();
    MidiChanIncButton->SetLeft(ExtMIDIButtonsLeft);
    MidiChanDecButton->SetLeft(ExtMIDIButtonsLeft);
    MIDIChannelLabel->SetLeft(ExtMIDILabelLeft);
    MIDIChannelIndicator->SetLeft(ExtMIDIIndicatorLeft);
    MIDIChannelCaption->SetLeft(ExtMIDICaptionLeft);
    ExternalValueLabel->SetLeft(ExtSourceCaptionLeft);
    ExternalValueLabel->SetWidth(40);
    ExternalActionCaption->Show();
    ActionOnExternalButton->SetVisible(!numbered);
    ActionOffExternalButton->SetVisible(!numbered);
    ExternalActionCaption->SetVisible(!numbered);
    if (numbered) {
        for (TControl* c : std::initializer_list<TControl*>{MIDIChannelLabel, MIDIChannelIndicator, MidiChanIncButton,
                                                            MidiChanDecButton}) {
            c->SetLeft(c->Left() - 100);
            c->Show();
        }
        MIDIChannelCaption->SetLeft(MIDIChannelCaption->Left() - (midi ? 100 : 95));
        MIDIChannelCaption->Show();
    }
    ExternalValueLabel->SetCaption(t == matGPIOn || t == matGPIOff ? "GPI"
                                   : IsOSCButton(t)                 ? "OSC"
                                   : midi                           ? "PC"
                                   : zurozu                         ? "Device"
                                                                    : "");
    MIDIChannelCaption->SetCaption(midi ? "MIDI Channel" : zurozu ? "Command" : "MIDI channel");
    // 13. Another macro with the same external trigger.
    bool alsoUsed = false;
    if (CurrentMacro && ((t >= 1 && t <= 2) || IsOSCButton(t) || (t >= 128 && t <= 154))) {
        const tMacrosList& macros = MacrosList();
        for (int32_t k = 0; k < macros.Count() && !alsoUsed; ++k)
            alsoUsed = k != CurrentListIndex && macros.Items(k)->AssignedType == t && macros.Items(k)->AssignedIndex == i;
    }
    MacroAlreadyMappedLabel->SetCaption(alsoUsed ? "this trigger is also used by another macro" : "");
    MacroAlreadyMappedLabel->SetVisible(alsoUsed);
    // 14. The conditions' channels.
    if (CurrentMacro && CurrentMacro->TriggerList) {
        tConsole* console = Console();
        for (tMacroTriggerRec* c : *CurrentMacro->TriggerList)
            ConditionalChannelList.Add(console ? console->FindChannelID(c->ChannelID()) : nullptr);
    }
    if (CurrentMacro && CurrentMacro->TriggerList) {
        if (IsConditionalType(t) && FaderStartsButton->Value() != 0)
            for (tMacroTriggerRec* c : *CurrentMacro->TriggerList) AddToMacroTriggerList(CurrentMacro, *c);
        if (!IsConditionalType(t) && CurrentMacro->TriggerList->Count() > 0) RemoveFromMacroTriggerList(CurrentMacro);
    }
    FillChannelListGrid();
    // 18., 19. ANY/ALL, and the conditional trigger button by the type.
    const bool sameSwitch = CurrentMacro && MacrosList().ContainsSameAssignedTrigger(CurrentMacro);
    if (IsConditionalType(t)) {
        SetQuietly(AnyFaderStartButton, i == 0);
        SetQuietly(AllFaderStartButton, i == 1);
        if (FaderStartsPanel->Visible()) {
            AssigningChannelMacro = t;
            SetQuietly(FaderStartsButton, true);
            FaderStartsButton->SetCaption("enabled");
        }
    } else {
        FaderStartsPanel->Show();
        SetQuietly(FaderStartsButton, false);
        FaderStartsButton->SetCaption("disabled");
    }
    if (sameSwitch) {
        SetQuietly(AllFaderStartButton, false);
        SetQuietly(AnyFaderStartButton, true);
        if (IsConditionalType(t)) CurrentMacro->AssignedIndex = 0;
    }
    AllFaderStartButton->SetEnabled(!sameSwitch);
    // 15., 16. The tick on the page of the trigger and the assigned-to colour.
    ActivePage = PageOfTrigger(t);
    if (t != ConditionalAssignedType) PageControl1->Invalidate();
    ConditionalAssignedType = t;
    PageControl1->SetActivePageIndex(PageControl1->ActivePageIndex());
    MacroAssignedToLabel->SetColor(t != matNone ? ScaleColour(FormColour, 1.2f) : TColor(0x8080FF));
    // 17.
    AreaFrame->Hide();
}

void TMacroEditorForm::SetPageControl(uint8_t AssignedType) {
    int32_t page = -1;
    switch (AssignedType) {
        case 0: case matSmartKeyOn: case matSmartKeyOff: page = 0; break;
        case matGPIOn: case matGPIOff: case matOSCOn: case matOSCOff: page = 1; break;
        case matFKey: case matPrevNext: case matAudioMaster: page = 3; break;
        case mtkRises: case mtkFalls: case mtkSwitchedOn: case mtkSwitchedOff: page = 4; break;
        case matSnapshots: page = 2; break;
        default: if (AssignedType >= 128 && AssignedType <= 154) page = 1; break;
    }
    if (page >= 0) PageControl1->SetActivePageIndex(page);
    PageControl1Change(PageControl1);
}

void TMacroEditorForm::PageControl1Change(TObject* /*Sender*/) {
    if (FSetting) return;
    TriggerPageCommand(PageControl1->ActivePageIndex(), true);
}

// ---- Smart keys ----

void TMacroEditorForm::CheckReservedForTransport() {
    const uint16_t reserved = MacrosList().ReservedForTransport;
    if (SmartKeyBank >= 0 && SmartKeyBank < 16 && (reserved >> SmartKeyBank) & 1) SmartKeyBank = SmartKeyBank == 0 ? 1 : SmartKeyBank - 1;
    for (int32_t b = 0; b < 8; ++b) MacroButtons[size_t(b)]->SetEnabled(((reserved >> b) & 1) == 0);
}

void TMacroEditorForm::SetSmartKeys(bool IsType, int32_t Index) {
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    for (int32_t b = 0; b < 8; ++b) SetQuietly(MacroButtons[size_t(b)], SmartKeyBank == b);
    for (int32_t k = 0; k < ShownSmartKeys; ++k) {
        const bool on = n > 0 && IsType && Index / n == SmartKeyBank && Index % n == k;
        SmartBevels[size_t(k)]->SetColor(on ? TColor(0x00FFFF) : TColor(0x1E1E1E));
        SetQuietly(SmartKeyButtons[size_t(k)], on);
    }
    DrawSmartKeys();
}

void TMacroEditorForm::DrawSmartKeys() {
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    if (n <= 0) return;
    const uint8_t shown = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    std::array<bool, ShownSmartKeys> taken{};
    for (const tMacroRec* m : MacrosList()) {
        if (m->AssignedType != shown || m->AssignedIndex / n != SmartKeyBank) continue;
        const int32_t k = m->AssignedIndex % n;
        if (k >= ShownSmartKeys) continue;
        taken[size_t(k)] = true;
        SmartKeyButtons[size_t(k)]->SetColor(m->Colour);
        DrawMacroLabelText(*SmartKeyButtons[size_t(k)], m->Name.str());
    }
    for (int32_t k = 0; k < std::min(n, ShownSmartKeys); ++k) {
        if (taken[size_t(k)]) continue;
        SmartKeyButtons[size_t(k)]->SetColor(0x181818);
        DrawMacroLabelText(*SmartKeyButtons[size_t(k)], "");
    }
}

void TMacroEditorForm::MacroButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    SmartKeyBank = int32_t(static_cast<tPXButton32*>(Sender)->MessageHeader);
    const uint8_t shown = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    SetSmartKeys(CurrentMacro->AssignedType == shown, CurrentMacro->AssignedIndex);
}

void TMacroEditorForm::ActionOnOffButtonChange(TObject* Sender) {
    if (FSetting) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    SetQuietly(pressed == ActionOnButton ? ActionOffButton : ActionOnButton, pressed->Value() == 0);
    if (!CurrentMacro) return;
    const uint8_t shown = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    SetSmartKeys(CurrentMacro->AssignedType == shown, CurrentMacro->AssignedIndex);
}

void TMacroEditorForm::SmartKeyButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    const int32_t n = MacroSurfaceCalls().MacroSwitchCount();
    auto* key = static_cast<tPXButton32*>(Sender);
    if (key->Value() == 0) {
        AssignTrigger(0);
        return;
    }
    if (n <= 0) return;
    const uint8_t type = ActionOffButton->Value() != 0 ? matSmartKeyOff : matSmartKeyOn;
    AssignTrigger(MacroTriggerValue(type, uint8_t(n * SmartKeyBank + int32_t(key->MessageHeader))));
}

void TMacroEditorForm::ChangeColour(int32_t Dir) {
    if (!CurrentMacro) return;
    const int32_t index = std::clamp(int32_t(NearestLCDColour(CurrentMacro->Colour)) + Dir, 1, 25);
    CurrentMacro->Colour = LCDPalette[size_t(index)];
    MacroColourCommand(CurrentListIndex, int32_t(CurrentMacro->Colour), true);
    MacroColourButton->SetColor(CurrentMacro->Colour);
}

// ---- External triggers ----

void TMacroEditorForm::GPIOSCMacroButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    const uint8_t t = CurrentMacro->AssignedType;
    if ((pressed == GPIMacroButton && (t == matGPIOn || t == matGPIOff)) || (pressed == OSCMacroButton && IsOSCButton(t))) {
        AssignTrigger(0);
        return;
    }
    for (tPXLabel32* l : {GPIValueLabel, MIDIChannelLabel})
        if (l->Editor) l->EditorExit(l->Editor);
    SetQuietly(pressed == GPIMacroButton ? OSCMacroButton : GPIMacroButton, false);
    SetQuietly(MIDIMacroButton, false);
    LastGPIOSCButton = pressed;
    ChangeGPI(0);
}

void TMacroEditorForm::MIDIMacroButtonChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    if (CurrentMacro->AssignedType >= 128 && CurrentMacro->AssignedType <= 143) {
        AssignTrigger(0);
        return;
    }
    if (GPIValueLabel->Editor) GPIValueLabel->EditorExit(GPIValueLabel->Editor);
    MIDIChannelLabel->SetCaption("1");
    SetQuietly(OSCMacroButton, false);
    SetQuietly(GPIMacroButton, false);
    LastGPIOSCButton = MIDIMacroButton;
    ChangeGPI(0);
}

void TMacroEditorForm::SoundDevicesMacroButtonChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    if (CurrentMacro->AssignedType >= 144 && CurrentMacro->AssignedType <= 154) {
        AssignTrigger(0);
        return;
    }
    if (GPIValueLabel->Editor) GPIValueLabel->EditorExit(GPIValueLabel->Editor);
    MIDIChannelLabel->SetCaption("1");
    GPIValueLabel->SetCaption("1");
    SetQuietly(OSCMacroButton, false);
    SetQuietly(GPIMacroButton, false);
    SetQuietly(MIDIMacroButton, false);
    LastGPIOSCButton = SoundDevicesMacroButton;
    ChangeGPI(0);
}

namespace {
// A label's whole number, or nothing.
std::optional<int32_t> LabelNumber(const tPXLabel32& Label) {
    const std::string& text = Label.Caption();
    int32_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}
} // namespace

void TMacroEditorForm::ChangeGPI(int32_t Dir) {
    if (!CurrentMacro || !LastGPIOSCButton) return;
    tPXButton32* const sources[4] = {GPIMacroButton, OSCMacroButton, MIDIMacroButton, SoundDevicesMacroButton};
    if (std::none_of(std::begin(sources), std::end(sources), [](tPXButton32* b) { return b->Value() != 0; }))
        SetQuietly(LastGPIOSCButton, true);
    int32_t onType = 0, offType = 0, count = 0;
    if (GPIMacroButton->Value() != 0) {
        onType = matGPIOn, offType = matGPIOff, count = LinkCalls().LocalIORelayCount();
    } else if (OSCMacroButton->Value() != 0) {
        onType = matOSCOn, offType = matOSCOff, count = 256;
    } else if (MIDIMacroButton->Value() != 0) {
        if (MIDIChannelLabel->Caption().empty()) MIDIChannelLabel->SetCaption("1");
        onType = offType = 127 + std::clamp(LabelNumber(*MIDIChannelLabel).value_or(1), 1, 16);
        count = 128;
    } else if (SoundDevicesMacroButton->Value() != 0) {
        if (MIDIChannelLabel->Caption().empty()) MIDIChannelLabel->SetCaption("1");
        onType = offType = 143 + std::clamp(LabelNumber(*GPIValueLabel).value_or(1), 1, 10);
        count = 256;
    } else {
        return;
    }
    int32_t type = CurrentMacro->AssignedType, index = CurrentMacro->AssignedIndex;
    if (type == onType || type == offType) {
        const int32_t c = std::clamp(index + 1 + Dir, 0, count);
        if (c > 0) {
            index = c - 1;
        } else {
            type = offType;
            if (index + 1 >= count) index = 0;
            else if (index <= 0) index = count - 1;
        }
    } else {
        type = ActionOffButton->Value() != 0 ? offType : onType;
        index = Dir < 0 ? count - 1 : 0;
    }
    // No inputs of the kind: nothing to assign.
    if (count <= 0) return;
    AssignTrigger(MacroTriggerValue(uint8_t(type), uint8_t(std::clamp(index, 0, 255))));
}

void TMacroEditorForm::GPIValueLabelChange(TObject* /*Sender*/) {
    if (SoundDevicesMacroButton->Value() != 0) {
        ChangeSoundDevicesDeviceID(0);
        return;
    }
    if (!CurrentMacro) return;
    if (const std::optional<int32_t> n = LabelNumber(*GPIValueLabel)) {
        CurrentMacro->AssignedIndex = uint8_t(*n - 1);
        ChangeGPI(0);
    } else {
        CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
    }
}

void TMacroEditorForm::GPIValueLabelValueChange(TObject* /*Sender*/) {
    const int32_t v = GPIValueLabel->Value();
    if (v == 128) return;
    TNotifyEvent handler = std::move(GPIValueLabel->OnValueChange);
    GPIValueLabel->SetValue(128);
    GPIValueLabel->OnValueChange = std::move(handler);
    const int32_t dir = v < 128 ? -1 : 1;
    if (SoundDevicesMacroButton->Value() != 0) ChangeSoundDevicesDeviceID(dir);
    else ChangeGPI(dir);
}

void TMacroEditorForm::MIDIChannelLabelChange(TObject* /*Sender*/) {
    if (!CurrentMacro || SoundDevicesMacroButton->Value() == 0) {
        ChangeMIDIChannel(0);
        return;
    }
    if (const std::optional<int32_t> n = LabelNumber(*MIDIChannelLabel)) {
        CurrentMacro->AssignedIndex = uint8_t(*n - 1);
        ChangeGPI(0);
    } else {
        CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
    }
}

void TMacroEditorForm::MIDIChannelLabelValueChange(TObject* /*Sender*/) {
    const int32_t v = MIDIChannelLabel->Value();
    if (v == 128) return;
    TNotifyEvent handler = std::move(MIDIChannelLabel->OnValueChange);
    MIDIChannelLabel->SetValue(128);
    MIDIChannelLabel->OnValueChange = std::move(handler);
    const int32_t dir = v < 128 ? -1 : 1;
    if (SoundDevicesMacroButton->Value() != 0) ChangeGPI(dir);
    else ChangeMIDIChannel(dir);
}

void TMacroEditorForm::NumberLabelMove(tPXLabel32* aLabel, tIndicator32* anIndicator) {
    if (TouchTurnerCalls().TouchTurnerControl() != aLabel) AssignTouchTurn(aLabel, anIndicator);
}

void TMacroEditorForm::NumberLabelTouch(tPXLabel32* aLabel, tIndicator32* anIndicator) {
    if (TouchTurnerCalls().TouchTurnerControl() != aLabel) {
        AssignTouchTurn(aLabel, anIndicator);
        return;
    }
    aLabel->SetEditable(true);
    aLabel->Edit();
    // Levels (fader and meter points) are typed in dB, below zero too.
    if (aLabel == ConditionValueLabel && CurrentTrigger && IsLevelParameter(CurrentTrigger->ControlID.Parameter) &&
        aLabel->Editor)
        KeyPadAllowNegative(aLabel->Editor);
}

void TMacroEditorForm::BankLabelTouch(TObject* /*Sender*/) {
    TMacrosForm* list = MacrosForm();
    if (!list || !list->AssignButton) return;
    const bool on = list->AssignButton->Value() == 0;
    list->AssignButton->SetValue(on ? 1 : 0);
    list->AssignButtonChange(list->AssignButton);
    AssignMessage->SetCaption(on ? "press a channel LCD button to assign to" : "");
}

void TMacroEditorForm::ChangeMIDIChannel(int32_t Dir) {
    const std::optional<int32_t> program = LabelNumber(*GPIValueLabel), channel = LabelNumber(*MIDIChannelLabel);
    if (!program || !channel) {
        if (CurrentMacro) CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
        return;
    }
    const int32_t c = std::clamp(Dir + *channel, 1, 16);
    AssignTrigger((127 + c) * 256 + ((*program - 1) & 0xFF));
}

void TMacroEditorForm::ChangeSoundDevicesDeviceID(int32_t Dir) {
    const std::optional<int32_t> command = LabelNumber(*MIDIChannelLabel), device = LabelNumber(*GPIValueLabel);
    if (!command || !device) {
        if (CurrentMacro) CurrentMacro->AssignedIndex = 0;
        ChangeGPI(-1);
        return;
    }
    const int32_t d = std::clamp(Dir + *device, 1, 10);
    AssignTrigger((143 + d) * 256 + ((*command - 1) & 0xFF));
}

void TMacroEditorForm::ChangeGPIorMIDI(int32_t Dir, bool IsGPI) {
    if (IsGPI) ChangeGPI(Dir);
    else if (CurrentMacro && SoundDevicesMacroButton->Value() != 0) ChangeSoundDevicesDeviceID(Dir);
    else ChangeMIDIChannel(Dir);
}

void TMacroEditorForm::ExternalOnOffButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    const uint8_t t = CurrentMacro->AssignedType;
    uint8_t to = t;
    switch (t) {
        case matGPIOn: to = matGPIOff; break;
        case matGPIOff: to = matGPIOn; break;
        case matOSCOn: to = matOSCOff; break;
        case matOSCOff: to = matOSCOn; break;
        default: SetQuietly(static_cast<tPXButton32*>(Sender), false); return;
    }
    AssignTrigger(MacroTriggerValue(to, CurrentMacro->AssignedIndex));
}

// ---- Other triggers, snapshots, firing ----

void TMacroEditorForm::OtherTriggerButtonChange(TObject* Sender, uint8_t Type) {
    if (FSetting || !CurrentMacro) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    AssignTrigger(b->Value() != 0 ? MacroTriggerValue(Type, uint8_t(b->MessageHeader)) : 0);
}

void TMacroEditorForm::SnaposhotsChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    Snaposhots->SetCaption(Snaposhots->Value() != 0 ? "enabled" : "disabled");
    AssignTrigger(Snaposhots->Value() != 0 ? MacroTriggerValue(matSnapshots, 0) : 0);
}

void TMacroEditorForm::RecallButtonChange(TObject* /*Sender*/) {
    CaptureButton->SetValue(0);
    if (CurrentMacro) CommandList().Execute(MacroCommandSection, mcRecallMacro, CurrentListIndex, 0, true);
}

void TMacroEditorForm::UpdateSnapshotsSelected(const std::vector<const tConsoleSnapshot*>& aList) {
    if (!CurrentMacro) return;
    SelectedSnapshots.Clear();
    tSnapshotList& snapshots = SnapshotList();
    for (const tConsoleSnapshot* s : aList)
        if (const int32_t at = snapshots.IndexOf(s); at >= 0) SelectedSnapshots.Add(snapshots.Items(at));
    const bool assigned = CurrentMacro->AssignedType == matSnapshots;
    for (int32_t s = 0; s < snapshots.Count(); ++s) {
        tConsoleSnapshot* snapshot = snapshots.Items(s);
        const bool listed = SelectedSnapshots.IndexOf(snapshot) >= 0;
        if (listed && assigned) CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, s, CurrentListIndex, true);
        else if (snapshot->MacroIndex == CurrentListIndex)
            CommandList().Execute(SnapshotSection, SnapshotMacroIndexSubID, s, -1, true);
    }
    SetSnapshotGrid();
    if (SelectedSnapshots.Count() == 0 && assigned) AssignTrigger(0);
}

void TMacroEditorForm::EditSnapshotsListChange(TObject* /*Sender*/) {
    if (FSetting) return;
    CommandList().Execute(ImportSnapshotsSection, ImportSnapshotFormSubID, 0, EditSnapshotsList->Value() != 0 ? 1 : 0,
                          true);
}

void TMacroEditorForm::OpenSnapshotList() {
    if (MacroEditorImportList()) return;
    SnapshotSelection.assign(SelectedSnapshots.begin(), SelectedSnapshots.end());
    auto* list = CreateForm<TImportSnapshotsForm>(Owner(), &SnapshotList(), &SnapshotSelection, true);
    MacroEditorImportList() = list;
    std::weak_ptr<bool> alive = AliveToken();
    list->OnSelectionChanged = [this, alive] {
        if (!alive.lock()) return;
        // The list changed its own selection: it is not shown the selection again.
        FSelectionFromList = true;
        UpdateSnapshotsSelected(SnapshotSelection);
        FSelectionFromList = false;
    };
    list->OnListClosed = [this, alive] {
        if (alive.lock()) SetQuietly(EditSnapshotsList, false);
    };
    // Beside the editor, on its left.
    list->SetBounds(std::max(0, Left() - list->Width()), Top(), list->Width(), list->Height());
    SetQuietly(EditSnapshotsList, true);
    list->Show();
}

void TMacroEditorForm::SetSnapshotGrid() {
    const char* headings[4] = {"num", "name", "scope", "group"};
    SnapshotGrid->SetTopRow(0);
    for (int32_t r = 0; r < SnapshotGrid->RowCount(); ++r) SnapshotGrid->ClearRow(r);
    for (int32_t c = 0; c < 4; ++c) SnapshotGrid->SetCells(c, 0, headings[c]);
    std::vector<const tConsoleSnapshot*> sorted(SelectedSnapshots.begin(), SelectedSnapshots.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const tConsoleSnapshot* a, const tConsoleSnapshot* b) { return CompareSnapshotOrder(a, b) < 0; });
    if (int32_t(sorted.size()) + 1 > SnapshotGrid->RowCount()) SnapshotGrid->SetRowCount(int32_t(sorted.size()) + 1);
    const tSnapshotList& snapshots = SnapshotList();
    SnapshotRows = sorted;
    for (size_t k = 0; k < sorted.size(); ++k) {
        const tConsoleSnapshot& snapshot = *sorted[k];
        const int32_t row = int32_t(k) + 1;
        const bool grouped = snapshot.IsGrouped();
        SnapshotGrid->SetCells(0, row, std::string(grouped ? "+" : "").append(snapshots.SnapshotNumber(snapshots.IndexOf(&snapshot))));
        SnapshotGrid->SetCells(1, row, snapshot.Name.str());
        if (grouped && snapshots.Groups)
            SnapshotGrid->SetCells(3, row, std::to_string(snapshot.GroupNumber) + " " +
                                               snapshots.Groups->GroupName(snapshot.GroupNumber));
    }
    const int32_t page = std::max(1, SnapshotGrid->VisibleRowCount());
    SnapshotGridScroller->SetPageSize(page);
    SnapshotGridScroller->SetCurveMax(float(std::max(int32_t(sorted.size()), page) - 1));
    SnapshotGridScroller->SetValue(SnapshotGrid->TopRow());
    // The open list shows the same selection.
    if (TImportSnapshotsForm* list = MacroEditorImportList(); list && list->OnMacroEditor()) {
        // A change the list made itself is only drawn again there (its selection is already it).
        if (FSelectionFromList) {
            list->FillGrid();
            list->RepaintGrid();
        } else {
            SnapshotSelection.assign(sorted.begin(), sorted.end());
            list->ShowList(&SnapshotList(), &SnapshotSelection);
            list->Show();
        }
    }
}

void TMacroEditorForm::SnapshotGridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                                            TGridDrawState State) {
    TCanvas& c = SnapshotGrid->Canvas();
    const std::string text = SnapshotGrid->Cells(ACol, ARow);
    const bool pressed = (State & gdSelected) && CurrentType != 0 && !text.empty() && CurrentCommand &&
                         CurrentCommand->CommandGroup() == CurrentType;
    const TColor colour = SnapshotGrid->Color();
    c.Brush.Style = bsSolid;
    c.Brush.Color = ScaleColour(colour, pressed ? 1.3f : 1.8f);
    c.FillRect(Rect);
    c.Pen.Color = ScaleColour(colour, pressed ? 2.0f : 0.9f);
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Right, Rect.Top);
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Left, Rect.Bottom);
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
    const int32_t inset = pressed ? 4 : 3;
    c.Font = SnapshotGrid->Font();
    c.Brush.Style = bsClear;
    if (!text.empty()) c.TextOut(Rect.Left + inset, Rect.Top + inset, text);
    // A snapshot deleted since the grid was filled is not looked at.
    if (ACol == SnapshotScopeColumn && ARow >= 1 && ARow <= int32_t(SnapshotRows.size()) &&
        SnapshotList().IndexOf(SnapshotRows[size_t(ARow - 1)]) >= 0)
        DrawSnapshotScope(*SnapshotRows[size_t(ARow - 1)], ARow, Rect);
}

namespace {

// One cell: filled, four edges, and its text set in by Inset pixels.
void DrawEdgedCell(TCanvas& c, const TStringGrid& Grid, const TRect& Rect, const std::string& Text, TColor Fill,
                   TColor TopLeft, TColor BottomRight, int32_t Inset) {
    c.Brush.Style = bsSolid;
    c.Brush.Color = Fill;
    c.FillRect(Rect);
    c.Pen.Color = TopLeft;
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Right, Rect.Top);
    c.MoveTo(Rect.Left, Rect.Top);
    c.LineTo(Rect.Left, Rect.Bottom);
    c.Pen.Color = BottomRight;
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
    c.Font = Grid.Font();
    c.Brush.Style = bsClear;
    if (!Text.empty()) c.TextOut(Rect.Left + Inset, Rect.Top + Inset, Text);
}

} // namespace

void TMacroEditorForm::CommandGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                           TGridDrawState State) {
    TStringGrid& g = Sender == SubCommandGrid ? *SubCommandGrid : *CommandGrid;
    const std::string text = g.Cells(ACol, ARow);
    // The commands grid shows its choice only while the active row's command is of the shown group.
    const bool pressed = (State & gdSelected) && CurrentType != 0 && !text.empty() &&
                         (&g == CommandGrid || (CurrentCommand && CurrentCommand->CommandGroup() == CurrentType));
    const TColor colour = g.Color();
    if (pressed)
        DrawEdgedCell(g.Canvas(), g, Rect, text, ScaleColour(colour, 1.3f), ScaleColour(colour, 0.4f),
                      ScaleColour(colour, 1.6f), 4);
    else
        DrawEdgedCell(g.Canvas(), g, Rect, text, colour, ScaleColour(colour, 1.6f), ScaleColour(colour, 0.4f), 3);
}

void TMacroEditorForm::ChannelListGridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                                               TGridDrawState State) {
    TStringGrid& g = *ChannelListGrid;
    const std::string text = g.Cells(ACol, ARow);
    const TColor colour = g.Color();
    if ((State & gdSelected) && CurrentTrigger)
        DrawEdgedCell(g.Canvas(), g, Rect, text, ScaleColour(colour, 1.3f), ScaleColour(colour, 0.4f),
                      ScaleColour(colour, 1.6f), 4);
    else
        DrawEdgedCell(g.Canvas(), g, Rect, text, ARow == 0 ? ScaleColour(colour, 0.8f) : colour, colour, colour, 3);
}

void TMacroEditorForm::DrawSnapshotScope(const tConsoleSnapshot& Snapshot, int32_t ARow, const TRect& Rect) {
    // The overview's pictures, in its order; a scope that is off leaves its place blank.
    constexpr int32_t size = TSnapshotOverviewForm::IconSize, shown = 10, cueEngine = 12;
    TCanvas& c = SnapshotGrid->Canvas();
    const int32_t shift = ARow == SnapshotGrid->Row() ? 1 : 0;
    const int32_t top = Rect.Top + (Rect.Height() - size) / 2 + shift;
    const uint32_t icons = TSnapshotOverviewForm::ScopeIcons(Snapshot);
    const auto draw = [&](int32_t Position, int32_t X) {
        if (!(icons & (1u << (Position - 1)))) return;
        c.Brush.Style = bsSolid;
        c.Brush.Color = TSnapshotOverviewForm::IconColour(Position);
        c.FillRect(TRect{X + 1, top + 1, X + size - 1, top + size - 1});
    };
    int32_t x = Rect.Left + 6 + shift;
    for (int32_t p = 1; p <= shown; ++p, x += size + 1) draw(p, x);
    if (TransformSnapshotControl()) draw(cueEngine, x + 1);
}

bool TMacroEditorForm::TransformSnapshotControl() { return MacroFormCalls().TransformSnapshotControl(); }

void TMacroEditorForm::CheckAudioMasterButtons() {
    bool switches = false;
    if (CurrentMacro)
        for (const tMacroCommandRec* c : *CurrentMacro->CommandList)
            if (!IsControllerGroup(c->CommandGroup()) && RowCommandID(*c) == 660 && RowCommandSubID(*c) == 2) switches = true;
    if (switches && CurrentMacro->AssignedType == matAudioMaster) AssignTrigger(0);
    MacroAudioMasterAButton->SetEnabled(!switches);
    MacroAudioMasterBButton->SetEnabled(!switches);
}

void TMacroEditorForm::ConditionsChanged(int32_t CurrentRow, bool /*ShowValue*/, bool /*RefillList*/) {
    if (CurrentRow >= 0) ActiveConditionalRow = CurrentRow;
    SetAssignment();
    if (CurrentRow >= 0) {
        if (ChannelListGrid->RowCount() > CurrentRow) ChannelListGrid->SetRow(std::max(CurrentRow, 1));
        ChangeConditonalChannel(CurrentRow);
    }
}

void TMacroEditorForm::SelectConditionRow(int32_t Row) {
    if (ChannelListGrid->RowCount() < Row + 1) ChannelListGrid->SetRowCount(Row + 1);
    ActiveConditionalRow = Row;
    if (Row >= ChannelListGrid->FixedRows()) ChannelListGrid->SetRow(Row);
    ChangeConditonalChannel(Row);
    ChannelListGrid->Invalidate();
}

void TMacroEditorForm::ShowTriggerPage(int32_t Page) {
    // Shown as asked: nothing goes back to the network.
    const bool keep = FSetting;
    FSetting = true;
    PageControl1->SetActivePageIndex(Page);
    FSetting = keep;
    SetAssignment();
}

// ---- Conditions ----

namespace {
// The condition controllers: module and parameter.
constexpr uint8_t FaderModule = 12, FaderParameter = 33, MuteParameter = 34, SoloParameter = 3;
bool IsSwitchParameter(uint8_t P) { return P == SoloParameter || P == MuteParameter; }
const char* ConditionKindText(uint8_t Kind) {
    switch (Kind) {
        case mtkRises: return "greater than";
        case mtkFalls: return "less than";
        case mtkSwitchedOn: return "is on";
        case mtkSwitchedOff: return "is off";
        default: return "empty";
    }
}
const char* ConditionControllerText(const tControlID& ID) {
    switch (ID.Parameter) {
        case 3: return "solo";
        case 32: return "pre-trim";
        case 33: return "fader";
        case 34: return "mute";
        case 48: return ID.Module == 12 ? "pre-fader" : "post-trim";
        case 64: return "post-fader";
        default: return "n/a";
    }
}
const char* ChannelPrefix(uint8_t Type) {
    static constexpr const char* prefixes[25] = {"",   "",   "",   "",   "",   "A",  "G",  "B", "CR",
                                                 "TB", "CG", "So", "Ti", "SC", "FX", "Mi", "M", "GE",
                                                 "MG", "V",  "N",  "N",  "N",  "N",  "XR"};
    return Type <= 24 ? prefixes[Type] : "";
}
} // namespace

int32_t TMacroEditorForm::AllButtonState() const { return AllFaderStartButton->Value() != 0 ? 1 : 0; }

void TMacroEditorForm::FaderStartsButtonChange(TObject* /*Sender*/) {
    if (FSetting || !CurrentMacro) return;
    if (FaderStartsButton->Value() != 0) {
        FaderStartsPanel->Show();
        if (CurrentMacro->TriggerList && CurrentMacro->TriggerList->Count() > 0)
            CurrentTrigger = CurrentMacro->TriggerList->Items(0);
        const uint8_t t = CurrentMacro->AssignedType;
        if (IsConditionalType(t)) {
            AssigningChannelMacro = t;
            ChannelSelectWasVisible = (ChannelSelectForm() != nullptr);
            if (!ChannelSelectWasVisible) CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 1, true);
            if (TChannelSelectForm* select = ChannelSelectForm()) select->SwitchEditing(false);
        } else {
            AssigningChannelMacro = mtkRises;
            if (CurrentTrigger) {
                SetConditionTypeButton(CurrentTrigger->AssignedType);
                SetConditionControlButton(CurrentTrigger->ControlID);
            }
        }
        FaderStartsButton->SetCaption("enabled");
    } else {
        FaderStartsButton->SetCaption("disabled");
        AssigningChannelMacro = 0;
    }
    AssignTrigger(AssigningChannelMacro * 256 + AllButtonState());
}

void TMacroEditorForm::AnyOrAllChannelChange(TObject* Sender) {
    if (FSetting) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    SetQuietly(pressed, true);
    SetQuietly(pressed == AllFaderStartButton ? AnyFaderStartButton : AllFaderStartButton, false);
    if (AssigningChannelMacro != 0) AssignTrigger(AssigningChannelMacro * 256 + (pressed == AllFaderStartButton ? 1 : 0));
}

void TMacroEditorForm::AssignChannelMacro(tChannel* aChannel) {
    if (!aChannel || !CurrentMacro) return;
    const uint8_t type = MainChannelType(aChannel->DataRec.ID);
    if (type == 11 || type == 12 || type == 20) return;
    int32_t value = AssigningChannelMacro * 256 + AllButtonState();
    if (value == 0) value = 255;
    AssignTrigger(value + int32_t(uint32_t(aChannel->DataRec.ID) << 16));
    ConditionRowCommand(ConditionalChannelList.Count(), true);
}

void TMacroEditorForm::ConditionTypeButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    AssigningChannelMacro = int32_t(pressed->MessageHeader);
    if (!CurrentTrigger) AssignTrigger(AssigningChannelMacro * 256 + AllButtonState());
    for (tPXButton32* b : {ConditionEqualToButton, ConditionGreaterThanButton, ConditionLessThanButton})
        if (b != pressed) SetQuietly(b, false);
    if (!CurrentTrigger) return;
    uint8_t kind = 0;
    float value = CurrentTrigger->ConditionalValue;
    const bool isSwitch = IsSwitchParameter(CurrentTrigger->ControlID.Parameter);
    if (ConditionGreaterThanButton->Value() != 0) kind = isSwitch ? mtkSwitchedOn : mtkRises;
    else if (ConditionLessThanButton->Value() != 0) kind = isSwitch ? mtkSwitchedOff : mtkFalls;
    if (kind == mtkSwitchedOn) value = 1.0f;
    if (kind == mtkSwitchedOff) value = 0.0f;
    if (kind != 0) {
        const tMacrosList::TTriggerExists exists = MacrosList().ContainsTrigger(CurrentTrigger->ControlID, kind, value);
        if (exists.Found) {
            ShowInformation("trigger already exists in Macro:" + (exists.Macro ? exists.Macro->Name.str() : std::string()),
                            0);
            SetAssignment();
            SetConditionTypeButton(CurrentTrigger->AssignedType);
            return;
        }
    }
    RemoveTriggerFromList(*CurrentTrigger);
    tMacroTriggerRec changed = *CurrentTrigger;
    changed.AssignedType = kind;
    changed.ConditionalValue = value;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    ConditionTypeCommand(CurrentListIndex * 65536 + row, &changed, true);
}

void TMacroEditorForm::SetConditionTypeButton(uint8_t ConditionType) {
    ConditionEqualToButton->SetEnabled(false);
    const bool isSwitch = CurrentTrigger && IsSwitchParameter(CurrentTrigger->ControlID.Parameter);
    bool enabled = true;
    if (ConditionType == mtkRises || ConditionType == mtkFalls) {
        ConditionGreaterThanButton->SetCaption("greater than");
        ConditionLessThanButton->SetCaption("less than");
    } else if (ConditionType == mtkSwitchedOn || ConditionType == mtkSwitchedOff) {
        if (isSwitch) {
            ConditionGreaterThanButton->SetCaption("on");
            ConditionLessThanButton->SetCaption("off");
            ConditionsIncButton->SetEnabled(false);
            ConditionsDecButton->SetEnabled(false);
        }
    } else if (isSwitch) {
        ConditionGreaterThanButton->SetCaption("on");
        ConditionLessThanButton->SetCaption("off");
    } else if (CurrentTrigger && IsLevelParameter(CurrentTrigger->ControlID.Parameter)) {
        ConditionGreaterThanButton->SetCaption("greater than");
        ConditionLessThanButton->SetCaption("less than");
    } else {
        enabled = false;
    }
    ConditionGreaterThanButton->SetEnabled(enabled);
    ConditionLessThanButton->SetEnabled(enabled);
    bool greater = ConditionType == mtkRises, less = ConditionType == mtkFalls;
    if ((ConditionType == mtkSwitchedOn || ConditionType == mtkSwitchedOff) && isSwitch) {
        if (CurrentTrigger->ConditionalValue == 1.0f) greater = true;
        else if (CurrentTrigger->ConditionalValue == 0.0f) less = true;
        else {
            greater = ConditionGreaterThanButton->Value() != 0;
            less = ConditionLessThanButton->Value() != 0;
        }
    }
    SetQuietly(ConditionEqualToButton, false);
    SetQuietly(ConditionGreaterThanButton, greater);
    SetQuietly(ConditionLessThanButton, less);
}

void TMacroEditorForm::SetConditionControlButton(const tControlID& ControlID) {
    const uint8_t p = ControlID.Parameter;
    SetQuietly(ConditionalSoloButton, p == SoloParameter);
    SetQuietly(ConditionalFaderButton, p == FaderParameter);
    SetQuietly(ConditionalMuteButton, p == MuteParameter);
    SetQuietly(ConditionalMeterButton, p == 32 || p == 48 || p == 64);
    const char* meter = "meter";
    if (p == 32) meter = "pre-trim";
    else if (p == 48) meter = CurrentTrigger && CurrentTrigger->ControlID.Module == 12 ? "pre-fader" : "post-trim";
    else if (p == 64) meter = "post-fader";
    ConditionalMeterButton->SetCaption(meter);
    const bool current = CurrentTrigger != nullptr;
    // The meter positions: pre-trim, post-trim, pre-fader, post-fader.
    const bool preFader = p == 48 && current && CurrentTrigger->ControlID.Module == 12;
    const bool positions[4] = {current && p == 32, current && p == 48 && !preFader, preFader, current && p == 64};
    for (int32_t k = 0; k < 4; ++k) SetQuietly(AreaFrame->SelectButtons[size_t(k)], positions[k]);
    for (tPXButton32* b : {ConditionalFaderButton, ConditionalMuteButton, ConditionalSoloButton, ConditionalMeterButton})
        b->SetEnabled(current);
    if (!current) return;
    const uint8_t type = CurrentTrigger->ControlID.ChannelType;
    if (type == 10 || type == 18) ConditionalMeterButton->SetEnabled(false);
    if (type == 11) {
        ConditionalMuteButton->SetEnabled(false);
        ConditionalSoloButton->SetEnabled(false);
        for (int32_t k = 0; k < 4; ++k) AreaFrame->SelectButtons[size_t(k)]->SetEnabled(false);
    }
}

void TMacroEditorForm::ConditionalControlChange(TObject* Sender) {
    if (FSetting || !CurrentMacro || !CurrentTrigger) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    uint8_t parameter = 0;
    if (pressed == ConditionalFaderButton) parameter = FaderParameter;
    else if (pressed == ConditionalMuteButton) parameter = MuteParameter;
    else if (pressed == ConditionalSoloButton) parameter = SoloParameter;
    else return;
    RemoveTriggerFromList(*CurrentTrigger);
    tMacroTriggerRec changed = *CurrentTrigger;
    if (changed.ControlID.Parameter == parameter && changed.ControlID.Module == FaderModule) {
        changed.ControlID.Parameter = 0;
        changed.ControlID.Module = 0;
    } else {
        changed.ControlID.Parameter = parameter;
        changed.ControlID.Module = FaderModule;
        ConditionalControlID = changed.ControlID;
    }
    changed.ControlID.Band = 0;
    changed.AssignedType = 0;
    changed.ConditionalValue = 0;
    // The row takes the controller first: the command remaps it from the stored address.
    CurrentTrigger->ControlID = changed.ControlID;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    ConditionControlCommand(CurrentListIndex * 65536 + row, &changed, true);
}

void TMacroEditorForm::ConditionalValueChange() {
    tConsole* console = Console();
    const tController* c = CurrentTrigger && console ? console->FindControllerID(CurrentTrigger->ControlID) : nullptr;
    if (!c) {
        ConditionValueLabel->SetCaption("");
        return;
    }
    const float v = CurrentTrigger->ConditionalValue;
    if (c->Lib && c->Lib->DataType == 3) {
        char text[32];
        if (v == 1.0f) ConditionValueLabel->SetCaption("sp");
        else {
            std::snprintf(text, sizeof text, "%-1.2f",
                          double(MeterPixelsToValue(int32_t(std::lround(v)), ConsoleMapGlobals().ConsoleRec.MeterStandard)));
            ConditionValueLabel->SetCaption(text);
        }
        return;
    }
    ConditionValueLabel->SetCaption(GetStringValue(*c, false, v).str());
}

// ---- The condition list ----

void TMacroEditorForm::FillChannelListGrid() {
    const int32_t page = ConditionPageRows;
    const int32_t conditions = CurrentMacro && CurrentMacro->TriggerList ? CurrentMacro->TriggerList->Count() : 0;
    ChannelListGrid->SetRowCount(std::max(conditions + 1, page));
    tConsole* console = Console();
    const int32_t rows = std::max(page - 1, ConditionalChannelList.Count());
    for (int32_t r = 1; r <= rows && r < ChannelListGrid->RowCount(); ++r) {
        const tChannel* ch = r <= ConditionalChannelList.Count() ? ConditionalChannelList.Items(r - 1) : nullptr;
        if (!ch || r > conditions) {
            for (int32_t c = 0; c < 4; ++c) ChannelListGrid->SetCells(c, r, "");
            continue;
        }
        const tMacroTriggerRec& t = *CurrentMacro->TriggerList->Items(r - 1);
        ChannelListGrid->SetCells(0, r, std::string(ChannelPrefix(MainChannelType(ch->DataRec.ID))) +
                                            std::to_string(ch->DataRec.nLogicalChannel) + " " + ch->DataRec.Title.str());
        ChannelListGrid->SetCells(1, r, ConditionControllerText(t.ControlID));
        ChannelListGrid->SetCells(2, r, ConditionKindText(t.AssignedType));
        std::string value;
        if (IsLevelParameter(t.ControlID.Parameter) && console)
            if (const tController* c = console->FindControllerID(t.ControlID)) value = GetStringValue(*c, false, t.ConditionalValue).str();
        ChannelListGrid->SetCells(3, r, value);
    }
    ChangeConditonalChannel(ChannelListGrid->Row());
    ChannelListScroller->SetCurveMax(float(std::max(page - 1, ConditionalChannelList.Count())));
    ChannelListGridTopLeftChanged(ChannelListGrid);
}

int32_t TMacroEditorForm::ConditionCount() const {
    return CurrentMacro && CurrentMacro->TriggerList ? CurrentMacro->TriggerList->Count() : 0;
}

int32_t TMacroEditorForm::ConditionRowsShown() const {
    return (ChannelListGrid->Height() - ChannelListGrid->RowHeights(0) - 2) / std::max(1, ChannelListGrid->DefaultRowHeight());
}

void TMacroEditorForm::ChannelListScrollerChange(TObject* /*Sender*/) {
    const int32_t last = std::max(0, ConditionCount() - ChannelListGrid->VisibleRowCount() + 1);
    ChannelListGrid->SetTopRow(std::clamp(ChannelListScroller->Value(), 0, last) + ChannelListGrid->FixedRows());
}

void TMacroEditorForm::ChannelListGridTopLeftChanged(TObject* /*Sender*/) {
    // The scroller counts from the first condition row, as its change handler does.
    const int32_t v = ChannelListGrid->TopRow() - ChannelListGrid->FixedRows();
    if (ChannelListScroller->Value() != v) ChannelListScroller->SetValue(v);
}

void TMacroEditorForm::ChannelListSetScroller() {
    const int32_t v = ConditionCount() + ChannelListGrid->FixedRows() - ConditionRowsShown();
    if (v < ChannelListGrid->TopRow()) ChannelListScrollGrid(v);
}

void TMacroEditorForm::ChannelListScrollGrid(int32_t First) {
    const int32_t last = std::max(0, ConditionCount() - ConditionRowsShown());
    ChannelListGrid->SetTopRow(std::clamp(First, 0, last) + ChannelListGrid->FixedRows());
}

void TMacroEditorForm::ClearChannelListGrid() {
    CurrentTrigger = nullptr;
    for (int32_t r = 1; r < ChannelListGrid->RowCount(); ++r)
        for (int32_t c = 0; c < 4; ++c) ChannelListGrid->SetCells(c, r, "");
}

void TMacroEditorForm::ChangeConditonalChannel(int32_t Row) {
    const int32_t conditions = CurrentMacro && CurrentMacro->TriggerList ? CurrentMacro->TriggerList->Count() : 0;
    if (Row >= 1 && Row <= conditions) {
        tMacroTriggerRec* t = CurrentMacro->TriggerList->Items(Row - 1);
        CurrentTrigger = t;
        SetConditionTypeButton(t->AssignedType);
        SetConditionControlButton(t->ControlID);
        const bool hasValue = !IsSwitchParameter(t->ControlID.Parameter);
        for (TControl* c : std::initializer_list<TControl*>{ConditionsIncButton, ConditionsDecButton, ConditionValueLabel,
                                                            ConditionValueIndicator})
            c->SetEnabled(hasValue);
    } else {
        CurrentTrigger = nullptr;
        SetConditionTypeButton(0);
        SetConditionControlButton(tControlID{});
        for (TControl* c : std::initializer_list<TControl*>{ConditionsIncButton, ConditionsDecButton, ConditionValueLabel,
                                                            ConditionValueIndicator})
            c->SetEnabled(false);
    }
    ConditionalValueChange();
}

void TMacroEditorForm::AddChannelButtonChange(TObject* /*Sender*/) {
    ChangeConditonalChannel(ChannelListGrid->Row());
    if (!CurrentMacro || !IsConditionalType(CurrentMacro->AssignedType)) ChannelSelectWasVisible = (ChannelSelectForm() != nullptr);
    if (AddChannel->Value() != 0) {
        if (!(ChannelSelectForm() != nullptr)) CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 1, true);
        // Touching channels there adds conditions.
        if (TChannelSelectForm* select = ChannelSelectForm()) select->SwitchEditing(false);
    } else if ((ChannelSelectForm() != nullptr)) {
        CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, 0, true);
    }
}

void TMacroEditorForm::RemoveChannelChange(TObject* /*Sender*/) {
    if (CurrentMacro && CurrentTrigger && ChannelListGrid->Row() >= 1) {
        const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
        CurrentTrigger = nullptr;
        std::weak_ptr<bool> alive = AliveToken();
        ConditionRemoveCommand(CurrentListIndex * 65536 + row, true);
        if (!alive.lock()) return;
        // The list's end stays in view; the selection goes to the one-pixel column, so no row shows it.
        ChannelListSetScroller();
        ChannelListGrid->SetCol(4);
        ChangeConditonalChannel(0);
        ChannelListGrid->Invalidate();
    }
    RemoveChannel->SetValue(0);
}

// ---- Catalogue ----

void TMacroEditorForm::FXChanged() {
    if (CurrentType != ctFX) return;
    FillSubCommandGrid();
    GetValues();
}

namespace {
std::string Lower(std::string Text) {
    for (char& c : Text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}
const char* SpecialGroupName(uint16_t Group) {
    switch (Group) {
        case 200: return "System";
        case 201: return "Filing";
        case 202: return "Layout";
        case 203: return "Viewing";
        case 204: return "Snapshot Scope";
        case 205: return "MIDI";
        case 206: return "Console";
        case 207: return "Meters";
        case 208: return "Presets";
        case 209: return "MacroOSC";
        case 210: return "Sound Devices";
        case 211: return "Data Extension";
        case 212: return "Murren";
        default: return "";
    }
}
constexpr uint16_t ScopeGroup = 204, PresetsGroup = 208;
// Controllers that a macro row does not offer.
bool Excluded(const tControlID& ID) {
    const uint8_t t = ID.ChannelType, m = ID.Module, p = ID.Parameter;
    if ((t == 5 || t == 6 || t == 9 || t == 11 || t == 16) && m == 14 && p >= 60 && p <= 63) return true;
    if ((t == 11 || t == 12) && (m == 2 || m == 3 || m == 6 || m == 12)) return true;
    if (t == 11 && (m == 4 || m == 5 || m == 9 || m == 11 || (m >= 26 && m <= 30))) return true;
    if (t >= 20 && t <= 23 && m == 4 && p == 129) return true;
    if (t == 15 && m == 1 && (ID.Band != 0 || (p != 0 && p != 240))) return true;
    return false;
}
} // namespace

bool TMacroEditorForm::CommandMatchesFilter(const tCommandRec& Command) const {
    if (Command.MacroGroup == 0 || Command.MacroHidden) return false;
    const std::string filter = Lower(CommandFilterLabel->Caption());
    return filter.empty() || Lower(Command.Description.str()).find(filter) != std::string::npos;
}

void TMacroEditorForm::AddControllerCommands(const tMacroCommandRec* aCommand, uint16_t aType,
                                             tPXList<tSubCommandItem>& aList) {
    tConsole* console = Console();
    if (!console || aType < 1 || aType > 24) return;
    std::vector<tChannel*> sources;
    if (aCommand && aCommand->ControlID().IDhi() != 0 && aCommand->CommandGroup() == aType && aType != ctFX) {
        tChannel* one = console->FindChannel(CurrentType, 1);
        if (!one) return;
        sources.push_back(one);
    } else {
        tGroup* group = console->FindGroup(uint8_t(aType));
        if (!group || group->Count() == 0) return;
        if (aType == ctFX) for (tChannel* c : *group) sources.push_back(c);
        else sources.push_back(group->Items(0));
    }
    const std::string filter = Lower(CommandFilterLabel->Caption());
    for (tChannel* channel : sources)
        for (tModule* module : *channel)
            for (tController* c : *module) {
                if (!c->Lib || c->Lib->MacroFlag == 0 || Excluded(c->ID)) continue;
                if (!filter.empty() && Lower(GetName(*c, true, false).str()).find(filter) == std::string::npos) continue;
                auto item = std::make_unique<tSubCommandItem>();
                item->Controller = c;
                aList.Add(std::move(item));
            }
}

void TMacroEditorForm::FillCommandGrid() {
    CommandGrid->SetTopRow(0);
    const bool filtering = !CommandFilterLabel->Caption().empty();
    std::set<uint16_t> wanted;
    if (filtering) {
        for (uint16_t t = 1; t <= 24; ++t) {
            tPXList<tSubCommandItem> found;
            AddControllerCommands(nullptr, t, found);
            if (found.Count() > 0) wanted.insert(t);
        }
        const tCommandList& registry = CommandList();
        for (int32_t k = 0; k < registry.Count(); ++k)
            if (CommandMatchesFilter(*registry.Command(k))) wanted.insert(registry.Command(k)->MacroGroup);
    }
    const auto shown = [&](uint16_t Group) { return !filtering || wanted.count(Group) > 0; };
    std::vector<std::pair<std::string, uint16_t>> rows;
    if (tConsole* console = Console())
        for (uint16_t t = 1; t <= 24; ++t)
            if (t != 7 && console->ChannelCount(uint8_t(t)) > 0 && shown(t)) rows.emplace_back(ChannelTypeName(uint8_t(t)), t);
    for (uint16_t g = 200; g <= 212; ++g)
        if (g != ScopeGroup && g != 211 && (g < 206 || g > PresetsGroup) && shown(g)) rows.emplace_back(SpecialGroupName(g), g);
    const tCommandList& registry = CommandList();
    uint16_t last = 0;
    for (int32_t k = 0; k < registry.Count(); ++k) {
        const tCommandRec& c = *registry.Command(k);
        const uint16_t g = c.MacroGroup;
        if (g == last || g == 0 || (g >= 200 && g <= 212 && g != 206 && g != 207 && g != PresetsGroup)) continue;
        if (!shown(g) || c.MacroHidden) continue;
        rows.emplace_back(g == PresetsGroup ? std::string("Copy Audio Presets") : c.Description.str(), g);
        last = g;
    }
    if (shown(ScopeGroup)) rows.emplace_back(SpecialGroupName(ScopeGroup), ScopeGroup);
    if (int32_t(rows.size()) > CommandGrid->RowCount()) CommandGrid->SetRowCount(int32_t(rows.size()));
    CommandGridGroups.assign(size_t(CommandGrid->RowCount()), 0);
    for (int32_t r = 0; r < CommandGrid->RowCount(); ++r) {
        const bool used = r < int32_t(rows.size());
        CommandGrid->SetCells(0, r, used ? rows[size_t(r)].first : std::string());
        CommandGridGroups[size_t(r)] = used ? rows[size_t(r)].second : 0;
    }
    CommandScroller->SetCurveMax(float(std::max<int32_t>(int32_t(rows.size()), CatalogueRows) - 1));
}

void TMacroEditorForm::FillSubCommandGrid() {
    SubCommandList.Clear();
    SubCommandGrid->SetTopRow(0);
    if (IsControllerGroup(CurrentType)) {
        AddControllerCommands(CurrentCommand, CurrentType, SubCommandList);
    } else {
        const tCommandList& registry = CommandList();
        for (int32_t k = 0; k < registry.Count(); ++k) {
            tCommandRec* c = registry.Command(k);
            if (c->MacroGroup != CurrentType || !CommandMatchesFilter(*c)) continue;
            auto item = std::make_unique<tSubCommandItem>();
            item->Command = c;
            SubCommandList.Add(std::move(item));
        }
    }
    const int32_t n = SubCommandList.Count();
    SubCommandGrid->SetRowCount(std::max(n, CatalogueRows));
    for (int32_t r = 0; r < SubCommandGrid->RowCount(); ++r) {
        std::string text;
        if (r < n) {
            const tSubCommandItem& item = *SubCommandList.Items(r);
            text = item.Controller ? GetName(*item.Controller, true, false).str() : item.Command->Description.str();
        }
        SubCommandGrid->SetCells(0, r, text);
    }
    SubCommandScroller->SetCurveMax(float(std::max(n, CatalogueRows) - 1));
}

void TMacroEditorForm::SetCommandGrid() {
    if (CurrentType == 0) return;
    for (size_t r = 0; r < CommandGridGroups.size(); ++r)
        if (CommandGridGroups[r] == CurrentType) {
            CommandGrid->SetRow(int32_t(r));
            break;
        }
}

void TMacroEditorForm::SetSubCommandGrid() {
    if (!CurrentCommand || CurrentCommand->CommandGroup() == 0) return;
    const tControlID id = CurrentCommand->ControlID();
    int32_t found = -1;
    for (int32_t k = 0; k < SubCommandList.Count() && found < 0; ++k) {
        const tSubCommandItem& item = *SubCommandList.Items(k);
        if (item.Controller && IsControllerGroup(CurrentType)) {
            const tControlID& c = item.Controller->ID;
            if (c.IDlo() != id.IDlo() || c.Band != id.Band) continue;
            if (CurrentType == ctFX && (!item.Controller->GetChannel() || item.Controller->GetChannel()->DataRec.nLogicalChannel != id.Channel))
                continue;
            found = k;
        } else if (item.Command && item.Command->ID == id.IDhi() && item.Command->SubID == id.IDlo()) {
            found = k;
        }
    }
    if (found >= 0) SubCommandGrid->SetRow(found);
    SubCommandGrid->Invalidate();
}

void TMacroEditorForm::ChangeCommandType(uint16_t Group) {
    CurrentType = Group;
    FillSubCommandGrid();
    SetSubCommandGrid();
}

void TMacroEditorForm::ChangeSubCommand(int32_t Item) {
    if (!CurrentCommand || !CurrentMacro || ActiveRow < 1 || ActiveRow > CurrentMacro->CommandList->Count()) return;
    if (Item < 0 || Item >= SubCommandList.Count()) return;
    const std::string oldText = Grid->Cells(0, ActiveRow);
    tMacroCommandRec record = *CurrentCommand;
    const tSubCommandItem& item = *SubCommandList.Items(Item);
    if (IsControllerGroup(CurrentType) && item.Controller) {
        const tController& c = *item.Controller;
        tControlID id = c.ID;
        record.SetCommandGroup(id.ChannelType);
        if (CurrentType == ctFX) {
            if (const tChannel* ch = Console() ? Console()->FindChannelID(id.IDhi()) : nullptr)
                id.Channel = uint8_t(ch->DataRec.nLogicalChannel);
            record.SetIndex(id.Channel);
        } else {
            id.Channel = 1;
            record.SetIndex(1);
        }
        record.SetControlID(id);
        if (c.Lib && c.Lib->DataType == mdtString) {
            record.SetDataType(mdtString);
        } else {
            record.SetDataType(mdtFloat);
            record.SetFloatValue(id.Module == ctFX && id.Parameter == 84 ? 1.0f : (c.Lib ? c.Lib->DefaultValue : 0.0f));
        }
    } else if (item.Command) {
        const tCommandRec& c = *item.Command;
        record.SetCommandGroup(c.MacroGroup);
        tControlID id;
        id.SetIDhi(c.ID);
        id.SetIDlo(c.SubID);
        record.SetControlID(id);
        if (c.MacroGroup == MacroOSCGroup) record.SetIndex(MacroOSCDeviceID());
        if (c.MinValue == -1 && c.MaxValue == -1) {
            record.SetDataType(mdtString);
            record.SetStringValue("");
        } else {
            record.SetDataType(c.MacroGroup == MacroOSCGroup && c.SubID == 2 ? mdtFloat : mdtInteger);
            record.SetIntValue(c.MinValue == 0 && c.MaxValue == 1 ? -1 : c.MinValue);
        }
    } else {
        return;
    }
    MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + ActiveRow - 1, &record, true);
    CurrentCommand = CurrentMacro->CommandList->Items(ActiveRow - 1);
    FillGrid();
    SetHeadings(ActiveRow);
    // A macro with its default name, or named after this row's old command, follows the row.
    const std::string name = CurrentMacro->Name.str();
    if (name.empty() || name == "macro " + std::to_string(CurrentMacro->ID) || name == oldText)
        MacroNameCommand(CurrentListIndex, Grid->Cells(0, ActiveRow), true);
}

void TMacroEditorForm::CommandFilterLabelChange(TObject* /*Sender*/) {
    FillCommandGrid();
    SetCommandGrid();
    FillSubCommandGrid();
    SetSubCommandGrid();
}

void TMacroEditorForm::CommandGridTouched(int32_t /*X*/, int32_t Y) {
    const int32_t row = Y / std::max(1, CommandGrid->DefaultRowHeight()) + CommandGrid->TopRow();
    if (row < 0 || row >= int32_t(CommandGridGroups.size()) || CommandGridGroups[size_t(row)] == 0) return;
    CommandGrid->SetRow(row);
    if (CommandGridGroups[size_t(row)] != CurrentType) ChangeCommandType(CommandGridGroups[size_t(row)]);
    CommandGrid->Invalidate();
}

void TMacroEditorForm::SubCommandGridTouched(int32_t /*X*/, int32_t Y) {
    if (!CurrentMacro) return;
    if (CurrentMacro->CommandList->Count() == 0) InsertButtonChange(InsertButton);
    if (ActiveRow < 1 || ActiveRow > CurrentMacro->CommandList->Count()) return;
    const int32_t row = Y / std::max(1, SubCommandGrid->DefaultRowHeight()) + SubCommandGrid->TopRow();
    if (row < 0 || row >= SubCommandList.Count()) return;
    SubCommandGrid->SetRow(row);
    ChangeSubCommand(row);
}

void TMacroEditorForm::ChannelListGridTouched(int32_t /*X*/, int32_t Y) {
    const int32_t header = ChannelListGrid->RowHeights(0);
    if (Y < header) return;
    const int32_t row = (Y - header) / std::max(1, ChannelListGrid->DefaultRowHeight()) + ChannelListGrid->TopRow();
    if (row >= 1 && row <= ConditionalChannelList.Count()) ChannelListGrid->SetRow(row);
    ChangeConditonalChannel(ChannelListGrid->Row());
    ChannelListGrid->Invalidate();
}

// ---- Capture ----

void TMacroEditorForm::Receive_ControllerChange(tController& Controller) {
    if (CaptureButton->Value() == 0 || !CurrentMacro || Controller.ID.ChannelType == 7) return;
    tControlID key = Controller.ID;
    int32_t index = 0;
    if (const tChannel* channel = Controller.GetChannel()) {
        key.SetIDhi(ChannelIDOfIndex(key.ChannelType, channel->DataRec.nLogicalChannel));
        index = channel->DataRec.nLogicalChannel;
    }
    const bool alwaysOn = key.ChannelType == ctFX && key.Parameter == 84;
    tMacroCommandList& rows = *CurrentMacro->CommandList;
    for (int32_t r = 0; r < rows.Count(); ++r) {
        const tControlID id = rows.Items(r)->ControlID();
        if (id.ChannelType != key.ChannelType || id.IDhi() != key.IDhi() || id.Band != key.Band || id.IDlo() != key.IDlo())
            continue;
        tMacroCommandRec record = *rows.Items(r);
        if (alwaysOn) record.SetFloatValue(1.0f);
        else if (!(key.Module == 14 && key.Parameter == 254 && Controller.OutputValue == 0))
            record.SetFloatValue(Controller.OutputValue);
        MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + r, &record, true);
        FillRow(r + 1);
        return;
    }
    tMacroCommandRec record;
    record.SetCommandGroup(key.ChannelType);
    record.SetControlID(key);
    record.SetIndex(index);
    if (Controller.Lib && Controller.Lib->DataType == mdtString) {
        record.SetDataType(mdtString);
        record.SetStringValue(GetStringValue(Controller, false, Controller.OutputValue).str().substr(0, 5));
    } else {
        record.SetDataType(mdtFloat);
        record.SetFloatValue(alwaysOn ? 1.0f : Controller.OutputValue);
    }
    MacroCommandListCommand(mcInsertCommand, CurrentListIndex * 65536 + ActiveRow, &record, true);
    FillGrid();
    SetActiveRow(std::min(ActiveRow + 1, rows.Count()));
}

void TMacroEditorForm::Receive_Command(const tCommandRec& Command, int32_t Index, int32_t Value) {
    if (CaptureButton->Value() == 0 || !CurrentMacro || Command.MacroHidden) return;
    tMacroCommandList& rows = *CurrentMacro->CommandList;
    for (int32_t r = 0; r < rows.Count(); ++r) {
        tMacroCommandRec& row = *rows.Items(r);
        if (IsControllerGroup(row.CommandGroup()) || RowCommandID(row) != Command.ID ||
            RowCommandSubID(row) != Command.SubID || (Command.ID != 1910 && row.Index() != Index))
            continue;
        // Only this console's row follows: nothing is sent.
        if (row.DataType() == mdtString) {
            row.SetStringValue(std::to_string(Value).substr(0, 5));
        } else {
            row.SetIntValue(Value);
            row.SetIndex(Index);
        }
        FillRow(r + 1);
        return;
    }
    tMacroCommandRec record;
    record.SetCommandGroup(Command.MacroGroup);
    tControlID id;
    id.SetIDhi(Command.ID);
    id.SetIDlo(Command.SubID);
    record.SetControlID(id);
    record.SetIndex(Index);
    if (Command.MinValue == -1 && Command.MaxValue == -1) {
        record.SetDataType(mdtString);
        record.SetStringValue(std::to_string(Value).substr(0, 5));
    } else {
        record.SetDataType(mdtInteger);
        record.SetIntValue(Value);
    }
    MacroCommandListCommand(mcInsertCommand, CurrentListIndex * 65536 + ActiveRow, &record, true);
    FillGrid();
    SetActiveRow(std::min(ActiveRow + 1, rows.Count()));
    std::string text = Grid->Cells(0, 1);
    if ((Command.ID == 1910 && Command.SubID == 220) || Command.ID == 1920) text += " " + std::to_string(Index);
    const std::string name = CurrentMacro->Name.str();
    if (name.empty() || name == "macro " + std::to_string(CurrentMacro->ID) || name == text)
        MacroNameCommand(CurrentListIndex, text, true);
}

// ---- Row editing ----

void TMacroEditorForm::InsertButtonChange(TObject* /*Sender*/) {
    if (!CurrentMacro) return;
    CaptureButton->SetValue(0);
    Grid->SetEditorMode(false);
    const int32_t count = CurrentMacro->CommandList->Count();
    const int32_t at = ActiveRow >= 1 && ActiveRow <= count ? ActiveRow : count;
    const tMacroCommandRec empty;
    MacroCommandListCommand(mcInsertCommand, CurrentListIndex * 65536 + at, &empty, true);
    FillGrid();
    TListForm::SelectRow(Grid->Col(), std::min(at + 1, CurrentMacro->CommandList->Count()));
    InsertButton->SetValue(0);
}

void TMacroEditorForm::RemoveButtonChange(TObject* /*Sender*/) {
    if (CurrentMacro && ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()) {
        MacroCommandListCommand(mcRemoveCommand, CurrentListIndex * 65536 + ActiveRow - 1, nullptr, true);
        FillGrid();
        SetActiveRow(0);
        if (CurrentMacro && CurrentMacro->CommandList->Count() == 0)
            CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, CurrentListIndex,
                                      "macro " + std::to_string(CurrentMacro->ID), true);
    }
    RemoveButton->SetValue(0);
}

// ---- Values ----

tValueEditContext TMacroEditorForm::ValueEditContext() {
    tValueEditContext x = ConsoleValueEditContext(SpillSetsInUse, HighestLayer());
    x.ExampleController = [this](const tControlID& ID) { return FindExampleController(ID); };
    return x;
}

int32_t TMacroEditorForm::CombineBankTarget(int8_t Screen, int8_t Layer, int8_t Bank) {
    return zx::CombineBankTarget(Screen, Layer, Bank, HighestLayer());
}

float TMacroEditorForm::GetMatchedStringValue(const tController& Controller, const std::string& Text) {
    return zx::GetMatchedStringValue(Controller, Text, CurrentCommand ? CurrentCommand->FloatValue() : 0.0f,
                                     ValueEditContext());
}

void TMacroEditorForm::SetNextControllerValue(const tController& Controller, float& Value, int32_t Step) {
    zx::SetNextControllerValue(Controller, Value, Step);
}

void TMacroEditorForm::SetCommandValue(const std::string& Text) {
    if (CurrentCommand) zx::SetCommandValue(*CurrentCommand, Text);
}

void TMacroEditorForm::ChangeCommandValue(int32_t Step) {
    if (CurrentCommand) zx::ChangeCommandValue(*CurrentCommand, Step);
}

void TMacroEditorForm::ChangeCommandString(int32_t ARow, const std::string& Text) {
    if (!CurrentMacro || !CurrentCommand || ARow < 1 || ARow > CurrentMacro->CommandList->Count()) return;
    // The first 20 bytes of the row, the new size and the text from byte 14 on.
    const std::string text = Text.substr(0, 255);
    std::vector<uint8_t> bytes(std::max<size_t>(tMacroCommandRec::MinSize, 15 + text.size()), 0);
    const tMacroCommandRec& old = *CurrentMacro->CommandList->Items(ARow - 1);
    std::copy_n(old.Bytes(), std::min<size_t>(tMacroCommandRec::MinSize, old.Capacity()), bytes.begin());
    tPXStream::ToLE(uint16_t(bytes.size()), bytes.data());
    std::fill(bytes.begin() + tMacroCommandRec::HeaderSize, bytes.end(), 0);
    bytes[tMacroCommandRec::HeaderSize] = uint8_t(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + tMacroCommandRec::HeaderSize + 1);
    const std::unique_ptr<tMacroCommandRec> record = tMacroCommandRec::FromReceived(bytes);
    if (!record) return;
    MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + ARow - 1, record.get(), true);
    // The stored record was replaced.
    if (!CurrentMacro) return;
    CurrentCommand = ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()
                         ? CurrentMacro->CommandList->Items(ActiveRow - 1)
                         : nullptr;
    FillRow(ARow);
}

void TMacroEditorForm::ApplyValueEdit(int32_t ARow, const tMacroCommandRec& Record, const tValueEdit& Edit) {
    switch (Edit.Action) {
        case tValueEdit::veNone: return;
        case tValueEdit::veRefill: FillRow(ARow); return;
        case tValueEdit::veString:
            if (Edit.InvalidMIDI)
                ShowWarning("Invalid MIDI Message\r\nThis is not a valid MIDI message.\r\nSys-Ex messages should start "
                            "with F0 and end with F7",
                            0);
            ChangeCommandString(ARow, Edit.Text);
            return;
        case tValueEdit::veSend:
            MacroCommandListCommand(mcEditCommand, CurrentListIndex * 65536 + ARow - 1, &Record, true);
            if (!CurrentMacro) return;
            CurrentCommand = ActiveRow >= 1 && ActiveRow <= CurrentMacro->CommandList->Count()
                                 ? CurrentMacro->CommandList->Items(ActiveRow - 1)
                                 : nullptr;
            FillRow(ARow);
            return;
    }
}

void TMacroEditorForm::EditorExit(int32_t ACol, int32_t ARow) {
    TListForm::EditorExit(ACol, ARow);
    if (!CurrentMacro || !CurrentCommand || ARow < 1 || ARow > CurrentMacro->CommandList->Count()) return;
    tMacroCommandRec record = *CurrentMacro->CommandList->Items(ARow - 1);
    const tValueEdit edit = EnterCommandValue(record, ACol, Grid->Cells(ACol, ARow), ValueEditContext());
    ApplyValueEdit(ARow, record, edit);
}

void TMacroEditorForm::WatchEditorExit() {
    TEdit* editor = Grid->InplaceEditor();
    if (editor && !editor->OnExit) editor->OnExit = [this](TObject* S) { GridExit(S); };
}

void TMacroEditorForm::GridExit(TObject* /*Sender*/) {
    // The focus may still leave the rows while the components go.
    if (Destroying()) return;
    // The in-place editor is made the first time it is shown, when the focus goes to it.
    WatchEditorExit();
    const TWinControl* now = FocusedControl();
    TEdit* editor = Grid->InplaceEditor();
    // Between the grid and its own editor the focus stays within the rows.
    if (now == Grid || (editor && now == editor)) return;
    if (!Grid->EditorShown()) return;
    const int32_t col = Grid->Col(), row = Grid->Row();
    std::weak_ptr<bool> alive = AliveToken();
    EditorExit(col, row);
    if (alive.lock()) Grid->SetEditorMode(false);
}

void TMacroEditorForm::GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    WatchEditorExit();
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || !Grid->EditorShown()) {
        TListForm::GridKeyDown(Sender, Key, Shift);
        return;
    }
    const bool escape = Key == VK_ESCAPE;
    const int32_t col = Grid->Col(), row = Grid->Row();
    // Escape discards what was typed: the cell reads the row again first.
    if (escape) FillRow(row);
    Key = 0;
    Grid->SetEditorMode(false);
    std::weak_ptr<bool> alive = AliveToken();
    EditorExit(col, row);
    if (alive.lock() && escape) FillRow(row);
}

void TMacroEditorForm::StepValue(int32_t Step) {
    const int32_t row = Grid->Row(), col = Grid->Col();
    if (!CurrentMacro || !CurrentCommand || row < 1 || row > CurrentMacro->CommandList->Count()) return;
    if (!InByteSet(EditColumns, col) || Grid->Cells(col, 0).empty()) return;
    tMacroCommandRec record = *CurrentMacro->CommandList->Items(row - 1);
    const tValueEdit edit = StepCommandValue(record, col, Step, ValueEditContext());
    ApplyValueEdit(row, record, edit);
}

void TMacroEditorForm::IncValue() { StepValue(1); }

void TMacroEditorForm::DecValue() { StepValue(-1); }

void TMacroEditorForm::ProcessValueChange() {
    const int32_t v = ValueLabel->Value();
    if (v == 128) return;
    // Back to the rest position first: the step's refill may set the label again.
    TNotifyEvent handler = std::move(ValueLabel->OnValueChange);
    ValueLabel->SetValue(128);
    ValueLabel->OnValueChange = std::move(handler);
    if (v < 128) DecValue();
    else IncValue();
}

void TMacroEditorForm::ValueLabelValueChange(TObject* /*Sender*/) { ProcessValueChange(); }

void TMacroEditorForm::ValueLabelChange(TObject* /*Sender*/) {
    const int32_t col = Grid->Col(), row = Grid->Row();
    if (InByteSet(EditColumns, col)) Grid->SetCells(col, row, ValueLabel->Caption());
    EditorExit(col, row);
}

void TMacroEditorForm::AssignTouchTurn(tPXLabel32* aLabel, tIndicator32* anIndicator) {
    TouchTurnerCalls().TouchTurnerAssign(aLabel, anIndicator);
    DisplayTouchTurn();
}

void TMacroEditorForm::DisplayTouchTurn() {
    const TControl* driven = TouchTurnerCalls().TouchTurnerControl();
    if (driven == ValueLabel) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "VALUE", "", "");
    else if (driven == MIDIChannelLabel) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "MIDI", "CHANNEL", "");
    else if (driven == GPIValueLabel) {
        if (GPIMacroButton->Value() != 0) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "GPI", "NUMBER", "");
        else if (OSCMacroButton->Value() != 0) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "OSC", "NUMBER", "");
        else if (MIDIMacroButton->Value() != 0) TouchTurnerCalls().TouchTurnerSetLCD("MACRO", "MIDI", "PROGRAM", "");
    }
}

void TMacroEditorForm::ValueIndicatorMove(TObject* /*Sender*/) {
    if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) AssignTouchTurn(ValueLabel, ValueIndicator);
}

void TMacroEditorForm::ValueIndicatorTouch(TObject* /*Sender*/) {
    if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) {
        AssignTouchTurn(ValueLabel, ValueIndicator);
        return;
    }
    ValueLabel->SetEditable(true);
    ValueLabel->Decimal = true;
    ValueLabel->Edit();
    if (ValueLabel->Editor) KeyPadAllowNegative(ValueLabel->Editor);
}

void TMacroEditorForm::StartRepeat() {
    RepeatTimer->SetEnabled(true);
    RepeatCount = RepeatStartCount;
}

void TMacroEditorForm::IncDecButtonTouch(TObject* Sender) {
    if (Sender == IncButton) IncValue();
    else if (Sender == DecButton) DecValue();
    StartRepeat();
}

void TMacroEditorForm::IncDecButtonRelease(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TMacroEditorForm::RepeatTimerEvent(TObject* /*Sender*/) {
    const bool serve = RepeatTick(RepeatCount);
    const bool zurozu = SoundDevicesMacroButton->Value() != 0;
    const struct {
        tPXButton32* Button;
        std::function<void()> Step;
    } held[] = {
        {IncButton, [this] { IncValue(); }},
        {DecButton, [this] { DecValue(); }},
        {GPIIncButton, [this, zurozu] { ChangeGPIorMIDI(1, !zurozu); }},
        {GPIDecButton, [this, zurozu] { ChangeGPIorMIDI(-1, !zurozu); }},
        {MidiChanIncButton, [this, zurozu] { ChangeGPIorMIDI(1, zurozu); }},
        {MidiChanDecButton, [this, zurozu] { ChangeGPIorMIDI(-1, zurozu); }},
        {ColourRightButton, [this] { ChangeColour(1); }},
        {ColourLeftButton, [this] { ChangeColour(-1); }},
        {ConditionsIncButton, [this] { StepConditionValue(1); }},
        {ConditionsDecButton, [this] { StepConditionValue(-1); }},
    };
    for (const auto& h : held) {
        if (h.Button->TouchCount < 1) continue;
        if (!serve) return;
        const bool atFullSpeed = RepeatCount == 0;
        h.Step();
        // At full speed the colour steps on every second tick.
        if (atFullSpeed && (h.Button == ColourRightButton || h.Button == ColourLeftButton)) RepeatCount = 2;
        return;
    }
    RepeatTimer->SetEnabled(false);
}

// ---- Condition values ----

void TMacroEditorForm::SendConditionValue(float Value) {
    if (!CurrentMacro || !CurrentTrigger || !CurrentMacro->TriggerList) return;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    if (row < 0) return;
    tMacroTriggerRec changed = *CurrentTrigger;
    changed.ConditionalValue = Value;
    ConditionValueCommand(CurrentListIndex * 65536 + row, &changed, true);
    ConditionalValueChange();
}

void TMacroEditorForm::StepConditionValue(int32_t Step) {
    tConsole* console = Console();
    const tController* c = CurrentTrigger && console ? console->FindControllerID(CurrentTrigger->ControlID) : nullptr;
    if (!c || !c->Lib || c->Lib->DataType == mdtChannelID || (c->ID.Module == mtFader && c->ID.Parameter == 4)) return;
    float v = CurrentTrigger->ConditionalValue;
    if (const tResponseLUT* table = c->Lib->ResponseLUT) {
        int32_t i = ResponseLUTIndex(*table, 255, v);
        if (Step > 0)
            while (i < 255 && (*table)[size_t(i)] == v) ++i;
        else
            while (i > 0 && (*table)[size_t(i)] == v) --i;
        v = (*table)[size_t(i)];
    } else {
        zx::SetNextControllerValue(*c, v, Step);
    }
    if (c->Lib->DataType == 3) {
        // A meter moves one position; from below its range it starts at the range's bottom.
        if (Step > 0) {
            const float floor = float(MeterConditionFloor());
            if (v < floor) v = floor;
            v += 1.0f;
        } else {
            v -= 1.0f;
        }
    }
    SendConditionValue(v);
}

void TMacroEditorForm::ConditionsIncValue() { StepConditionValue(1); }

void TMacroEditorForm::ConditionsDecValue() { StepConditionValue(-1); }

void TMacroEditorForm::ConditionsIncDecButtonChange(TObject* Sender) {
    StepConditionValue(Sender == ConditionsIncButton ? 1 : -1);
    StartRepeat();
}

void TMacroEditorForm::ProcessConditionalValueChange() {
    const int32_t v = ConditionValueLabel->Value();
    if (v == 128) return;
    TNotifyEvent handler = std::move(ConditionValueLabel->OnValueChange);
    ConditionValueLabel->SetValue(128);
    ConditionValueLabel->OnValueChange = std::move(handler);
    StepConditionValue(v < 128 ? -1 : 1);
}

void TMacroEditorForm::ConditionValueLabelChange(TObject* /*Sender*/) {
    tConsole* console = Console();
    const tController* c = CurrentTrigger && console ? console->FindControllerID(CurrentTrigger->ControlID) : nullptr;
    if (!c) return;
    const std::string text = ConditionValueLabel->Caption();
    double number = 0;
    const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, text.data() + text.size(), number);
    // Not a number: nothing changes.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(number)) {
        ConditionalValueChange();
        return;
    }
    float v = float(number);
    if (c->Lib && c->Lib->DataType == 3) v = float(MeterValueToPixels(ConsoleMapGlobals().ConsoleRec.MeterStandard, v));
    SendConditionValue(v);
}

void TMacroEditorForm::CancelConditionalValueEdit() {
    if (ConditionValueLabel->Editor) {
        tPXEdit32* editor = ConditionValueLabel->Editor;
        editor->SetModified(false);
        ConditionValueLabel->EditorExit(editor);
    }
    ConditionValueLabel->SetCaption("");
}

void TMacroEditorForm::ConditionalMeterButtonChange(TObject* /*Sender*/) {
    if (FSetting) return;
    AreaFrame->SetVisible(!AreaFrame->Visible());
    // What was being typed belongs to the old controller: dropped, not entered.
    CancelConditionalValueEdit();
    const tControlID id = CurrentTrigger ? CurrentTrigger->ControlID : tControlID{};
    SetConditionControlButton(id);
}

void TMacroEditorForm::AreaFrameSelectButtonChange(TObject* Sender) {
    if (FSetting || !CurrentMacro || !CurrentTrigger) return;
    static constexpr uint8_t modules[4] = {1, 1, 12, 14}, parameters[4] = {32, 48, 48, 64};
    const auto* pressed = static_cast<tPXButton32*>(Sender);
    const uint32_t k = pressed->MessageHeader;
    if (k >= 4) return;
    RemoveTriggerFromList(*CurrentTrigger);
    tMacroTriggerRec changed = *CurrentTrigger;
    if (changed.ControlID.Parameter == parameters[k] && changed.ControlID.Module == modules[k]) {
        changed.ControlID.Parameter = 0;
        changed.ControlID.Module = 0;
    } else {
        changed.ControlID.Parameter = parameters[k];
        changed.ControlID.Module = modules[k];
    }
    changed.ControlID.Band = 0;
    changed.AssignedType = 0;
    changed.ConditionalValue = 0;
    CurrentTrigger->ControlID = changed.ControlID;
    const int32_t row = CurrentMacro->TriggerList->IndexOf(CurrentTrigger);
    ConditionControlCommand(CurrentListIndex * 65536 + row, &changed, true);
}

} // namespace zx
