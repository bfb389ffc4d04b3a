#pragma once
// The drawn response graph of a channel's EQ module and/or filter module: a semi-transparent
// area under the combined response, the filter and EQ curves as lines and a tick per band at
// its frequency. The graph stands in the tally lists of the modules' band controllers, so
// that a parameter change re-reads the coefficients; the redraw is deferred through the
// global list of graphs, one recomputation per graph for a burst of changes.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "foundation/PXLists.h"
#include "ui/EQCurve.h"
#include "ui/Indicators32.h"

namespace zx {

class tEQGraph;
class tModule;
class tRTControl;

class tEQGraphList : public tPXList<tEQGraph, tEQGraph*> {
public:
    tEQGraphList();

    int32_t UpdateIndex = -1;   // next graph to service, -1 none

    // Marks the graph and restarts the servicing at the first graph; a pass over the list is
    // queued on the main thread unless one is waiting already.
    void SetChanged(tEQGraph& EQGraph);
    // Services the graph at UpdateIndex and moves on; true when a graph was serviced.
    bool Service_Changes();
    // Takes a graph out, keeping the servicing on the graph that was next.
    void RemoveGraph(const tEQGraph* EQGraph);

    bool ServicePosted = false;
};

// The list of every graph (not owning).
tEQGraphList& EQGraphList();
void ResetEQGraphList();

class tEQGraph : public tIndicator32 {
public:
    // Takes the container's place, bounds and glyph (drawn behind the curves) and hides it;
    // rGraph is the curves' area in the graph's co-ordinates. Either module may be null.
    tEQGraph(TComponent* AOwner, tModule* aFiltersModule, tModule* anEQModule, tIndicator32& aContainer,
             const TRect& rGraph);
    ~tEQGraph() override;
    void BeforeDestruction() override;

    tModule* EQModule = nullptr;       // not owned; cleared when its controllers go
    tModule* FiltersModule = nullptr;  // not owned; cleared when its controllers go
    std::unique_ptr<tEQCurve> ParametricCurve, RedFiltersCurve, BlueFiltersCurve;
    std::array<uint32_t, 8> ParametricColours{};   // $AARRGGBB words; 0 no tick
    std::array<uint32_t, 8> FiltersColours{};
    int32_t BandOffset = 0;   // subtracted from a controller's band
    bool Changed = false;
    bool UseWindowsPaint = false;   // redraw by invalidating

    virtual void GetCoefficients();
    virtual void DrawFreqPoints(tEQCurve& aCurve);

    // Re-reads the coefficients and asks for a redraw.
    void SetValue(int32_t aValue) override;
    // Marks every curve for recomputation and the graph for the next service pass.
    void Repaint();
    // Recomputes the marked curves and draws the graph.
    void UpdateChanges();
    void Paint() override;
    void ResizeGlyphs() override;

    // The view column of a frequency; the view row of a gain in dB. 0 without curves.
    int32_t FrequencyToX(float f) const;
    int32_t dBtoY(float dB) const;

private:
    // Stands in the controllers' tally lists for the graph.
    class tTally : public tDrawnControl {
    public:
        explicit tTally(tEQGraph& Graph) : FGraph(Graph) {}
        void SetValue(float /*Value*/) override { FGraph.SetValue(0); }
        void SetCaption(const std::string& /*Caption*/) override {}
        void ControlDestroyed(tRTControl& Control) override { FGraph.ControlGone(Control); }
        std::string OwnerName() const override;
        std::string ControlName() const override { return FGraph.Name(); }

    private:
        tEQGraph& FGraph;
    };

    void Register(tModule* Module);
    void Unregister();
    void ControlGone(tRTControl& Control);
    void DrawEQCurve();
    bool FiltersIn() const;
    bool EQIn() const;
    const tEQCurve* ViewCurve() const;

    // A control whose tally list holds the graph, with the module it belongs to (a control
    // that is going away can no longer tell).
    struct tRegistration {
        tRTControl* Control;
        tModule* Module;
    };
    tTally FTally{*this};
    std::vector<tRegistration> FRegistered;
};

// Makes a graph owned by the container's owner in the container's place.
tEQGraph* CreateEQGraph(tModule* aFiltersModule, tModule* anEQModule, tIndicator32& aContainer, const TRect& rGraph);

} // namespace zx
