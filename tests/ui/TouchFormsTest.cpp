#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "platform/widgets/Grids.h"
#include "platform/IniFiles.h"
#include "tests/ui/TouchTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TouchFormsTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A channel panel as the console forms are built: title, a latching button with two
// captions, a stepping button, a momentary button and a name label.
class PanelForm : public TTouchForm {
public:
    explicit PanelForm(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("PanelForm_2");
        SetBounds(300, 200, 402, 242);
        SetTitle("Panel");
        Mute = AddButton("MuteButton", 20, 60, "OFF|ON");
        Mute->SetLatching(true);
        Mute->SetActiveColour(clRed);
        Step = AddButton("StepButton", 120, 60, "A|B|C|D");
        Step->SetCurveMax(3);
        Momentary = AddButton("TalkButton", 220, 60, "Talk");
        Name = Make<tPXLabel32>(this);
        Name->SetName("NameLabel");
        Name->SetParent(this);
        Name->SetBounds(20, 120, 120, 24);
        Name->SetCaption("Input 1");
        Name->Font().SetColor(clBlack);
        Name->SetColor(clNone);
    }
    tPXButton32* AddButton(const char* N, int32_t L, int32_t T, const char* Caption) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(N);
        b->SetParent(this);
        b->SetBounds(L, T, 80, 40);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        b->Font().SetName("Arial");
        return b;
    }
    tPXButton32* Mute;
    tPXButton32* Step;
    tPXButton32* Momentary;
    tPXLabel32* Name;
};

class ResizableForm : public PanelForm {
public:
    explicit ResizableForm(TComponent* AOwner) : PanelForm(AOwner) {
        SetName("ResizableForm");
        SetResizable(true);
    }
};

class TouchForms : public TouchFixture {};

TEST_F(TouchForms, PressesReachTheControlsUnderTheFinger) {
    auto* f = CreateForm<PanelForm>(Main);
    f->Show();
    TouchCounts mute, step, talk;
    mute.Bind(*f->Mute);
    step.Bind(*f->Step);
    talk.Bind(*f->Momentary);

    // A latching button toggles and keeps its value; its caption follows the value.
    TapControl(*f, *f->Mute);
    EXPECT_EQ(f->Mute->Value(), 1);
    EXPECT_EQ(mute.Touch, 1);
    EXPECT_EQ(mute.Release, 1);
    EXPECT_EQ(mute.Change, 1);
    TapControl(*f, *f->Mute);
    EXPECT_EQ(f->Mute->Value(), 0);
    EXPECT_EQ(mute.Touch, 2);

    // A button with a curve maximum of 3 steps through four values and wraps.
    for (int32_t expected : {1, 2, 3, 0, 1}) {
        TapControl(*f, *f->Step);
        EXPECT_EQ(f->Step->Value(), expected);
    }
    EXPECT_EQ(step.Touch, 5);
    EXPECT_EQ(step.Release, 5);

    // A press while another control is still held is ignored until that one is released.
    TPoint m = Centre(*f->Momentary), s = Centre(*f->Step);
    SimulateTouch(*f, TTouchAction::Down, m.X, m.Y, 1);
    EXPECT_EQ(f->Momentary->TouchCount, 1);
    SimulateTouch(*f, TTouchAction::Down, s.X, s.Y, 2);
    EXPECT_EQ(f->Step->TouchCount, 0);
    EXPECT_EQ(f->Step->Value(), 1);
    SimulateTouch(*f, TTouchAction::Up, m.X, m.Y, 1);
    SimulateTouch(*f, TTouchAction::Up, s.X, s.Y, 2);
    EXPECT_EQ(talk.Touch, 1);
    EXPECT_EQ(talk.Release, 1);
    EXPECT_EQ(step.Touch, 5);

    // The message result says whether a control took the touch.
    TPoint empty{200, 180};
    intptr_t packed = (intptr_t(empty.Y) << 16) | empty.X;
    EXPECT_EQ(f->Perform(umTouchScreen, tsTouch, packed), 0);
    f->Perform(umTouchScreen, tsRelease, packed);
    packed = (intptr_t(m.Y) << 16) | m.X;
    EXPECT_EQ(f->Perform(umTouchScreen, tsTouch, packed), 1);
    f->Perform(umTouchScreen, tsRelease, packed);

    // Nothing is touched while the console is locked.
    ControllerSettings().ConsoleLockState = LockLocked;
    TapControl(*f, *f->Mute);
    EXPECT_EQ(f->Mute->Value(), 0);
    EXPECT_EQ(mute.Touch, 2);
    f->Free();
}

TEST_F(TouchForms, ALatchedButtonShowsItsCaptionAndActiveColour) {
    auto* f = CreateForm<PanelForm>(Main);
    f->Show();
    // A reference button showing the second caption alone, drawn the same way.
    auto* ref = f->AddButton("RefButton", 20, 170, "ON");
    ref->SetColor(f->Mute->Color());
    ref->SetActiveColour(f->Mute->ActiveColour());
    ref->Font().Assign(f->Mute->Font());
    ref->SetBorderSize(f->Mute->BorderSize());
    ref->SetLatching(true);
    ref->SetValue(1);
    auto block = [&](const TControl& c) {
        f->PaintNow();
        std::vector<TColor> px;
        for (int32_t y = 0; y < c.Height(); ++y)
            for (int32_t x = 0; x < c.Width(); ++x) px.push_back(f->Canvas().Pixel(c.Left() + x, c.Top() + y));
        return px;
    };
    EXPECT_NE(block(*f->Mute), block(*ref));
    TapControl(*f, *f->Mute);
    ASSERT_EQ(f->Mute->Value(), 1);
    EXPECT_EQ(block(*f->Mute), block(*ref));
    // Latched: the style sheet's active colour fills the button; released, its button colour.
    EXPECT_EQ(f->Canvas().Pixel(f->Mute->Left() + 3, f->Mute->Top() + 3), 0xE97941u);
    TapControl(*f, *f->Mute);
    f->PaintNow();
    EXPECT_EQ(f->Canvas().Pixel(f->Mute->Left() + 3, f->Mute->Top() + 3), clBlack);
    f->Free();
}

TEST_F(TouchForms, DraggingTheTitleMovesTheFormInsideItsParent) {
    auto* f = CreateForm<PanelForm>(Main);
    f->Show();
    ASSERT_EQ(f->Parent(), Main);
    // The main screen keeps its left strip and bottom 100 pixels free.
    EXPECT_EQ(f->ParentRect, Rect(97, 1, 1536, 900));
    const int32_t left = f->Left(), top = f->Top();
    TPoint title = Centre(*f->TitleLabel1);
    SimulateTouch(*f, TTouchAction::Down, title.X, title.Y);
    EXPECT_TRUE(f->TouchMoving);
    SimulateTouch(*f, TTouchAction::Move, title.X + 50, title.Y + 30);
    EXPECT_EQ(f->Left(), left + 50);
    EXPECT_EQ(f->Top(), top + 30);
    // Far beyond the left and top edges: held at the parent rectangle.
    SimulateTouch(*f, TTouchAction::Move, title.X - 2000, title.Y - 2000);
    EXPECT_EQ(f->Left(), 97);
    EXPECT_EQ(f->Top(), 1);
    SimulateTouch(*f, TTouchAction::Up, title.X - 2000, title.Y - 2000);
    EXPECT_FALSE(f->TouchMoving);
    f->Free();
}

TEST_F(TouchForms, TheLowerRightQuarterResizesAResizableForm) {
    auto* fixed = CreateForm<PanelForm>(Main);
    EXPECT_FALSE(fixed->ResizeButton->Visible());
    EXPECT_FALSE(fixed->ResizeLeftButton->Visible());
    fixed->Free();

    auto* f = CreateForm<ResizableForm>(Main);
    f->Show();
    EXPECT_TRUE(f->ResizeButton->Visible());
    const int32_t w = f->Width(), h = f->Height(), left = f->Left();
    // Inside the quarter but well away from the grip itself.
    TPoint p{f->ClientWidth() * 3 / 4 + 10, f->ClientHeight() * 3 / 4 + 10};
    SimulateTouch(*f, TTouchAction::Down, p.X, p.Y);
    EXPECT_TRUE(f->TouchSizing);
    SimulateTouch(*f, TTouchAction::Move, p.X + 40, p.Y + 25);
    SimulateTouch(*f, TTouchAction::Up, p.X + 40, p.Y + 25);
    EXPECT_EQ(f->Width(), w + 40);
    EXPECT_EQ(f->Height(), h + 25);
    EXPECT_EQ(f->Left(), left);
    // Never below the minimum size.
    p = {f->ClientWidth() - 12, f->ClientHeight() - 12};
    SimulateTouch(*f, TTouchAction::Down, p.X, p.Y);
    SimulateTouch(*f, TTouchAction::Move, p.X - 1000, p.Y - 1000);
    SimulateTouch(*f, TTouchAction::Up, p.X - 1000, p.Y - 1000);
    EXPECT_EQ(f->Width(), 136);
    EXPECT_EQ(f->Height(), 55);

    // The left grip keeps the right edge.
    f->SetBounds(400, 200, 400, 300);
    f->FormResize(f);
    const int32_t right = f->Left() + f->Width();
    p = {20, f->ClientHeight() - 20};
    SimulateTouch(*f, TTouchAction::Down, p.X, p.Y);
    // Points are in the client co-ordinates of the moving form: the finger stays at the grip.
    SimulateTouch(*f, TTouchAction::Move, p.X - 30, p.Y);
    SimulateTouch(*f, TTouchAction::Move, p.X - 20, p.Y);
    SimulateTouch(*f, TTouchAction::Up, p.X - 20, p.Y);
    EXPECT_EQ(f->Width(), 450);
    EXPECT_EQ(f->Left() + f->Width(), right);
    f->Free();
}

TEST_F(TouchForms, TheCloseButtonClosesAndClearsTheCreatorsVariable) {
    PanelForm* held = CreateForm<PanelForm>(Main);
    held->SetVarPointer(&held);
    held->Show();
    EXPECT_EQ(held->CloseButton->Width(), 30);
    std::weak_ptr<bool> alive = held->AliveToken();
    TPoint p = Centre(*held->CloseButton);
    SimulateTouch(*held, TTouchAction::Down, p.X, p.Y);
    EXPECT_NE(held, nullptr);   // the close button acts on release
    SimulateTouch(*held, TTouchAction::Up, p.X, p.Y);
    EXPECT_EQ(held, nullptr);
    Flush();
    EXPECT_TRUE(alive.expired());
}

TEST_F(TouchForms, PlacementIsSavedToAndRestoredFromTheSettingsFile) {
    Globals().SettingsFile = (Folder / "WS3.INI").string();
    auto* f = CreateForm<PanelForm>(Main);
    EXPECT_EQ(f->DefaultPosition, Rect(300, 200, 402, 242));
    f->SetBounds(420, 310, f->Width(), f->Height());
    f->IniParameter = 7;
    const int32_t w = f->Width(), h = f->Height();
    f->Free();

    // Forms whose names differ only after the first "_" share one entry.
    TIniFile ini(Globals().SettingsFile);
    EXPECT_EQ(ini.ReadString("Windows", "PanelForm", ""), FormatText("420,310,%d,%d,7", w, h));

    auto* again = CreateForm<PanelForm>(Main);
    EXPECT_EQ(again->Left(), 420);
    EXPECT_EQ(again->Top(), 310);
    EXPECT_EQ(again->IniParameter, 7);
    again->Free();

    // A resizable form takes its saved size too; any other keeps its designed size.
    TIniFile(Globals().SettingsFile).WriteString("Windows", "ResizableForm", "400,300,500,350,0");
    auto* sized = CreateForm<ResizableForm>(Main);
    EXPECT_EQ(sized->Width(), 500);
    EXPECT_EQ(sized->Height(), 350);
    sized->Free();
    TIniFile(Globals().SettingsFile).WriteString("Windows", "PanelForm", "400,300,500,350,0");
    auto* fixed = CreateForm<PanelForm>(Main);
    EXPECT_EQ(fixed->Width(), w);
    EXPECT_EQ(fixed->Height(), h);
    fixed->Free();

    // The converter's main form switches restoring off: the designed place is kept.
    TouchFormsGlobals().RestoreFormPlacements = false;
    auto* designed = CreateForm<PanelForm>(Main);
    EXPECT_EQ(designed->Left(), 300);
    EXPECT_EQ(designed->Top(), 200);
    designed->Free();
}

TEST_F(TouchForms, PositionsAreKeptInsideTheParentRectangle) {
    TouchFormsGlobals().RestoreFormPlacements = false;
    struct Case {
        TRect Bounds;
        TPoint Expected;
    } cases[] = {
        {Bounds(1400, 850, 402, 242), {1536 - 402, 900 - 242}},   // right and bottom edges
        {Bounds(10, -50, 402, 242), {97, 1}},                     // left strip and top
        {Bounds(0, 0, 1600, 1200), {97, 1}},                      // larger: left and top win
    };
    for (const Case& c : cases) {
        auto* f = CreateForm<PanelForm>(Main);
        f->SetBounds(c.Bounds.Left, c.Bounds.Top, c.Bounds.Width(), c.Bounds.Height());
        f->RestrictPosition();
        EXPECT_EQ(f->Left(), c.Expected.X);
        EXPECT_EQ(f->Top(), c.Expected.Y);
        f->Free();
    }
}

TEST_F(TouchForms, WithoutAStyleSheetTheDefaultsApply) {
    TouchServices().StyleSheetOption = true;   // on, but there is no file
    auto* f = CreateForm<PanelForm>(Main);
    EXPECT_EQ(f->Color(), 0x282828u);
    EXPECT_EQ(f->Mute->Color(), clBlack);
    EXPECT_EQ(f->Mute->ActiveColour(), 0xE97941u);   // the button had one of its own
    EXPECT_EQ(f->Momentary->ActiveColour(), clNone);
    EXPECT_EQ(f->Mute->Font().Color(), clWhite);
    EXPECT_EQ(f->Mute->Font().Size(), 8);
    EXPECT_EQ(f->Mute->BorderSize(), 0);
    EXPECT_EQ(f->TitleLabel1->Color(), 0x1E1E1Eu);
    EXPECT_EQ(f->TitleLabel1->Height(), 22);
    EXPECT_EQ(f->TitleLabel1->Font().Color(), clWhite);
    EXPECT_EQ(f->TitleLabel1->Font().Size(), 8);
    EXPECT_EQ(f->CloseButton->Width(), 30);
    EXPECT_EQ(f->CloseButton->Color(), 0x414141u);
    EXPECT_EQ(f->Name->Font().Color(), clWhite);   // black text on no colour turns white
    EXPECT_TRUE(f->GotTitle);
    EXPECT_EQ(f->OrigTitleHeight, 30);
    EXPECT_EQ(f->Separator_Bevel->Top(), 22);
    // The title shrank from 30 to 22; the content starting at 32 stays where it is.
    EXPECT_EQ(f->Mute->Top(), 60);
    EXPECT_EQ(f->Height(), 242 + 2 + 22 - 30);
    EXPECT_EQ(f->FormBorderColour, 0x646464u);
    f->Free();
}

// A form with a grid and content directly below its 30-pixel title.
class GridForm : public PanelForm {
public:
    explicit GridForm(TComponent* AOwner) : PanelForm(AOwner) {
        SetName("GridForm");
        Grid = Make<TStringGrid>(this);
        Grid->SetName("Grid");
        Grid->SetParent(this);
        Grid->SetBounds(150, 120, 200, 80);
        Grid->Anchors = akLeft | akTop | akBottom;
    }
    TStringGrid* Grid;
};

TEST_F(TouchForms, StyleSheetSectionsInheritFromDefault) {
    TouchServices().StyleSheetOption = true;
    WriteText(Folder / "stylesheet.ini",
              "[Default]\nGridRowHeight=30\nButtonActiveColour=clLime\nFormBorderColour=$00102030\n"
              "[TouchForm]\nButtonColour=$00FF0000\nTitleHeight=40\nGridRowHeight=50\nFormBorderColour=clWhite\n");
    auto* f = CreateForm<GridForm>(Main);
    EXPECT_EQ(f->Mute->Color(), 0xFF0000u);
    EXPECT_EQ(f->Mute->ActiveColour(), 0x00FF00u);   // from "Default"
    EXPECT_EQ(f->TitleLabel1->Color(), 0x1E1E1Eu);   // built in
    EXPECT_EQ(f->FormBorderColour, clWhite);
    EXPECT_EQ(f->DefaultFormBorderColour, 0x102030u);
    EXPECT_EQ(f->GridRowHeight, 50);
    // Grids take the "Default" row height and a third of it as font size.
    EXPECT_EQ(f->Grid->DefaultRowHeight(), 30);
    EXPECT_EQ(f->Grid->Font().Size(), 10);
    // A 40-pixel title moves the content (from 32 down) by 40 - 32 + 2; the grid keeps its
    // height, the form grows by 2 and by 40 - 30.
    EXPECT_EQ(f->TitleLabel1->Height(), 40);
    EXPECT_EQ(f->Mute->Top(), 70);
    EXPECT_EQ(f->Grid->Top(), 130);
    EXPECT_EQ(f->Grid->Height(), 80 + 2 + 10);   // anchored at the bottom: follows the form
    EXPECT_EQ(f->Height(), 242 + 2 + 10);
    f->Free();
}

TEST_F(TouchForms, AValueThatIsNoNumberFallsBackToItsDefaultAndIsLogged) {
    TouchServices().StyleSheetOption = true;
    WriteText(Folder / "stylesheet.ini",
              "[Default]\nButtonFontSize=10\nTitleHeight=large\n[TouchForm]\nButtonColour=blue\n");
    PanelForm* f = nullptr;
    ASSERT_NO_THROW(f = CreateForm<PanelForm>(Main));
    EXPECT_EQ(f->Mute->Color(), clBlack);        // the "Default" value of the key
    EXPECT_EQ(f->TitleHeight, 22);               // the built-in value
    EXPECT_EQ(f->Mute->Font().Size(), 10);       // the rest still applies
    std::string log = ReadText(Folder / "Log.txt");
    EXPECT_NE(log.find("[TouchForm] ButtonColour=blue"), std::string::npos) << log;
    EXPECT_NE(log.find("[Default] TitleHeight=large"), std::string::npos) << log;
    f->Free();
}

TEST_F(TouchForms, StyleSheetValuesAreColourNamesOrIntegers) {
    struct Case {
        const char* Text;
        bool Ok;
        int32_t Value;
    } cases[] = {
        {"clAqua", true, 0xFFFF00}, {"clMaroon", true, 0x80}, {"claqua", false, 0}, {"$00E97941", true, 0xE97941},
        {"22", true, 22},           {"-5", true, -5},         {"0x10", true, 16},   {"$FF000005", true, -16777211},
        {"", false, 0},             {"12px", false, 0},       {"$", false, 0},      {"4294967296", false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(StyleSheetValue(c.Text, v), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Text;
        }
    }
}

TEST_F(TouchForms, AFormRenderedToPngHasItsColours) {
    auto* f = CreateForm<PanelForm>(Main);
    f->Show();
    TapControl(*f, *f->Step);   // momentary look, value 1
    TapControl(*f, *f->Mute);   // latched
    const std::string file = (Folder / "panel.png").string();
    ASSERT_TRUE(f->SaveSnapshot(file));
    TBitmap32 png;
    ASSERT_TRUE(png.LoadFromFile(file));
    ASSERT_EQ(png.Width(), f->Width());
    ASSERT_EQ(png.Height(), f->Height());
    // Window co-ordinates are client co-ordinates + 1 (the border width).
    auto at = [&](int32_t X, int32_t Y) { return WinColor(png.Pixel(X + 1, Y + 1)); };
    EXPECT_EQ(at(200, 180), 0x282828u);                                     // background
    EXPECT_EQ(at(0, 100), 0x646464u);                                       // drawn border
    EXPECT_EQ(at(f->Mute->Left() + 4, f->Mute->Top() + 4), 0xE97941u);      // latched: active colour
    EXPECT_EQ(at(f->Step->Left() + 4, f->Step->Top() + 4), clBlack);        // not latched
    EXPECT_EQ(at(f->Separator_Bevel->Left() + 5, f->Separator_Bevel->Top()), 0x1E1E1Eu);
    // The title's caption: light pixels in the dark title bar, around its centre.
    int32_t light = 0;
    for (int32_t y = f->TitleLabel1->Top(); y < f->TitleLabel1->Top() + f->TitleLabel1->Height(); ++y)
        for (int32_t x = f->Width() / 2 - 40; x < f->Width() / 2 + 40; ++x)
            if (GreyLevel(at(x, y)) > 0x80) ++light;
    EXPECT_GT(light, 10);
    f->Free();
}

TEST_F(TouchForms, TitleCentringTextCaseAndTouchAreas) {
    auto* f = CreateForm<PanelForm>(Main);
    f->CentreTitle(10, 40);
    int32_t text = TextWidthOf(f->TitleLabel1->Font(), "Panel");
    EXPECT_EQ(f->TitleLabel1->TextLeft(), 10 + ((f->Width() - 40 - 10 - text) >> 1));
    EXPECT_EQ(f->TitleLabel2->TextLeft(), f->TitleLabel1->TextLeft());
    EXPECT_EQ(f->TitleLabel1->Alignment(), taLeftJustify);

    EXPECT_EQ(TTouchForm::StandardButtonTextCase("mUTE all_iNPUTS 3db"), "Mute All_Inputs 3db");
    EXPECT_EQ(TTouchForm::StripSpaces("   Aux   Send_  1  "), "Aux Send_1 ");

    TRect before = f->Mute->TouchRect;
    ExpandButtonTouchAreas(f, 3);
    EXPECT_EQ(f->Mute->TouchRect, Rect(before.Left - 2, before.Top - 2, before.Right + 3, before.Bottom + 3));
    EXPECT_TRUE(f->Name->TouchRect == f->Name->BoundsRect());   // labels are left alone
    f->Free();
}

TEST_F(TouchForms, IsOnTopLooksAtTheTouchFormsOfTheParent) {
    auto* a = CreateForm<PanelForm>(Main);
    auto* b = CreateForm<PanelForm>(Main);
    b->SetBounds(800, 500, b->Width(), b->Height());
    a->Show();
    b->Show();
    EXPECT_TRUE(b->IsOnTop());
    EXPECT_FALSE(a->IsOnTop());
    // Touching the lower form's background brings it to the front.
    Tap(*a, 200, 180);
    EXPECT_TRUE(a->IsOnTop());
    b->Hide();
    a->Hide();
    EXPECT_FALSE(a->IsOnTop());
    a->Free();
    b->Free();
}

TEST_F(TouchForms, TouchesPassedOnAsMouseInputReachTheControlThere) {
    auto* f = CreateForm<PanelForm>(Main);
    f->Show();
    TPoint p = Centre(*f->Step);
    f->PassToMouse(tsTouch, p.X, p.Y);   // no main screen form: nothing is sent
    EXPECT_EQ(f->Step->Value(), 0);
    EXPECT_FALSE(TouchServices().MouseDownSent);

    TouchServices().MainScreenForm = Main;
    f->PassToMouse(tsTouch, p.X, p.Y);
    EXPECT_TRUE(TouchServices().MouseDownSent);
    EXPECT_EQ(f->Step->Value(), 1);
    EXPECT_EQ(f->Step->TouchCount, 1);
    f->PassToMouse(tsRelease, p.X, p.Y);
    EXPECT_TRUE(TouchServices().MouseUpSent);
    EXPECT_EQ(f->Step->TouchCount, 0);
    // Not while the form is being dragged.
    f->TouchMoving = true;
    f->PassToMouse(tsTouch, p.X, p.Y);
    EXPECT_EQ(f->Step->Value(), 1);
    f->Free();
}

TEST_F(TouchForms, CommandButtonsRunTheirCommand) {
    auto* f = CreateForm<PanelForm>(Main);
    int32_t got = -1, index = -1;
    CommandList().CreateItem(600, 52, "Test", 0,
                             [&](tCommandList*, uint16_t, int32_t i, int32_t v, bool) {
                                 index = i;
                                 got = v;
                             },
                             0, 255);
    f->Show();
    f->Mute->MessageHeader = (600u << 16) | 52u;
    f->Mute->OnChange = [f](TObject* S) { f->CommandButtonChange(S); };
    TapControl(*f, *f->Mute);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(index, 0);
    f->Free();
    ResetCommandList();
}

} // namespace

}  // namespace zx::test_TouchFormsTest
