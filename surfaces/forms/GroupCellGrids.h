#pragma once
// What the grids of busses share (the aux-to-faders and join groups forms): a tally that stands
// in the tally lists of the busses' controllers and tells its form that one changed, and the
// drawing of a bus's status line and title in its cell.
#include <functional>
#include <string>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "platform/Graphics.h"

namespace zx {

class tChannel;
class tController;

class tGridRefreshTally : public tDrawnControl {
public:
    explicit tGridRefreshTally(std::function<void()> aChanged) : FChanged(std::move(aChanged)) {}
    ~tGridRefreshTally() override { DetachAll(); }
    tGridRefreshTally(const tGridRefreshTally&) = delete;
    tGridRefreshTally& operator=(const tGridRefreshTally&) = delete;

    // Joins the controller's tally list; null is skipped.
    void Attach(tController* Control);
    void DetachAll();

    void SetValue(float /*Value*/) override { FChanged(); }
    void SetCaption(const std::string& /*Caption*/) override { FChanged(); }
    void ControlDestroyed(tRTControl& Control) override;

private:
    std::function<void()> FChanged;
    std::vector<tRTControl*> FControls;   // not owned
};

// The channel's status text from its second character, at most 30 characters, every
// character above 127 a blank.
std::string CellStatusText(const tChannel& Channel);
// The title in bold size Size, centred in the cell (2 pixels in when wider than the cell less
// 4), clipped to Clip, at Top.
void DrawCellTitle(TCanvas& Canvas, const TRect& Cell, const TRect& Clip, const std::string& Title, int32_t Size,
                   int32_t Top);

} // namespace zx
