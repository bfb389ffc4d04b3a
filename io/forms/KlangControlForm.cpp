// The KLANG processor panel.
#include "io/forms/KlangControlForm.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "io/AudioIOPanelCalls.h"
#include "links/KPXCards.h"
#include "platform/HostAddress.h"
#include "platform/UnitState.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Drops the pointer without destroying the panel, and puts the globals back to their defaults,
// which also removes an installed ConsoleAddress hook.
void ResetKlangControl() {
    KlangControlForm() = nullptr;
    KlangControlGlobals() = tKlangControlGlobals{};
}
// Registered during static initialisation; the bool exists only to make that call happen.
[[maybe_unused]] const bool KlangControlFormResetRegistered = RegisterUnitReset("KlangControlForm", &ResetKlangControl);

constexpr TColor DarkGreen = RGB(0, 88, 0);

template <class T>
T* KlangControlFormAdd(TKlangControlForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
       const std::string& Caption = "") {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, 24);
    if (!Caption.empty()) c->SetCaption(Caption);
    return c;
}

// The button latches, so its Value stays 1 after a press until code or a second press releases it;
// the handlers rely on this by testing Value. OnChange is assigned last, so none of the set-up
// calls here can reach a handler.
tPXButton32* KlangControlFormAddButton(TKlangControlForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                       const std::string& Caption, TNotifyEvent OnChange) {
    auto* b = KlangControlFormAdd<tPXButton32>(Form, Name, Left, Top, Width, Caption);
    b->SetHeight(32);
    b->SetLatching(true);
    b->SetAlignment(taCenter);
    b->OnChange = std::move(OnChange);
    return b;
}

// Reads four consecutive bytes of the network block with no bounds check, so From may be at most
// 10. The panel uses 1 for the address, 5 for the subnet mask and 9 for the gateway, which covers
// bytes 1 to 12; byte 13 holds the DHCP choice.
std::array<uint8_t, 4> Part(const std::array<uint8_t, 14>& Block, size_t From) {
    return {Block[From], Block[From + 1], Block[From + 2], Block[From + 3]};
}

// The inverse of Part, with the same offsets and the same limit on From.
void Put(std::array<uint8_t, 14>& Block, size_t From, const std::array<uint8_t, 4>& Address) {
    for (size_t i = 0; i < 4; ++i) Block[From + i] = Address[i];
}

// Port 0 counts as not set and shows as an empty caption.
std::string PortText(uint16_t Port) { return Port ? std::to_string(Port) : ""; }

// A hook in the globals takes precedence over the host's own network settings. Both strings are
// filled by whichever source answers.
void ConsoleAddress(std::string& Address, std::string& Mask) {
    const auto& ask = KlangControlGlobals().ConsoleAddress;
    if (ask) ask(Address, Mask);
    else HostNetworkAddress(Address, Mask);
}

} // namespace

// All zeros and all 255s both count as no address and give an empty text, so an unset field shows
// blank instead of 0.0.0.0. DisplayIPAddresses compares these texts, so two unset addresses
// compare equal.
std::string IPAddressToString(const std::array<uint8_t, 4>& a) {
    const bool none = a == std::array<uint8_t, 4>{} || a == std::array<uint8_t, 4>{255, 255, 255, 255};
    if (none) return "";
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

bool ValidIPAddress(const std::string& Text) {
    std::array<uint8_t, 4> a{};
    return ParseIPv4Address(Text, a);
}

std::array<uint8_t, 4> IPAddressToNum(const std::string& Text) {
    std::array<uint8_t, 4> a{};
    return ParseIPv4Address(Text, a) ? a : std::array<uint8_t, 4>{};
}

std::string ExtractOctets(const std::string& Text, int32_t Count) {
    int32_t dots = 0;
    for (size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == '.' && ++dots == Count) return Text.substr(0, i + 1);
    return Text;
}

tKlangControlGlobals& KlangControlGlobals() {
    static tKlangControlGlobals g;
    return g;
}

// Returns a reference to the one pointer to the open panel, so callers assign through it to open
// or forget the panel. Null means that no panel is open.
TKlangControlForm*& KlangControlForm() {
    static TKlangControlForm* form = nullptr;
    return form;
}

// Builds the controls and asks the device for its data. The answers arrive later through the
// handler that FormCreate installs on the card.
TKlangControlForm::TKlangControlForm(TComponent* AOwner, int32_t aRack) : TTouchForm(AOwner), nRack(aRack) {
    SetName("KlangControlForm");
    SetTitle("KLANG Control");
    SetBounds(0, 0, 520, 420);
    KlangControlFormAdd<tPXLabel32>(this, "DeviceNameTitle", 10, 40, 130, "Device Name:");
    DeviceNameLabel = KlangControlFormAdd<tPXLabel32>(this, "DeviceNameLabel", 140, 40, 200);
    DeviceNameLabel->SetEditable(true);
    DeviceNameLabel->OnChange = [this](TObject* S) { DeviceNameLabelChange(S); };
    KlangControlFormAdd<tPXLabel32>(this, "SerialNumberTitle", 10, 68, 130, "Serial Number: ");
    SerialNumberLabel = KlangControlFormAdd<tPXLabel32>(this, "SerialNumberLabel", 140, 68, 200);
    KlangControlFormAdd<tPXLabel32>(this, "VersionTitle", 10, 96, 130, "KOS Version: ");
    VersionLabel = KlangControlFormAdd<tPXLabel32>(this, "VersionLabel", 140, 96, 200);

    // Both choice buttons share this handler, which tells them apart by Sender.
    auto dhcp = [this](TObject* S) { DHCPButtonChange(S); };
    NoDHCPButton = KlangControlFormAddButton(this, "NoDHCPButton", 140, 130, 100, "Fixed IP", dhcp);
    UseDHCPButton = KlangControlFormAddButton(this, "UseDHCPButton", 320, 130, 100, "Dynamic", dhcp);
    const char* const rows[] = {"IP Address:", "Subnet Mask:", "Gateway:"};
    std::array<tPXLabel32*, 3> fixed{}, dynamic{};
    for (int32_t i = 0; i < 3; ++i) {
        // The rows fall at 170, 198 and 226, which ends the last one at 250, above the port row at
        // 262.
        const int32_t top = 170 + i * 28;
        KlangControlFormAdd<tPXLabel32>(this, "AddressTitle" + std::to_string(i + 1), 10, top, 120, rows[i]);
        fixed[static_cast<size_t>(i)] = KlangControlFormAdd<tPXLabel32>(this, "Fixed" + std::to_string(i + 1), 140, top, 170);
        dynamic[static_cast<size_t>(i)] = KlangControlFormAdd<tPXLabel32>(this, "Dynamic" + std::to_string(i + 1), 320, top, 170);
    }
    FixedIPAddressLabel = fixed[0];
    // The loop gave the labels numbered names; they are renamed here to match their fields.
    FixedIPAddressLabel->SetName("FixedIPAddressLabel");
    FixedSubnetMaskLabel = fixed[1];
    FixedSubnetMaskLabel->SetName("FixedSubnetMaskLabel");
    FixedGatewayLabel = fixed[2];
    FixedGatewayLabel->SetName("FixedGatewayLabel");
    // Only the fixed column can be edited; the dynamic one just shows what the device reports.
    for (tPXLabel32* l : fixed) {
        l->SetEditable(true);
        l->OnChange = [this](TObject* S) { IPDataChange(S); };
    }
    DynamicIPAddressLabel = dynamic[0];
    DynamicIPAddressLabel->SetName("DynamicIPAddressLabel");
    DynamicSubnetMaskLabel = dynamic[1];
    DynamicSubnetMaskLabel->SetName("DynamicSubnetMaskLabel");
    DynamicGatewayLabel = dynamic[2];
    DynamicGatewayLabel->SetName("DynamicGatewayLabel");

    KlangControlFormAdd<tPXLabel32>(this, "ControlPortsTitle", 10, 262, 150, "KPX Control Ports");
    KlangControlFormAdd<tPXLabel32>(this, "SendTitle", 160, 262, 50, "send:");
    ExternalOutPortLabel = KlangControlFormAdd<tPXLabel32>(this, "ExternalOutPortLabel", 210, 262, 70);
    KlangControlFormAdd<tPXLabel32>(this, "ReceiveTitle", 290, 262, 70, "receive:");
    ExternalInPortLabel = KlangControlFormAdd<tPXLabel32>(this, "ExternalInPortLabel", 360, 262, 70);

    WriteLogButton = KlangControlFormAddButton(this, "WriteLogButton", 10, 300, 160, "Write Log to USB",
                               [this](TObject* S) { WriteLogButtonChange(S); });
    WriteLogMessageLabel = KlangControlFormAdd<tPXLabel32>(this, "WriteLogMessageLabel", 180, 304, 320);
    ConfirmButton = KlangControlFormAddButton(this, "ConfirmButton", 260, 370, 120, "      apply",
                              [this](TObject* S) { ConfirmButtonChange(S); });
    CancelButton = KlangControlFormAddButton(this, "CancelButton", 390, 370, 120, "      cancel",
                             [this](TObject* S) { CancelButtonChange(S); });
    // Cancel acts on the press itself and has no state to hold, unlike the latching buttons above.
    CancelButton->SetLatching(false);

    // The slot is looked up once, here. For a rack outside 1 to RackCount - 1 it keeps its initial
    // value and nothing is requested.
    if (nRack >= 1 && nRack < RackCount) {
        nKPXSlot = Rack(nRack).PortIndexByte;
        // The device answers these with every item.
        if (tKPXCard* card = Card()) RackSendInitMessages(*card);
    }
}

// The card's handler captures this panel, so it has to be removed before the panel goes, even when
// FormClose did not run. The shared pointer is cleared only if it still names this panel, so that
// a newer one is not forgotten.
TKlangControlForm::~TKlangControlForm() {
    if (tKPXCard* card = Card()) card->OnKlangItem = nullptr;
    if (KlangControlForm() == this) KlangControlForm() = nullptr;
}

// Looks the card up afresh on each call instead of keeping a pointer. The result may be null, and
// a card may still lack its Klang record, so callers test both before they use the data.
tKPXCard* TKlangControlForm::Card() const { return nKPXSlot >= 0 ? KPXCard(nKPXSlot) : nullptr; }

void TKlangControlForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // Centres the panel over its owner: with an owner at 0, 0 of 1280 by 800, the 520 by 420 panel
    // lands at 380, 190. An owner that is not a control leaves the position as it was.
    if (TControl* owner = dynamic_cast<TControl*>(Owner()))
        SetBounds(owner->Left() + (owner->Width() - Width()) / 2, owner->Top() + (owner->Height() - Height()) / 2,
                  Width(), Height());
    if (tKPXCard* card = Card())
        card->OnKlangItem = [this](int32_t Rack, uint8_t Item, int32_t Code) { ReceiveKPXMessage(Rack, Item, Code); };
    // Shows what the card's record already holds, without waiting for the answers to the
    // constructor's request.
    GetValues();
}

void TKlangControlForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    if (tKPXCard* card = Card()) card->OnKlangItem = nullptr;
    if (KlangControlForm() == this) KlangControlForm() = nullptr;
}

// Entry point for what the card reports. Code carries a result only for the log item; the other
// items are a signal to re-read that part of the card's record.
void TKlangControlForm::ReceiveKPXMessage(int32_t Rack, uint8_t Item, int32_t Code) {
    if (Rack != nRack) return;
    if (Item == kiEverything) GetValues();
    else if (Item == kiWriteLog) UpdateWriteLogMessage(Code);
    else ProcessKPXMessage(Item);
}

void TKlangControlForm::GetValues() {
    WriteLogMessageLabel->SetCaption("");
    for (uint8_t item : {kiDeviceName, kiSerialNumber, kiVersion, kiDeviceName, kiDHCPUsage, kiControlPorts})
        ProcessKPXMessage(item);
    // Needed even though the DHCP item does the same: without a record ProcessKPXMessage returns
    // early, and this call is what disables apply.
    SetConfirmEnabled();
}

void TKlangControlForm::ProcessKPXMessage(uint8_t Item) {
    tKPXCard* card = Card();
    const tKlangInfo* info = card ? card->Klang.get() : nullptr;
    if (!info) return;
    switch (Item) {
    case kiDHCPUsage:
        // Overwrites the choice made on the panel with the device's, and the redisplay below
        // replaces any address text not yet applied.
        DHCPUsage = info->Network[13];
        DisplayIPAddresses();
        // Apply follows the addresses now shown.
        SetConfirmEnabled();
        break;
    case kiSerialNumber: SerialNumberLabel->SetCaption(info->SerialNumber); break;
    case kiDeviceName: DeviceNameLabel->SetCaption(info->DeviceName); break;
    case kiVersion:
        // A first number of 0 means that no version is known. Otherwise 5, 1, 2 shows as "5.1.2".
        VersionLabel->SetCaption(info->Version[0] == 0 ? ""
                                                       : std::to_string(info->Version[0]) + "." +
                                                             std::to_string(info->Version[1]) + "." +
                                                             std::to_string(info->Version[2]));
        break;
    case kiControlPorts:
        ExternalOutPortLabel->SetCaption(PortText(info->SendPort));
        ExternalInPortLabel->SetCaption(PortText(info->ReceivePort));
        break;
    default: break;
    }
}

// Sets the two buttons as opposites and shows the fixed fields only for a fixed address; this
// happens even without a record. The captions are then refilled from the record, so switching the
// choice discards typed addresses.
void TKlangControlForm::DisplayIPAddresses() {
    NoDHCPButton->SetValue(Fixed() ? 1 : 0);
    UseDHCPButton->SetValue(Fixed() ? 0 : 1);
    FixedIPAddressLabel->SetVisible(Fixed());
    FixedSubnetMaskLabel->SetVisible(Fixed());
    FixedGatewayLabel->SetVisible(Fixed());
    tKPXCard* card = Card();
    const tKlangInfo* info = card ? card->Klang.get() : nullptr;
    if (!info) return;
    std::string ownAddress, ownMask;
    ConsoleAddress(ownAddress, ownMask);
    const std::string dynamic = IPAddressToString(info->DynamicAddress);
    if (Fixed()) {
        // Also equal when both are unset, as both texts are then empty; the suggestion appears in
        // that case too.
        const std::string fixed = IPAddressToString(Part(info->Network, 1));
        // The device took its dynamic address as its fixed one: suggest the console's network.
        FixedIPAddressLabel->SetCaption(fixed == dynamic ? ExtractOctets(ownAddress, 2) : fixed);
        FixedSubnetMaskLabel->SetCaption(IPAddressToString(Part(info->Network, 5)));
        FixedGatewayLabel->SetCaption(IPAddressToString(Part(info->Network, 9)));
    } else {
        FixedIPAddressLabel->SetCaption(ExtractOctets(ownAddress, 2));
        FixedSubnetMaskLabel->SetCaption(ownMask);
        FixedGatewayLabel->SetCaption("");
    }
    DynamicIPAddressLabel->SetCaption(dynamic);
    DynamicSubnetMaskLabel->SetCaption(IPAddressToString(info->DynamicMask));
    DynamicGatewayLabel->SetCaption(IPAddressToString(info->DynamicGateway));
}

// Apply needs a card with a record. A fixed address also needs a valid address and mask, while the
// gateway may be empty but must be valid if given. Call this after each change to the captions or
// the DHCP choice, since the button's state is not derived elsewhere.
void TKlangControlForm::SetConfirmEnabled() {
    bool enabled = true;
    if (Fixed()) {
        const std::string gateway = FixedGatewayLabel->Caption();
        enabled = ValidIPAddress(FixedIPAddressLabel->Caption()) && ValidIPAddress(FixedSubnetMaskLabel->Caption()) &&
                  (gateway.empty() || ValidIPAddress(gateway));
    }
    tKPXCard* card = Card();
    ConfirmButton->SetEnabled(enabled && card && card->Klang);
}

void TKlangControlForm::DeviceNameLabelChange(TObject*) { SetConfirmEnabled(); }

void TKlangControlForm::IPDataChange(TObject* Sender) {
    // Has to come first, because the test below reads the button state it sets.
    SetConfirmEnabled();
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!label || ConfirmButton->Enabled()) return;
    const std::string text = label->Caption();
    // Warns only about the field just edited. With a valid address typed while the mask is still
    // empty, apply stays disabled but no warning appears. An emptied gateway is accepted.
    const bool checked = label == FixedIPAddressLabel || label == FixedSubnetMaskLabel ||
                         (label == FixedGatewayLabel && !text.empty());
    if (checked && !ValidIPAddress(text)) ShowWarning("Invalid IP Address", 0);
}

void TKlangControlForm::DHCPButtonChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    // The choice shown stays chosen: un-pressing it presses it again.
    if (button->Value() == 0) {
        button->SetValue(1);
        return;
    }
    // The redisplay reads DHCPUsage, so it is stored first. Nothing is sent to the device until
    // apply.
    DHCPUsage = button == UseDHCPButton ? 1 : 0;
    DisplayIPAddresses();
    SetConfirmEnabled();
}

void TKlangControlForm::SetKlangIPAddresses() {
    tKPXCard* card = Card();
    if (!card || !card->Klang) return;
    const tKlangInfo& info = *card->Klang;
    // Starts from a copy of the device's block, so bytes the panel does not edit, such as byte 0,
    // go back unchanged.
    std::array<uint8_t, 14> block = info.Network;
    // With a dynamic address the fixed fields show the console's network, not the device's
    // fixed address: the device keeps the one it has.
    if (Fixed()) {
        Put(block, 1, IPAddressToNum(FixedIPAddressLabel->Caption()));
        Put(block, 5, IPAddressToNum(FixedSubnetMaskLabel->Caption()));
        Put(block, 9, IPAddressToNum(FixedGatewayLabel->Caption()));
    }
    block[13] = DHCPUsage;
    // An unchanged block is not sent, so applying just a new device name leaves the network
    // settings alone.
    if (block != info.Network) RackSendName(*card, 1, block);
}

void TKlangControlForm::ConfirmButtonChange(TObject*) {
    // The button is released from code below, and that change to 0 must not apply the settings a
    // second time.
    if (ConfirmButton->Value() == 0) return;
    tKPXCard* card = Card();
    if (card && card->Klang) {
        SetKlangIPAddresses();
        if (DeviceNameLabel->Caption() != card->Klang->DeviceName) RackSendText(*card, DeviceNameLabel->Caption());
        // Requested after the changes are sent, so that the answers bring the panel back in line
        // with what the device holds.
        RackSendInitMessages(*card);
    }
    ConfirmButton->SetValue(0);
    // Stays disabled until an edit or an item from the device runs SetConfirmEnabled again.
    ConfirmButton->SetEnabled(false);
}

// An open panel closes whatever the rack and value are, so zeros will do; the last argument passes
// the closing on to the network.
void TKlangControlForm::CancelButtonChange(TObject*) { KlangControlToggle(0, 0, true); }

void TKlangControlForm::WriteLogButtonChange(TObject*) {
    // UpdateWriteLogMessage releases the button when the device answers; that change to 0 must not
    // send another request.
    if (WriteLogButton->Value() == 0) return;
    if (tKPXCard* card = Card()) {
        const uint8_t m[] = {'d', 0};
        RackSendMessage(*card, m);
    }
    WriteLogMessageLabel->SetCaption("please wait");
    WriteLogMessageLabel->Font().SetColor(DarkGreen);
}

// Code 0 is success, shown in green; 1 to 3 pick a failure text, shown in purple. The range test
// keeps the index inside the table, so another code leaves the caption as it is.
void TKlangControlForm::UpdateWriteLogMessage(int32_t Code) {
    WriteLogButton->SetValue(0);
    static const char* const texts[] = {"Log written to USB drive", "Log not written: USB drive not found",
                                        "Log not written: no space on USB drive", "Log not written: unknown failure"};
    if (Code >= 0 && Code <= 3) WriteLogMessageLabel->SetCaption(texts[Code]);
    WriteLogMessageLabel->Font().SetColor(Code == 0 ? DarkGreen : clPurple);
}

// Any call while a panel is open closes it, even with a nonzero Value or another rack. Otherwise a
// nonzero Value opens one for nRack, provided that the audio I/O panel exists. Local is true when
// the change should also be broadcast; a command that arrives without that flag is carried out
// here and goes no further.
void KlangControlToggle(int32_t nRack, int32_t Value, bool Local) {
    if (TKlangControlForm* open = KlangControlForm()) {
        // Cleared before Close, so code that runs during the closing already finds no open panel.
        KlangControlForm() = nullptr;
        open->Close();
    } else {
        // Value itself is changed, so the broadcast below also carries 0 when the panel could not
        // open here.
        if (!AudioIOFormCalls().PanelExists()) Value = 0;
        if (Value != 0) {
            auto* f = CreateForm<TKlangControlForm>(Application().MainForm(), nRack);
            KlangControlForm() = f;
            f->Show();
        }
    }
    if (Local) LinkCalls().NetBroadcastCommand(KlangControlCommandSection, KlangControlPanelSubID, nRack, Value);
    ViewsChanged() = true;
}

// Can be called repeatedly: an existing command is kept, not created twice. The command's Index
// carries the rack and its Value the open state, the same pair that KlangControlToggle broadcasts.
void RegisterKlangControlForm() {
    tCommandList& L = CommandList();
    if (!L.Find(KlangControlCommandSection, KlangControlPanelSubID))
        L.CreateItem(KlangControlCommandSection, KlangControlPanelSubID, "KLANG Control panel", 0,
                     [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                         KlangControlToggle(Index, Value, ToNetwork);
                     },
                     0, 1);
}

} // namespace zx
