#pragma once
// The macro editor: the touch window in which one macro is edited, its name, its command rows
// (a row per command of its list) and its trigger, on five trigger pages. There is at most one;
// command 511/0 makes it and loads a macro into it, and it is freed when it closes. It changes
// the macro only through the section-510/511 commands, so every edit reaches the mirrored
// consoles.
#include <array>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/PXLists.h"
#include "foundation/Listeners.h"
#include "macros/MacroData.h"
#include "macros/forms/MacroValueEditing.h"
#include "platform/Timers.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "snapshots/SnapshotData.h"
#include "ui/ButtonList.h"
#include "ui/ListForms.h"

namespace zx {

namespace macroeditor {

// What the editor's parts share.
// A condition on a level (a meter point or the fader) has a value in dB.
inline bool IsLevelParameter(uint8_t P) { return P == 32 || P == 33 || P == 48 || P == 64; }

// The external page's number rows: the source number in the middle, the MIDI channel row at
// the right (its home), moved into the ON/OFF buttons' place when a program change shows it.
inline constexpr int32_t ExtSourceCaptionLeft = 283, ExtMIDICaptionLeft = 488, ExtMIDIButtonsLeft = 503,
                  ExtMIDILabelLeft = 511, ExtMIDIIndicatorLeft = 505, ExtActionLeft = 400;

inline bool IsControllerGroup(uint16_t Group) { return Group >= 1 && Group <= 24; }

// A registry command's ID and SubID as a macro row stores them.
inline uint16_t RowCommandID(const tMacroCommandRec& C) { return C.ControlID().IDhi(); }
inline uint16_t RowCommandSubID(const tMacroCommandRec& C) { return C.ControlID().IDlo(); }
// The catalogue's visible rows.
inline constexpr int32_t CatalogueRows = 22;

// The unit's own page control and sheets (another form's interposers carry the same names).

// A sheet of the editor's page control: its own colour, the class library's face colour until
// a new one is set, which then is always the dark sheet colour.
class TTabsheet : public TPanel {
public:
    explicit TTabsheet(TComponent* AOwner);
    static constexpr TColor SheetColour = 0x282828;
    void SetColor(uint32_t Value) override;
};

// The editor's page control: drawn tabs along its top, one sheet shown below them. Its colour
// works as the sheet's, fixed at the light tab-bar colour once changed.
class TPageControl : public TPanel {
public:
    explicit TPageControl(TComponent* AOwner);
    static constexpr TColor BarColour = 0xD8F174;
    static constexpr TColor ActiveBarColour = 0x0080FF;
    static constexpr int32_t TabHeight = 28;

    std::vector<TTabsheet*> Pages;   // not owned: components of the form
    TNotifyEvent OnChange;
    // Asked for every tab after the tabs are drawn: the index of the tab that carries the tick.
    std::function<bool(int32_t)> TabTicked;
    const TBitmap32* TickPicture = nullptr;   // not owned

    TTabsheet* AddPage(const std::string& Name, const std::string& Caption);
    int32_t ActivePageIndex() const { return FActive; }
    TTabsheet* ActivePage() const { return FActive >= 0 ? Pages[size_t(FActive)] : nullptr; }
    // Shows sheet Index (OnChange only for a tab the user picks).
    void SetActivePageIndex(int32_t Index);
    TRect TabRect(int32_t Index) const;
    // The sheets' area.
    TRect SheetRect() const;
    void SetColor(uint32_t Value) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoEnter() override;
    TNotifyEvent OnFocused;

protected:
    void PaintWindow(TCanvas& Canvas) override;
    void Resize() override;

private:
    void DrawTab(TCanvas& Canvas, int32_t Index, const TRect& Rect, bool Active);
    int32_t FActive = -1;
};

} // namespace macroeditor

class TMacroEditorForm : public TListForm {
public:
    explicit TMacroEditorForm(TComponent* AOwner);
    ~TMacroEditorForm() override;

    static constexpr int32_t SmartKeyCount = 16, ShownSmartKeys = 10, BankButtonCount = 16, FKeyCount = 8;

    // Own fields.
    int32_t ActivePage = 0;
    // One item of the commands grid: a controller of the console tree or a registry command
    // (neither owned).
    struct tSubCommandItem {
        tController* Controller = nullptr;
        tCommandRec* Command = nullptr;
    };
    tPXList<tSubCommandItem> SubCommandList{22, "SubCommandList"};
    pMacroRec CurrentMacro = nullptr;
    uint16_t CurrentType = 0;
    int32_t CurrentListIndex = -1;
    int32_t ActiveConditionalRow = 0;
    tMacroTriggerRec* CurrentTrigger = nullptr;
    tMacroCommandRec* CurrentCommand = nullptr;
    int32_t SmartKeyBank = 0;
    int32_t AssigningChannelMacro = 0;
    int32_t RepeatCount = 0;
    tControlID ConditionalControlID;
    uint8_t ConditionalAssignedType = 0;
    std::array<tPXButton32*, ShownSmartKeys> SmartKeyButtons{};
    bool ChannelSelectWasVisible = false;
    tPXButton32* LastGPIOSCButton = nullptr;
    tPXList<tConsoleSnapshot, tConsoleSnapshot*> SelectedSnapshots{256, "Selected Snapshots"};
    tPXList<tChannel, tChannel*> ConditionalChannelList{8, "ConditionalChanneList"};

    // Designed components.
    tPXButton32* RecallButton = nullptr;
    tPXLabel32* MacroNameLabel = nullptr;
    tPXLabel32* MacroAssignedToLabel = nullptr;
    TPanel* LeftPanel = nullptr;
    tPXBevel32* LeftBevel = nullptr;
    TStringGrid* CommandGrid = nullptr;
    tVScroller32* CommandScroller = nullptr;
    TStringGrid* SubCommandGrid = nullptr;
    tVScroller32* SubCommandScroller = nullptr;
    tPXLabel32* CommandFilterLabel = nullptr;
    tPXButton32* CaptureButton = nullptr;
    tPXButton32* InsertButton = nullptr;
    tPXButton32* RemoveButton = nullptr;
    tPXButton32* IncButton = nullptr;
    tPXButton32* DecButton = nullptr;
    tPXLabel32* ValueLabel = nullptr;
    tIndicator32* ValueIndicator = nullptr;
    macroeditor::TPageControl* PageControl1 = nullptr;
    macroeditor::TTabsheet* TabSheet1 = nullptr;
    macroeditor::TTabsheet* TabSheet2 = nullptr;
    macroeditor::TTabsheet* TabSheet3 = nullptr;
    macroeditor::TTabsheet* TabSheet4 = nullptr;
    macroeditor::TTabsheet* TabSheet5 = nullptr;
    // Smart keys.
    TPanel* SmartKeyPanel = nullptr;
    std::array<tPXButton32*, BankButtonCount> MacroButtons{};
    std::array<TLabel*, BankButtonCount> BankNumberLabels{};
    std::array<tPXButton32*, SmartKeyCount> SmartKeyButtonsAll{};
    std::array<tPXBevel32*, SmartKeyCount> SmartBevels{};
    TLabel* SmartKeysCaption = nullptr;
    TLabel* BanksCaption = nullptr;
    TLabel* ActionCaption = nullptr;
    TLabel* ColourCaption = nullptr;
    tPXButton32* ActionOnButton = nullptr;
    tPXButton32* ActionOffButton = nullptr;
    tPXButton32* ColourLeftButton = nullptr;
    tPXButton32* ColourRightButton = nullptr;
    tPXButton32* MacroColourButton = nullptr;
    // External.
    TPanel* GPIPanel = nullptr;
    tPXButton32* GPIMacroButton = nullptr;
    tPXButton32* OSCMacroButton = nullptr;
    tPXButton32* MIDIMacroButton = nullptr;
    tPXButton32* SoundDevicesMacroButton = nullptr;
    TLabel* ExternalValueLabel = nullptr;
    tPXLabel32* GPIValueLabel = nullptr;
    tIndicator32* GPIValueIndicator = nullptr;
    tPXButton32* GPIIncButton = nullptr;
    tPXButton32* GPIDecButton = nullptr;
    TLabel* MIDIChannelCaption = nullptr;
    tPXLabel32* MIDIChannelLabel = nullptr;
    tIndicator32* MIDIChannelIndicator = nullptr;
    tPXButton32* MidiChanIncButton = nullptr;
    tPXButton32* MidiChanDecButton = nullptr;
    tPXButton32* ActionOnExternalButton = nullptr;
    tPXButton32* ActionOffExternalButton = nullptr;
    TLabel* MacroAlreadyMappedLabel = nullptr;
    TLabel* ExternalActionCaption = nullptr;
    // Snapshots.
    TPanel* SnapshotPanel = nullptr;
    tPXButton32* Snaposhots = nullptr;
    tPXButton32* EditSnapshotsList = nullptr;
    TStringGrid* SnapshotGrid = nullptr;
    tVScroller32* SnapshotGridScroller = nullptr;
    // Other.
    TPanel* OtherPanel = nullptr;
    std::array<tPXButton32*, FKeyCount> FunctionKeyButtons{};
    tPXButton32* MacroAudioMasterAButton = nullptr;
    tPXButton32* MacroAudioMasterBButton = nullptr;
    tPXButton32* MacroPrevButton = nullptr;
    tPXButton32* MacroNextButton = nullptr;
    // Advanced.
    TPanel* TriggerConditionPanel = nullptr;
    tPXButton32* FaderStartsButton = nullptr;
    TPanel* TriggerConditionChannelListPanel = nullptr;
    tPXButton32* AnyFaderStartButton = nullptr;
    tPXButton32* AllFaderStartButton = nullptr;
    tPXButton32* AddChannel = nullptr;
    tPXButton32* RemoveChannel = nullptr;
    TStringGrid* ChannelListGrid = nullptr;
    tVScroller32* ChannelListScroller = nullptr;
    TPanel* TriggerConditionsPanel = nullptr;
    tPXButton32* ConditionEqualToButton = nullptr;
    tPXButton32* ConditionGreaterThanButton = nullptr;
    tPXButton32* ConditionLessThanButton = nullptr;
    TPanel* FaderStartsPanel = nullptr;
    tPXButton32* ConditionalFaderButton = nullptr;
    tPXButton32* ConditionalMuteButton = nullptr;
    tPXButton32* ConditionalSoloButton = nullptr;
    tPXButton32* ConditionalMeterButton = nullptr;
    tPXButton32* ConditionsIncButton = nullptr;
    tPXButton32* ConditionsDecButton = nullptr;
    tPXLabel32* ConditionValueLabel = nullptr;
    tIndicator32* ConditionValueIndicator = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;
    TButtonListFrame* AreaFrame = nullptr;
    tPXButton32* AreaFrameHeader = nullptr;
    // Hidden.
    TLabel* BankLabel1 = nullptr;
    TLabel* BankLabel2 = nullptr;
    TLabel* BankCaption = nullptr;
    tPXBevel32* BankBevel = nullptr;
    TLabel* AssignMessage = nullptr;
    tPXBevel32* TickImage = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    // The touch-screen message (1315): a drawn control gets the point in its own co-ordinates
    // through every panel, sheet and frame it sits in; slides reach only the scrollers.
    void umTouchScreen1315(TMessage& Message);
    void GetValues() override;
    void Rescale() override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void FillGrid() override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void FillRow(int32_t ARow) override;
    void SetActiveRow(int32_t ARow) override;

    // Loads macro Index of the session list (none when out of range).
    void SetMacro(int32_t Index);
    void GridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect);
    void MacroNameLabelChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    // The trigger pages show the current macro's trigger: the page of its kind carries the tick.
    void SetAssignment();
    // Headings and editable columns of grid row ARow.
    void SetHeadings(int32_t ARow);
    // The command-types grid: the chosen type's row selected.
    void SetCommandGrid();
    void SetSubCommandGrid();
    void FillCommandGrid();
    void FillSubCommandGrid();
    void SetSnapshotGrid();
    // The snapshot grid's cells; its scope column shows a picture per recall scope that is on.
    static constexpr int32_t SnapshotScopeColumn = 2;
    void SnapshotGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    // The command-types and commands grids' cells, raised or pressed.
    void CommandGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    // The condition list's cells: the selected row pressed while a condition is current, the rest flat.
    void ChannelListGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void DrawSnapshotScope(const tConsoleSnapshot& Snapshot, int32_t ARow, const TRect& Rect);
    // Whether the strip ends with the transform.engine's picture.
    static bool TransformSnapshotControl();
    // The snapshot of each data row of the snapshot grid (row k at k - 1), in its order.
    std::vector<const tConsoleSnapshot*> SnapshotRows;
    void CheckAudioMasterButtons();
    void CheckReservedForTransport();
    // The controller that stands for a controller row (its name, texts and range).
    tController* FindExampleController(const tControlID& ID);
    // Touches in grid co-ordinates.
    void CommandGridTouched(int32_t X, int32_t Y);
    void SubCommandGridTouched(int32_t X, int32_t Y);
    void ChannelListGridTouched(int32_t X, int32_t Y);
    void InsertButtonChange(TObject* Sender);
    void RemoveButtonChange(TObject* Sender);
    // Values: typed into a cell or the value label, stepped by the value buttons or the label
    // turned as an encoder; a held button repeats on the 50 ms timer.
    TTimer* RepeatTimer = nullptr;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    // The focus left the rows (the grid or its in-place editor): what was typed is entered.
    void GridExit(TObject* Sender);
    float GetMatchedStringValue(const tController& Controller, const std::string& Text);
    void SetCommandValue(const std::string& Text);
    void ChangeCommandValue(int32_t Step);
    // The row's value string replaced (the record is made anew for its length).
    void ChangeCommandString(int32_t ARow, const std::string& Text);
    void IncValue();
    void DecValue();
    void SetNextControllerValue(const tController& Controller, float& Value, int32_t Step);
    static int32_t CombineBankTarget(int8_t Screen, int8_t Layer, int8_t Bank);
    void ProcessValueChange();
    void ValueLabelChange(TObject* Sender);
    void ValueLabelValueChange(TObject* Sender);
    void ValueIndicatorTouch(TObject* Sender);
    void ValueIndicatorMove(TObject* Sender);
    void IncDecButtonTouch(TObject* Sender);
    void IncDecButtonRelease(TObject* Sender);
    void RepeatTimerEvent(TObject* Sender);
    // The touch-turn encoder drives the label; its display names what it drives.
    void AssignTouchTurn(tPXLabel32* aLabel, tIndicator32* anIndicator);
    void DisplayTouchTurn();
    // What the value rules need of this console.
    tValueEditContext ValueEditContext();
    // The catalogue.
    void AddControllerCommands(const tMacroCommandRec* aCommand, uint16_t aType, tPXList<tSubCommandItem>& aList);
    bool CommandMatchesFilter(const tCommandRec& Command) const;
    void ChangeCommandType(uint16_t Group);
    void ChangeSubCommand(int32_t Item);
    void CommandFilterLabelChange(TObject* Sender);
    // The group of each command-types row (0 for an empty row).
    std::vector<uint16_t> CommandGridGroups;
    // Capture: a controller changed for the editors, or a command of a macro group executed.
    void Receive_ControllerChange(tController& Controller);
    void Receive_Command(const tCommandRec& Command, int32_t Index, int32_t Value);
    // An FX channel changed its effect: its controllers are listed again.
    void FXChanged();
    // A condition of the macro changed elsewhere (see tMacroFormCalls::ConditionsChanged).
    void ConditionsChanged(int32_t CurrentRow, bool ShowValue, bool RefillList);
    void SelectConditionRow(int32_t Row);
    // Page 0..4 of the trigger pages is shown.
    void ShowTriggerPage(int32_t Page);
    // Trigger pages.
    void SetPageControl(uint8_t AssignedType);
    void PageControl1Change(TObject* Sender);
    void SetSmartKeys(bool IsType, int32_t Index);
    void DrawSmartKeys();
    void MacroButtonChange(TObject* Sender);
    void ActionOnOffButtonChange(TObject* Sender);
    void SmartKeyButtonChange(TObject* Sender);
    void ChangeColour(int32_t Dir);
    void GPIOSCMacroButtonChange(TObject* Sender);
    void MIDIMacroButtonChange(TObject* Sender);
    void SoundDevicesMacroButtonChange(TObject* Sender);
    void ChangeGPI(int32_t Dir);
    void ChangeMIDIChannel(int32_t Dir);
    void ChangeSoundDevicesDeviceID(int32_t Dir);
    void ChangeGPIorMIDI(int32_t Dir, bool IsGPI);
    // The number label and the MIDI channel label: typed, turned as encoders, touched.
    void GPIValueLabelChange(TObject* Sender);
    void GPIValueLabelValueChange(TObject* Sender);
    void MIDIChannelLabelChange(TObject* Sender);
    void MIDIChannelLabelValueChange(TObject* Sender);
    void NumberLabelTouch(tPXLabel32* aLabel, tIndicator32* anIndicator);
    void NumberLabelMove(tPXLabel32* aLabel, tIndicator32* anIndicator);
    // A touch on a fader bank label: the macro list form's assign mode on or off.
    void BankLabelTouch(TObject* Sender);
    void ExternalOnOffButtonChange(TObject* Sender);
    // F keys, prev/next and audio master: on assigns type Type with the button's header.
    void OtherTriggerButtonChange(TObject* Sender, uint8_t Type);
    void SnaposhotsChange(TObject* Sender);
    void RecallButtonChange(TObject* Sender);
    void UpdateSnapshotsSelected(const std::vector<const tConsoleSnapshot*>& aList);
    // The import snapshots list beside the editor, on the selected snapshots (1801 opens it).
    void OpenSnapshotList();
    void EditSnapshotsListChange(TObject* Sender);
    // The selection the list edits, in the list's order.
    std::vector<const tConsoleSnapshot*> SnapshotSelection;
    // Conditions.
    void FaderStartsButtonChange(TObject* Sender);
    void AnyOrAllChannelChange(TObject* Sender);
    // Adds a condition on the channel (the channel select form's touch while ADD is on).
    void AssignChannelMacro(tChannel* aChannel);
    void ConditionTypeButtonChange(TObject* Sender);
    void SetConditionTypeButton(uint8_t ConditionType);
    void SetConditionControlButton(const tControlID& ControlID);
    void ConditionalControlChange(TObject* Sender);
    void ConditionalValueChange();
    // The condition value: stepped (within the controller's table or values, a meter by one
    // position), turned, typed; each change is sent with 511/206.
    void ConditionsIncValue();
    void ConditionsDecValue();
    void ProcessConditionalValueChange();
    void ConditionValueLabelChange(TObject* Sender);
    void ConditionsIncDecButtonChange(TObject* Sender);
    void CancelConditionalValueEdit();
    // The meter positions: the frame shown by the "meter" button, a position picked.
    void ConditionalMeterButtonChange(TObject* Sender);
    void AreaFrameSelectButtonChange(TObject* Sender);
    // The condition list.
    void FillChannelListGrid();
    // The condition list scrolled by its scroller, which follows the list's top row; REMOVE
    // keeps the list's end in view.
    static constexpr int32_t ConditionPageRows = 8;
    void ChannelListScrollerChange(TObject* Sender);
    void ChannelListGridTopLeftChanged(TObject* Sender);
    void ChannelListSetScroller();
    // The list's top row at condition First, bounded to the list.
    void ChannelListScrollGrid(int32_t First);
    void ClearChannelListGrid();
    void ChangeConditonalChannel(int32_t Row);
    void AddChannelButtonChange(TObject* Sender);
    void RemoveChannelChange(TObject* Sender);
    // The trigger page of a trigger type.
    static int32_t PageOfTrigger(uint8_t AssignedType);
    static void CentreIndicatorOnLabel(tIndicator32& Indicator, const TControl& Label);

private:
    // The constructor's parts: the controls of each page, their handlers, the subscriptions.
    void BuildCommandRows();
    void BuildPages();
    void BuildSmartKeyPage();
    void BuildExternalPage();
    void BuildSnapshotPage();
    void BuildOtherPage();
    void BuildAdvancedPage();
    void BuildHiddenControls();
    void WirePageHandlers();
    void WireValueHandlers();
    void SubscribeChanges();
    void LayoutSmartKeyPage(uint8_t ConsoleType);
    // A step of the current cell, and what a rule asks for the row afterwards.
    void StepValue(int32_t Step);
    void ApplyValueEdit(int32_t ARow, const tMacroCommandRec& Record, const tValueEdit& Edit);
    // The repeat timer starts for a held button.
    void StartRepeat();
    // The in-place editor, once made, reports its focus leaving too.
    void WatchEditorExit();
    int32_t ConditionCount() const;
    // Whole condition rows below the heading.
    int32_t ConditionRowsShown() const;
    // One step of the current condition's value, sent.
    void StepConditionValue(int32_t Step);
    void SendConditionValue(float Value);
    // 510/206 for the edited macro.
    void AssignTrigger(int32_t Value);
    void SetQuietly(tPXButton32* Button, bool On);
    bool FSetting = false;
    bool FSelectionFromList = false;
    int32_t AllButtonState() const;
    TPanel* SheetPanel(macroeditor::TTabsheet* Sheet, const std::string& Name);
    tSubscription FListChanged;
    tSubscription FSessionSwapped;
    tSubscription FControllerChanges;
    tSubscription FCommandsExecuted;
};

// The open editor, null when closed.
TMacroEditorForm* MacroEditorForm();
// The editor, made when there is none.
TMacroEditorForm* ShowMacroEditorForm();

} // namespace zx
