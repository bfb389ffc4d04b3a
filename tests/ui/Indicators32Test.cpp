#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/ResponseCurves.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "platform/UnitState.h"
#include "ui/Indicators32.h"
#include "tests/ui/TouchCallsTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_Indicators32Test {

namespace {

using namespace zx;
namespace fs = std::filesystem;

// A form that hands its pointer input to the drawn control under the touch, as touch forms do.
class RoutingForm : public TForm {
public:
    explicit RoutingForm(TComponent* AOwner) : TForm(AOwner) {
        auto handler = [this](TMessage& M) { Pointer(M); };
        SetMessageHandler(WM_POINTERDOWN, handler);
        SetMessageHandler(WM_POINTERUPDATE, handler);
        SetMessageHandler(WM_POINTERUP, handler);
        SetBorderStyle(bsNone);
        SetColor(0x282828);
        Font().SetName("Arial");
    }
    tIndicator32* Pressed = nullptr;

private:
    void Pointer(TMessage& M) {
        TPointerInfo info;
        if (!GetPointerInfo(PointerIdOf(M.WParam), info)) return;
        TPoint p = ScreenToClient(info.PixelLocation);
        if (M.Msg == WM_POINTERDOWN) {
            for (int32_t i = ControlCount() - 1; i >= 0 && !Pressed; --i) {
                auto* c = dynamic_cast<tIndicator32*>(Controls(i));
                if (c && c->Enabled() && c->TouchRect.Contains(p)) Pressed = c;
            }
            if (Pressed) Pressed->Touch(p.X - Pressed->Left(), p.Y - Pressed->Top());
        } else if (M.Msg == WM_POINTERUPDATE) {
            if (Pressed) Pressed->Slide(p.X - Pressed->Left(), p.Y - Pressed->Top());
        } else if (Pressed) {
            tIndicator32* c = Pressed;
            Pressed = nullptr;
            c->Release();
        }
    }
};

// A drawn control that records slides, like the knob controls will.
class SlideProbe : public tIndicator32 {
public:
    using tIndicator32::tIndicator32;
    std::vector<TPoint> Slides;
    void Slide(int32_t X, int32_t Y) override { Slides.push_back({X, Y}); }
};

struct Counts {
    int Touch = 0, Release = 0, Change = 0, ValueChange = 0;
    void Bind(tIndicator32& c) {
        c.OnTouch = [this](TObject*) { ++Touch; };
        c.OnRelease = [this](TObject*) { ++Release; };
        c.OnChange = [this](TObject*) { ++Change; };
        c.OnValueChange = [this](TObject*) { ++ValueChange; };
    }
};

TGlyphStrip Strip(const std::vector<TColor>& FrameColours, int32_t FrameWidth, int32_t Height,
                  TColor PressedRowColour = clNone) {
    int32_t rows = PressedRowColour == clNone ? 1 : 2;
    auto s = std::make_shared<TBitmap32>(FrameWidth * int32_t(FrameColours.size()), Height * rows);
    for (size_t i = 0; i < FrameColours.size(); ++i) {
        s->FillRect(Bounds(int32_t(i) * FrameWidth, 0, FrameWidth, Height), Color32(FrameColours[i]));
        if (rows == 2) s->FillRect(Bounds(int32_t(i) * FrameWidth, Height, FrameWidth, Height), Color32(PressedRowColour));
    }
    return s;
}

class DrawnControls : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Initialize();
        Form = CreateForm<RoutingForm>(nullptr);
        Form->SetBounds(50, 40, 300, 200);
        Form->Show();
    }
    void TearDown() override {
        Form->Free();
        Application().ProcessMessages();
        ResetAllUnits();
    }
    template <class T>
    T* Add(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
        T* c = Make<T>(Form);
        c->SetParent(Form);
        c->SetBounds(Left, Top, Width, Height);
        return c;
    }
    TColor At(int32_t X, int32_t Y) {
        Form->PaintNow();
        return Form->Canvas().Pixel(X, Y);
    }
    // The pixels of a client rectangle, for comparing two drawings.
    std::vector<TColor> Block(const TRect& R) {
        Form->PaintNow();
        std::vector<TColor> px;
        for (int32_t y = R.Top; y < R.Bottom; ++y)
            for (int32_t x = R.Left; x < R.Right; ++x) px.push_back(Form->Canvas().Pixel(x, y));
        return px;
    }
    void Tap(TControl& Target, int32_t X, int32_t Y) {
        SimulateTouch(Target, TTouchAction::Down, X, Y);
        SimulateTouch(Target, TTouchAction::Up, X, Y);
    }
    RoutingForm* Form = nullptr;
};

TEST_F(DrawnControls, ButtonsStepTheirValueOnPressesThroughThePointerInput) {
    auto* toggle = Add<tPXButton32>(10, 10, 60, 30);
    toggle->SetCurveMax(1);
    auto* steps = Add<tPXButton32>(100, 10, 60, 30);
    steps->SetCurveMax(7);
    Counts t, s;
    t.Bind(*toggle);
    s.Bind(*steps);

    // A press with a drag over the button: one touch, one release, the value toggles.
    SimulateTouch(*toggle, TTouchAction::Down, 5, 5);
    EXPECT_EQ(toggle->TouchCount, 1);
    SimulateTouch(*toggle, TTouchAction::Move, 20, 8);
    SimulateTouch(*toggle, TTouchAction::Move, 40, 12);
    SimulateTouch(*toggle, TTouchAction::Up, 40, 12);
    EXPECT_EQ(toggle->Value(), 1);
    EXPECT_EQ(toggle->TouchCount, 0);
    EXPECT_EQ(t.Touch, 1);
    EXPECT_EQ(t.Release, 1);
    EXPECT_EQ(t.Change, 1);
    EXPECT_EQ(t.ValueChange, 0);   // a press sets the value directly
    Tap(*toggle, 5, 5);
    EXPECT_EQ(toggle->Value(), 0);

    const int expected[] = {1, 2, 3, 4, 5, 6, 7, 0, 1};
    for (int v : expected) {
        Tap(*steps, 30, 15);
        EXPECT_EQ(steps->Value(), v);
    }
    EXPECT_EQ(s.Touch, 9);
    EXPECT_EQ(s.Release, 9);

    // A touch on the form beside the buttons reaches none.
    Tap(*Form, 250, 150);
    EXPECT_EQ(t.Touch, 2);
    EXPECT_EQ(s.Touch, 9);
}

TEST_F(DrawnControls, DragsSlideTheTouchedControl) {
    auto* probe = Add<SlideProbe>(20, 20, 100, 40);
    Counts c;
    c.Bind(*probe);
    SimulateTouch(*probe, TTouchAction::Down, 10, 10);
    SimulateTouch(*probe, TTouchAction::Move, 30, 12);
    SimulateTouch(*probe, TTouchAction::Move, 150, 80);   // outside: still the touched control's
    SimulateTouch(*probe, TTouchAction::Up, 150, 80);
    EXPECT_EQ(probe->Slides, (std::vector<TPoint>{{30, 12}, {150, 80}}));
    EXPECT_EQ(c.Touch, 1);
    EXPECT_EQ(c.Release, 1);
}

TEST_F(DrawnControls, TouchCountingFiresOnFirstTouchAndLastRelease) {
    auto* ind = Add<tIndicator32>(10, 10, 20, 20);
    Counts c;
    c.Bind(*ind);
    ind->Touch(1, 1);
    ind->Touch(2, 2);
    ind->Release();
    EXPECT_EQ(c.Touch, 1);
    EXPECT_EQ(c.Release, 0);
    ind->Release();
    EXPECT_EQ(c.Release, 1);
    ind->Release();   // nothing down: no further release event while the count stays 0
    EXPECT_EQ(ind->TouchCount, 0);

    ind->SetEnabled(false);
    ind->Touch(1, 1);
    EXPECT_EQ(ind->TouchCount, 0);
    EXPECT_EQ(c.Touch, 1);

    // Hidden means disabled: touches are ignored and nothing is painted.
    auto* bevel = Add<tPXBevel32>(40, 10, 20, 20);
    bevel->SetColor(clRed);
    EXPECT_EQ(At(45, 15), clRed);
    bevel->SetVisible(false);
    EXPECT_FALSE(bevel->Enabled());
    EXPECT_TRUE(bevel->VisibleFlag());
    bevel->Touch(1, 1);
    EXPECT_EQ(bevel->TouchCount, 0);
    EXPECT_EQ(At(45, 15), 0x282828u);
    bevel->SetVisible(true);
    EXPECT_TRUE(bevel->Enabled());
    EXPECT_EQ(At(45, 15), clRed);
}

TEST_F(DrawnControls, DownNotifyChoosesWhenAButtonReportsAChange) {
    auto* b = Add<tPXButton32>(10, 10, 60, 30);
    b->SetCurveMax(1);
    Counts c;
    c.Bind(*b);
    b->Touch(1, 1);
    b->Touch(2, 2);   // already touched: no step, but a change again
    EXPECT_EQ(b->Value(), 1);
    EXPECT_EQ(c.Change, 2);
    b->Release();
    b->Release();
    EXPECT_EQ(c.Change, 2);

    b->DownNotify = false;
    b->Touch(1, 1);
    EXPECT_EQ(c.Change, 2);
    b->Release();
    EXPECT_EQ(c.Change, 3);
    EXPECT_EQ(b->Value(), 0);

    // A disabled button neither steps nor reports.
    b->SetEnabled(false);
    b->Touch(1, 1);
    b->Release();
    EXPECT_EQ(b->Value(), 0);
    EXPECT_EQ(c.Change, 3);
}

TEST_F(DrawnControls, TheLeftMouseButtonActsAsTouch) {
    auto* label = Add<tPXLabel32>(10, 10, 80, 20);
    Counts c;
    c.Bind(*label);
    int mouseDowns = 0;
    label->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++mouseDowns; };
    SimulateMouse(*label, TMouseAction::Down, mbLeft, 5, 5);
    EXPECT_EQ(label->TouchCount, 1);
    SimulateMouse(*label, TMouseAction::Up, mbLeft, 5, 5);
    EXPECT_EQ(c.Touch, 1);
    EXPECT_EQ(c.Release, 1);
    EXPECT_EQ(mouseDowns, 1);

    SimulateMouse(*label, TMouseAction::Down, mbRight, 5, 5);
    EXPECT_TRUE(label->MouseCapture());
    EXPECT_EQ(label->TouchCount, 0);
    SimulateMouse(*label, TMouseAction::Up, mbRight, 5, 5);
    EXPECT_FALSE(label->MouseCapture());

    label->UseMouse = false;
    SimulateMouse(*label, TMouseAction::Down, mbLeft, 5, 5);
    SimulateMouse(*label, TMouseAction::Up, mbLeft, 5, 5);
    EXPECT_EQ(c.Touch, 1);
    EXPECT_EQ(mouseDowns, 3);   // the mouse events fire as usual
}

TEST_F(DrawnControls, ValueSelectsOneOfTheBarSeparatedCaptions) {
    auto make = [&](int32_t Top, const std::string& Caption) {
        auto* l = Add<tPXLabel32>(10, Top, 80, 20);
        l->SetColor(0x343434);
        l->Font().SetColor(clWhite);
        l->SetCaption(Caption);
        return l;
    };
    auto* choice = make(10, "NO|YES");
    auto* no = make(40, "NO");
    auto* yes = make(70, "YES");
    auto area = [&](tPXLabel32* l) { return Block(l->BoundsRect()); };
    struct Case {
        int32_t Value;
        tPXLabel32* Shows;
    };
    for (auto c : {Case{0, no}, Case{1, yes}, Case{5, yes}, Case{-3, no}}) {
        choice->SetValue(c.Value);   // a label's value does not repaint by itself
        choice->Repaint();
        EXPECT_EQ(area(choice), area(c.Shows)) << "value " << c.Value;
    }
    EXPECT_NE(area(no), area(yes));

    // Without ValueAltersText the whole caption is drawn.
    auto* whole = make(100, "NO|YES");
    whole->ValueAltersText = false;
    whole->Repaint();
    EXPECT_NE(area(whole), area(no));
}

TEST_F(DrawnControls, GlyphFramesFollowValueEnablingAndPressing) {
    auto* ind = Add<tIndicator32>(10, 10, 10, 10);
    ind->SetNumGlyphs(3);
    ind->SetGlyphs(Strip({clRed, clLime, clBlue}, 10, 10));
    EXPECT_EQ(ind->BackBufferWidth, 10);
    EXPECT_EQ(At(15, 15), clRed);
    int changes = 0;
    ind->OnValueChange = [&](TObject*) { ++changes; };
    ind->SetValue(1);
    // Repainted at once, without waiting for the window's paint.
    EXPECT_EQ(Form->Canvas().Pixel(15, 15), clLime);
    EXPECT_EQ(changes, 1);
    ind->SetValue(1);
    EXPECT_EQ(changes, 1);
    ind->SetValue(9);   // beyond the strip: the last frame
    EXPECT_EQ(ind->GlyphIndex(), 2);
    ind->SetGlyphIndex(65535);
    EXPECT_EQ(ind->GlyphIndex(), 2);
    ind->SetValue(0);
    ind->SetEnabled(false);   // the last frame is the disabled look
    EXPECT_EQ(At(15, 15), clBlue);

    // A strip twice the control's height shows its lower row while touched.
    auto* b = Add<tPXButton32>(40, 10, 10, 10);
    b->SetBorderSize(0);
    b->SetNumGlyphs(2);
    b->SetGlyphs(Strip({clRed, clLime}, 10, 10, clYellow));
    EXPECT_EQ(b->BackBufferHeight, 10);
    EXPECT_EQ(At(45, 15), clRed);
    b->Touch(1, 1);
    EXPECT_EQ(Form->Canvas().Pixel(45, 15), clYellow);
    b->Release();
    EXPECT_EQ(Form->Canvas().Pixel(45, 15), clLime);   // value 1, momentary: raised again
    b->SetLatching(true);
    EXPECT_EQ(At(45, 15), clYellow);   // latched with a value: pressed look stays
}

TEST_F(DrawnControls, LatchingButtonsKeepTheSunkenLookAndActiveColour) {
    auto* b = Add<tPXButton32>(20, 20, 60, 30);
    b->SetCurveMax(1);
    b->SetColor(clBlack);
    b->SetActiveColour(0x00E97941);
    b->SetBorderSize(1);
    // Raised: white top edge; the fill is the colour, the active colour once the value is on.
    EXPECT_EQ(At(30, 20), clWhite);
    EXPECT_EQ(At(50, 45), clBlack);
    b->Touch(1, 1);
    EXPECT_EQ(Form->Canvas().Pixel(30, 20), clBlack);   // sunken while touched
    EXPECT_EQ(Form->Canvas().Pixel(50, 45), 0x00E97941u);
    b->Release();
    EXPECT_EQ(Form->Canvas().Pixel(30, 20), clWhite);   // momentary: raised on release
    b->SetLatching(true);
    EXPECT_EQ(At(30, 20), clBlack);
    b->Touch(1, 1);
    b->Release();   // back to 0: raised, plain colour
    EXPECT_EQ(b->Value(), 0);
    EXPECT_EQ(At(30, 20), clWhite);
    EXPECT_EQ(At(50, 45), clBlack);
}

// Knobs that each take their own whole-number range keep their tables while the shared cache
// of computed tables is emptied (every unit reset does) and while another knob rounds its own.
TEST_F(DrawnControls, RangeTablesOutliveTheSharedCacheAndStayTheirOwn) {
    struct tRange {
        float Min, Max;
        int32_t Raw;
        float Value;   // at Raw
    };
    const tRange ranges[] = {{1, 15, 255, 15}, {5, 15, 128, 10}, {1, 10000, 0, 1}};
    std::vector<tIndicator32*> knobs;
    for (const tRange& r : ranges) {
        auto* k = Add<tIndicator32>(10, 10, 10, 10);
        k->SetCurveMin(r.Min);
        k->SetCurveMax(r.Max);
        k->SetCurveType(cv_Int);
        knobs.push_back(k);
    }
    // A module-side user of the curve a knob below rounds.
    const tResponsePoint points[2] = {{0, 0}, {255, 255}};
    tResponseSeed seed;
    seed.CurveType = cv_Int;
    seed.nPoints = 2;
    seed.ResponsePoints = points;
    const tResponseLUT before = *ResponseLUTManager().GetResponseLUT(seed);

    ResetResponseLUTManager();
    // A knob of another range rounds its table: the others keep their values.
    auto* rounded = Add<tIndicator32>(10, 10, 10, 10);
    rounded->SetCurveMax(255);
    rounded->RoundResponseCurve(10.0f);
    EXPECT_FLOAT_EQ(rounded->FindCurveValue(100), 100.0f);
    EXPECT_FLOAT_EQ(rounded->FindCurveValue(104), 100.0f);
    for (size_t i = 0; i < knobs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(knobs[i]->ResponseLUT(), nullptr);
        knobs[i]->SetValue(ranges[i].Raw);
        EXPECT_FLOAT_EQ(knobs[i]->CurveValue(), ranges[i].Value);
        knobs[i]->SetCurveValue(ranges[i].Value);
        EXPECT_EQ(knobs[i]->Value(), ranges[i].Raw);
    }
    EXPECT_EQ(*ResponseLUTManager().GetResponseLUT(seed), before);
}

TEST_F(DrawnControls, ResponseCurvesMapTheRawValue) {
    auto* ind = Add<tIndicator32>(10, 10, 10, 10);
    ind->SetCurveType(cv_Lin);   // ignored while CurveMax <= CurveMin
    EXPECT_EQ(ind->CurveType(), cv_Int);
    ind->SetCurveMax(100);
    ASSERT_NE(ind->ResponseLUT(), nullptr);
    ind->SetValue(255);
    EXPECT_FLOAT_EQ(ind->CurveValue(), 100.0f);
    ind->SetCurveValue(50.0f);
    EXPECT_NEAR(ind->Value(), 128, 1);
    EXPECT_FLOAT_EQ(ind->FindCurveValue(300), 300.0f);   // outside the table: the value itself

    // A second control with the same curve shares the table.
    auto* other = Add<tIndicator32>(30, 10, 10, 10);
    other->SetCurveMax(100);
    EXPECT_EQ(other->ResponseLUT(), ind->ResponseLUT());
    ind->RoundResponseCurve(10.0f);
    EXPECT_FLOAT_EQ(other->FindCurveValue(128), 50.0f);

    ind->SetCurveMin(100);   // equal ends: no table, the raw value reads as a float
    EXPECT_EQ(ind->ResponseLUT(), nullptr);
    ind->SetValue(42);
    EXPECT_FLOAT_EQ(ind->CurveValue(), 42.0f);
    ind->SetCurveValue(2.5f);
    EXPECT_EQ(ind->Value(), 2);   // halves to even
    ind->SetCurveValue(3.5f);
    EXPECT_EQ(ind->Value(), 4);
    ind->SetCurveValue(5e9f);   // too large for an integer: the float's bits
    int32_t bits;
    float big = 5e9f;
    std::memcpy(&bits, &big, sizeof bits);
    EXPECT_EQ(ind->Value(), bits);

    // Buttons take no response table.
    auto* b = Add<tPXButton32>(50, 10, 30, 20);
    b->SetCurveMax(7);
    EXPECT_EQ(b->ResponseLUT(), nullptr);
}

TEST_F(DrawnControls, ALabelRepaintsOnlyForANewCaption) {
    auto* l = Add<tPXLabel32>(10, 10, 80, 20);
    l->SetColor(0x343434);
    l->SetCaption("Gain");
    EXPECT_EQ(At(12, 12), 0x343434u);
    Form->Canvas().SetPixel(12, 12, clRed);   // drawn over, outside any paint
    l->SetCaption("Gain");
    EXPECT_EQ(Form->Canvas().Pixel(12, 12), clRed);
    l->SetCaption("Trim");
    EXPECT_EQ(Form->Canvas().Pixel(12, 12), 0x343434u);
}

TEST_F(DrawnControls, BevelsLendTheirGlyphAndTakeNoTouches) {
    auto* bevel = Add<tPXBevel32>(10, 10, 100, 60);
    EXPECT_TRUE(bevel->TouchRect.IsEmpty());
    auto* on = Add<tIndicator32>(30, 20, 10, 10);
    auto* off = Add<tIndicator32>(150, 20, 10, 10);
    auto glyph = std::make_shared<TBitmap32>(200, 80);
    glyph->Clear(Color32(clNavy));
    glyph->FillRect({30, 20, 40, 30}, Color32(clTeal));   // the part under "on"
    bevel->SetNumGlyphs(1);
    bevel->SetGlyphs(glyph);
    EXPECT_EQ(on->Background(), glyph);
    EXPECT_EQ(off->Background(), nullptr);
    // The control shows the part of the background under its designed position.
    on->SetNumGlyphs(1);
    on->SetGlyphs(Strip({clNone}, 10, 10));
    on->Glyphs()->Clear(clTransparent32);
    on->Glyphs()->DrawMode = dmBlend;
    EXPECT_EQ(At(35, 25), clTeal);

    // Touches on the bevel find the control on it, or nothing.
    Counts c;
    c.Bind(*on);
    Tap(*Form, 35, 25);
    Tap(*Form, 80, 60);
    EXPECT_EQ(c.Touch, 1);
}

TEST_F(DrawnControls, TouchAreasFollowTheControl) {
    auto* b = Add<tPXButton32>(10, 10, 40, 20);
    EXPECT_EQ(b->TouchRect, (TRect{10, 10, 50, 30}));
    b->TouchRect = {5, 5, 55, 35};   // grown by 5
    b->SetBounds(100, 50, 60, 20);
    EXPECT_EQ(b->TouchRect, (TRect{95, 45, 165, 75}));
    auto* label = Add<tPXLabel32>(0, 0, 10, 10);
    label->TouchRect = {};
    label->SetBounds(20, 20, 10, 10);
    EXPECT_TRUE(label->TouchRect.IsEmpty());
}

TEST_F(DrawnControls, EditableLabelsEditInPlace) {
    auto* gain = Add<tPXLabel32>(10, 10, 80, 24);
    gain->SetName("Gain");
    gain->SetEditable(true);
    gain->SetCaption("12");
    auto* trim = Add<tPXLabel32>(10, 50, 80, 24);
    trim->SetName("Trim");
    trim->SetEditable(true);
    auto* fixed = Add<tPXLabel32>(10, 90, 80, 24);
    fixed->SetName("Fixed");
    std::vector<TRect> shown;
    int hidden = 0;
    ::testsupport::tTouchCallsDouble keypad;
    keypad.OnShowTextKeypad = [&](tPXEdit32*, const TRect& r, int32_t) { shown.push_back(r); };
    keypad.OnHideTextKeypad = [&](tPXEdit32*) { ++hidden; };
    Counts c;
    c.Bind(*gain);

    Tap(*Form, 20, 20);
    ASSERT_NE(gain->Editor, nullptr);
    EXPECT_EQ(Indicators32Globals().EditingLabel, gain);
    EXPECT_EQ(gain->Editor->Text(), "12");
    EXPECT_EQ(gain->Editor->Left(), 11);
    EXPECT_EQ(gain->Editor->Width(), 78);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], gain->BoundsRect());

    // Typing and Enter keep the text.
    SimulateKey(*gain->Editor, 'B', '5');
    SimulateKey(*gain->Editor, VK_RETURN);
    EXPECT_EQ(gain->Caption(), "125");
    EXPECT_EQ(c.Change, 1);
    EXPECT_EQ(gain->Editor, nullptr);
    EXPECT_EQ(Indicators32Globals().EditingLabel, nullptr);
    EXPECT_EQ(hidden, 1);
    Application().ProcessMessages();   // the editor frees itself now
    EXPECT_EQ(gain->ComponentCount(), 0);

    // Escape discards.
    Tap(*Form, 20, 20);
    ASSERT_NE(gain->Editor, nullptr);
    SimulateKey(*gain->Editor, '9', '9');
    SimulateKey(*gain->Editor, VK_ESCAPE);
    EXPECT_EQ(gain->Caption(), "125");
    EXPECT_EQ(c.Change, 1);

    // Tab goes on to the next editable label (the plain one is passed over).
    Application().ProcessMessages();
    Tap(*Form, 20, 20);
    ASSERT_NE(gain->Editor, nullptr);
    SimulateKey(*gain->Editor, VK_TAB);
    EXPECT_EQ(gain->Editor, nullptr);
    ASSERT_NE(trim->Editor, nullptr);
    EXPECT_EQ(Indicators32Globals().EditingLabel, trim);
    // The form is owned by the application, so the search does not wrap around.
    SimulateKey(*trim->Editor, VK_TAB);
    EXPECT_EQ(Indicators32Globals().EditingLabel, nullptr);
    EXPECT_EQ(fixed->Editor, nullptr);
}

TEST_F(DrawnControls, ClonesCopyTheTemplatesLook) {
    auto* tpl = Add<tPXButton32>(10, 10, 50, 25);
    tpl->SetName("Template");
    tpl->SetColor(0x414141);
    tpl->SetActiveColour(0x00E97941);
    tpl->SetBorderSize(2);
    tpl->SetTextLeft(3);
    tpl->SetAlignment(taCenter);
    tpl->SetLatching(true);
    tpl->CRchar = '_';
    tpl->Tag = 7;
    tpl->SetNumGlyphs(2);
    tpl->SetGlyphs(Strip({clRed, clLime}, 5, 5));
    int touches = 0;
    tpl->OnTouch = [&](TObject*) { ++touches; };
    auto* copy = Make<tPXButton32>(Form);
    CloneButton32(*tpl, *copy);
    EXPECT_EQ(copy->Parent(), Form);
    EXPECT_EQ(copy->BoundsRect(), tpl->BoundsRect());
    EXPECT_EQ(copy->Color(), 0x414141u);
    EXPECT_EQ(copy->ActiveColour(), 0x00E97941u);
    EXPECT_EQ(copy->BorderSize(), 2);
    EXPECT_EQ(copy->TextLeft(), 3);
    EXPECT_EQ(copy->Alignment(), taCenter);
    EXPECT_TRUE(copy->Latching());
    EXPECT_EQ(copy->Tag, 7);
    EXPECT_EQ(copy->Glyphs(), tpl->Glyphs());   // shared
    copy->Touch(1, 1);
    EXPECT_EQ(touches, 1);

    auto* own = Make<tPXButton32>(Form);
    own->SetGlyphShared(false);
    CloneButton32(*tpl, *own);
    EXPECT_NE(own->Glyphs(), tpl->Glyphs());
    EXPECT_EQ(own->Glyphs()->Pixel(6, 1), Color32(clLime));

    auto* bevel = Add<tPXBevel32>(100, 100, 30, 30);
    auto* moved = Make<tPXBevel32>(Form);
    CloneBevel32(*bevel, *moved, 40, -10);
    EXPECT_EQ(moved->BoundsRect(), (TRect{140, 90, 170, 120}));
}

TEST_F(DrawnControls, GlyphsAreSharedByComponentName) {
    auto* a = Make<tPXButton32>(Form);
    a->SetName("CloseButton");
    a->SetGlyphs(Strip({clRed}, 4, 4));
    auto* b = Make<tPXButton32>(Form);
    b->SetName("CloseButton");
    b->SetGlyphs(Strip({clLime}, 4, 4));
    auto* empty = Make<tPXButton32>(Form);
    empty->SetName("Empty");
    a->Loaded();
    b->Loaded();
    empty->Loaded();
    EXPECT_EQ(b->Glyphs(), a->Glyphs());
    EXPECT_EQ(empty->Glyphs(), nullptr);
    EXPECT_EQ(Indicators32Globals().SharedGlyphs.count("closebutton"), 1u);
}

TEST_F(DrawnControls, AFormRenderedToPngHasItsColours) {
    auto* button = Add<tPXButton32>(20, 20, 80, 40);
    button->SetCurveMax(1);
    button->SetLatching(true);
    button->SetColor(clBlack);
    button->SetActiveColour(0x00E97941);
    button->Font().SetColor(clWhite);
    button->SetCaption("Mute");
    button->Touch(1, 1);
    button->Release();
    auto* title = Add<tPXLabel32>(120, 20, 150, 30);
    title->SetColor(0x1E1E1E);
    title->Font().SetColor(clWhite);
    title->Font().SetStyle(fsBold);
    title->SetAlignment(taCenter);
    title->SetCaption("Title");

    fs::path file = fs::temp_directory_path() / ("zx_touchform_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(Form->SaveSnapshot(file.string()));
    TBitmap32 png;
    ASSERT_TRUE(png.LoadFromFile(file.string()));
    fs::remove(file);
    ASSERT_EQ(png.Width(), 300);
    auto px = [&](int32_t x, int32_t y) { return WinColor(png.Pixel(x, y)); };
    EXPECT_EQ(px(5, 5), 0x282828u);          // the form's background
    EXPECT_EQ(px(250, 150), 0x282828u);
    EXPECT_EQ(px(25, 55), 0x00E97941u);      // the latched button's active colour
    EXPECT_EQ(px(125, 25), 0x1E1E1Eu);       // the title's colour away from its text
    int white = 0, whiteOutside = 0;
    for (int32_t y = 0; y < png.Height(); ++y)
        for (int32_t x = 0; x < png.Width(); ++x) {
            bool lit = GreyLevel(px(x, y)) > 200;
            bool inTitle = title->BoundsRect().Contains({x, y});
            bool inButton = button->BoundsRect().Contains({x, y});
            if (lit && inTitle) ++white;
            if (lit && !inTitle && !inButton) ++whiteOutside;
        }
    EXPECT_GT(white, 15);   // the caption is there
    EXPECT_EQ(whiteOutside, 0);
}

}  // namespace

}  // namespace zx::test_Indicators32Test
