// The converter's main window: its controls, the session load and identification, the display
// of a loaded session and the destination choice.
#include "session/forms/MainUnit.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelRelease.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleStore.h"
#include "foundation/Controller.h"
#include "foundation/FiFo.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "platform/Files.h"
#include "platform/LongJob.h"
#include "platform/MainThread.h"
#include "platform/Memory.h"
#include "platform/TextCodec.h"
#include "platform/Threads.h"
#include "session/forms/ChannelGrid.h"
#include "session/FileBytesRelease.h"
#include "session/Filing.h"
#include "session/forms/MainUnit_p.h"
#include "session/forms/MainUnit_UserChanges.h"
#include "snapshots/SnapshotData.h"
#include "ui/FormControls.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// ---- Designed values ----

constexpr TColor FormColour = 0x00483C34;
constexpr TColor LabelTextColour = 0x00F0F0F0;
constexpr TColor ValueTextColour = 0x0080FFFF;
constexpr TColor ButtonTextColour = 0x00000000;
constexpr TColor ChosenColour = 0x0060E060;
constexpr TColor BroadcastCaptionColour = 0x00020048;
constexpr TColor TheatreCaptionColour = 0x006F0016;
constexpr TColor ControlButtonColour = 0x00C8C8C8;

constexpr int32_t ConsoleButtonWidth = 62;
constexpr int32_t ConsoleButtonHeight = 25;

struct tConsoleButtonRow {
    int32_t Top;
    TColor Colour;
    struct {
        const char* Name;
        const char* Caption;
        uint8_t ConsoleType;
        uint8_t Extension;
        int32_t Left;
    } Buttons[3];
};

// The destination console buttons, row by row as designed.
constexpr tConsoleButtonRow ConsoleButtonRows[] = {
    {80, 0x00A0D8F0, {{"ZX5Button", "ZX5", 19, 0, 8}, {"ZX5BButton", "ZX5B", 19, 3, 76}, {"ZX5CSButton", "ZX5cs", 20, 0, 144}}},
    {120, 0x00D0C0A0, {{"Sv5Button", "Solvane 5", 24, 0, 8}, {"Sv5BButton", "Solvane 5B", 24, 3, 77}, {}}},
    {160, 0x0090E0E0, {{"ZX7Button", "ZX7", 14, 0, 8}, {"ZX7BButton", "ZX7B", 14, 3, 76}, {"ZX7TButton", "ZX7T", 14, 2, 144}}},
    {200, 0x00E0B0B0, {{"tPXButton321", "Solvane 7", 21, 0, 8}, {"tPXButton322", "Solvane 7B", 21, 3, 77}, {"tPXButton323", "Solvane 7T", 21, 2, 144}}},
    {240, 0x00B0E8C0, {{"ZX8Button", "ZX8", 15, 0, 8}, {}, {}}},
    {280, 0x00C0C0F0, {{"ZX9Button", "ZX9", 16, 0, 8}, {"ZX9BButton", "ZX9B", 16, 3, 76}, {"ZX9TButton", "ZX9T", 16, 2, 144}}},
    {320, 0x00A8D0E8, {{"ZX10Button", "ZX10", 17, 0, 8}, {"ZX10BButton", "ZX10B", 17, 3, 76}, {"ZX10TButton", "ZX10T", 17, 2, 144}}},
    {360, 0x00D8E8A8, {{"ZX11Button", "ZX11", 18, 0, 8}, {"ZX11BButton", "ZX11B", 18, 3, 76}, {"ZX11iButton", "ZX11i", 18, 4, 144}}},
    {400, 0x00E8C8E0, {{"ZX12Button", "ZX12", 22, 0, 8}, {"ZX12_96Button", "ZX12-96", 22, 4, 76}, {"ZX12TButton", "ZX12T", 22, 2, 144}}},
    {440, 0x00F0D8B8, {{"Sv1Button", "Solvane 1", 27, 0, 8}, {}, {}}},
    {480, 0x00C8E0F8, {{"Sv2Button", "Solvane 2", 25, 0, 8}, {"Solvane2PButton", "Solvane 2P", 25, 4, 77}, {"Solvane2TButton", "Solvane 2T", 25, 2, 144}}},
    {520, 0x00B8F0E0, {{"Sv3Button", "Solvane 3", 23, 0, 8}, {"Solvane3P", "Solvane 3P", 23, 4, 77}, {"Sv3TButton", "Solvane 3T", 23, 2, 144}}},
    {560, 0x00D0D0D0, {{"Sv8Button", "Solvane 8", 26, 0, 8}, {"Sv8TButton", "Solvane 8T", 26, 2, 77}, {}}},
};

// Caption colours of the broadcast and theatre variants.
constexpr struct {
    const char* Caption;
    TColor Colour;
} CaptionColours[] = {
    {"ZX5B", BroadcastCaptionColour}, {"ZX5cs", BroadcastCaptionColour}, {"ZX7B", BroadcastCaptionColour},
    {"ZX9B", BroadcastCaptionColour}, {"ZX10B", BroadcastCaptionColour}, {"ZX11B", BroadcastCaptionColour},
    {"Solvane 7B", BroadcastCaptionColour}, {"ZX7T", TheatreCaptionColour}, {"ZX9T", TheatreCaptionColour},
    {"ZX10T", TheatreCaptionColour},
};

// Models that cannot take LCRS or 5.1 group busses.
constexpr const char* LargeGroupBussCaptions[] = {"ZX9",       "ZX9T",       "ZX11",       "ZX11i",
                                                  "ZX12",      "ZX12-96",    "ZX12T",      "Solvane 2",
                                                  "Solvane 2P", "Solvane 2T", "Solvane 1"};

constexpr const char* LargeGroupBussMessage =
    "Console model does not support larger group buss counts. Please remove all LCRS/5.1 busses.";

// Channel types whose default deletions the "Default_Deletion" button applies, in order.
constexpr uint8_t DefaultDeletionTypes[] = {6, 5, 15, 16, 10, 17, 14, 1, 20, 24};

constexpr const char* ImportantNotesLine = "Important Notes \x96 Please read";

// The usage notes; "**VERSION**" becomes the program's build number.
constexpr const char* NotesLines[] = {
    "Converts a session of any ZX or Solvane console into a session for",
    "any other ZX or Solvane console running **VERSION**+",
    "",
    "1. Load the source session with \"Load Session\".",
    "2. Select the destination console with the buttons on the left.",
    "3. Select the sample rate.",
    "4. Note the red entries in the channel list and remove the channels that are not required.",
    "5. Once \"Save Session\" becomes available, save the session under a new name.",
    "",
    ImportantNotesLine,
    "The converted session gets the default layout of banks and channels of the destination console.",
    "All existing ports remain but are disconnected: reconnect them in the audio I/O setup of the "
    "destination console.",
    "The channel list shows in red where the session exceeds the resources of the destination console.",
    "Updates and further information: www.corvex-audio.com",
};

bool IsLargeGroupBussButton(const std::string& Caption) {
    return std::any_of(std::begin(LargeGroupBussCaptions), std::end(LargeGroupBussCaptions),
                       [&](const char* c) { return Caption == c; });
}

// The extension the first display preselects for a session's ExtensionsUsed.
uint8_t ExtensionOf(uint8_t ExtensionsUsed) {
    if (ExtensionsUsed & extBroadcast) return 3;
    if (ExtensionsUsed & extModelExtension) return 4;
    if (ExtensionsUsed & extTheatre) return 2;
    return 0;
}

} // namespace

// ==== Unit state ====

tMainUnitGlobals& MainUnit() {
    static tMainUnitGlobals g;
    return g;
}

void ResetMainUnit() { MainUnit() = tMainUnitGlobals{}; }

tDestinationChoice& DestinationChoice() { return Session().Part<tDestinationChoice>(); }

tConsoleSnapshot* SessionSnapshot() {
    const auto* part = Session().FindPart<tSessionSnapshotPart>();
    return part ? part->Snapshot.get() : nullptr;
}

void TakeSessionSnapshot() {
    // The store is registered before the snapshot that refers to it, so it is freed after it.
    // The values are taken side by side where the tree is large (the save takes its own
    // snapshot while the snapshot list is stored beside it, and takes it in place).
    tSnapshotList& store = SnapshotList();
    Session().Part<tSessionSnapshotPart>().Snapshot =
        tConsoleSnapshot::Create(&store, nullptr, 0, false, true, true, false, 0);
}

bool SaveSessionAllowed(bool Legal, bool SaveValid) { return Legal && SaveValid && SectionsWithoutOwner().empty(); }

bool SameHardware(uint8_t aConsoleType, uint8_t bConsoleType) {
    auto pair = [](uint8_t t, uint8_t x, uint8_t y) { return t == x || t == y; };
    return (pair(aConsoleType, 15, 17) && pair(bConsoleType, 15, 17)) ||
           (pair(aConsoleType, 19, 20) && pair(bConsoleType, 19, 20));
}

uint8_t VariantColumnFor(uint8_t aConsoleType, uint8_t anExtension) {
    if (aConsoleType == 23 || aConsoleType == 25) return (anExtension == 2 || anExtension == 4) ? 1 : 0;
    if (anExtension == 4) return 1;
    return ((aConsoleType == 18 || aConsoleType == 22) && anExtension != 0) ? 1 : 0;
}

std::string SourceConsoleText(uint8_t ConsoleType, uint8_t ExtensionsUsed, uint8_t BussingMode) {
    std::string s = ConsoleType == 21 ? std::string("Solvane7") : std::string(ConsoleModel(ConsoleType).DisplayName);
    if (ExtensionsUsed & extBroadcast) s += "B";
    else if (ExtensionsUsed & extTheatre) s += "T";
    else if (ExtensionsUsed & extModelExtension) {
        if (ConsoleType == 18) s += "i";
        else if (ConsoleType == 22) s += "-96";
        else if (ConsoleType == 23 || ConsoleType == 25) s += "P";
    }
    s += BussingMode <= 3 ? ", 48k" : ", 96k";
    return s;
}

bool InjectVersionIntoNotes(std::string& Notes, const std::string& BuildText) {
    static const std::string Mark = "**VERSION**";
    const size_t at = Notes.find(Mark);
    if (at == std::string::npos) return false;
    Notes.replace(at, Mark.size(), BuildText);
    return true;
}

std::string ProjectsFolderFor(const std::string& ProgramFile) {
    return IncludeTrailingPathDelimiter(MountPointOf(ProgramFile)) + "Projects";
}

// ==== The form ====

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("MainForm");
    SetCaption(DesignedCaption);
    BorderIcons = biSystemMenu | biMinimize;
    SetColor(FormColour);
    Font().SetName("Arial");
    Font().SetSize(9);
    SetBounds(0, 0, MainFormWidth, MainFormHeight);
    BuildControls();
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    SetMessageHandler(umOverload, [this](TMessage& M) { umOverloadMessage(M); });
    MainUnit().MainForm = this;
}

TMainForm::~TMainForm() = default;

void TMainForm::BeforeDestruction() {
    tMainUnitGlobals& g = MainUnit();
    if (g.MainForm == this) {
        g.MainForm = nullptr;
        g.ChannelGridForm = nullptr;
        MainThreadQueue().SetMessageHandler(nullptr);
        SetRTSendMessage(nullptr);
    }
    TForm::BeforeDestruction();
}

tPXButton32* TMainForm::AddButton(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                                  int32_t Width, int32_t Height, TColor Colour) {
    auto* b = Make<tPXButton32>(this);
    b->SetName(Name);
    b->SetParent(this);
    b->SetBounds(Left, Top, Width, Height);
    b->SetColor(Colour);
    b->SetAlignment(taCenter);
    b->SetBorderSize(2);
    b->Font().SetColor(ButtonTextColour);
    b->SetCaption(Caption);
    // The designed sizes hold: a long caption ("Solvane 7B") takes a smaller font instead.
    FitCaption(*b, 2);
    return b;
}

tPXLabel32* TMainForm::AddLabel(const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                                int32_t Width, int32_t Height) {
    auto* l = Make<tPXLabel32>(this);
    l->SetName(Name);
    l->SetParent(this);
    l->SetBounds(Left, Top, Width, Height);
    l->SetBorderSize(0);
    l->Font().SetColor(LabelTextColour);
    l->SetCaption(Caption);
    return l;
}

void TMainForm::BuildControls() {
    // Destination console buttons.
    AddLabel("DestinationConsoleLabel", "Destination Console", 8, 56, 198, 20);
    for (const tConsoleButtonRow& row : ConsoleButtonRows) {
        std::vector<tPXButton32*> rowButtons;
        for (const auto& d : row.Buttons) {
            if (!d.Name) continue;
            tPXButton32* b = AddButton(d.Name, d.Caption, d.Left, row.Top, ConsoleButtonWidth, ConsoleButtonHeight, row.Colour);
            rowButtons.push_back(b);
            b->SetLatching(true);
            b->SetActiveColour(ChosenColour);
            b->MessageHeader = d.ConsoleType | (uint32_t(d.Extension) << 16);
            for (const auto& c : CaptionColours)
                if (d.Caption == std::string(c.Caption)) b->Font().SetColor(c.Colour);
            b->OnChange = [this](TObject* Sender) { ConsoleButtonChange(Sender); };
            FConsoleButtons.push_back(b);
            if (IsLargeGroupBussButton(d.Caption)) FLargeGroupBussButtons.push_back(b);
        }
        // A row reads as one: its keys share the font of the one whose caption had to shrink most.
        int32_t size = 0;
        for (const tPXButton32* b : rowButtons) size = size ? std::min(size, b->Font().Size()) : b->Font().Size();
        for (tPXButton32* b : rowButtons) b->Font().SetSize(size);
    }
    auto byName = [this](const char* Name) { return static_cast<tPXButton32*>(FindComponent(Name)); };
    ZX5Button = byName("ZX5Button"), ZX5BButton = byName("ZX5BButton"), ZX5CSButton = byName("ZX5CSButton");
    Sv5Button = byName("Sv5Button"), Sv5BButton = byName("Sv5BButton");
    ZX7Button = byName("ZX7Button"), ZX7BButton = byName("ZX7BButton"), ZX7TButton = byName("ZX7TButton");
    tPXButton321 = byName("tPXButton321"), tPXButton322 = byName("tPXButton322"), tPXButton323 = byName("tPXButton323");
    ZX8Button = byName("ZX8Button");
    ZX9Button = byName("ZX9Button"), ZX9BButton = byName("ZX9BButton"), ZX9TButton = byName("ZX9TButton");
    ZX10Button = byName("ZX10Button"), ZX10BButton = byName("ZX10BButton"), ZX10TButton = byName("ZX10TButton");
    ZX11Button = byName("ZX11Button"), ZX11BButton = byName("ZX11BButton"), ZX11iButton = byName("ZX11iButton");
    ZX12Button = byName("ZX12Button"), ZX12_96Button = byName("ZX12_96Button"), ZX12TButton = byName("ZX12TButton");
    Sv1Button = byName("Sv1Button");
    Sv2Button = byName("Sv2Button"), Solvane2PButton = byName("Solvane2PButton"), Solvane2TButton = byName("Solvane2TButton");
    Sv3Button = byName("Sv3Button"), Solvane3P = byName("Solvane3P"), Sv3TButton = byName("Sv3TButton");
    Sv8Button = byName("Sv8Button"), Sv8TButton = byName("Sv8TButton");

    // Session buttons and the loaded session's description.
    LoadSessionButton = AddButton("LoadSessionButton", "Load Session", 216, 8, 104, 30, ControlButtonColour);
    LoadSessionButton->SetLatching(true);
    LoadSessionButton->OnChange = [this](TObject* Sender) { LoadSessionButtonChange(Sender); };
    SaveSessionButton = AddButton("SaveSessionButton", "Save Session", 328, 8, 104, 30, ControlButtonColour);
    SaveSessionButton->SetLatching(true);
    SaveSessionButton->SetEnabled(false);
    SaveSessionButton->OnChange = [this](TObject* Sender) { SaveSessionButtonChange(Sender); };
    NotesButton = AddButton("NotesButton", "help", 680, 8, 72, 30, ControlButtonColour);
    NotesButton->SetLatching(true);
    NotesButton->SetValue(1);
    NotesButton->OnChange = [this](TObject* Sender) { NotesButtonChange(Sender); };

    AddLabel("FilenameCaptionLabel", "Filename:", 216, 46, 96, 20);
    FilenameLabel = AddLabel("FilenameLabel", "", 316, 46, 436, 20);
    AddLabel("DescriptionCaptionLabel", "Description:", 216, 70, 96, 20);
    DescriptionLabel = AddLabel("DescriptionLabel", "", 316, 70, 436, 20);
    AddLabel("SourceConsoleCaptionLabel", "Source Console:", 216, 94, 96, 20);
    SourceConsoleLabel = AddLabel("SourceConsoleLabel", "", 316, 94, 150, 20);
    AddLabel("SoftwareBuildCaptionLabel", "software build", 476, 94, 96, 20);
    SoftwareBuildLabel = AddLabel("SoftwareBuildLabel", "", 576, 94, 80, 20);
    for (tPXLabel32* l : {FilenameLabel, DescriptionLabel, SourceConsoleLabel, SoftwareBuildLabel})
        l->Font().SetColor(ValueTextColour);
    NoSessionLoadedLabel = AddLabel("NoSessionLoadedLabel", "no session loaded", 316, 46, 200, 20);
    NoSessionLoadedLabel->Font().SetColor(ValueTextColour);

    // Keep or delete channels.
    AddLabel("KeepDeleteLabel", "Keep/Delete Channels", 216, 120, 150, 20);
    DefaultDeletionsButton = AddButton("DefaultDeletionsButton", "Default_Deletion", 370, 116, 104, 28, ControlButtonColour);
    DefaultDeletionsButton->OnChange = [this](TObject* Sender) { DefaultDeletionsButtonChange(Sender); };
    KeepAllButton = AddButton("KeepAllButton", "Keep_All", 482, 116, 104, 28, ControlButtonColour);
    KeepAllButton->OnChange = [this](TObject* Sender) { KeepAllButtonChange(Sender); };

    // Sample rate and bus mode.
    AddLabel("SampleRateLabel", "sample rate", 8, 600, 130, 20);
    SR48Button = AddButton("SR48Button", "48k", 8, 622, ConsoleButtonWidth, ConsoleButtonHeight, ControlButtonColour);
    SR96Button = AddButton("SR96Button", "96k", 76, 622, ConsoleButtonWidth, ConsoleButtonHeight, ControlButtonColour);
    for (tPXButton32* b : {SR48Button, SR96Button}) {
        b->SetLatching(true);
        b->SetActiveColour(ChosenColour);
        b->OnChange = [this](TObject* Sender) { SRButtonChange(Sender); };
    }
    BusModeLabel = AddLabel("BusModeLabel", "bus mode", 8, 654, 130, 20);
    BusMode4Button = AddButton("BusMode4Button", "256 in_ to 64", 8, 676, ConsoleButtonWidth, 34, ControlButtonColour);
    BusMode8Button = AddButton("BusMode8Button", "228 in_to 96", 76, 676, ConsoleButtonWidth, 34, ControlButtonColour);
    BusMode5Button = AddButton("BusMode5Button", "170 in_to 128", 144, 676, ConsoleButtonWidth, 34, ControlButtonColour);
    const std::pair<tPXButton32*, uint32_t> busModes[] = {{BusMode4Button, 4}, {BusMode8Button, 8}, {BusMode5Button, 5}};
    for (auto [b, mode] : busModes) {
        b->SetLatching(true);
        b->SetActiveColour(ChosenColour);
        b->MessageHeader = mode;
        b->OnChange = [this](TObject* Sender) { BusModeButtonChange(Sender); };
    }
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{BusModeLabel, BusMode4Button, BusMode8Button, BusMode5Button}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }

    // The notes lie under the grid.
    NotesRichEdit = Make<TRichEdit>(this);
    NotesRichEdit->SetName("NotesRichEdit");
    NotesRichEdit->SetParent(this);
    NotesRichEdit->SetBounds(216, 152, 536, MainFormHeight - 28 - 152);
    NotesRichEdit->SetColor(clWhite);
    NotesRichEdit->SetScrollBars(ssVertical);
    NotesRichEdit->SetLines({std::begin(NotesLines), std::end(NotesLines)});
    NotesRichEdit->SetReadOnly(true);

    ChannelGridHelpLabel = AddLabel("ChannelGridHelpLabel",
                                    "Click and drag on Channel Names, or use Shift + Click, to select multiple channels",
                                    216, MainFormHeight - 24, 536, 20);

    OpenDialog = Make<TOpenDialog>(this);
    SaveDialog = Make<TSaveDialog>(this);
    for (TOpenDialog* d : {static_cast<TOpenDialog*>(OpenDialog), static_cast<TOpenDialog*>(SaveDialog)}) {
        d->DefaultExt = ".ses";
        d->Filter = "session files|*.ses";
    }
    SaveDialog->Options |= ofOverwritePrompt;
}

tPXButton32* TMainForm::ConsoleButton(uint8_t aConsoleType, uint8_t anExtension) const {
    const uint32_t header = aConsoleType | (uint32_t(anExtension) << 16);
    for (tPXButton32* b : FConsoleButtons)
        if (b->MessageHeader == header) return b;
    return nullptr;
}

// ---- Start-up ----

void TMainForm::FormCreate(TObject* /*Sender*/) {
    Constraints.MinWidth = MainFormWidth;
    Constraints.MaxWidth = MainFormWidth;
    Constraints.MinHeight = MainFormHeight;
    Constraints.MaxHeight = MainFormHeight;
    ChannelGridHelpLabel->SetVisible(false);

    uint16_t build = 0;
    GetFileVersionText("", build, FVersionText);
    Shared().ProgramBuild = build;
    SetCaption(Caption() + " " + FVersionText);
    // The foundation's one-shot requests come to this window.
    MainThreadQueue().SetMessageHandler([this](uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
        if (Msg == umOverload) Perform(Msg, WParam, LParam);
    });
    SetRTSendMessage([this](uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
        if (Msg == umOverload) Perform(Msg, WParam, LParam);
    });

    BuildNotes();

    // The dialogs start in the "Projects" folder at the root of the program's drive.
    const std::string projects = ProjectsFolderFor(ProgramFileName());
    if (DirectoryExists(projects)) {
        OpenDialog->InitialDir = projects;
        SaveDialog->InitialDir = projects;
    }
    OpenCommandLineFile(MainUnit().Arguments);
}

void TMainForm::BuildNotes() {
    const std::string buildText = std::to_string(Shared().ProgramBuild);
    std::vector<std::string> lines = NotesRichEdit->Lines();
    lines.insert(lines.begin(), std::string(DesignedCaption) + " v" + buildText);
    lines.push_back("");
    lines.push_back("");
    for (std::string& l : lines) InjectVersionIntoNotes(l, buildText);
    NotesRichEdit->SetLines(lines);
    NotesRichEdit->SetLineStyle(0, fsBold | fsUnderline);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == ImportantNotesLine) {
            NotesRichEdit->SetLineStyle(int32_t(i), fsBold | fsUnderline);
            break;
        }
}

void TMainForm::OpenCommandLineFile(const std::vector<std::string>& Arguments) {
    if (Arguments.empty() || Arguments.front().empty() || !FileExists(Arguments.front()) ||
        DirectoryExists(Arguments.front()))
        return;
    const std::string folder = ExtractFilePath(Arguments.front());
    OpenDialog->InitialDir = folder;
    SaveDialog->InitialDir = folder;
    LoadSession(Arguments.front());
}

void TMainForm::FormResize(TObject* /*Sender*/) {
    if (ChannelGridHelpLabel) ChannelGridHelpLabel->SetTop(ClientHeight() - 24);
    if (NotesRichEdit) {
        NotesRichEdit->SetHeight(std::max(0, ClientHeight() - 28 - NotesRichEdit->Top()));
        PlaceGrid();
    }
}

void TMainForm::PlaceGrid() {
    // The grid lies over the notes.
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm; grid && grid->Owner() == this)
        grid->SetBounds(NotesRichEdit->Left(), NotesRichEdit->Top(), NotesRichEdit->Width(), NotesRichEdit->Height());
}

void TMainForm::umOverloadMessage(TMessage& Message) {
    const uint8_t code = uint8_t(Message.WParam);
    ClearMessageOnce(code);
    // No surfaces follow the controls here: a full tally queue is simply emptied.
    if (code == rqTallyQueueFull) {
        RTControls().TallyQueue.Clear();
        RTControls().FaderTallyQueue.Clear();
    }
}

// ---- Identification and load ----

namespace {

// After a load that could not be shown: the running session's window again, with what the
// user had changed on it when it was rebuilt (its display clears them).
void ShowRunningSessionAgain(TMainForm& Form, const tUserChanges* Changes = nullptr) {
    if (!Console()) {
        ShowNoSession(Form);
        return;
    }
    const uint8_t type = Session().ConsoleType;
    SetConsoleFolder(type, "");
    // The converter reads and writes no settings file.
    Globals().SettingsFile.clear();
    SetVantleChannelsAvailable(VantleChannelLimit(type));
    try {
        Form.DisplaySession();
        if (Changes) {
            ChannelGridMarks() = Changes->Marks;
            DestinationChoice() = Changes->Destination;
            Form.SetBussingModeButtons();
            if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->GetValues();
            Form.CheckMasterGroup();
        }
    } catch (const std::bad_alloc&) {
        // The grid keeps what it showed last; the memory just given back is for the next try.
        ReturnFreedMemory();
    }
}

// The running session's snapshots leave it before its tree goes (they go beside it:
// tFreedBeside). The grid's rows let go of the channels, and the session snapshot, which
// refers to the list, goes first.
std::unique_ptr<tSnapshotList> TakeRunningSnapshots() {
    tSessionState& running = Session();
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->ReleaseChannels();
    running.Parts.Reset<tSessionSnapshotPart>();
    KeepWindowsAlive();
    return running.Parts.Replace<tSnapshotList>(nullptr);
}

// Frees the running session's tree before a new file is read: the load's peak then holds one
// tree, not two. The state itself stays, for what the load takes over from it (options,
// presets, channel names, MIDI devices). The window keeps painting between steps.
void FreeRunningTree() {
    Session().FreeConsole();
    KeepWindowsAlive();
}

// What the running session kept on the heap (its snapshot list: a large show's hundreds of
// thousands of channel snapshots; its file's bytes) is freed on a thread beside the main
// thread while the main thread frees the tree; once the tree is gone too, the thread gives the
// heap that the conversion, the save and these freed back to the system while the new file is
// read. On the main thread all that took longer than the tree or the read. Nothing else
// reaches what it frees: the list is out of the state (a part asked for now is a fresh one),
// the session snapshot and the grid that referred to it went before, the tree names snapshots
// by their channels' IDs only, and nothing that points into the list from outside reads it
// (that would read a freed list after a load today). Finish waits for the thread before the
// new tree is built, so the load's peak holds none of it. Without a thread (one processor,
// none to be had) all of it is freed in place, the windows painting between steps.
std::function<void()>& FreedBesideHook() {
    static std::function<void()> hook;
    return hook;
}

class tFreedBeside {
public:
    tFreedBeside(std::unique_ptr<tSnapshotList> List, std::vector<uint8_t> Bytes)
        : FList(std::move(List)), FBytes(std::move(Bytes)) {
        if (UsableProcessors() >= 2) {
            try {
                FStarted = FThread.Start([this, hook = FreedBesideHook()] {
                    if (hook) hook();
                    Free();
                    // The heap the tree freed goes back with the rest.
                    while (!FTreeGone.WaitFor(1000)) {
                    }
                    ReturnFreedMemory();
                    FDone.Set();
                });
            } catch (const std::exception&) {
                // No thread to be had (or no memory for one): freed in place.
            }
        }
        if (!FStarted) Free();
    }
    ~tFreedBeside() { Finish(); }
    tFreedBeside(const tFreedBeside&) = delete;
    tFreedBeside& operator=(const tFreedBeside&) = delete;

    // The running tree and its store's free pages are gone: the heap can go back.
    void TreeGone() {
        if (FTreeGone.IsSet()) return;
        FTreeGone.Set();
        if (FStarted) return;
        // A trim lasts as long as what it gives back.
        ReturnFreedMemory();
        KeepWindowsAlive();
    }
    // Waits until all of it is freed and the heap given back, the windows painting meanwhile.
    void Finish() {
        TreeGone();
        if (!FStarted) return;
        while (!FDone.WaitFor(10)) KeepWindowsAlive();
        FThread.WaitFor();
        FStarted = false;
    }

private:
    void Free() {
        std::vector<uint8_t>().swap(FBytes);
        KeepWindowsAlive();
        FList.reset();
        KeepWindowsAlive();
    }

    // The blocks of its pool objects keep their pages for the list the load reads next (which
    // gives back what it does not take).
    const tPooledPagesKept FKept;
    std::unique_ptr<tSnapshotList> FList;
    std::vector<uint8_t> FBytes;
    tThread FThread;
    tWaitEvent FTreeGone;
    tWaitEvent FDone;
    bool FStarted = false;
};

// After a failed load over a running session that went for it: that session again, rebuilt
// from its file with the user's changes. False when its file no longer loads: then no session
// is left, as the state without its tree is no session's.
bool BringBackRunningSession(TMainForm& Form, tUserChanges& Changes) {
    // It fitted before the load: the room held back for this moment is its to use.
    ReleaseMemoryReserve();
    try {
        if (RebuildLoadedSession(Changes)) return true;
    } catch (const std::bad_alloc&) {
        // Rebuilt only in part: it goes as well.
    }
    SwapSession(nullptr).reset();
    Form.SaveValid = false;
    Form.SaveSessionButton->SetEnabled(false);
    return false;
}

} // namespace

void ShowNoSession(TMainForm& Form) {
    // Nothing of the session before stays shown, no destination is lit, and there is nothing
    // to save, as at the program's start.
    for (tPXLabel32* l : {Form.FilenameLabel, Form.DescriptionLabel, Form.SourceConsoleLabel, Form.SoftwareBuildLabel})
        l->SetCaption("");
    Form.NoSessionLoadedLabel->SetVisible(true);
    DestinationChoice() = tDestinationChoice{};
    Form.ClearConsoleButtons(nullptr);
    Form.SetBussingModeButtons();
    Form.SaveValid = false;
    Form.SaveSessionButton->SetEnabled(false);
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->Hide();
}

std::function<void()> SetFreedBesideHook(std::function<void()> Hook) {
    return std::exchange(FreedBesideHook(), std::move(Hook));
}

bool TMainForm::IdentifiedConsole(const tFileHeader& aHeader, tLoadContext& Context) {
    uint8_t type = IdentifyConsoleType(aHeader);
    if (type == 0) return false;
    const tConsoleRec rec = aHeader.ConsoleRec();
    if (type == 16 && rec.nGraphicEQs < 16) type = 18;
    if (type == 15 && (rec.nInputs[0] > 120 || (rec.ExtensionsUsed & extBroadcast) || rec.nMatrixOutputs > 16))
        type = 17;
    Context.ConsoleType = type;
    Context.ConsoleVariant = ConsoleVariantFor(rec.ExtensionsUsed, type);
    return true;
}

void TMainForm::LoadSession(const std::string& aFilename) {
    // The window keeps painting (the progress form with it) while the file is read.
    const TLongJob job;
    // The reader builds the session in a fresh state and swaps it in only when the whole load
    // succeeded. The running session's tree and snapshots go before the file is read, though:
    // a failed load rebuilds that session from its file with what the user had changed.
    uint8_t kind = fkDetect;
    // The file's bytes stay with the loaded session (a save converts a fresh copy of them),
    // unless the read gave some of their pages back.
    std::vector<uint8_t> bytes;
    int32_t result = frCannotOpen;
    // The running state (without its tree once it went) stays until the loaded one is shown.
    std::unique_ptr<tSessionState> replaced;
    // Set once the running session's tree went: what the user had changed on it.
    std::optional<tUserChanges> running;
    // Also running out of memory ends here, with the running session brought back.
    try {
        uint8_t fileType = 0;
        tFileHeader header;
        std::string title;
        tLoadContext context;
        result = ReadSessionHeader(aFilename, kind, fileType, header, title);
        if (result == frLoaded || result == frIncompatible)
            result = IdentifiedConsole(header, context) ? frLoaded : frNotSessionFile;
        if (result == frLoaded) {
            // A header of another model than the running one was checked without its titles:
            // read for the model it names, it gives them for the progress form.
            if (title.empty()) {
                uint8_t readFor = context.ConsoleType;
                ReadSessionHeader(aFilename, kind, readFor, header, title);
            }
            // The progress form is up before the first byte is read: a large show takes a
            // while to read.
            const tLoadProgressScope progress(aFilename, kind, header, title, context);
            // The running session's kept file bytes, tree and snapshots go before the new
            // tree is built: a large show's are memory the load cannot spare.
            std::vector<uint8_t> keptBytes;
            if (tSessionSourcePart* source = Session().FindPart<tSessionSourcePart>()) keptBytes.swap(source->Bytes);
            // The running tree's blocks wait for the loaded tree, their pages already made.
            const tConsoleStoreReuse reuse;
            const bool runningTree = Console() != nullptr;
            std::unique_ptr<tSnapshotList> snapshots;
            if (runningTree) {
                running = TakeUserChanges();
                snapshots = TakeRunningSnapshots();
            }
            // The heap that the loaded tree cannot reuse (it goes into blocks of its own) is
            // given back before that tree is built, else the load's peak holds it beside the
            // new tree and the file's bytes.
            tFreedBeside freed(std::move(snapshots), std::move(keptBytes));
            // The tree's controllers are freed beside the main thread while the new file is
            // read; all of them before the new tree is built.
            tControllersFreedApart apart;
            if (runningTree) FreeRunningTree();
            // The tree's heap is freed: it can go back meanwhile.
            freed.TreeGone();
            // The loaded tree's blocks get their pages made beside the main thread.
            const tConsoleStorePagesAhead pagesAhead;
            // The stream reads the kept bytes themselves: a second whole copy of a large
            // show is memory the load cannot spare.
            std::vector<uint8_t> fileBytes = ReadFileBytes(aFilename);
            apart.Finish();
            // The pages of its store that the freed tree and the deleted channels left empty go
            // back too.
            Session().Store.ReleaseFreePages();
            KeepWindowsAlive();
            freed.Finish();
            const uint8_t* const memory = fileBytes.data();
            const size_t size = fileBytes.size();
            tPXStream S(std::move(fileBytes));
            S.Context = context;
            // The snapshot list's pages go as it is read: the loaded session then keeps no copy
            // of its file, and a failed save reads the file again.
            const tFileBytesRelease release(S, kind, memory, size);
            result = LoadSessionStreamKeepingReplaced(S, aFilename, kind, true, replaced);
            bytes = S.TakeBytes();
            if (release.Released()) std::vector<uint8_t>().swap(bytes);
        }
    } catch (const std::exception&) {
        result = frCannotOpen;
    }
    if (result != frLoaded) {
        std::vector<uint8_t>().swap(bytes);
        // The window shows the session that stays, with its destination: what Save writes.
        const bool runningGone = running && !BringBackRunningSession(*this, *running);
        if (runningGone) ShowRunningSessionAgain(*this);
        MessageProc("Cannot load file " + FileNameToText(aFilename));
        if (runningGone) MessageProc("Cannot load file " + FileNameToText(running->SessionFileName));
        // Held back again for the next time memory runs out.
        HoldMemoryReserve();
        return;
    }

    const bool saveValidBefore = SaveValid;
    try {
        const uint8_t type = Session().ConsoleType;
        SetConsoleFolder(type, "");
        // The converter writes no settings file.
        Globals().SettingsFile.clear();
        // A type-21 session has no model extension.
        if (type == 21) ConsoleMapGlobals().ModelExtensionFlag = false;
        SetVantleChannelsAvailable(VantleChannelLimit(type));
        // The loaded session comes without a destination, and Save waits for one to be chosen.
        SaveValid = false;

        CheckMasterGroup();
        Session().SessionFileName = aFilename;
        tSessionSourcePart& source = Session().Part<tSessionSourcePart>();
        source.Bytes = std::move(bytes);
        source.FileKind = kind;
        ProcessOffLineLoadInputs();
        TakeSessionSnapshot();
        DisplaySession();
    } catch (const std::bad_alloc&) {
        // The loaded session goes first, which gives back its memory; the running one is put
        // back and shown as it was.
        SwapSession(std::move(replaced)).reset();
        ReleaseMemoryReserve();
        ReturnFreedMemory();
        const std::string title = FileNameToText(aFilename);
        MessageProc("Out of memory");
        SaveValid = saveValidBefore;
        const bool runningGone = running && !BringBackRunningSession(*this, *running);
        ShowRunningSessionAgain(*this, running && !runningGone ? &*running : nullptr);
        MessageProc("Cannot load file " + title);
        if (runningGone) MessageProc("Cannot load file " + FileNameToText(running->SessionFileName));
        HoldMemoryReserve();
        return;
    }
    // The replaced state goes now; its tree and snapshots went before the read, so there is
    // little to give back: the next load trims what is left free.
    replaced.reset();
    ApplyLoadedSessionSettings(kind);
    ClearConsoleButtons(nullptr);
}


// ---- Display ----

void TMainForm::DisplaySession() {
    tMainUnitGlobals& mu = MainUnit();
    tDestinationChoice& dest = DestinationChoice();
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint8_t type = Session().ConsoleType;

    NoSessionLoadedLabel->SetVisible(false);
    // The name is kept as the file system gives it, and shown so: its 8-bit text would turn
    // the characters Windows-1252 lacks into "?".
    FilenameLabel->SetFileNameCaption(Session().SessionFileName);
    DescriptionLabel->SetCaption(Session().SessionTitle);
    SourceConsoleLabel->SetCaption(SourceConsoleText(type, rec.ExtensionsUsed, rec.BussingMode));

    if (dest.DestConsoleType == 0) {
        dest.DestConsoleType = type;
        dest.DestExtension = ExtensionOf(rec.ExtensionsUsed);
        dest.DestVariantColumn = VariantColumnFor(dest.DestConsoleType, dest.DestExtension);
    }
    dest.Dest96kHz = rec.BussingMode > 3;
    dest.DestBusMode = rec.BussingMode;
    SetBussingModeButtons();
    SoftwareBuildLabel->SetCaption(std::to_string(Session().SessionFileVersion));

    if (!mu.ChannelGridForm) {
        mu.ChannelGridForm = CreateForm<TChannelGridForm>(this);
    } else {
        mu.ChannelGridForm->ClearDeletions(false);
        // The load's check still saw the marks of the previous console.
        CheckMasterGroup();
    }
    NotesButton->SetValue(0);
    PlaceGrid();
    mu.ChannelGridForm->Show();
    TSizeConstraints limits = Constraints;
    limits.MaxHeight = MainFormMaxHeightWithGrid;
    SetConstraints(limits);
    ChannelGridHelpLabel->SetVisible(true);
}

void TMainForm::CheckMasterGroup() {
    tConsole* console = Console();
    if (!console) return;
    tGroup* groups = console->FindGroup(ctGroupOutputs);
    bool surround = false;
    if (groups) {
        TChannelGridForm* grid = MainUnit().ChannelGridForm;
        for (int32_t i = groups->Count() - 1; i >= 0 && !surround; --i) {
            const tChannel* ch = groups->Items(i);
            const bool deleting = grid && grid->DeletingChannel(ch);
            surround = !deleting && ch->DataRec.StereoMode > 3;
        }
    }
    for (tPXButton32* b : FLargeGroupBussButtons) b->SetVisuallyDisabled(surround);

    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    if (rec.MasterGroupID != 255 || !groups) return;
    uint8_t mode = 6;
    while (mode > 0 && rec.nGroups[mode - 1] == 0) --mode;
    if (mode == 0) return;
    for (const tChannel* ch : *groups)
        if (ch->DataRec.StereoMode == mode) {
            rec.MasterGroupID = uint8_t(ch->ChannelNumber());
            return;
        }
}

// ---- Destination ----

void TMainForm::SetDestConsoleType(uint8_t aConsoleType, uint8_t anExtension) {
    tMainUnitGlobals& mu = MainUnit();
    tDestinationChoice& dest = DestinationChoice();
    SaveValid = true;
    dest.DestConsoleType = aConsoleType;
    dest.DestExtension = anExtension;
    dest.DestVariantColumn = VariantColumnFor(aConsoleType, anExtension);
    SetBussingModeButtons();
    if (TChannelGridForm* grid = mu.ChannelGridForm) {
        const bool narrow = ((aConsoleType == 16 || aConsoleType == 18) && anExtension != 3) || aConsoleType == 22 ||
                            aConsoleType == 25 || aConsoleType == 27;
        grid->StereoThreshold = narrow ? 3 : 9;
        RefreshGrid();
    }
}

void TMainForm::SetBussingModeButtons() {
    const tDestinationChoice& dest = DestinationChoice();
    SR48Button->SetValue(dest.Dest96kHz ? 0 : 1);
    SR96Button->SetValue(dest.Dest96kHz ? 1 : 0);
    const bool shown = (dest.DestConsoleType == 14 || dest.DestConsoleType == 19) && dest.Dest96kHz;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{BusModeLabel, BusMode4Button, BusMode8Button, BusMode5Button}) {
        c->SetVisible(shown);
        // Shown, never enabled: the bus mode follows the loaded session.
        c->SetEnabled(false);
    }
    for (tPXButton32* b : {BusMode4Button, BusMode8Button, BusMode5Button})
        b->SetValue(b->MessageHeader == dest.DestBusMode ? 1 : 0);
}

void TMainForm::ClearConsoleButtons(tPXButton32* ExceptButton) {
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        auto* b = dynamic_cast<tPXButton32*>(Components(i));
        if (b && b != ExceptButton && b->MessageHeader != 0) b->SetValue(0);
    }
}

// Without a console (a failed load took the running one) there is nothing to save.
void TMainForm::SetSaveSessionEnabled(bool Legal) {
    SaveSessionButton->SetEnabled(Console() && SaveSessionAllowed(Legal, SaveValid));
}

void TMainForm::RefreshGrid() {
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) {
        grid->FillGrid();
        grid->CheckLegal();
    }
}

// ---- Handlers ----

void TMainForm::ConsoleButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->VisuallyDisabled()) {
        b->SetValue(0);
        MessageProc(LargeGroupBussMessage);
        return;
    }
    if (b->Value() == 0) {
        // A chosen model stays chosen.
        b->SetValue(1);
        return;
    }
    ClearConsoleButtons(b);
    SetDestConsoleType(uint8_t(b->MessageHeader & 0xFFFF), uint8_t(b->MessageHeader >> 16));
}

void TMainForm::SRButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) {
        b->SetValue(1);
        return;
    }
    tDestinationChoice& dest = DestinationChoice();
    dest.Dest96kHz = b == SR96Button;
    SetBussingModeButtons();
    if (dest.DestConsoleType == 14 || dest.DestConsoleType == 19) RefreshGrid();
}

void TMainForm::BusModeButtonChange(TObject* Sender) {
    DestinationChoice().DestBusMode = uint8_t(static_cast<tPXButton32*>(Sender)->MessageHeader);
    SetBussingModeButtons();
    RefreshGrid();
}

void TMainForm::LoadSessionButtonChange(TObject* /*Sender*/) {
    if (OpenDialog->Execute()) LoadSession(OpenDialog->FileName);
    LoadSessionButton->SetValue(0);
}

void TMainForm::SaveSessionButtonChange(TObject* /*Sender*/) {
    if (SaveDialog->Execute()) SaveSession(SaveDialog->FileName);
    SaveSessionButton->SetValue(0);
}

void TMainForm::NotesButtonChange(TObject* /*Sender*/) {
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    if (!Console() || !grid) {
        NotesButton->SetValue(1);
        return;
    }
    grid->SetVisible(NotesButton->Value() == 0);
}

void TMainForm::DefaultDeletionsButtonChange(TObject* /*Sender*/) {
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) {
        grid->SetMaxLCRsurround();
        for (uint8_t t : DefaultDeletionTypes) grid->SetDefaultLimits(t);
        grid->GetValues();
    }
    DefaultDeletionsButton->SetValue(0);
}

void TMainForm::KeepAllButtonChange(TObject* /*Sender*/) {
    if (TChannelGridForm* grid = MainUnit().ChannelGridForm) grid->ClearDeletions(true);
    KeepAllButton->SetValue(0);
}

[[maybe_unused]] const bool MainUnitResetRegistered = RegisterUnitReset("MainUnit", &ResetMainUnit);

} // namespace zx
