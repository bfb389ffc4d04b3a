#pragma once
// The converter's main window: loads a session, identifies the console model that wrote it,
// shows it with its channel grid, and holds the destination the user chooses (model,
// extension, sample rate, bus mode), which the conversion and the grid read.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SessionState.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/Indicators32.h"

namespace zx {

class tChannel;
class tGroup;
class TChannelGridForm;
class TMainForm;
class tConsoleSnapshot;
struct tFileHeader;
struct tLoadContext;

// ---- The destination choice and the unit's other state ----

// The destination chosen for the loaded session: it goes with the session, so every load
// starts without one.
struct tDestinationChoice : tSessionPart {
    // 14..27; 0 = not chosen yet.
    uint8_t DestConsoleType = 0;
    // 0 standard, 2 T (theatre), 3 B (broadcast), 4 model extension ("i", "-96", "P").
    uint8_t DestExtension = 0;
    // Which column (0/1) of the two-column per-model tables applies to the destination.
    uint8_t DestVariantColumn = 0;
    bool Dest96kHz = false;
    // 4, 8 or 5 for a 96 kHz destination 14 or 19; each display copies the session's
    // bussing mode into it (1..3 after a 48 kHz session).
    uint8_t DestBusMode = 0;
};
// The running session's.
tDestinationChoice& DestinationChoice();

struct tMainUnitGlobals {
    // The channel grid: created by the first display, owned by the main form.
    TChannelGridForm* ChannelGridForm = nullptr;
    // The main form while it exists (not owned).
    TMainForm* MainForm = nullptr;
    // The program's command-line arguments after its name (read by the form's start-up).
    std::vector<std::string> Arguments;
};

tMainUnitGlobals& MainUnit();
// Start-up values (used by tests). Frees nothing: the forms belong to their owners.
void ResetMainUnit();

// The snapshot of the whole console taken right after the last successful load; null when
// none. It lives with the session state, so it goes together with the console it was taken of.
tConsoleSnapshot* SessionSnapshot();

// Whether "Save Session" is enabled: the grid found the channels legal, a destination was
// chosen, and every section of the session files has an owner (a save would lose the
// sections that the reader still skips).
bool SaveSessionAllowed(bool Legal, bool SaveValid);

// The default bus mode of a 96 kHz destination (types 14 and 19 take the chosen one); 0 for
// a type without a row.
uint8_t Default96kHzBusMode(uint8_t aConsoleType);
// The bridge screen brightness of a type-22 or type-23 session on a type-26 console: twice
// as bright on its scale, kept inside 1..255.
uint8_t Sv8BridgeScreenBrightness(uint8_t Value);

// True when both types are one hardware under two names ({15, 17} or {19, 20}); callers
// treat equal types as the same hardware before asking.
bool SameHardware(uint8_t aConsoleType, uint8_t bConsoleType);

// Whether the grid marks the channel for deletion (by its ID as it was loaded).
bool MarkedForDeletion(uint16_t aChannelID);

// Column of the two-column per-model tables for a destination and extension.
uint8_t VariantColumnFor(uint8_t aConsoleType, uint8_t anExtension);

// The source console text of the loaded session ("ZX7B, 96k", "Solvane7, 48k", ...).
std::string SourceConsoleText(uint8_t ConsoleType, uint8_t ExtensionsUsed, uint8_t BussingMode);

// Replaces "**VERSION**" by the build number text; true when it was there.
bool InjectVersionIntoNotes(std::string& Notes, const std::string& BuildText);

// The "Projects" folder at the root of the drive (mount point) that holds ProgramFile.
std::string ProjectsFolderFor(const std::string& ProgramFile);

// Message 1297: a one-shot request from the foundation (WParam = the request code).
inline constexpr uint32_t umOverload = 1297;

// Window limits.
inline constexpr int32_t MainFormWidth = 760;
inline constexpr int32_t MainFormHeight = 780;
inline constexpr int32_t MainFormMaxHeightWithGrid = 4000;

// ---- The main form ----

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* AOwner);
    ~TMainForm() override;
    void BeforeDestruction() override;

    // Set when the user has chosen a destination console for the loaded session; a new load
    // clears it, as it turns every console button off.
    bool SaveValid = false;

    // Controls, named as designed.
    tPXButton32 *ZX5Button, *ZX5BButton, *ZX5CSButton;
    tPXButton32 *Sv5Button, *Sv5BButton;
    tPXButton32 *ZX7Button, *ZX7BButton, *ZX7TButton;
    tPXButton32 *tPXButton321, *tPXButton322, *tPXButton323;
    tPXButton32* ZX8Button;
    tPXButton32 *ZX9Button, *ZX9BButton, *ZX9TButton;
    tPXButton32 *ZX10Button, *ZX10BButton, *ZX10TButton;
    tPXButton32 *ZX11Button, *ZX11BButton, *ZX11iButton;
    tPXButton32 *ZX12Button, *ZX12_96Button, *ZX12TButton;
    tPXButton32* Sv1Button;
    tPXButton32 *Sv2Button, *Solvane2PButton, *Solvane2TButton;
    tPXButton32 *Sv3Button, *Solvane3P, *Sv3TButton;
    tPXButton32 *Sv8Button, *Sv8TButton;

    tPXButton32* LoadSessionButton;
    tPXButton32* SaveSessionButton;
    tPXLabel32* FilenameLabel;
    tPXLabel32* DescriptionLabel;
    tPXLabel32* SourceConsoleLabel;
    tPXLabel32* SoftwareBuildLabel;
    tPXLabel32* NoSessionLoadedLabel;
    tPXButton32 *SR48Button, *SR96Button;
    tPXLabel32* BusModeLabel;
    tPXButton32 *BusMode4Button, *BusMode8Button, *BusMode5Button;
    tPXButton32* DefaultDeletionsButton;
    tPXButton32* KeepAllButton;
    tPXButton32* NotesButton;
    tPXLabel32* ChannelGridHelpLabel;
    TRichEdit* NotesRichEdit;
    TOpenDialog* OpenDialog;
    TSaveDialog* SaveDialog;

    // The destination console buttons in the designed order.
    const std::vector<tPXButton32*>& ConsoleButtons() const { return FConsoleButtons; }
    // The console button of a type and extension; null when none.
    tPXButton32* ConsoleButton(uint8_t aConsoleType, uint8_t anExtension) const;

    // The program's version text ("1.0.3") and the caption as designed.
    const std::string& VersionText() const { return FVersionText; }
    static constexpr const char* DesignedCaption = "Corvex ZX Convert";

    // ---- Operations ----
    void LoadSession(const std::string& aFilename);
    // The console model of a header (the console record tells apart models sharing a code)
    // and its variant, into the load context; false for an unknown model.
    bool IdentifiedConsole(const tFileHeader& aHeader, tLoadContext& Context);
    void DisplaySession();
    void CheckMasterGroup();
    void SetBussingModeButtons();
    void SetDestConsoleType(uint8_t aConsoleType, uint8_t anExtension);
    void ClearConsoleButtons(tPXButton32* ExceptButton);
    // Converts a fresh copy of the loaded session for the destination and saves it; only a
    // successful save puts the converted session in place as the new source. A failure
    // shows "Error saving session : " and the reason, and leaves the loaded session as it was.
    void SaveSession(const std::string& aFilename);

    // ---- Conversion steps (in the order the save runs them) ----
    // Deletes the channels marked in the grid and what depends on them, lowers the console
    // record's counts, and drops the nodal processors and the Cargo rack when the
    // destination has no Vantle processing. Channel numbers keep their gaps.
    void DeleteChannels();
    // Fills matrix inputs and outputs, control groups, graphic EQs and (for a Vantle
    // destination) the nodal processors and the Cargo rack up to the destination's limits.
    void AddChannels();
    void AddFilterModules();
    void AddTamblorModules();
    // Kept for the conversion's callers; snapshots need nothing when a channel goes.
    void UnrouteSnapshots(uint16_t aChannelID);
    void UpdateFourierData();
    void UpdateSnapshots(bool WasVantleProcessing);
    // Closes the numbering gaps of every channel type and points every reference to a
    // channel at its new number.
    void ConvertIDs();

    // Steps of the deletion and addition, also run on their own.
    void AddChannelsOfType(uint8_t acType);
    // In the groups of acType: the aux-send modules of marked auxes, the group-send
    // controllers of marked group busses, the matrix-send modules of marked matrix outputs.
    void DeleteAuxSendModules(uint8_t acType);
    void DeleteGroupSendControllers(uint8_t acType);
    void DeleteMatrixSendModules(uint8_t acType);
    void DeleteMacroTriggersOfChannel(uint16_t aChannelID);
    // Called by the grid's legality check: "Save Session" is enabled only through here
    // (SaveSessionAllowed).
    void SetSaveSessionEnabled(bool Legal);
    // The command-line arguments after the program name: the first one that names an
    // existing file is loaded, and the dialogs start in its folder.
    void OpenCommandLineFile(const std::vector<std::string>& Arguments);

    // ---- Handlers ----
    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void ConsoleButtonChange(TObject* Sender);
    void SRButtonChange(TObject* Sender);
    void BusModeButtonChange(TObject* Sender);
    void LoadSessionButtonChange(TObject* Sender);
    void SaveSessionButtonChange(TObject* Sender);
    void NotesButtonChange(TObject* Sender);
    void DefaultDeletionsButtonChange(TObject* Sender);
    void KeepAllButtonChange(TObject* Sender);
    void umOverloadMessage(TMessage& Message);

private:
    void BuildControls();
    void BuildNotes();
    tPXButton32* AddButton(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                           int32_t Width, int32_t Height, TColor Colour);
    tPXLabel32* AddLabel(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                         int32_t Width, int32_t Height);
    void PlaceGrid();
    // The refill and legality check of the grid, when it exists.
    void RefreshGrid();

    std::vector<tPXButton32*> FConsoleButtons;
    std::vector<tPXButton32*> FLargeGroupBussButtons;
    std::string FVersionText;
};

// ---- Conversion steps that adapt the audio interfaces and displays to the destination ----
// Each runs once per save on the running session, at its place in SaveSession.

// Local input and output sockets and the local rack, when the two models are not one hardware.
void ConvertLocalIO();
// Takes the socket out of its socket group entry (when the entry names it) and out of every
// route, then frees it.
void RemoveSocket(tChannel* aSocket);
// Sockets that carry the source model's default local name get the destination's.
void RenameLocalSockets(tGroup& aGroup);
// Whether a rack record 1..48 is a plug-in rack (kind 28).
bool RackTableHasWaves();
// The rack records of racks 1..48 and the USB racks' socket counts.
void ConvertRacks();
// The sync source codes, when the console family changes.
void ConvertSyncSources();
// The socket type of insert sends between the two console families.
void ConvertInsertSends();
// A buss-to-buss matrix for every group buss without one (broadcast destinations).
void AddBussToBussMatrixes();
// A theatre fader module on every channel that can have one (theatre destinations).
void CreateTheatreFaderModules();
// On a broadcast console the talkback input's sends to the groups and matrix outputs follow
// the outputs' talk level less their talk dim: a session made broadcast gives each output the
// talk level that keeps its send where it was.
void KeepTalkbackSendLevels();
// A theatre session's levels are on its theatre faders: a session leaving theatre puts them
// on the channel faders before the theatre faders go.
void KeepTheatreFaderLevels();
// The number of surface fader sections of the destination.
void SetSurfaceSectionCount();
// Bank and macro LCD colours between the two colour palettes (the macros through their
// library's MapMacroColours).
void ConvertLCDColours(uint8_t oldConsoleType);
// The highest index 25..1 whose colour in the palette (1 or 2) is the value; 0 when none is.
int32_t LCDColourIndex(int32_t Palette, uint32_t Colour);
uint32_t LCDPaletteColour(int32_t Palette, int32_t Index);
// Insert-send routing values (type byte 1..7 or 16, socket type 7 or 9) take the socket type
// of the destination's family; other values are returned unchanged.
int32_t SetInsertSendType(int32_t Value, uint8_t DestConsoleType);
// True when a master-section channel has a floating meter over the menu (X below 96).
bool IsMeterOverMenu();
void MoveMasterFloatingMetersForSv8();
void MoveMasterFloatingMetersForClassic();

} // namespace zx
