/*
 * Draws an EQ response window with a grid and lets the user drag its band points. SetEQForm takes
 * the EQ form to follow, rebuilds the graph for that form's channel, places the window beside it
 * and shows it. BuildEQGraph discards the old graph and makes a new one from the indicator's
 * current size, then BuildBackground draws the grid with the new graph's own scales, so the graph
 * must exist first. Dragged values leave through EQGraphControllerChange to the EQ form, which
 * changes the controllers.
 */
#include "expanded_forms/forms/EQGraphForms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "expanded_forms/forms/EQExpanded.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/EQInteractive.h"
#include "ui/FormControls.h"
#include "ui/Rescaler.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx {

namespace {

// Odd, so that a disc has a true middle pixel, at index 6. A radius of 6.5 is the largest that
// fits without being cut at the sides.
constexpr int32_t GraphPointDiameter = 13;
// Grid colours ($00BBGGRR).
constexpr TColor32 GridShadow = 0xFF585858, GridLight = 0xFFA8A8A8, GridLine = 0xFF303030, GridZero = 0xFF808080;

// An empty label gives a grid line without text or tick.
struct tGridFrequency {
    float Hz;
    const char* Label;
};
// BuildBackground draws lines for indexes 1 to 12 only and leaves the two ends to the frame. Its
// limits must change with the length of this table.
constexpr std::array<tGridFrequency, 14> GridFrequencies{{{20, "20"},
                                                          {25, ""},
                                                          {50, ""},
                                                          {75, ""},
                                                          {100, "100"},
                                                          {250, "250"},
                                                          {500, ""},
                                                          {750, ""},
                                                          {1000, "1k"},
                                                          {2500, "2k5"},
                                                          {5000, "5k"},
                                                          {7500, ""},
                                                          {10000, ""},
                                                          {20000, "20k"}}};
constexpr std::array<int32_t, 7> GridGains{18, 12, 6, 0, -6, -12, -18};

// A grey disc of the given radius with a soft edge; Inner, when above 0, the grey inside that radius.
TBitmap32 PointMask(float Radius, uint8_t Grey, float InnerRadius, uint8_t Inner) {
    TBitmap32 m(GraphPointDiameter, GraphPointDiameter);
    const float c = (GraphPointDiameter - 1) / 2.0f;
    for (int32_t y = 0; y < GraphPointDiameter; ++y)
        for (int32_t x = 0; x < GraphPointDiameter; ++x) {
            const float r = std::hypot(float(x) - c, float(y) - c);
            // The edge fades over one pixel. With Radius 5 the cover is 1 at distance 4.5, one
            // half at 5 and 0 at 5.5.
            const float cover = std::clamp(Radius + 0.5f - r, 0.0f, 1.0f);
            // The inner zone has a hard edge. An InnerRadius of 0 turns it off, as no distance is
            // below 0.
            const uint8_t g = uint8_t(std::lround(cover * (r < InnerRadius ? Inner : Grey)));
            m.SetPixel(x, y, 0xFF000000 | uint32_t(g) << 16 | uint32_t(g) << 8 | g);
        }
    return m;
}

} // namespace

TEQGraphForm::TEQGraphForm(TComponent* AOwner, TEQExpandedForm* anEQForm) : TTouchForm(AOwner), EQForm(anEQForm) {
    const bool nodal = dynamic_cast<TEQNodalExpandedForm*>(anEQForm) != nullptr;
    SetName((nodal ? "NodalEQGraphForm" : "EQGraphForm") + std::to_string(anEQForm ? anEQForm->nWS : 0));
    SetColor(clBlack);
    Font().SetColor(clWhite);
    Constraints.MinWidth = 211;
    Constraints.MaxWidth = 467;
    Constraints.MinHeight = 159;
    Constraints.MaxHeight = 527;
    SetClientWidth(343);
    SetClientHeight(238);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, 343, 238);
    BackgroundImage->SetColor(clBlack);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};
    BackgroundImage->SendToBack();

    EQGraphIndicator2 = MakeControl<tIndicator32>(this, "EQGraphIndicator2", "", 10, 32, 319, 191);
    EQGraphIndicator2->Anchors = akLeft | akTop | akRight | akBottom;
    EQGraphIndicator2->SetColor(clBlack);
    EQGraphIndicator2->SetNumGlyphs(1);
    // The grid is drawn into a picture of this window's own, which the graph shares.
    EQGraphIndicator2->SetGlyphShared(false);
    EQGraphIndicator2->OnTouch = [this](TObject* S) { EQGraphIndicator2Touch(S); };

    // The point shapes: a disc, a larger disc when touched, its colour lighter at the middle.
    ControlPointScreenMask = PointMask(5.0f, 0xFF, 0, 0);
    ControlPointTouchedScreenMask = PointMask(6.5f, 0xFF, 0, 0);
    ControlPointColourMask = PointMask(6.5f, 0xFF, 2.0f, 0x90);

    OrigRect = EQGraphIndicator2->BoundsRect();
    SetResizable(false);
    FiltersModuleID = mtInputFilters;
    EQModuleID = mtEQ;
}

// The size is set before SetEQForm, which needs the width to place the window and the indicator's
// size to build the graph.
void TEQGraphForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    CloseButton->SetHeight(32);
    CloseButton->SetGlyphTop(6);
    EQGraphIndicator2->SetHeight(194);
    SetTop(337);
    SetWidth(460);
    SetHeight(276);
    ParentRect = {};
    SetEQForm(EQForm);
}

// The pressed control is cleared first, so that no pointer to the freed graph stays there. EQGraph
// is emptied before the free for the same reason.
void TEQGraphForm::FreeGraph() {
    if (!EQGraph) return;
    if (PressedControl() == EQGraph) SetPressedControl(nullptr);
    tEQInteractive* graph = EQGraph;
    EQGraph = nullptr;
    graph->Free();
}

// Passing null drops the graph and leaves the window where it is.
void TEQGraphForm::SetEQForm(TEQExpandedForm* anEQForm) {
    EQForm = anEQForm;
    BuildEQGraph();
    if (!EQForm) return;
    // This is 425 pixels at a screen factor of 1. The window goes to the left only when the EQ
    // form starts beyond that.
    if (5 * ScaledWidth(85, WideScreenFactor) < EQForm->Left()) {
        SetLeft(EQForm->Left() - Width() - 5);
        // The resize handle belongs on the side away from the EQ form, and only one of the two can
        // show.
        ResizeButton->SetVisible(false);
        ResizeLeftButton->SetVisible(Resizable());
    } else {
        SetLeft(EQForm->Left() + EQForm->Width() + 4);
        ResizeButton->SetVisible(Resizable());
        ResizeLeftButton->SetVisible(false);
    }
    if (EQForm->Channel && EQForm->Channel->ChannelGroup() != ctNodal) SetLeft(Left() + 96);
    // The surface form's unfold panel stays in front while it is shown.
    const TSurfaceForm* surface = SurfaceFormOf(EQForm->nWS);
    if (!(surface && surface->UnfoldPanel && surface->UnfoldPanel->Visible())) Show();
}

void TEQGraphForm::BuildEQGraph() {
    FreeGraph();
    if (!EQGraphIndicator2->Glyphs()) EQGraphIndicator2->SetGlyphs(std::make_shared<TBitmap32>());
    // The margins leave room for the gain labels at the left and the frequency labels below. An
    // indicator of 436 by 229 gives the rectangle 16, 6, 424, 211.
    GraphRect = {16, 6, EQGraphIndicator2->Width() - 12, EQGraphIndicator2->Height() - 18};
    if (EQForm && EQForm->Channel) {
        tChannel* top = EQForm->GetOnTopChannel();
        // A channel may lack either module. The graph is still made and gets null for the missing
        // one.
        tModule* eq = top ? top->FindFirstModule(uint8_t(EQModuleID)) : nullptr;
        tModule* filters = top ? top->FindFirstModule(uint8_t(FiltersModuleID)) : nullptr;
        EQGraph = Make<tEQInteractive>(this, filters, ControlPointTouchedScreenMask, ControlPointScreenMask,
                                       ControlPointColourMask, GraphRect, *EQGraphIndicator2, eq);
        EQGraph->OnControllerChange = [this](tController& C, float V) { EQGraphControllerChange(C, V); };
        EQGraph->OnTouch = EQGraphIndicator2->OnTouch;
    }
    // Grown by one pixel on each side for the frame, after the graph was made with the inner
    // rectangle. BuildBackground relies on this larger one.
    GraphRect = {GraphRect.Left - 1, GraphRect.Top - 1, GraphRect.Right + 1, GraphRect.Bottom + 1};
    BuildBackground();
}

// Does nothing without a graph, because FrequencyToX and dBtoY supply the positions of the grid
// lines.
void TEQGraphForm::BuildBackground() {
    if (!EQGraph) return;
    const TGlyphStrip& glyphs = EQGraphIndicator2->Glyphs();
    if (!glyphs) return;
    TBitmap32& b = *glyphs;
    if (b.Empty()) b.SetSize(ClientWidth() - 24, ClientHeight() - 39);
    b.Font.Assign(Font());
    b.Clear(clBlack32);
    const int32_t l = GraphRect.Left, t = GraphRect.Top, r = GraphRect.Right, bottom = GraphRect.Bottom;
    // Dark top and left edges with light bottom and right edges make the plot look sunken.
    b.Line(l, bottom - 1, l, t, GridShadow, true);
    b.Line(l, t, r, t, GridShadow, true);
    b.Line(r - 1, t + 1, r - 1, bottom - 1, GridLight, true);
    b.Line(l + 1, bottom - 1, r, bottom - 1, GridLight, true);
    for (size_t i = 0; i < GridFrequencies.size(); ++i) {
        const int32_t x = EQGraph->FrequencyToX(GridFrequencies[i].Hz);
        const std::string label = GridFrequencies[i].Label;
        if (!label.empty()) {
            b.SetPixel(x, bottom, GridLight);
            const int32_t w = b.TextWidth(label);
            // Centred on its line, but moved left when it would run past the graph's right edge,
            // as the last label can.
            b.Textout(std::min(x - w / 2, EQGraph->Width() - w), GraphRect.Height() + 6, label);
        }
        if (i >= 1 && i <= 12) b.Line(x, t + 1, x, bottom - 1, GridLine, true);
    }
    for (int32_t dB : GridGains) {
        const int32_t y = EQGraph->dBtoY(float(dB));
        // Cuts are labelled without a sign, so 18 stands at both the top and the bottom.
        const std::string label = std::to_string(std::abs(dB)).substr(0, 2);
        b.Textout(l - b.TextWidth(label) - 4, y - 6, label);
        b.SetPixel(l - 1, y, GridLight);
        // The lines at 18 and -18 dB are left to the frame, and the 0 dB line is brighter than the
        // others.
        if (std::abs(dB) != 18) b.Line(l + 1, y, r - 1, y, dB == 0 ? GridZero : GridLine, true);
    }
    EQGraph->Repaint();
}

void TEQGraphForm::EQGraphControllerChange(tController& Controller, float Value) {
    if (!EQForm) return;
    EQForm->UpdateController(Controller, Value);
    // The strip's EQ pop-up stays while the user drags.
    if (EQForm->MainChannelForm) EQForm->MainChannelForm->EQPopupTimerCount = 0;
}

void TEQGraphForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    // X and Y count from the form's corner and DragBand gets them from the graph's corner. With
    // the graph at left 10, a slide at 210 becomes 200. A negative BandTouched means that no point
    // is held.
    if (State == tsSlide && EQGraph && EQGraph->BandTouched >= 0)
        EQGraph->DragBand(X - EQGraph->Left(), Y - EQGraph->Top());
}

void TEQGraphForm::FormResize(TObject* Sender) {
    TTouchForm::FormResize(Sender);
    // The constructor sets the client size before it makes the controls, so a resize can arrive
    // here early. BackgroundImage is made before the indicator, so this one check covers both.
    if (!EQGraphIndicator2) return;
    BackgroundImage->SetBounds(0, 0, ClientWidth(), ClientHeight());
    if (const TGlyphStrip& glyphs = EQGraphIndicator2->Glyphs())
        glyphs->SetSize(std::max(0, ClientWidth() - 24), std::max(0, ClientHeight() - 47));
    // The new bounds must be in place before BuildEQGraph, which derives the plot rectangle from
    // them and redraws the grid on the resized picture.
    EQGraphIndicator2->SetBounds(EQGraphIndicator2->Left(), EQGraphIndicator2->Top(), Width() - 24, Height() - 47);
    BuildEQGraph();
}

// The graph goes before the base class closes the window. A later SetEQForm builds a new one.
void TEQGraphForm::FormClose(TObject* Sender, TCloseAction& Action) {
    FreeGraph();
    TTouchForm::FormClose(Sender, Action);
}

} // namespace zx
