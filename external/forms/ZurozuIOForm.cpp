/*
 * Lets the user pair input sockets with the RF channels of a receiver, and keeps the pairing in
 * two controllers of the socket's channel. The form follows the socket given to SetSocketChannel:
 * it reads the stored pairing back into the receiver list and the RF buttons, and a button change
 * writes a new one through PairSocket, rippled over the following sockets if asked. FSetting marks
 * values set by code, so that handlers ignore them. FormCreate must have made the RF buttons
 * before a socket is set. Other units reach the form through the registered calls, which do
 * nothing on it while no panel exists.
 */
#include "external/forms/ZurozuIOForm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "external/ZurozuCommands.h"
#include "external/ZurozuReceivers.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "io/AudioIOPanelCalls.h"
#include "io/ZurozuIOCalls.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "surfaces/forms/PanelCommands.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/KeyPad.h"

namespace zx {

namespace {

// Red goes into the lowest byte, as TColor expects: (248, 126, 32) becomes 0x207EF8.
constexpr TColor ZurozuRgb(uint8_t R, uint8_t G, uint8_t B) { return TColor(R) | (TColor(G) << 8) | (TColor(B) << 16); }

// Both ends belong to the range of channel groups that count as sockets here.
constexpr uint8_t ZurozuFirstSocketType = 27, ZurozuLastSocketType = 76;
// The first parameter holds a flag, 1 for a paired socket; the second holds the receiver ID and RF
// channel packed into one value.
constexpr uint8_t ZurozuTypeParameter = 200, ZurozuIDParameter = 201;

// The designed places.
constexpr int32_t ZurozuFormWidth = 500, ZurozuMargin = 8;
constexpr int32_t ZurozuRFLeft = 16, ZurozuRFTop = 176, ZurozuRFWidth = 150, ZurozuRFHeight = 24;

// The solid dark drop-down glyph: a white triangle pointing down on black.
TGlyphStrip SolidDarkDownGlyph(int32_t W, int32_t H) {
    auto g = std::make_shared<TBitmap32>(W, H);
    g->Clear(Color32(0x10, 0x10, 0x10));
    // For a 40 by 28 button half is 7: the first line runs from x 13 to 27 at y 11, and each
    // further line loses a pixel at both ends until a point is left at y 18.
    const int32_t half = std::min(W, H) / 4, cx = W / 2, top = H / 2 - half / 2;
    for (int32_t row = 0; row <= half; ++row)
        g->HorzLine(cx - (half - row), top + row, cx + (half - row), Color32(0xE0, 0xE0, 0xE0));
    return g;
}

// Returns a reference, so the same function reads and sets the one pointer to the open panel. It
// does not own the form.
TZurozuIOForm*& ZurozuPanel() {
    static TZurozuIOForm* f = nullptr;
    return f;
}
// The variable exists for its initialiser, which registers the reset at program start. The reset
// forgets the pointer and does not delete the form.
[[maybe_unused]] const bool ZurozuPanelResetRegistered =
    RegisterUnitReset("ZurozuIOForm", [] { ZurozuPanel() = nullptr; });

// A null channel is simply no socket, so SetSocketChannel can be given null to clear the form.
bool IsZurozuInputSocket(const tChannel* Channel) {
    if (!Channel) return false;
    const uint8_t t = Channel->ChannelGroup();
    return t >= ZurozuFirstSocketType && t <= ZurozuLastSocketType;
}

// The result can be null, for one when there is no channel; callers test it before use.
tController* ZurozuPairingController(const tChannel* Channel, uint8_t Parameter) {
    return Channel ? Channel->FindController(mtInputSocket, 0, Parameter) : nullptr;
}

} // namespace

TZurozuIOForm* ZurozuIOForm() { return ZurozuPanel(); }

// ==== The pairing controllers ====

void PairSocket(tChannel* Channel, int32_t ZurozuID, int32_t rf) {
    // Writes one pairing. Without the flag controller nothing is written at all.
    tController* type = ZurozuPairingController(Channel, ZurozuTypeParameter);
    if (!type) return;
    // The flag is derived from the two numbers, so passing 0 and 0 is how a socket is unpaired.
    type->SetFromSurfaceNow(false, ZurozuID != 0 || rf != 0 ? 1.0f : 0.0f);
    // The ID takes the high 16 bits and the RF channel the low 16: ID 3 with RF 5 gives 196613, or
    // 0x00030005. The controller value carries this bit pattern, not the number, so it must be
    // read back with SingleBits and not by rounding.
    if (tController* id = ZurozuPairingController(Channel, ZurozuIDParameter))
        id->SetFromSurfaceNow(false, BitsSingle(ZurozuID * 65536 + rf));
}

// Unpairs the paired sockets of the console, whichever receiver they belong to. It leaves the form
// alone, so the caller has to release the pressed RF button itself.
void ClearAllZurozuSockets() {
    tConsole* console = Console();
    if (!console) return;
    for (int32_t t = ZurozuFirstSocketType; t <= ZurozuLastSocketType; ++t) {
        tGroup* g = console->FindGroup(static_cast<uint8_t>(t));
        if (!g) continue;
        for (tChannel* ch : *g) {
            tController* type = ZurozuPairingController(ch, ZurozuTypeParameter);
            tController* id = ZurozuPairingController(ch, ZurozuIDParameter);
            // Sockets whose flag is not 1 are passed over and receive no input.
            if (!type || !id || std::lround(type->OutputValue) != 1) continue;
            type->NonSurfaceInput(0, 0.0f);
            // 0.0f has no bit set, so it is also the packed form of ID 0 and RF 0.
            id->NonSurfaceInput(0, 0.0f);
        }
    }
}

// ==== The panel ====

TZurozuIOForm::TZurozuIOForm(TComponent* AOwner) : TTouchForm(AOwner) {
    // Makes the fixed controls. Those placed at y 0 in the lower part get their real position in
    // FormCreate, once the height of the RF button block is known.
    SetName("ZurozuIOForm");
    SetTitle("Zurozu Microphones");
    const auto label = [this](const char* Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W,
                              int32_t H = 20) { return MakeControl<tPXLabel32>(this, Name, Caption, X, Y, W, H); };
    const auto bevel = [this](const char* Name, int32_t X, int32_t Y, int32_t W, int32_t H) {
        auto* b = MakeControl<tPXBevel32>(this, Name, "", X, Y, W, H);
        b->TouchRect = TRect{};
        return b;
    };
    HelpLabel = label("HelpLabel", "", 16, 34, ZurozuFormWidth - 32);
    SoundDevicesLogo = bevel("SoundDevicesLogo", ZurozuFormWidth - 150, 4, 90, 24);
    SoundDevicesLogoDark = bevel("SoundDevicesLogoDark", ZurozuFormWidth - 150, 4, 90, 24);
    SoundDevicesLogoDark->SetVisible(false);
    SoundDevicesLogoSv8 = label("SoundDevicesLogoSv8", "SOUND DEVICES", ZurozuFormWidth - 160, 6, 110);

    // Socket assignment and its ripple.
    MainInputRoutePanel = bevel("MainInputRoutePanel", ZurozuMargin, 60, ZurozuFormWidth - 2 * ZurozuMargin, 56);
    MainInputRouteBevel = bevel("MainInputRouteBevel", ZurozuMargin, 60, ZurozuFormWidth - 2 * ZurozuMargin, 56);
    MainInputRouteLabel = label("MainInputRouteLabel", "Socket Assignment", 16, 64, 150);
    RippleBevel = bevel("RippleBevel", 12, 84, ZurozuFormWidth - 24, 30);
    RippleChannelsLabel = label("RippleChannelsLabel", "ripple sockets", 16, 88, 90);
    RippleOffButton = MakeButton(this, "RippleOffButton", "off", 110, 86, 34, 26, true);
    // For the ripple buttons HelpContext is the total number of sockets assigned, the chosen one
    // included, so "off" is 1.
    RippleOffButton->HelpContext = 1;
    RippleOffButton->OnChange = [this](TObject* S) { RippleButtonChange(S); };
    int32_t x = 148;
    for (const int32_t n : {2, 3, 4, 6, 8, 16, 32}) {
        tPXButton32* b = MakeButton(this, FormatText("Ripple%dButton", n), std::to_string(n), x, 86, 30, 26, true);
        b->HelpContext = n;
        b->OnChange = [this](TObject* S) { RippleButtonChange(S); };
        RippleButtons.push_back(b);
        x += 34;
    }
    RippleCountLabel = label("RippleCountLabel", "1", x + 6, 88, 36, 22);
    RippleCountLabel->SetEditable(true);
    RippleCountLabel->SetNumeric(true);
    RippleCountLabel->SetAlignment(taCenter);
    RippleCountLabel->OnChange = [this](TObject* S) { RippleCountLabelChange(S); };
    RippleCountLabel->OnRelease = [this](TObject* S) { RippleCountLabelRelease(S); };
    NumKeyboardButton = MakeButton(this, "NumKeyboardButton", "123", x + 46, 88, 36, 22, true);
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };

    // The receiver and its RF channels.
    MainPanel = bevel("MainPanel", ZurozuMargin, 124, ZurozuFormWidth - 2 * ZurozuMargin, 100);
    MainBevel = bevel("MainBevel", ZurozuMargin, 124, ZurozuFormWidth - 2 * ZurozuMargin, 100);
    ZurozuIDDescriptionLabel = label("ZurozuIDDescriptionLabel", "Zurozu ID:", 16, 136, 80);
    ZurozuIDLabel = label("ZurozuIDLabel", "", 100, 136, 60);
    ZurozuIDButton = MakeButton(this, "ZurozuIDButton", "", 164, 132, 40, 28, true);
    ZurozuIDButton->OnChange = [this](TObject* S) { ZurozuIDButtonChange(S); };
    ZurozuIDButton->SetGlyphShared(false);
    // Drawn at the button's actual size, so this has to follow its creation.
    ZurozuIDButton->SetGlyphs(SolidDarkDownGlyph(ZurozuIDButton->Width(), ZurozuIDButton->Height()));
    ZurozuIDButton->SetNumGlyphs(1);
    RFButton = MakeButton(this, "RFButton", "RF", ZurozuRFLeft, ZurozuRFTop, ZurozuRFWidth, ZurozuRFHeight, true);
    // This button is the template for the RF buttons that FormCreate clones, and stays hidden
    // itself.
    RFButton->SetVisible(false);
    RefreshNamesButton = MakeButton(this, "RefreshNamesButton", "Refresh Names", 0, ZurozuRFTop, 100, 28, true);
    RefreshNamesButton->OnChange = [this](TObject* S) { RefreshNamesButtonChange(S); };

    // The integration's own switches.
    IntegrationPanel = bevel("IntegrationPanel", ZurozuMargin, 0, ZurozuFormWidth - 2 * ZurozuMargin, 52);
    IntegrationBevel1 = bevel("IntegrationBevel1", ZurozuMargin, 0, ZurozuFormWidth / 2 - ZurozuMargin, 52);
    IntegrationBevel2 = bevel("IntegrationBevel2", ZurozuFormWidth / 2, 0, ZurozuFormWidth / 2 - ZurozuMargin, 52);
    IntegrationOptionsDescription = label("IntegrationOptionsDescription", "Integration Options", 16, 0, 140);
    ClearAllSocketsButton =
        MakeButton(this, "ClearAllSocketsButton", "Clear All_Socket Assignments", 170, 0, 140, 40, true);
    ClearAllSocketsButton->OnChange = [this](TObject* S) { ClearAllSocketsButtonChange(S); };
    EnableZurozuIntegrationButton =
        MakeButton(this, "EnableZurozuIntegrationButton", "Enable Zurozu_Integration", 320, 0, 150, 40, true);
    EnableZurozuIntegrationButton->OnChange = [this](TObject* S) { EnableZurozuIntegrationButtonChange(S); };
    // The underscore in these two captions marks the line break.
    for (tPXButton32* b : {ClearAllSocketsButton, EnableZurozuIntegrationButton}) b->CRchar = '_';

    ZurozuIDDropdown = Make<TButtonListFrame>(this);
    ZurozuIDDropdown->SetName("ZurozuIDDropdown");
    ZurozuIDDropdown->SetParent(this);
    ZurozuIDDropdown->SetBounds(100, 162, 140, 200);
    ZurozuIDDropdown->Bevel->SetBounds(0, 0, 140, 200);
    SetBounds(0, 0, ZurozuFormWidth, 400);
    // Replaces the handler of the inherited close button, so that closing goes through the panel
    // command.
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { ZurozuCloseButtonChange(S); };
    ZurozuPanel() = this;
}

TZurozuIOForm::~TZurozuIOForm() {
    // FormClose may have cleared the pointer already, and a new panel may have taken its place;
    // the test keeps this destructor from clearing that one.
    if (ZurozuPanel() == this) ZurozuPanel() = nullptr;
}

// Finishes the form in a fixed order: styles, receiver list, RF buttons, the layout that depends
// on them, and then the socket and receiver shown.
void TZurozuIOForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    if (TitleLabel1) TitleLabel1->Font().SetColor(clBlack);
    SoundDevicesLogo->SetVisible(false);
    SoundDevicesLogoSv8->SetVisible(true);
    for (tPXButton32* b : {ClearAllSocketsButton, EnableZurozuIntegrationButton}) {
        b->Font().SetSize(8);
        b->Font().SetStyle(b->Font().Style() | fsBold);
    }
    NumKeyboardButton->SetColor(clGray);
    NumKeyboardButton->SetTop(RippleCountLabel->Top() + (RippleCountLabel->Height() - NumKeyboardButton->Height()) / 2);
    MainInputRouteBevel->SetColor(ZurozuRgb(30, 30, 30));
    RippleBevel->SetColor(ZurozuRgb(40, 40, 40));
    MainBevel->SetColor(ZurozuRgb(40, 40, 40));
    IntegrationBevel1->SetColor(RippleBevel->Color());
    IntegrationBevel2->SetColor(MainBevel->Color());

    // -1 means that no RF button is pressed.
    SelectedButton = -1;
    // No further sockets, which is shown to the user as a count of 1.
    SetRippleCount(0);
    ZurozuIDDropdown->ClearList();
    for (int32_t id = 1; id <= 10; ++id) ZurozuIDDropdown->AddToList("Zurozu ID " + std::to_string(id), id);
    ZurozuIDDropdown->SetList(-1, [this](TObject* S) { ZurozuIDDropdownSelectionChanged(S); });
    ZurozuIDDropdown->OptimiseHeight(10, 10);

    // Two columns of sixteen, each caption on one line.
    for (int32_t i = 0; i < ZurozuRFButtonCount; ++i) {
        auto* b = Make<tPXButton32>(this);
        CloneButton32(*RFButton, *b);
        b->SetName("RFButton" + std::to_string(i));
        b->SetParent(this);
        // Button 20 falls in column 1, row 4; with the designed sizes that is x 16 + 180 = 196 and
        // y 176 + 4 * 27 = 284.
        const int32_t column = i / 16, row = i % 16;
        b->SetBounds(RFButton->Left() + column * (RFButton->Width() + 30),
                     RFButton->Top() + row * (RFButton->Height() + 3), RFButton->Width(), RFButton->Height());
        // RF channels count from 1 while RFButtons is indexed from 0. Handlers take the channel
        // from HelpContext.
        b->HelpContext = i + 1;
        // The caption will contain a channel name from the receiver, and a break character in it
        // must not split the line.
        b->CRchar = NoLineBreak;
        b->SetActiveColour(ZurozuRgb(248, 126, 32));
        b->SetVisible(true);
        b->OnChange = [this](TObject* S) { RFButtonChange(S); };
        // Stored before the name is set, because UpdateChannelName finds the button through this
        // array and returns if the entry is null.
        RFButtons[size_t(i)] = b;
        UpdateChannelName(i + 1, "");
    }
    const tPXButton32* last = RFButtons.back();
    RefreshNamesButton->SetLeft(last->Left() + last->Width() + 30);
    // The panels below are stacked from the last RF button. With the designed sizes it ends at
    // 605, so the main panel ends at 613 and the integration panel starts at 621.
    const int32_t mainBottom = last->Top() + last->Height() + 8;
    for (tPXBevel32* b : {MainPanel, MainBevel}) b->SetHeight(mainBottom - b->Top());
    const int32_t integrationTop = mainBottom + 8;
    for (tPXBevel32* b : {IntegrationPanel, IntegrationBevel1, IntegrationBevel2}) b->SetTop(integrationTop);
    IntegrationOptionsDescription->SetTop(integrationTop + 16);
    for (tPXButton32* b : {ClearAllSocketsButton, EnableZurozuIntegrationButton}) b->SetTop(integrationTop + 6);
    SetHeight(integrationTop + IntegrationPanel->Height() + 8);
    // The RF buttons were created after the list and would otherwise cover it when it opens.
    ZurozuIDDropdown->BringToFront();

    tAudioIOFormCalls& audio = AudioIOFormCalls();
    // Without an Audio IO panel there is no assigned socket, and null puts the form in its
    // disabled state with a help text.
    SetSocketChannel(audio.PanelExists() ? audio.AssignedSocketChannel() : nullptr);
    SelectZurozuID(1);
    ZurozuIDDropdown->SetVisible(false);
    if (audio.PanelExists()) audio.SetZurozuButton(true);
    Show();
    // Without the guard, showing the stored option would run the button's handler and execute the
    // enable command.
    FSetting = true;
    EnableZurozuIntegrationButton->SetValue(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled ? 1 : 0);
    FSetting = false;
}

void TZurozuIOForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (AudioIOFormCalls().PanelExists()) AudioIOFormCalls().SetZurozuButton(false);
    // The member is cleared before Close runs, so nothing called from there finds a form that is
    // going away.
    if (ClearAllConfirmForm) std::exchange(ClearAllConfirmForm, nullptr)->Close();
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
    // Cleared here and not left to the destructor, so the panel counts as closed as soon as it is
    // closing.
    if (ZurozuPanel() == this) ZurozuPanel() = nullptr;
}

// The list may have no selection, reported as a negative ID; that becomes 0, the value for no
// receiver.
int32_t TZurozuIOForm::SelectedZurozuID() const { return std::max(0, ZurozuIDDropdown->SelectedID()); }

// Lets a latching button act as a momentary one. The guard keeps the release from running the
// button's handler again.
void TZurozuIOForm::Release(tPXButton32* Button) {
    FSetting = true;
    Button->SetValue(0);
    FSetting = false;
}

void TZurozuIOForm::UpdateChannelName(int32_t rfChannel, const std::string& Name) {
    // Names can arrive for a channel the form has no button for; they are dropped.
    if (rfChannel < 1 || rfChannel > ZurozuRFButtonCount) return;
    tPXButton32* b = RFButtons[size_t(rfChannel - 1)];
    if (!b) return;
    // RF 5 without a name reads "RF 5", with the name Vocal "RF 5 - Vocal".
    b->SetCaption(Name.empty() ? FormatText("RF %d", rfChannel) : FormatText("RF %d - %s", rfChannel, Name.c_str()));
}

void TZurozuIOForm::UpdateChannelNames() {
    // Without a registry or a matching receiver the names are empty, so the captions fall back to
    // the bare channel numbers and names of the former receiver do not linger.
    const tZurozuReceiver* r = ZurozuReceivers() ? FindReceiver(static_cast<uint16_t>(SelectedZurozuID())) : nullptr;
    for (int32_t rf = 1; rf <= ZurozuRFButtonCount; ++rf)
        UpdateChannelName(rf, r ? r->GetChannelName(static_cast<uint16_t>(rf)) : std::string());
}

// Changes what the form shows and which receiver the next RF button press will use. No socket is
// paired here. ID 0 leaves the label empty.
void TZurozuIOForm::SelectZurozuID(int32_t ID) {
    ZurozuIDDropdown->SetList(ID, [this](TObject* S) { ZurozuIDDropdownSelectionChanged(S); });
    ZurozuIDLabel->SetCaption(ID != 0 ? FormatText("ID %d", ID) : "");
    UpdateChannelNames();
}

// Makes the latching RF buttons behave as one group, with -1 for none pressed. It affects the
// display and leaves the stored pairing alone.
void TZurozuIOForm::SelectRFButton(int32_t Index) {
    if (Index == SelectedButton) return;
    FSetting = true;
    if (SelectedButton >= 0 && SelectedButton < ZurozuRFButtonCount) RFButtons[size_t(SelectedButton)]->SetValue(0);
    // An index outside the buttons presses none but is still remembered, which is why the old
    // index is tested as well.
    if (Index >= 0 && Index < ZurozuRFButtonCount) RFButtons[size_t(Index)]->SetValue(1);
    FSetting = false;
    SelectedButton = Index;
}

// Dropping the socket channel is what stops RFButtonChange from pairing; disabling the buttons
// shows it to the user.
void TZurozuIOForm::Disable(const std::string& Help) {
    ZurozuIDButton->SetEnabled(false);
    // The entries are used without a null test, so FormCreate must have filled the array first.
    for (tPXButton32* b : RFButtons) b->SetEnabled(false);
    ZurozuIDDropdown->SetVisible(false);
    fSocketChannel = nullptr;
    SelectRFButton(-1);
    HelpLabel->SetCaption(Help);
}

void TZurozuIOForm::SetSocketChannel(tChannel* Channel) {
    // Tested before the socket, so the user is told to enable the integration first and then to
    // choose a socket.
    if (!ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled)
        return Disable("Enable zurozu integration using button at the bottom to get started");
    if (!IsZurozuInputSocket(Channel)) return Disable("Select an input socket in Audio IO to configure integration");
    fSocketChannel = Channel;
    for (tPXButton32* b : RFButtons) b->SetEnabled(true);
    ZurozuIDButton->SetEnabled(true);
    const std::string title = Channel->DataRec.Title.str();
    HelpLabel->SetCaption(FormatText("Assign socket %s to RF channel or ripple route", title.c_str()));
    const tController* type = ZurozuPairingController(Channel, ZurozuTypeParameter);
    const tController* id = ZurozuPairingController(Channel, ZurozuIDParameter);
    // A socket that is not paired shows no RF button, and the receiver selected in the list stays
    // as it was.
    if (!type || std::lround(type->OutputValue) != 1 || !id) return SelectRFButton(-1);
    // Undoes the packing of PairSocket: 0x00030005 selects receiver 3 and the button at index 4.
    const uint32_t pattern = static_cast<uint32_t>(SingleBits(id->OutputValue));
    // With no receiver ID in the high half the list keeps its present selection.
    if (pattern > 0xFFFF) SelectZurozuID(static_cast<int32_t>(pattern >> 16));
    // An RF channel of 0 becomes -1, so no button is pressed.
    SelectRFButton(static_cast<int32_t>(pattern & 0xFFFF) - 1);
}

void TZurozuIOForm::UpdateZurozuEnabled() {
    FSetting = true;
    EnableZurozuIntegrationButton->SetValue(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled ? 1 : 0);
    FSetting = false;
    // Setting the socket again also enables or disables the controls; null while inactive leads to
    // Disable.
    SetSocketChannel(ZurozuIntegrationActive() ? AudioIOFormCalls().AssignedSocketChannel() : nullptr);
}

// Pressing an RF button pairs the current socket, and releasing it unpairs the socket by writing 0
// and 0. The ripple then does the same for the sockets that follow in the group.
void TZurozuIOForm::RFButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (FSetting || !b || !fSocketChannel) return;
    int32_t rf = b->HelpContext;
    const bool down = b->Value() != 0;
    int32_t zurozuID = down ? SelectedZurozuID() : 0;
    int32_t channel = down ? rf : 0;
    PairSocket(fSocketChannel, zurozuID, channel);
    SelectRFButton(down ? rf - 1 : -1);
    if (RippleCount <= 0) return;
    tGroup* g = fSocketChannel->Group();
    if (!g) return;
    const int index = g->IndexOf(fSocketChannel);
    // Ends at the end of the group, after RippleCount sockets, or once RF 32 has been given out.
    // RF 31 with three further sockets pairs the next one with 32 and leaves the other two
    // untouched.
    for (int i = index + 1, n = 0; i < g->Count() && n < RippleCount && channel < ZurozuRFButtonCount; ++i, ++n) {
        // When pairing, the channel rises by one per socket: RF 5 with a RippleCount of 3 gives
        // the next three 6, 7 and 8. When unpairing it stays 0, so they are cleared.
        if (zurozuID != 0 || channel != 0) ++channel;
        PairSocket(g->Items(i), zurozuID, channel);
    }
}

// n counts the sockets after the chosen one, 0 to 31, while the label and the buttons show n + 1.
void TZurozuIOForm::SetRippleCount(int32_t n) {
    n = std::clamp(n, 0, 31);
    FSetting = true;
    RippleOffButton->SetValue(n == 0 ? 1 : 0);
    // A count without a button of its own, such as 5, leaves these buttons unpressed, and just the
    // label shows it.
    for (tPXButton32* b : RippleButtons) b->SetValue(b->HelpContext == n + 1 ? 1 : 0);
    FSetting = false;
    RippleCountLabel->SetCaption(std::to_string(n + 1));
    RippleCountLabel->Font().SetColor(n > 0 ? ZurozuRgb(190, 180, 154) : ZurozuRgb(142, 134, 125));
    RippleCount = n;
}

void TZurozuIOForm::RippleButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (FSetting || !b) return;
    // Button 8 gives 7 further sockets; releasing a pressed button turns the ripple off.
    SetRippleCount(b->Value() != 0 ? b->HelpContext - 1 : 0);
}

void TZurozuIOForm::RippleCountLabelChange(TObject*) {
    if (FSetting) return;
    // Text that is no number counts as 0.
    const std::string text = RippleCountLabel->Caption();
    int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be a number, so "12a" counts as 0, as does a number too large for 64
    // bits.
    if (error != std::errc() || end != text.data() + text.size()) n = 0;
    // Limited before the narrowing cast. 16 gives 15 further sockets, 0 gives -1, which
    // SetRippleCount raises to 0, and 5000 ends at its maximum of 31.
    SetRippleCount(static_cast<int32_t>(std::clamp<int64_t>(n, 0, 1000) - 1));
}

void TZurozuIOForm::RippleCountLabelRelease(TObject*) {
    if (!RippleCountLabel->Enabled() || !RippleCountLabel->Editable()) return;
    // An editor that is already open is kept, with the text typed so far.
    if (!RippleCountLabel->Editor) RippleCountLabel->Edit();
    if (RippleCountLabel->Editor && KeyPadGlobals().KeyPadMode != 0) {
        KeyPadSetEnterButton(NumKeyboardButton);
        // Pressing the button by code must not run NumKeyboardButtonChange, which would leave the
        // editor just opened and start another.
        FSetting = true;
        NumKeyboardButton->SetValue(1);
        FSetting = false;
    }
}

void TZurozuIOForm::NumKeyboardButtonChange(TObject*) {
    if (FSetting) return;
    // An open editor is left first in either case: a release ends there, and a press then opens a
    // fresh one.
    if (RippleCountLabel->Editor) RippleCountLabel->EditorExit(RippleCountLabel->Editor);
    if (NumKeyboardButton->Value() == 0) return;
    RippleCountLabel->Edit();
    KeyPadSetEnterButton(NumKeyboardButton);
}

// The list is open for as long as this button is down; picking an entry releases it again.
void TZurozuIOForm::ZurozuIDButtonChange(TObject*) {
    if (FSetting) return;
    ZurozuIDDropdown->SetVisible(ZurozuIDButton->Value() != 0);
    if (ZurozuIDDropdown->Visible()) ZurozuIDDropdown->BringToFront();
}

void TZurozuIOForm::ZurozuIDDropdownSelectionChanged(TObject*) {
    ZurozuIDDropdown->SetVisible(false);
    Release(ZurozuIDButton);
    SelectZurozuID(ZurozuIDDropdown->SelectedID());
    // The pressed RF button belonged to the former receiver. The socket keeps its stored pairing
    // until an RF button is used.
    SelectRFButton(-1);
}

void TZurozuIOForm::RefreshNamesButtonChange(TObject*) {
    if (FSetting || RefreshNamesButton->Value() == 0) return;
    // Released at once, so the next press is again a change to down.
    Release(RefreshNamesButton);
    if (!ZurozuReceivers()) return;
    // Nothing is shown from here; captions change when UpdateChannelName is called.
    if (tZurozuReceiver* r = FindReceiver(static_cast<uint16_t>(SelectedZurozuID()))) r->GetChannelNames();
}

void TZurozuIOForm::EnableZurozuIntegrationButtonChange(TObject*) {
    if (FSetting) return;
    // The option itself is not changed here. UpdateZurozuEnabled later sets the button from the
    // stored option.
    CommandList().Execute(ZurozuCommandSection, zcEnableIntegration, 0, EnableZurozuIntegrationButton->Value(), true);
}

void TZurozuIOForm::ClearAllSocketsButtonChange(TObject*) {
    if (FSetting) return;
    // A further press while the question is open withdraws it: the question closes, the button is
    // released and no socket is cleared.
    if (ClearAllConfirmForm) {
        std::exchange(ClearAllConfirmForm, nullptr)->Close();
        return Release(ClearAllSocketsButton);
    }
    if (ClearAllSocketsButton->Value() == 0) return;
    const tPXBevel32* p = IntegrationPanel;
    // The question is placed over the integration panel, which holds the button that raised it.
    const TRect at{p->Left(), p->Top(), p->Left() + p->Width(), p->Top() + p->Height()};
    ClearAllConfirmForm = ShowConfirmForm(this, at, "This will clear all sockets paired to an Zurozu device, continue?",
                                          nullptr, [this](tConfirmForm* F, bool Yes) { ClearAllConfirm(F, Yes); });
}

void TZurozuIOForm::ClearAllConfirm(tConfirmForm*, bool Confirmed) {
    // Forgotten first, so that neither FormClose nor the button tries to close this question a
    // second time.
    ClearAllConfirmForm = nullptr;
    if (Confirmed) {
        ClearAllZurozuSockets();
        // The current socket may have been among those cleared, so no RF button may stay pressed.
        SelectRFButton(-1);
    }
    Release(ClearAllSocketsButton);
}

void TZurozuIOForm::ZurozuCloseButtonChange(TObject*) {
    BringToFront();
    // Value 0 closes the panel, and the last argument passes the command on to the network.
    ZurozuPanelCommand(0, 0, true);
}

// ==== The command and the calls ====

void ZurozuPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // Both the close button and the command list item come through here, so opening and closing
    // follow one path.
    RunPanelCommand<TZurozuIOForm>(ZurozuPanel(), ZurozuPanelSection, 0, Index, Value, ToNetwork);
}

namespace {

// One object serves two interfaces, and looks the panel up on each call since it may have closed
// in between.
class tZurozuPanelImpl : public tZurozuPanelCalls, public tZurozuIOCalls {
public:
    bool ZurozuPanelOpen() override { return ZurozuPanel() != nullptr; }
    void UpdateZurozuEnabled() override {
        if (ZurozuPanel()) ZurozuPanel()->UpdateZurozuEnabled();
    }
    void UpdateChannelName(int32_t rfChannel, const std::string& Name) override {
        if (ZurozuPanel()) ZurozuPanel()->UpdateChannelName(rfChannel, Name);
    }
    // Asks for the receiver registry, which does not depend on the panel being open.
    bool ZurozuRegistryExists() override { return ZurozuReceivers() != nullptr; }
    void SetZurozuSocketChannel(tChannel* Channel) override {
        if (ZurozuPanel()) ZurozuPanel()->SetSocketChannel(Channel);
    }
};

} // namespace

void RegisterZurozuPanel() {
    // Static, because the registered pointers must stay valid after this function returns.
    static tZurozuPanelImpl calls;
    tUpward<tZurozuPanelCalls>::Register(&calls);
    tUpward<tZurozuIOCalls>::Register(&calls);
    EnsureCommandList();
    // A repeated call finds the item and does not create it twice.
    if (CommandList().Find(ZurozuPanelSection, 0)) return;
    CommandList().CreateHiddenItem(ZurozuPanelSection, 0, "Zurozu Microphones panel", 202,
                                   [](tCommandList*, uint16_t, int32_t I, int32_t V, bool N) {
                                       ZurozuPanelCommand(I, V, N);
                                   }, 0, 1);
}

} // namespace zx
