/*
 * Edits the soft command of one control, with one reusable editor for each screen. SetController
 * fills the fields from the stored command or from defaults, each edit runs the validity test that
 * enables OK, and StoreCommand writes the result for the control's channel and, if asked, for the
 * channels after it. While code sets the fields a flag keeps the change handlers from treating
 * this as user input. The callback given with the controller is called after a store and on
 * closing, so the strip can take its highlight off.
 */
#include "external/forms/SoftCommandForm.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "external/CueRelayCalls.h"
#include "external/SoftCommands.h"
#include "external/forms/SoftChannel.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/ModuleLibrary.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/Options.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

constexpr int32_t EditorWidth = 424, EditorHeight = 330, FieldLeft = 110;
constexpr int32_t ScreenCount = 4;

// One slot for each screen, null until an editor is first shown there. The reset only empties the
// slots; it deletes no form.
std::array<TSoftCommandForm*, ScreenCount>& Editors() {
    static std::array<TSoftCommandForm*, ScreenCount> e{};
    return e;
}
[[maybe_unused]] const bool EditorsResetRegistered = RegisterUnitReset("SoftCommandForm", [] { Editors().fill(nullptr); });

// The shortest decimal form of a value.
std::string Shortest(float v) {
    // Seven significant digits: 0.1f gives "0.1" and not its stored value of about 0.100000001.
    std::ostringstream s;
    s.precision(7);
    s << v;
    return s.str();
}

// The whole text must be a number: "12" gives 12, while "12x" and an empty text give 0.
float ParseFloat(const std::string& Text) {
    char* end = nullptr;
    const float v = std::strtof(Text.c_str(), &end);
    return end && *end == 0 && !Text.empty() ? v : 0.0f;
}

// The control ID of a soft channel's control: its module's address with the channel's number.
tControlID ControlIDOf(const tController& C, uint8_t Channel) {
    tControlID id = C.ID;
    id.ChannelType = ctSoftChannels;
    id.Channel = Channel;
    return id;
}

// Gives 0 for a controller without a channel, so callers can still build an ID. StoreCommand
// stores nothing in that case, as its loop needs a channel.
uint8_t ChannelOf(const tController& C) {
    const tChannel* ch = C.GetChannel();
    return ch ? static_cast<uint8_t>(ch->DataRec.nLogicalChannel & 0xFF) : 0;
}

} // namespace

TSoftCommandForm::TSoftCommandForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("SoftCommandForm");
    SetBounds(0, 0, EditorWidth, EditorHeight);
    SetTitle("Soft Channel Program");
    auto label = [this](const char* Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W, bool Editable) {
        tPXLabel32* l = MakeControl<tPXLabel32>(this, Name, Caption, X, Y, W, 20);
        l->SetEditable(Editable);
        if (Editable) {
            l->OnChange = [this](TObject* S) { EditLabelChange(S); };
            // Touching an editable field also puts away the type buttons, which stand over the
            // right of the form.
            l->OnTouch = [this](TObject*) { ShowTypePanel(false); };
        }
        return l;
    };
    DefaultOSCTitle = label("DefaultOSCTitle", "Corvex OSC:", 6, 32, 100, false);
    DefaultOSCLabel = label("DefaultOSCLabel", "", FieldLeft, 32, 200, false);
    DefaultOSCLabel->Font().SetStyle(DefaultOSCLabel->Font().Style() | fsBold);
    DefaultEnabledButton = MakeButton(this, "DefaultEnabledButton", "NO|YES", 316, 30, 60, 24, true);
    DefaultEnabledButton->OnChange = [this](TObject*) {
        if (!FSetting) CheckOKButton();
    };
    NameLabelLabel = label("NameLabelLabel", "name:", 6, 58, 100, false);
    NameLabel = label("NameLabel", "", FieldLeft, 58, 200, true);
    label("CommandTypeTitle", "command type:", 6, 84, 100, false);
    CommandTypeLabel = label("CommandTypeLabel", "", FieldLeft, 84, 80, false);
    CommandTypeLabel->OnTouch = [this](TObject* S) { CommandTypeLabelTouch(S); };
    label("SendTitle", "send command:", 6, 110, 100, false);
    SendCommandLabel = label("SendCommandLabel", "", FieldLeft, 110, 240, true);
    label("ReceiveTitle", "receive command:", 6, 136, 100, false);
    ReceiveCommandLabel = label("ReceiveCommandLabel", "", FieldLeft, 136, 240, true);
    DataTypeIntButton = MakeButton(this, "DataTypeIntButton", "int", FieldLeft, 162, 50, 24, true);
    DataTypeFloatButton = MakeButton(this, "DataTypeFloatButton", "float", FieldLeft + 54, 162, 50, 24, true);
    // Both latch and can be off together, which DataKind reports as -1; DataTypeButtonChange keeps
    // them from being on together.
    for (tPXButton32* b : {DataTypeIntButton, DataTypeFloatButton})
        b->OnChange = [this](TObject* S) { DataTypeButtonChange(S); };
    label("MinTitle", "min:", 6, 192, 100, false);
    MinValueLabel = label("MinValueLabel", "", FieldLeft, 192, 60, true);
    label("MaxTitle", "max:", 180, 192, 40, false);
    MaxValueLabel = label("MaxValueLabel", "", 222, 192, 60, true);
    for (tPXLabel32* l : {MinValueLabel, MaxValueLabel}) {
        l->SetNumeric(true);
        l->Decimal = true;
    }
    label("CopyTitle", "copy for:", 6, 218, 100, false);
    CopyChannelsLabel = label("CopyChannelsLabel", "", FieldLeft, 218, 40, true);
    CopyChannelsLabel->SetNumeric(true);
    label("CopyUnits", "channels", FieldLeft + 44, 218, 70, false);
    OKButton = MakeButton(this, "OKButton", "OK", FieldLeft, 250, 80, 34, false);
    OKButton->OnChange = [this](TObject* S) { OKButtonChange(S); };
    CancelButton = MakeButton(this, "CancelButton", "Cancel", FieldLeft + 90, 250, 80, 34, false);
    CancelButton->OnChange = [this](TObject* S) { CancelButtonChange(S); };
    label("UseNote", "use", 6, 296, 30, false);
    label("StarNote", "*", 38, 296, 12, false);
    label("InCommandsNote", "in commands", 52, 296, 80, false);
    label("ChannelNumberNote", "for channel number", 136, 296, 130, false);
    // The tag is the protocol number that goes into CurrentProtocolType, so it is not the position
    // in the list. The captions must equal the names SoftProtocolName gives, because
    // RefreshTypeButtons finds the lit button by comparing captions.
    const std::pair<const char*, int32_t> types[] = {{"OSC", 0}, {"MIDI", 1}, {"HUI", 3}, {"Ross", 2}};
    int32_t top = 84;
    for (const auto& [caption, tag] : types) {
        tPXButton32* b = MakeButton(this, std::string(caption) + "TypeButton", caption, 356, top, 60, 24, true);
        b->Tag = tag;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { CommandTypeButtonChange(S); };
        TypeButtons.push_back(b);
        top += 28;
    }
}

TSoftCommandForm::~TSoftCommandForm() {
    // Frees the slot, so the next request for that screen makes a new editor and doesn't use a
    // deleted one.
    for (TSoftCommandForm*& e : Editors())
        if (e == this) e = nullptr;
}

void TSoftCommandForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    for (tPXButton32* b : {OKButton, CancelButton}) b->InvertOuterBorder = true;
}

void TSoftCommandForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Closing by any way reaches this, including Cancel, which stores nothing but must still clear
    // the strip's highlight.
    if (NotifyUpdate) NotifyUpdate(this);
    TTouchForm::FormClose(Sender, Action);
    // Kept for the next control of its screen.
    Action = caHide;
}

void TSoftCommandForm::ShowTypePanel(bool Show) {
    for (tPXButton32* b : TypeButtons) b->SetVisible(Show);
}

void TSoftCommandForm::RefreshTypeButtons() {
    // Setting a value can reach CommandTypeButtonChange, which the flag turns away. The flag is
    // cleared at the end and not restored, so a caller that still needs it must set it again.
    FSetting = true;
    for (tPXButton32* b : TypeButtons) b->SetValue(b->Caption() == CommandTypeLabel->Caption() ? 1 : 0);
    FSetting = false;
}

// 0 for int, 1 for float and -1 for neither, which StoreCommand stores as type 4.
int32_t TSoftCommandForm::DataKind() const {
    if (DataTypeIntButton->Value()) return 0;
    if (DataTypeFloatButton->Value()) return 1;
    return -1;
}

void TSoftCommandForm::SetController(int32_t Screen, tController* aController,
                                     std::function<void(TSoftCommandForm*)> aNotify) {
    (void)Screen;
    Controller = aController;
    NotifyUpdate = std::move(aNotify);
    // Forgets the type of the control edited before. A control without a command then starts with
    // no type, and SetControllerFields opens the type buttons for it.
    CurrentProtocolType = -1;
    if (!Controller) return;
    const uint8_t channel = ChannelOf(*Controller);
    SetTitle("Soft Channel " + std::to_string(channel) + " Program");
    // When there is no OSC form of the control the label is left blank.
    const std::optional<std::string> osc = ConvertCommandToOSC(ControlIDOf(*Controller, channel), ctSoftChannels);
    DefaultOSCLabel->SetCaption(osc.value_or(""));
    // Must come before SetControllerFields, which may open the buttons again.
    ShowTypePanel(false);
    SetControllerFields();
    const bool text = Controller->Lib && Controller->Lib->DataType == 4;
    NameLabelLabel->SetCaption(text ? "channel name:" : "name:");
    // The name control shows the channel's name itself.
    if (text) NameLabel->SetCaption(GetStringValue(*Controller, false, Controller->Value).str());
    // A text control has no number type or range, so these are greyed out; an editor reused for a
    // numeric control gets them back here.
    for (TControl* c : std::initializer_list<TControl*>{DataTypeIntButton, DataTypeFloatButton, MinValueLabel,
                                                       MaxValueLabel})
        c->SetEnabled(!text);
    CheckOKButton();
}

// Fills the fields from the stored command when it has a binding, else from the module library and
// the defaults of the current type. The flag stays set throughout, so EditLabelChange doesn't copy
// the send text or test half-filled fields.
void TSoftCommandForm::SetControllerFields() {
    FSetting = true;
    const tControlID id = ControlIDOf(*Controller, ChannelOf(*Controller));
    const tSoftCommandRec* c = SoftCommandList().FindCommand(id);
    const tProtocolRec* p = c ? c->Binding() : nullptr;
    if (c && p) {
        DefaultEnabledButton->SetValue(c->UseDefaultOSC ? 1 : 0);
        NameLabel->SetCaption(c->Name.str());
        SendCommandLabel->SetCaption(p->Data);
        PrevSendCommand = p->Data;
        // A binding without its own receive text shows the send text, so the field tells what is
        // in use.
        ReceiveCommandLabel->SetCaption(p->RxData.empty() ? p->Data : p->RxData);
        CurrentProtocolType = p->ProtocolType;
        CommandTypeLabel->SetCaption(SoftProtocolName(p->ProtocolType));
        DataTypeIntButton->SetValue(p->DataType == 0 ? 1 : 0);
        DataTypeFloatButton->SetValue(p->DataType == 1 ? 1 : 0);
        const bool number = p->DataType <= 1;
        // An int range is rounded to whole numbers, a float range is shown with its decimals, and
        // other types leave both fields blank.
        MinValueLabel->SetCaption(!number ? "" : p->DataType == 1 ? Shortest(p->MinValue)
                                                                    : std::to_string(std::lround(p->MinValue)));
        MaxValueLabel->SetCaption(!number ? "" : p->DataType == 1 ? Shortest(p->MaxValue)
                                                                    : std::to_string(std::lround(p->MaxValue)));
    } else {
        // Still -1 when a control is first opened, but already the chosen type when
        // CommandTypeButtonChange calls this, so the defaults fit that type.
        const int32_t T = CurrentProtocolType;
        if (T < 0) ShowTypePanel(true);
        NameLabel->SetCaption(Controller->Lib ? Controller->Lib->Name.str() : "");
        CommandTypeLabel->SetCaption(SoftProtocolName(T));
        PrevSendCommand.clear();
        const uint8_t D = Controller->Lib ? Controller->Lib->DataType : 0;
        // Types 1 and 3 carry whole numbers. A library type of 1 then becomes int with 0 to 127,
        // while under OSC it stays float with 0 to 1. A library type of 0 is int with 0 to 1, and
        // types above 1 leave both buttons off and the range blank.
        const bool midi = T == 1 || T == 3;
        DataTypeIntButton->SetValue(D == 0 || (D == 1 && midi) ? 1 : 0);
        DataTypeFloatButton->SetValue(D == 1 && !midi ? 1 : 0);
        MinValueLabel->SetCaption(D > 1 ? "" : "0");
        MaxValueLabel->SetCaption(D > 1 ? "" : D == 1 && midi ? "127" : "1");
        const tSoftCommandTexts t = DefaultSoftCommandTexts(T, Controller->ID.Parameter);
        SendCommandLabel->SetCaption(t.Send);
        ReceiveCommandLabel->SetCaption(t.Receive.empty() ? t.Send : t.Receive);
        PrevSendCommand = t.Send;
    }
    // Cleared before RefreshTypeButtons, which sets and clears the flag itself.
    FSetting = false;
    RefreshTypeButtons();
}

bool TSoftCommandForm::OKEnabled() const { return OKButton->Enabled(); }

void TSoftCommandForm::CheckOKButton() {
    // OK needs a name, a type, send and receive texts valid for that type, and a range valid for
    // the data kind. StoreCommand reads the button's state as its own test, so a condition added
    // here also guards the store.
    const bool ok = !NameLabel->Caption().empty() && !CommandTypeLabel->Caption().empty() &&
                    SoftCommandValid(SendCommandLabel->Caption(), CurrentProtocolType) &&
                    SoftCommandValid(ReceiveCommandLabel->Caption(), CurrentProtocolType) &&
                    SoftCommandRangeValid(DataKind(), MinValueLabel->Caption(), MaxValueLabel->Caption());
    OKButton->SetEnabled(ok);
}

void TSoftCommandForm::CommandTypeButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (FSetting || !b) return;
    CommandTypeLabel->SetCaption(b->Caption());
    // Set before the fields are filled, since SetControllerFields and CheckOKButton both read it.
    CurrentProtocolType = b->Tag;
    const tSoftCommandRec* c =
        Controller ? SoftCommandList().FindCommand(ControlIDOf(*Controller, ChannelOf(*Controller))) : nullptr;
    // A control with a stored command keeps its texts and changes only the type. One without a
    // command gets the defaults of the new type, which replace what was typed so far.
    if (c && c->Protocols) RefreshTypeButtons();
    else if (Controller) SetControllerFields();
    ShowTypePanel(false);
    CheckOKButton();
}

void TSoftCommandForm::CommandTypeLabelTouch(TObject*) {
    // The buttons are shown and hidden together, so the first one speaks for all.
    ShowTypePanel(!TypeButtons[0]->Visible());
}

void TSoftCommandForm::DataTypeButtonChange(TObject* Sender) {
    if (FSetting) return;
    ShowTypePanel(false);
    // One of the two at most.
    FSetting = true;
    // Turning one on turns the other off, but turning one off leaves both off.
    if (Sender == DataTypeIntButton && DataTypeIntButton->Value()) DataTypeFloatButton->SetValue(0);
    if (Sender == DataTypeFloatButton && DataTypeFloatButton->Value()) DataTypeIntButton->SetValue(0);
    FSetting = false;
    CheckOKButton();
}

void TSoftCommandForm::EditLabelChange(TObject* Sender) {
    if (FSetting) return;
    if (Sender == SendCommandLabel) {
        const std::string receive = ReceiveCommandLabel->Caption();
        // The receive text follows the send text until the user makes it different. With both at
        // "/a", changing send to "/b" changes receive too; a receive text of "/c" is left alone.
        if (receive == PrevSendCommand || receive.empty()) ReceiveCommandLabel->SetCaption(SendCommandLabel->Caption());
        PrevSendCommand = SendCommandLabel->Caption();
    }
    CheckOKButton();
}

void TSoftCommandForm::StoreCommand() {
    // Tested afresh, as the strip calls this without the OK button being pressed. Invalid fields
    // or a missing controller leave the stored command unchanged.
    CheckOKButton();
    if (!OKButton->Enabled() || !Controller) return;
    const int32_t kind = DataKind();
    const uint8_t dataType = kind == 0 ? 0 : kind == 1 ? 1 : 4;
    float lo = 0, hi = 0;
    // Type 4 is stored under this fixed name with a range of 0 to 0; the others take the typed
    // name, cut to 31 characters.
    std::string name = "name";
    if (dataType != 4) {
        lo = ParseFloat(MinValueLabel->Caption());
        hi = ParseFloat(MaxValueLabel->Caption());
        name = NameLabel->Caption().substr(0, 31);
    }
    char* end = nullptr;
    const std::string copies = CopyChannelsLabel->Caption();
    long n = copies.empty() ? 0 : std::strtol(copies.c_str(), &end, 10);
    // An empty, negative or partly numeric count means no copies, so only the control's own
    // channel is written.
    if (copies.empty() || !end || *end != 0 || n < 0) n = 0;
    tConsole* console = Console();
    uint8_t number = ChannelOf(*Controller);
    tChannel* channel = Controller->GetChannel();
    // The count is of further channels: 3 writes the control's own channel and the next three. The
    // loop also ends at the first number for which no channel is found.
    while (n >= 0 && channel) {
        // Made from the caption for every channel and not from the text before it, so a "*" is
        // still there to be replaced by each channel's number.
        const std::string send = SoftCommandTextForChannel(SendCommandLabel->Caption(), CurrentProtocolType, number);
        const std::string receive =
            SoftCommandTextForChannel(ReceiveCommandLabel->Caption(), CurrentProtocolType, number);
        SoftCommandList().UpdateCommand(ControlIDOf(*Controller, number), name,
                                        static_cast<uint8_t>(std::max(CurrentProtocolType, 0)), dataType, send,
                                        receive, lo, hi, lo, DefaultEnabledButton->Value() != 0,
                                        OptionValues().Network);
        // Parameter 255 is the channel's name. The full caption becomes the name of each channel
        // written, copies included.
        if (Controller->ID.Parameter == 255) SetChannelName(*channel, NameLabel->Caption());
        RefreshSoftChannelLabels(*channel);
        --n;
        // Leaves before the next channel is looked up once the last copy is done.
        if (n < 0) break;
        number = static_cast<uint8_t>(number + 1);
        channel = console ? console->FindChannel(ctSoftChannels, number) : nullptr;
    }
    if (NotifyUpdate) NotifyUpdate(this);
}

void TSoftCommandForm::OKButtonChange(TObject*) {
    // Only the press counts; a change back to 0 does nothing.
    if (OKButton->Value() == 0) return;
    StoreCommand();
    // Closing calls the callback a second time after the one in StoreCommand. It closes even when
    // nothing could be stored.
    Close();
}

void TSoftCommandForm::CancelButtonChange(TObject*) {
    if (CancelButton->Value() == 0) return;
    Close();
}

TSoftCommandForm* SoftCommandEditor(int32_t Screen) {
    // Null for a screen outside 0 to 3 or one that has had no editor yet. The editor returned may
    // be hidden, so callers test Visible before they take it as open.
    return Screen >= 0 && Screen < ScreenCount ? Editors()[static_cast<size_t>(Screen)] : nullptr;
}

TSoftCommandForm* ShowSoftCommandEditor(int32_t Screen, tController& Controller,
                                        std::function<void(TSoftCommandForm*)> NotifyUpdate) {
    if (Screen < 0 || Screen >= ScreenCount) return nullptr;
    // A reference to the slot, so that a newly made editor is kept there for later calls.
    TSoftCommandForm*& editor = Editors()[static_cast<size_t>(Screen)];
    if (!editor) editor = CreateForm<TSoftCommandForm>(MainUnit().MainForm);
    // Replaces the controller, fields and callback without storing, so edits that matter must be
    // stored by the caller first. It runs before Show, so the form appears already filled.
    editor->SetController(Screen, &Controller, std::move(NotifyUpdate));
    editor->Show();
    editor->BringToFront();
    return editor;
}

} // namespace zx
