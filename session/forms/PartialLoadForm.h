#pragma once
// "Partial Load Filters": the choice of what a partial load takes from the file chosen in the
// session browser (channel ranges and sections); everything else stays as it is. The choice is
// console-wide (PartialLoadChoice) and kept between uses; REVERT puts back what it was when
// the form opened.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/FileDisplayList.h"
#include "session/PartialLoad.h"
#include "ui/TouchForms.h"

namespace zx {

class TImportSnapshotsForm;
class tConsoleSnapshot;
class tSnapshotList;

inline constexpr const char* NothingSelectedMessage = "Partial Load\r\nNothing selected for loading";
// Range label colours while their button is down and up.
inline constexpr TColor RangeOnColour = 0x00DDDDFF;
inline constexpr TColor RangeOffColour = 0x00A5A5BE;

class TPartialLoadForm : public TTouchForm {
public:
    explicit TPartialLoadForm(TComponent* AOwner);
    ~TPartialLoadForm() override;

    // A channel button with its range labels.
    struct tRangeRow {
        tPXButton32* Button = nullptr;
        tPXLabel32* FromLabel = nullptr;
        tPXLabel32* ToLabel = nullptr;
        // The touch areas under the labels.
        tIndicator32* FromIndicator = nullptr;
        tIndicator32* ToIndicator = nullptr;
        uint8_t Entry = 0;                 // the channel type of its range
        std::vector<uint16_t> Elements;    // put in and taken out by the button
        int32_t Minimum = 0, Maximum = 0;  // of both labels
    };
    tRangeRow Inputs, MatrixInputs, MatrixOutputs, GraphicEQs, AudioIO;

    tPXButton32* LoadSnapshotsButton = nullptr;     // "replace snapshots"
    tPXButton32* AddSnapshotsButton = nullptr;      // "add snapshots"
    tPXButton32* LoadPresetsButton = nullptr;
    tPXButton32* LoadCustomNamesButton = nullptr;
    tPXButton32* LoadMacrosButton = nullptr;
    tPXButton32* LoadBanksButton = nullptr;
    tPXButton32* LoadAutomationButton = nullptr;
    tPXButton32* LoadSourcesButton = nullptr;
    tPXButton32* LoadSpeakersButton = nullptr;
    tPXButton32* LoadButton = nullptr;
    tPXButton32* RevertButton = nullptr;

    int32_t CurrentInputs = 0, CurrentMatrixIns = 0, CurrentMatrixOuts = 0, CurrentGraphicEQs = 0;
    int32_t CurrentAUdioIODevices = 0;
    tFileDisplayRec FileRec;
    // The choice as the form opened (REVERT).
    tPartialLoadChoice SaveLoadFilter;
    // The file's snapshots while snapshots to add are chosen (with their pool, aliases and
    // groups); null otherwise.
    std::unique_ptr<tSnapshotList> FileSnapshots;
    // The chosen members of FileSnapshots, in list order (not owned).
    std::vector<const tConsoleSnapshot*> SelectedSnapshots;
    // The open import list (owned by this form's owner); null when closed.
    TImportSnapshotsForm* ImportSnapshotsForm = nullptr;

    // Shows the file's choices.
    void SetFile(const tFileDisplayRec& Rec);
    void SetRangeLimits(tRangeRow& Row, int32_t Maximum);
    void EnableRangeControls(tRangeRow& Row, int32_t Count);
    void ShowFilterState(uint16_t Element, tPXButton32& Button);
    void SetLabelColour(tRangeRow& Row);
    // A range label's value: written as its caption, then stored through its change handler.
    void SetLabelValue(tRangeRow& Row, tPXLabel32& Label, int32_t Value);
    // The change handler of a range label: the caption as a number, held to the label's range,
    // stored as First or Last; First is kept not above Last.
    void ProcessNumberChange(tRangeRow& Row, tPXLabel32& Label);
    // A range label or its touch area touched: the label takes the touch-turn encoder, or, when
    // it has it already, may be typed into.
    void ProcessNumberTouch(tPXLabel32& Label, tIndicator32& Indicator);
    // The pointer over a range label or its touch area hands it the encoder.
    void RangeMouseMove(tPXLabel32& Label, tIndicator32& Indicator);

    // ---- The snapshots to add ----
    // Reads the file's snapshots and shows them in the import list; a file that cannot be
    // read leaves no choice.
    void LoadSnapshots();
    // Drops the choice and the file's snapshots; the import list closes when asked, else it
    // shows nothing until the next list.
    void ClearSnapshots(bool CloseSelection);
    // Adds the chosen snapshots to the running list and drops the choice.
    void CopySelectedSnapshots();
    // The add button's caption and state after the choice changed.
    void UpdateSnapshotsSelected();
    void DisplayImportSnapshotsForm();

    // ---- Handlers ----
    void ChannelButtonChange(tRangeRow& Row);
    void LoadSnapshotsButtonChange(TObject* Sender);
    void AddSnapshotsButtonChange(TObject* Sender);
    void SelectButtonChange(tPXButton32& Button, std::initializer_list<uint16_t> Elements);
    void LoadButtonChange(TObject* Sender);
    void RevertButtonChange(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    // Set while a range label's value is written, so that the write is not taken as a turn.
    bool FWritingRange = false;
    tPXButton32* MakeButton(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top);
    void MakeRange(tRangeRow& Row, const std::string& Name, const std::string& Caption, int32_t Top,
                   const std::string& Hint, uint8_t Entry, std::vector<uint16_t> Elements);
    std::vector<tRangeRow*> Rows();
};

// Command 415/0: closes the open form, else opens it for the browser's chosen file.
void PartialLoadPanelCommand();
// The open form, or null.
TPartialLoadForm* PartialLoadForm();
void RegisterPartialLoadPanelCommand();

} // namespace zx
