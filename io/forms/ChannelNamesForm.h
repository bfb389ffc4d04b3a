#pragma once
// The channel names keyboard: a grid of 10 x 12 words (the built-in ones or the console's
// custom names) with capitalisation, digit, "L"/"R" and "CLEAR" buttons that name a channel.
// Several may be open at once; they share the custom list and the custom choice.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "io/ChannelNames.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tController;

class TChannelNamesForm : public TTouchForm {
public:
    explicit TChannelNamesForm(TComponent* AOwner);
    ~TChannelNamesForm() override;

    // The grid: cell (Column, Row) shows line Column * 12 + Row.
    std::array<tPXButton32*, ChannelNamesCount> Cells{};
    tPXButton32* CustomButton = nullptr;      // "custom"
    tPXButton32* CapsButton = nullptr;        // "CAPS"
    tPXButton32* InitialCapButton = nullptr;  // "Initial Cap"
    tPXButton32* EditButton = nullptr;        // "edit"
    tPXButton32* ClearButton = nullptr;       // "CLEAR"
    std::array<tPXButton32*, 12> KeyButtons{};   // "0".."9", "L", "R"
    // The in-place editor of a custom cell, over the cell it edits (made on first use).
    tPXEdit32* CellEditor = nullptr;
    int32_t EditLine = -1;   // the line the editor edits; -1 none

    // The channel being named and its name controller; the screen whose security it checks.
    tChannel* Channel = nullptr;
    tController* LabelController = nullptr;
    int32_t nWS = 0;
    bool SwitchState = false;   // the list or the capitalisation was just switched
    TColor DarkColour = 0x00303030, BrightColour = 0x00A0A0A0, ActiveColour = 0x0000A0FF;
    // The cell last picked or edited; -1 none.
    int32_t FocusedLine = -1;

    // Names this channel from now on.
    void SetChannel(tChannel* aChannel, int32_t aWS);
    // The grid's words as shown.
    std::string CellText(int32_t Line) const;
    void FillGrid();

    // ---- Handlers ----
    void CellClick(int32_t Column, int32_t Row);
    void CustomButtonChange(TObject* Sender);
    void CapsButtonChange(TObject* Sender);
    void InitialCapButtonChange(TObject* Sender);
    void EditButtonChange(TObject* Sender);
    void KeyButtonChange(TObject* Sender);
    void ClearButtonChange(TObject* Sender);
    // An edited custom cell: stored through the custom name command (sent on).
    void CellEdited(int32_t Column, int32_t Row, const std::string& Text);
    // Opens the editor with the on-screen keyboard over a custom cell (edit mode only).
    void EditCell(int32_t Line);
    // Ends the cell's editing: its text stored when changed, or the line's text given back.
    void EndCellEdit(bool Store);
    void CellEditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    bool Editing() const { return EditButton->Value() != 0; }

private:
    void SetName(const std::string& NewName);
    void StoreCell();
    tChannelNamer FNamer;
    tSubscription FCustomChanged;
};

// The open names forms (not owned) and the custom choice they share.
struct tChannelNamesForms {
    std::vector<TChannelNamesForm*> Forms;
    bool Custom = false;
};
tChannelNamesForms& ChannelNamesForms();

} // namespace zx
