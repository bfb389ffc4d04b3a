#pragma once
// The expanded view of every aux send of one channel: a header of mode keys over a grid of send
// cells, twelve to a row, one per aux of the console. The grid frame holds one designed cell;
// the form clones it for the others. On a surface screen the form also holds the surface's two
// aux rotary rows: each strip drives one send (its pan and pick-off point while shift is held),
// and each row's LCD names the range of auxes it shows.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tConfirmForm;
class tController;
class tHSlider32;
class tRotary32;

// The grid's template: one cell at the top-left corner, the background, the column separators,
// the row separator and the frame round the selected cell.
class TAuxSendsExpFrame : public TTouchFrame {
public:
    explicit TAuxSendsExpFrame(TComponent* AOwner);

    static constexpr int32_t CellWidth = 82, CellHeight = 58;

    tPXBevel32* BackgroundBevel = nullptr;
    tRotary32* AuxSendExpGain = nullptr;
    tPXLabel32* AuxSendLabel = nullptr;
    tPXButton32* AuxPrePostButton = nullptr;
    tPXLabel32* AuxSendReadout = nullptr;
    tPXLabel32* AuxReadoutdB = nullptr;
    tPXButton32* AuxOnExpButton = nullptr;
    tIndicator32* AuxNodalProcessingExpIndicator = nullptr;
    tHSlider32* AuxSendPan = nullptr;
    tPXButton32* KlangIndicatorButton = nullptr;
    tPXButton32* AuxLinkPanTallyButton = nullptr;
    tPXButton32* AuxSafeTallyButton = nullptr;
    tPXButton32* AuxMixSafeTallyButton = nullptr;
    tPXButton32* AuxNodeSoloTallyButton = nullptr;
    tPXButton32* KlangSoloTallyButton = nullptr;
    tPXButton32* AuxNodeSafeTallyButton = nullptr;
    std::array<tPXBevel32*, 11> LineBevels{};   // Line1Bevel .. Line11Bevel
    tPXBevel32* HorLine1Bevel = nullptr;
    tPXBevel32* NodalHighlightBevel = nullptr;
    // The row separators copied for rows 2 and on.
    std::vector<tPXBevel32*> RowLines;

    // The frame shows nRows rows: background and separators stretched, one row separator a row.
    void SetRows(int32_t nRows);
};

class TAuxSendsForm : public TChannelForm {
public:
    explicit TAuxSendsForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 1024, DesignedClientHeight = 210;
    static constexpr int32_t CellsPerRow = 12;
    // The slots of a cell in its send record.
    enum tCellSlot : size_t {
        csGain, csOn, csReadout, csReadoutdB, csLabel, csPan, csPrePost, csNodal, csLinkPan, csMixSafe,
        csNodeSolo, csNodeSafe, csKlang, csKlangSolo
    };

    tPXLabel32* Label1 = nullptr;   // "aux sends"
    tPXLabel32* AuxSendsChannelLabel = nullptr;
    tPXButton32* SafeExpButton = nullptr;
    tPXButton32* NodeSafeButton = nullptr;
    tPXButton32* PresetsButton = nullptr;
    tPXButton32* ExpCopyToButton = nullptr;
    tPXButton32* AuxSendSoloButton = nullptr;
    tPXButton32* KlangSelectButton = nullptr;
    tPXButton32* AuxNodesToFaders = nullptr;
    tPXLabel32* NodalProcessingLabel1 = nullptr;
    tPXLabel32* NodalProcessingLabel = nullptr;
    tPXButton32* AddProcessingButton = nullptr;
    tPXButton32* BypassProcessingButton = nullptr;
    tPXButton32* RemoveProcessingButton = nullptr;
    tPXButton32* ExpandButton = nullptr;
    std::array<tPXBevel32*, 11> LineBevels{};   // the header's separators
    TAuxSendsExpFrame* AuxSendsExpFrame = nullptr;

    TChannelForm* MainChannelForm = nullptr;   // the strip that opened the form; not owned
    int32_t Rows = 2;
    int32_t TopRow = 0;
    int32_t MaxTopRow = 0;
    int32_t AssignedScreenRow = 0;   // 0 .. Rows - 2
    int32_t AuxCount = 0;
    int32_t ChannelOffset = 0;       // TopRow x 12
    int32_t LastSelectedSendIndex = -1;
    int32_t ProcessingEditMode = -1;   // -1 none, 0 remove, 1 bypass, 2 add
    std::array<TColor, 2> NodeHighlightColour{0x00C080C0, 0x00C080C0};
    // The open confirmation of adding or removing a node's processing (none: null) and the aux
    // it asks about, as the nodal commands number it.
    tConfirmForm* ConfirmForm = nullptr;
    std::weak_ptr<bool> ConfirmFormAlive;
    int32_t ConfirmAuxIndex = -1;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // Counts the auxes and chooses the rows shown: two, or (expanded layout) as many as the
    // auxes need from two to five; the form and the frame take the rows' height.
    virtual void SetRowsAndHeight();
    // One cell per aux shown: the template's cell is cell 0, the others are its clones.
    void CreateSends() override;
    void CreateInitialSend();
    // Clones cell nFrom as cell nTo for aChannel (the aux it shows; none: band 0).
    virtual void DupComps(tChannel* aChannel, int32_t nFrom, int32_t nTo);
    // Offset of cell SendIndex from cell 0: a pitch of 85, one pixel more after every fourth
    // column.
    static TPoint GetNodeOrigin(int32_t SendIndex);
    // Cell nScreenAux shows aux nConsoleAux (1-based); past the console's auxes it shows none.
    virtual void SetAuxMessageHeaders(int32_t nScreenAux, int32_t nConsoleAux);
    // The header row for the channel's kind: group busses and their legs have no processing.
    virtual void ConfigurePanel(tChannel* aChannel);
    void SetChannel(tChannel* aChannel) override;
    // Moves the two surface rows among the shown rows, then the shown rows, by Dir rows.
    virtual void ScrollRow(int32_t Dir);

    // The form's screen and, when assigned to it, the centre screen.
    void AssignModules() override;
    void AssignModuleControllers(int32_t aWS) override;
    // Strip Strip_1based of aux row Row drives the cell under it: gain and on, or with shift
    // held the pan (gain for a mono aux) and the pick-off point.
    void AssignControllers(int32_t aWS, int32_t Strip_1based, int32_t Row);
    // Releases the aux rows; with Restore the strips take their rows back.
    void UnassignModuleControllers(int32_t SurfaceNumber, bool Restore);
    virtual void ReassignControllers(int32_t aRow, int32_t aStrip, int32_t aStrip2);
    void DisplayRowLCD(uint32_t ControlID, int32_t aWS, int32_t nRow) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    // A touch on a cell reaches its send-level knob, which the strip base does not touch.
    void umTouchScreen(TMessage& Message);
    // Frames the cell (the colour by WithNP); an index outside the cells hides the frame.
    virtual void HighlightNode(int32_t SendIndex, bool WithNP);

    // Every node solo of an input's or group buss's sends goes off; of an aux's, the selected
    // node's.
    void CancelNodalSolo();
    // Every bypassed node of an input's or group buss's sends is active again; of an aux's, the
    // selected node.
    void CancelNodalBypass();
    // A confirmation box is open: touches on cells wait.
    bool ConfirmOpen() const;
    // Processing for the cell's node when the pool has some left, after a confirmation; else the
    // warning.
    void ConfirmAddProcessor(int32_t SendIndex);
    virtual void ConfirmChangeProcessing(int32_t SendIndex);
    virtual void ChangeProcessingConfirmed(tConfirmForm* Sender, bool Confirmed);
    // The cell shows its send's KLANG feed (level, on) or the plain send.
    virtual void SwitchKlangAssignment(int32_t SendIndex, bool isAssigned);
    // The screen's KLANG panel shows the send of KlangModeControl while it has KLANG, else closes.
    virtual void HandleKlangTouched(tController* KlangModeControl);
    // The aux-to-masters form of the screen follows the form's channel.
    void AuxSendsToFaderUpdateChannel(TObject* Sender);
    // The cell's aux (channel ChannelOffset + SendIndex + 1 of the auxes); none.
    tChannel* CellAux(int32_t SendIndex) const;
    tIndicator32* CellControl(int32_t SendIndex, tCellSlot Slot) const;

    // Handlers.
    void ControllerChange(TObject* Sender) override;
    virtual void AuxSafeTallyButtonValueChange(TObject* Sender);
    virtual void AuxOnButtonValueChange(TObject* Sender);
    void AuxOnButtonChange(TObject* Sender);
    void AuxNodalProcessingIndicatorValueChange(TObject* Sender);
    void AuxLinkPanTallyButtonValueChange(TObject* Sender);
    virtual void AuxSendGainTouch(TObject* Sender);
    void AuxSendGainRelease(TObject* Sender);
    void ProcessingButtonChange(TObject* Sender);
    void AuxSendSoloButtonChange(TObject* Sender);
    void KlangSelectButtonChange(TObject* Sender);
    void NodeSafeButtonChange(TObject* Sender);
    void AuxSendsExpFrameKlangIndicatorButtonChange(TObject* Sender);
    virtual void AuxSendsExpFrameKlangIndicatorButtonValueChange(TObject* Sender);
    void AuxSendsToFaderChange(TObject* Sender);
    void FormPaint(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    void ExpandButtonChange(TObject* Sender);
    void PresetsButtonChange(TObject* Sender);
    void CopyToButtonChange(TObject* Sender);

private:
    // A processing mode ends: no mode, the three keys off.
    void EndProcessingMode();
    // The node's processing state: 0 none, 1 bypassed, 2 active; -1 without a controller.
    int32_t NodalInsert(int32_t SendIndex) const;
    void ToggleBypass(int32_t SendIndex);
    void ToggleCell(int32_t SendIndex, tCellSlot Slot);
    void SetCellGainTouchRect(int32_t SendIndex);
    bool ShiftHeld(int32_t aWS) const;
    int32_t StripsUsed() const;
};

// Shared by every aux sends form of the program: the expanded layout (false: two rows).
bool& AuxSendsMoreRows();

} // namespace zx
