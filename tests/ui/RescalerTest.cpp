// Wide-screen rescaling: each routine's width and left steps at the fixed factor 1.0 (nothing
// moves but the frame shift's 2 pixels) and at 1.25 (values worked out by hand), the frames a
// routine skips, the stretched bevel picture pixel by pixel, and one stretched picture shared by
// every bevel of the same class and name; images widened with their pictures stretched under the
// controls drawn on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "ui/Image32.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/ButtonList.h"
#include "ui/Indicators32.h"
#include "ui/Rescaler.h"
#include "ui/TouchFram.h"
#include "ui/TouchForms.h"
#include "ui/TouchServices.h"

namespace zx::test_RescalerTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A form with one frame and three controls, as the strips' forms hold them.
class HostForm : public TTouchForm {
public:
    explicit HostForm(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("HostForm");
        Constraints.MinWidth = 0;
        SetBounds(100, 0, 100, 400);
        Frame = Make<TTouchFrame>(this);
        Frame->SetName("InsetFrame");
        Frame->SetParent(this);
        Frame->SetBounds(10, 0, 20, 100);
        Knob = Place<tIndicator32>("Knob", 10, 21);
        Background = Place<tPXBevel32>("BackgroundBevel", 10, 21);
        Panel = Place<tPXBevel32>("PanelBevel", 10, 21);
    }
    template <class T> T* Place(const char* Name, int32_t L, int32_t W) {
        T* c = Make<T>(this);
        c->SetName(Name);
        c->SetParent(this);
        c->SetBounds(L, 120, W, 10);
        return c;
    }
    TTouchFrame* Frame;
    tIndicator32* Knob;
    tPXBevel32* Background;
    tPXBevel32* Panel;
};

struct tGeometry {
    int32_t Left, Width;
    bool operator==(const tGeometry&) const = default;
};
std::ostream& operator<<(std::ostream& S, const tGeometry& G) { return S << G.Left << "+" << G.Width; }
tGeometry Of(const TControl& C) { return {C.Left(), C.Width()}; }

class Rescaler : public ::testing::Test {
protected:
    void SetUp() override { Application().Initialize(); }
};

} // namespace

// With the factor 1.0 no routine moves or widens anything.
TEST_F(Rescaler, TheFactorOneLeavesEveryLeftAndWidth) {
    const float x = WideScreenFactor;
    ASSERT_EQ(x, 1.0f);
    struct tCase {
        const char* Name;
        void (*Run)(HostForm&, float);
    } const cases[] = {
        {"form", [](HostForm& F, float X) { RescaleForm(&F, true, true, X); }},
        {"control", [](HostForm& F, float X) { RescaleControl(F.Knob, true, true, X); }},
        {"child controls", [](HostForm& F, float X) { RescaleChildControls(F, true, true, X); }},
        {"form children", [](HostForm& F, float X) { RescaleFormChildren(F, true, true, X); }},
        {"container children", [](HostForm& F, float X) { RescaleContainerChildren(F, true, true, X); }},
        {"form controls shifted", [](HostForm& F, float X) { ShiftFormControls(F, true, X); }},
        {"widened bevels", [](HostForm& F, float X) { RescaleControlsWidenBevels(F, true, true, X); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<HostForm> f = MakeOwned<HostForm>(nullptr);
        c.Run(*f, x);
        for (const TControl* k : std::vector<const TControl*>{f.get(), f->Frame, f->Knob, f->Background, f->Panel})
            EXPECT_EQ(Of(*k), (tGeometry{k == f.get() ? 100 : 10, k == f.get() ? 100 : k == f->Frame ? 20 : 21}))
                << k->Name();
    }
    EXPECT_EQ(ScaledWidth(85, x), 85);
    EXPECT_EQ(ScaleForDPI(120), 120);
    // The frame shift moves every control of the frame but its background 2 pixels right.
    TOwned<HostForm> f = MakeOwned<HostForm>(nullptr);
    auto* inner = Make<tIndicator32>(f->Frame);
    inner->SetParent(f->Frame);
    inner->SetBounds(3, 0, 9, 9);
    auto* back = Make<tPXBevel32>(f->Frame);
    back->SetName("BackgroundBevel");
    back->SetParent(f->Frame);
    back->SetBounds(0, 0, 20, 100);
    ShiftFrameControls(*f->Frame, true, x);
    EXPECT_EQ(Of(*inner), (tGeometry{5, 9}));
    EXPECT_EQ(Of(*back), (tGeometry{0, 20}));
}

// Each routine's steps at 1.25 on a form at left 100, 100 wide, whose controls stand at left 10.
TEST_F(Rescaler, EachRoutineWidensAndCentresByItsOwnRounding) {
    const float x = 1.25f;
    struct tCase {
        const char* Name;
        void (*Run)(HostForm&, float);
        tGeometry Form, Frame, Knob, Background, Panel;
    } const cases[] = {
        // Width Ceil(125) = 125; left Ceil(125) + Ceil(62.5) - Ceil(62.5).
        {"form", [](HostForm& F, float X) { RescaleForm(&F, true, true, X); }, {125, 125}, {10, 20}, {10, 21}, {10, 21}, {10, 21}},
        {"form centred only", [](HostForm& F, float X) { RescaleForm(&F, true, false, X); }, {138, 100}, {10, 20}, {10, 21}, {10, 21}, {10, 21}},
        // Knob 21 wide at 10: width Ceil(26.25) = 27, left Ceil(13.125 + 12.5 - 13.5) = 13.
        {"control", [](HostForm& F, float X) { RescaleControl(F.Knob, true, true, X); }, {100, 100}, {10, 20}, {13, 27}, {10, 21}, {10, 21}},
        // Widened as the control, left by Floor: 12; the frame widened to 25, not moved.
        {"child controls", [](HostForm& F, float X) { RescaleChildControls(F, true, true, X); }, {100, 100}, {10, 25}, {12, 27}, {12, 27}, {12, 27}},
        // Width Round(26.25) = 26, left Round(13.125 + 12.5 - 13) = 13; the frame Round(25) = 25
        // at Round(12.5 + 12.5 - 12.5) = 12 (halves to even).
        {"form children", [](HostForm& F, float X) { RescaleFormChildren(F, true, true, X); }, {100, 100}, {12, 25}, {13, 26}, {13, 26}, {13, 26}},
        // Without widening only a "backgRound" widens, Ceil: 27, left Round(12.125) = 12; the
        // others keep 21, left Round(15.125) = 15; the frame Round(15) = 15.
        {"form children centred", [](HostForm& F, float X) { RescaleFormChildren(F, true, false, X); }, {100, 100}, {15, 20}, {15, 21}, {12, 27}, {15, 21}},
        // Width Round(26.25) = 26, left Floor(12.5) + Floor(13.125) - Floor(13) = 12.
        {"container children", [](HostForm& F, float X) { RescaleContainerChildren(F, true, true, X); }, {100, 100}, {12, 25}, {12, 26}, {12, 26}, {12, 26}},
        // A quarter of 100 - Round(80): 5 right; the background widens to 27.
        {"form controls shifted", [](HostForm& F, float X) { ShiftFormControls(F, true, X); }, {100, 100}, {15, 20}, {15, 21}, {10, 27}, {15, 21}},
        // Both flags clear: every width Floor(W * x), nothing re-centred.
        {"bevels, no flags", [](HostForm& F, float X) { RescaleControlsWidenBevels(F, false, false, X); }, {100, 100}, {10, 25}, {10, 26}, {10, 26}, {10, 26}},
        // Widened first: Ceil(26.25) = 27, then Floor(33.75) = 33.
        {"bevels widened", [](HostForm& F, float X) { RescaleControlsWidenBevels(F, false, true, X); }, {100, 100}, {10, 31}, {10, 33}, {10, 33}, {10, 33}},
        // Filtered: what is not named "Bevel" keeps its Ceil width and is re-centred: 13.
        {"bevels filtered", [](HostForm& F, float X) { RescaleControlsWidenBevels(F, true, true, X); }, {100, 100}, {13, 25}, {13, 27}, {10, 33}, {10, 33}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOwned<HostForm> f = MakeOwned<HostForm>(nullptr);
        c.Run(*f, x);
        EXPECT_EQ(Of(*f), c.Form);
        EXPECT_EQ(Of(*f->Frame), c.Frame);
        EXPECT_EQ(Of(*f->Knob), c.Knob);
        EXPECT_EQ(Of(*f->Background), c.Background);
        EXPECT_EQ(Of(*f->Panel), c.Panel);
    }
    EXPECT_EQ(ScaledWidth(85, x), 107);
}

// Child frames widen and shift their controls by half of what the form gained plus 2 (here
// Trunc((100 - 80) / 2) + 2 = 12), or re-centre them; a button list is left alone.
TEST_F(Rescaler, ChildFramesWidenAndShiftButAButtonListStays) {
    for (const bool recentre : {false, true}) {
        SCOPED_TRACE(recentre ? "re-centred" : "shifted");
        TOwned<HostForm> f = MakeOwned<HostForm>(nullptr);
        auto* inner = Make<tIndicator32>(f->Frame);
        inner->SetName("Key");
        inner->SetParent(f->Frame);
        inner->SetBounds(4, 0, 8, 8);
        auto* list = Make<TButtonListFrame>(f.get());
        list->SetParent(f.get());
        list->SetBounds(30, 0, 40, 100);
        RescaleChildFrames(*f, recentre, 1.25f);
        EXPECT_EQ(Of(*f->Frame), (tGeometry{10, 25}));
        // Re-centred: Floor(5) + Floor(5) - Floor(4) = 6; shifted: 4 + 12.
        EXPECT_EQ(Of(*inner), (tGeometry{recentre ? 6 : 16, 8}));
        EXPECT_EQ(Of(*list), (tGeometry{30, 40}));
    }
}

// The stretched picture: the top rows but the last stretched over the new width, the last row
// the stretched top row; the source's last row is not used.
TEST_F(Rescaler, AStretchedPictureRepeatsItsTopRowAtTheBottom) {
    constexpr TColor32 A = 0xFF100000, B = 0xFF200000, C = 0xFF300000, D = 0xFF400000, E = 0xFF500000, F = 0xFF600000;
    TBitmap32 source(2, 3);
    const TColor32 rows[3][2] = {{A, B}, {C, D}, {E, F}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x) source.SetPixel(x, y, rows[y][x]);
    const auto stretched = StretchBitmap(&source, 2.0f);
    ASSERT_NE(stretched, nullptr);
    ASSERT_EQ(stretched->Width(), 4);
    ASSERT_EQ(stretched->Height(), 3);
    const TColor32 expected[3][4] = {{A, A, B, B}, {C, C, D, D}, {A, A, B, B}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(stretched->Pixel(x, y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(StretchBitmap(nullptr, 2.0f), nullptr);
    // A picture of one row has no row to spare: it is only stretched, and the call ends.
    TBitmap32 line(2, 1);
    line.SetPixel(0, 0, A);
    line.SetPixel(1, 0, B);
    const auto wide = StretchBitmap(&line, 2.0f);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->Width(), 4);
    EXPECT_EQ(wide->Pixel(3, 0), B);
}

// Every bevel of the same form class, frame class and name takes the picture stretched for the
// first: the second frame's bevel shares it; a bevel of another name gets its own.
TEST_F(Rescaler, BevelsOfOneClassAndNameShareOneStretchedPicture) {
    auto picture = [] {
        auto b = std::make_shared<TBitmap32>(4, 3);
        b->Clear(0xFF808080);
        return b;
    };
    std::vector<TOwned<HostForm>> forms;
    std::vector<tPXBevel32*> bevels;
    for (const char* name : {"BackgroundBevel", "BackgroundBevel", "OtherBevel"}) {
        forms.push_back(MakeOwned<HostForm>(nullptr));
        auto* bevel = Make<tPXBevel32>(forms.back()->Frame);
        bevel->SetName(name);
        bevel->SetParent(forms.back()->Frame);
        bevel->SetBounds(0, 0, 20, 100);
        bevel->SetGlyphShared(false);
        bevel->SetGlyphs(picture());
        bevels.push_back(bevel);
    }
    for (tPXBevel32* b : bevels) RescaleBevelBackground(*b, 1.25f);
    ASSERT_NE(bevels[0]->Glyphs(), nullptr);
    EXPECT_EQ(bevels[0]->Glyphs()->Width(), 5);
    EXPECT_EQ(bevels[0]->Glyphs(), bevels[1]->Glyphs());
    EXPECT_NE(bevels[0]->Glyphs(), bevels[2]->Glyphs());
    // The form's backgrounds: bevels with a picture are stretched, keys are not.
    TOwned<HostForm> f = MakeOwned<HostForm>(nullptr);
    f->Panel->SetGlyphs(picture());
    auto* key = f->Place<tPXButton32>("KeyBevel", 0, 20);
    key->SetGlyphs(picture());
    RescaleFormBackgrounds(*f, 2.0f);
    EXPECT_EQ(f->Panel->Glyphs()->Width(), 8);
    EXPECT_EQ(key->Glyphs()->Width(), 4);
}

// An image is widened and its picture stretched in place (its last row the stretched top row);
// the label it owns and holds keeps drawing on the stretched picture. An image without a picture
// is only widened; the form's backgrounds stretch an image's picture but leave its width.
TEST_F(Rescaler, ImagesWidenAndTheirPicturesStretchUnderTheControlsOnThem) {
    constexpr TColor32 Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Grey = 0xFF808080;
    TOwned<HostForm> f = MakeOwned<HostForm>(nullptr);
    f->SetBounds(100, 0, 100, 300);
    auto* image = Make<TImage32>(f.get());
    image->SetName("BackgroundImage");
    image->SetParent(f.get());
    image->SetBounds(0, 200, 40, 20);
    // Three stripes of 10, 20 and 10 columns over 19 rows, a grey last row.
    auto picture = std::make_shared<TBitmap32>(40, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x) picture->SetPixel(x, y, y == 19 ? Grey : x < 10 ? Red : x < 30 ? Green : Blue);
    image->SetBitmap(picture);
    // A half-white lamp drawn over whatever picture lies under it.
    auto* label = Make<tIndicator32>(image);
    label->SetName("OnImageLamp");
    label->SetParent(image);
    label->SetBounds(6, 4, 12, 10);
    auto glass = std::make_shared<TBitmap32>(12, 10);
    glass->Clear(0x80FFFFFF);
    glass->DrawMode = dmBlend;
    label->SetNumGlyphs(1);
    label->SetGlyphs(glass);
    EXPECT_EQ(label->Background(), picture);
    auto* bare = Make<TImage32>(f.get());
    bare->SetName("BareImage");
    bare->SetParent(f.get());
    bare->SetBounds(50, 200, 30, 20);

    RescaleImages(*f, 1.5f);
    EXPECT_EQ(Of(*image), (tGeometry{0, 60}));
    EXPECT_EQ(Of(*bare), (tGeometry{50, 45}));
    EXPECT_EQ(bare->Bitmap(), nullptr);
    ASSERT_EQ(image->Bitmap(), picture);
    ASSERT_EQ(picture->Width(), 60);
    ASSERT_EQ(picture->Height(), 20);
    for (int32_t y : {0, 18, 19}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(picture->Pixel(14, y), Red);
        EXPECT_EQ(picture->Pixel(15, y), Green);
        EXPECT_EQ(picture->Pixel(44, y), Green);
        EXPECT_EQ(picture->Pixel(45, y), Blue);
    }
    EXPECT_EQ(label->Background(), picture);
    f->Show();
    const TBitmap32 drawn = image->Snapshot();
    // Under the lamp the stretched picture: red up to column 14, where it was green from 10.
    EXPECT_EQ(RedComponent(drawn.Pixel(6 + 8, 8)), 255);
    EXPECT_LT(GreenComponent(drawn.Pixel(6 + 8, 8)), 200);
    EXPECT_EQ(GreenComponent(drawn.Pixel(6 + 10, 8)), 255);
    testsupport::ExpectMatchesReference(drawn, testsupport::GraphPicturesFolder() + "RescaledImage.png",
                                        0, "ZX_WRITE_UI_PICTURES");

    RescaleImageWidth(nullptr, 1.5f);
    RescaleFormBackgrounds(*f, 2.0f);
    EXPECT_EQ(image->Width(), 60);
    EXPECT_EQ(picture->Width(), 120);
}

} // namespace zx::test_RescalerTest
