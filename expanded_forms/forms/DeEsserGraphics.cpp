/*
 * Joins the compressor layout, without its knee and make-up gain, to a filter graph that shows the
 * band between two crossovers. Controls come from the constructor, curve graphs from FormCreate,
 * and the filter graph from each SetChannel with a channel.
 */
#include "expanded_forms/forms/DeEsserGraphics.h"

#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/EQCurve.h"
#include "ui/FiltersInteractive.h"

namespace zx {

tDeEsserGraphicsForm::tDeEsserGraphicsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetUpGraphicsForm(*this, "DeEsserGraphicsForm", DesignedClientWidth, DesignedClientHeight);
    tCompressorBindings b;
    b.Band = 2;
    b.ModeCaption = "De-Esser";
    b.PointColour = 0xFF2BB7D3;
    b.AttackMin = 0.00002f;
    b.AttackMax = 0.02f;
    b.ReleaseMin = 0.001f;
    b.ReleaseMax = 0.1f;
    b.HasKnee = false;
    CreateLayout(*this, b, "DeEsser");
    // "comp LP crossover" and "comp HP crossover".
    tGraphicsFilters::Create(*this, 0, 1);
    LowIsBand0 = true;
}

void tDeEsserGraphicsForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    CreateGraphs();
}

void tDeEsserGraphicsForm::SetChannel(tChannel* aChannel) {
    FreeGraph(*this);
    TChannelForm::SetChannel(aChannel);
    ReadoutsActive = false;
    // The previous graph is already freed here, so a null channel leaves the form without one.
    if (!aChannel) return;
    CreateGraph(aChannel->FindModule(mtDynamics, 0), [this](TObject* S) { FiltersGraphChanged(S); });
    // The de-esser's band between its crossovers: a high-pass at the low one, a low-pass at the
    // high one.
    if (FiltersGraph && FiltersGraph->BlueFiltersCurve) {
        // The first index is the graph's band, and band 0 belongs to the low knob because
        // LowIsBand0 is true. Both types must be set before Generate, which works the curve out
        // from them.
        tEQCurve& curve = *FiltersGraph->BlueFiltersCurve;
        curve.EQCoeffs[0][1] = 2;
        curve.EQCoeffs[1][1] = 0;
        curve.Generate();
    }
}

void tDeEsserGraphicsForm::FiltersGraphChanged(TObject*) { GraphChanged(*this); }

} // namespace zx
