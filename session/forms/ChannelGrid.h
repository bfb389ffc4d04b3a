#pragma once
// The converter's channel grid: the loaded session's channels grouped by channel type, each
// group against the destination console's limit for that type. The user marks channels that
// the conversion deletes and switches their Tamblor processing off and on; the grid decides
// whether the channels fit the destination and so whether "Save Session" may be enabled.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PXLists.h"
#include "platform/Bitmap32.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;

// ---- The unit's state ----

inline constexpr int32_t GridChannelTypes = 24;      // deletion sets: channel types 1..24
inline constexpr int32_t TamblorChannelTypes = 16;   // Tamblor state bytes: channel types 1..16
inline constexpr int32_t GridSelectionRows = 10001;  // multi-row selection marks: rows 1..10001

struct tChannelGridGlobals {
    // Bit n of DeletionSets[t - 1]: channel t × 256 + n is marked for deletion.
    std::array<std::bitset<256>, GridChannelTypes> DeletionSets{};
    // Per channel of types 1..16 at (type - 1) × 256 + number: bit (m - 24) the Tamblor module
    // of type m (26..30) was on; bits 3 and 7 the two bands of module type 27.
    std::array<uint8_t, TamblorChannelTypes * 256> TamblorState{};
    // Paths of channels with Tamblor processing on, by channel type; index 0 the total.
    std::array<int32_t, GridChannelTypes + 1> TamblorPathCounts{};
    // Channel types whose group is shown unfolded (bit t); kept across loads.
    uint32_t ExpandedKinds = 0;
    // Rows (1..10001) that belong to the current multi-row selection.
    std::array<uint8_t, GridSelectionRows + 1> RowSelection{};
    // A mouse button is held in the grid.
    bool MouseDown = false;
};

tChannelGridGlobals& ChannelGridGlobals();
// Start-up state (used by tests).
void ResetChannelGridGlobals();

// ---- Limits of the destination chosen on the main form ----

// Paths with Tamblor processing on that the destination allows.
int32_t TamblorAllowance(uint8_t DestConsoleType, uint8_t VariantColumn);
// The stereo mode of the master group buss, or the widest group-buss mode 3..6 the console
// record counts; 2 when there is none.
int32_t MasterGroupStereoMode();
// The destination's channel limit for a channel kind (input kinds 1..4 count as one). A
// 96 kHz destination 14 or 19 without a 96 kHz bus mode gets bus mode 8.
int32_t ChannelKindLimit(int32_t Kind);

// ---- The grid ----

// A row of the grid: the header of a channel type's group, or one channel of it.
struct tChannelGridEntry {
    uint8_t HeaderType = 0;        // 1..24 for a header row, else 0
    tChannel* Channel = nullptr;   // not owned
};

class TChannelGridForm : public TListForm {
public:
    explicit TChannelGridForm(TComponent* AOwner);
    ~TChannelGridForm() override;

    // 11 × 12 fold images and 15 × 14 tick and cross images.
    TBitmap32 FoldBufferImage, FoldDownImage, FoldUpImage;
    TBitmap32 GreenTickImage, RedTickImage, CrossImage;
    // True while the form is being created.
    bool InitChannelGrid = false;
    // Widest allowed group-buss stereo mode (9 = no limit); set by the main form.
    int32_t StereoThreshold = 9;
    // The rows shown (entry r - 1 on grid row r), named "ChannelGridList".
    std::unique_ptr<tPXList<tChannelGridEntry>> GridList;

    // Header entry type, or 0.
    uint8_t EntryType(int32_t Index) const;
    // The entry's channel, or null.
    tChannel* EntryChannel(int32_t Index) const;

    // ---- List form ----
    void FormCreate(TObject* Sender) override;
    void FormResize(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillGrid() override;
    void FillRow(int32_t aRow) override;
    void SetCellFont(TFont& aFont, int32_t aCol, int32_t aRow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t aCol, int32_t aRow) override;
    void SetActiveRow(int32_t ARow) override;

    // ---- Grid events ----
    void GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void GridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void GridClick(TObject* Sender);
    void GridTopLeftChanged(TObject* Sender);
    void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void GridMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void GridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void GridMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void GridMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    // Message 276: codes 0..5 are ignored, others get the default handling.
    void WMHScroll(TMessage& Message);

    // ---- Marks and limits ----
    bool DeletingChannel(const tChannel* aChannel) const;
    // Paths of the group's unmarked channels (one per channel for type 14).
    int32_t GetKeepPathCount(uint8_t acType) const;
    int32_t GetChannelLimit(uint8_t acType) const;
    bool LegalChannelCount(uint8_t acType) const;
    // The kept aux and group busses fit the destination's buss capacity.
    bool BussesChecked() const;
    // Repaints, then answers whether the channels fit the destination; "Save Session" is
    // enabled from this answer (and the main form's own conditions).
    bool CheckLegal();

    void ToggleDeletion(tChannel* aChannel, bool aDelete, bool aList);
    void DeleteChannel(tChannel* aChannel);
    // False only when the user cancelled.
    bool DeleteAssociatedNodalProcessing(tChannel* aChannel, bool overrideNodalCheck);
    bool CheckChannelHasNodalProcessing(const tChannel* aChannel) const;
    bool CheckNodesAreAvailable(const tChannel* aChannel) const;
    // A group buss wider than StereoThreshold.
    bool CheckChannelFulfilsMaxBusCount(const tChannel* aChannel) const;

    // ---- Tamblor processing ----
    // Whether some Tamblor module of the channel is on; remembers which in its state byte.
    bool VantleOn(tChannel* aChannel);
    bool ControllerOn(const tChannel* aChannel, uint8_t aBandID, uint8_t aModuleID, uint8_t aParameterID) const;
    // Switching on needs a non-zero value in the session snapshot; true when it proceeded.
    bool SwitchController(tChannel* aChannel, uint8_t aBandID, uint8_t aModuleID, uint8_t aParameterID,
                          float NewValue);
    void ClearVantle(tChannel* aChannel);
    void RestoreVantle(tChannel* aChannel);
    void ToggleVantle(tChannel* aChannel, int32_t column, bool aList, bool aVantle);

    // ---- Main form buttons ----
    void SetMaxLCRsurround();
    void SetDefaultLimits(uint8_t acType);
    void ClearDeletions(bool IncludingVantle);

private:
    void BuildImages();
    void DrawImageCentred(TCanvas& Canvas, const TRect& Rect, const TBitmap32& Image);
    // The channel type a row stands for (header type or the channel's main type); 0 none.
    uint8_t RowType(int32_t ARow) const;
    // Channel rows of the current multi-row selection, the clicked row when there is none.
    std::vector<tChannel*> SelectedChannels(int32_t aRow) const;
    void ClearRowSelection();
    void MarkSelectedRange();
    void SetMark(const tChannel* aChannel, bool Marked);
    void ChangeTamblorCount(const tChannel* aChannel, int32_t Delta);
    tChannel* CargoPartner(const tChannel* aChannel) const;
    bool CargoLinked(const tChannel* aChannel) const;
    int32_t Allowance() const;
};

} // namespace zx
