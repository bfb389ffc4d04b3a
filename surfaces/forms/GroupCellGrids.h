#pragma once
// What the grids of busses share (the aux-to-faders and join groups forms): a form whose grid
// shows one bus per cell, twelve to a row; a tally that stands in the tally lists of the busses'
// controllers and tells its form that one changed; the drawing of a bus's status line and title.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "foundation/PXLists.h"
#include "platform/widgets/Controls.h"
#include "platform/Graphics.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tController;
class tGroup;

// The grid: twelve columns of 70 pixels, no header row; cell index = row × 12 + column.
class TBusCellsForm : public TListForm {
public:
    static constexpr int32_t CellColumns = 12;
    static constexpr int32_t CellWidth = 70;

    // The grid at GridTop with two rows of RowHeight, and BelowGrid pixels of the form under it.
    TBusCellsForm(TComponent* AOwner, int32_t GridTop, int32_t RowHeight, int32_t BelowGrid);

    // The bus of a cell; null beyond the busses.
    tChannel* CellChannel(int32_t ACol, int32_t ARow) const;
    void FillRow(int32_t ARow) override;

protected:
    // The busses of the channel type, one list item per grid row (every twelfth bus); null
    // without a console.
    tGroup* ListBusses(uint8_t ChannelType, const char* Description);
    // The grid's cell, dark, active and bright colours from Colour.
    void ColourGrid(TColor Colour);
    // A drawn control of the form below the grid: it keeps its place to the form's bottom edge.
    template <class T>
    T* MakeBelow(const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
        auto* c = Make<T>(this);
        c->SetName(Name);
        c->SetParent(this);
        c->SetBounds(Left, Top, Width, Height);
        c->SetCaption(Caption);
        c->Anchors = akLeft | akBottom;
        return c;
    }
    tPXButton32* MakeKey(const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
        return MakeBelow<tPXButton32>(Name, Caption, Left, Top, Width, Height);
    }

private:
    tGroup* FBusses = nullptr;   // not owned
    std::unique_ptr<tPXList<tChannel, tChannel*>> FRows;
};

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
