/*
 * Runs the window that lists the cargo racks beside the channel view of the one selected, and lets
 * the rest of the console reach it. A pick in the list, a display command or a type change leads
 * to ShowRackChannelForm, which reuses or replaces the view and then binds labels, tallies and
 * faders to the new channel. Tallies owned by the window are registered in controllers' lists and
 * must leave them before either side is destroyed. HostState holds the open window; FormCreate
 * sets it, and closing or destruction clears it. RegisterCargoRackHost connects the window to the
 * type change code and the command list.
 */
#include "effects/forms/CargoRack.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/CargoRackRecall.h"
#include "effects/forms/CargoRackChannel.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "modules/CargoRackModule.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr uint16_t CargoRackMacroGroup = 203;
constexpr uint8_t HostParSafe = 240, HostParInputRoute = 0, HostParStereoLink = 63, HostParListenDest = 25,
                  HostParName = 255, HostParSingleSolo = 5;
constexpr int32_t HostTitleHeight = 60;
constexpr TColor HostColour = 0x00303030;

struct tCargoRackHostState {
    TCargoRackForm* Form = nullptr;
};
// A function-local static is constructed on first use, so the state is ready no matter which unit
// asks for it first during start-up.
tCargoRackHostState& HostState() {
    static tCargoRackHostState s;
    return s;
}
// The variable exists only so that its initialiser registers the reset, which forgets the window
// pointer.
[[maybe_unused]] const bool CargoRackHostResetRegistered =
    RegisterUnitReset("CargoRackHost", [] { HostState() = tCargoRackHostState{}; });

tChannel* RackChannel(int32_t Number) {
    // A channel ID carries the channel type in the high byte and the rack number, cut to 8 bits,
    // in the low byte. Without a console the result is null, which callers have to expect.
    return Console() ? Console()->FindChannelID(static_cast<uint16_t>(ctCargoRack * 256 + (Number & 0xFF))) : nullptr;
}

// The route is packed into the bits of the controller's float: the upper 16 bits are a channel ID,
// and the two bytes below tell the insert point. It has to be taken apart as bits, not as a
// number.
uint32_t RouteBits(float Value) { return static_cast<uint32_t>(SingleBits(Value)); }

tPXLabel32* HostText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, L, T, W, 18);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(8);
    l->TouchRect = {};
    return l;
}

tPXButton32* HostKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T,
                     uint8_t Parameter, bool Visible) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, T, 78, 24, true);
    b->SetCurveMax(1);
    // Module kind in the second byte, parameter in the lowest; BindTallyButton reads the parameter
    // back from there to find the controller.
    b->MessageHeader = uint32_t{mtCargoRackModule} << 8 | Parameter;
    b->Font().SetSize(7);
    b->Font().SetColor(clWhite);
    b->SetColor(0x00404040);
    b->SetActiveColour(0x0000A0E0);
    b->SetVisible(Visible);
    return b;
}

// A tally of the window: a change of the controller's value or text runs Changed.
class tHostTally : public tDrawnControl {
public:
    // The callbacks capture the window, so each call first checks that the window's alive flag
    // still exists. A value arrives with a null text pointer and a text arrives with value 0, so a
    // callback that cares tells them apart by the pointer.
    tHostTally(std::function<void(float, const std::string*)> Changed, std::weak_ptr<bool> Alive)
        : FChanged(std::move(Changed)), FAlive(std::move(Alive)) {}
    void SetValue(float Value) override {
        if (!FAlive.expired()) FChanged(Value, nullptr);
    }
    void SetCaption(const std::string& Caption) override {
        if (!FAlive.expired()) FChanged(0.0f, &Caption);
    }
    std::string ControlName() const override { return "CargoRackForm"; }

private:
    std::function<void(float, const std::string*)> FChanged;
    std::weak_ptr<bool> FAlive;
};

} // namespace

// Returned by reference because FormCreate registers the address of this pointer with the window.
TCargoRackForm*& CargoRackHostForm() { return HostState().Form; }

TCargoRackForm::TCargoRackForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("CargoRackForm");
    // The window's size follows from the designed size of the channel view, with the list to its
    // left and the title strip above it.
    const int32_t w = RackListWidth + 2 + TCargoRackChannelForm::DesignedClientWidth + 2;
    const int32_t h = HostTitleHeight + TCargoRackChannelForm::DesignedClientHeight + 2;
    SetBounds(Left(), Top(), w, h);
    SetTitle("Cargo Rack");
    SetColor(HostColour);
    TitleBevel = MakeControl<tPXBevel32>(this, "TitleBevel", "", 0, 0, w, HostTitleHeight);
    TitleBevel->SetColor(0x00202020);
    TitleBevel->SetBorderSize(0);
    TitleBevel->TouchRect = {};
    // The strip goes behind, so that the labels and keys placed over the same area stay visible.
    TitleBevel->SendToBack();
    TypeNameLabel = HostText(this, "TypeNameLabel", "", RackListWidth + 6, 34, 170);
    SendChannelCaptionLabel = HostText(this, "SendChannelCaptionLabel", "", RackListWidth + 180, 34, 130);
    SendChannelLabel = HostText(this, "SendChannelLabel", "", RackListWidth + 312, 34, 200);
    // The three keys are 78 wide and placed 82 apart, which leaves gaps of 4 and a margin of 10 at
    // the right edge.
    Solo1Button = HostKey(this, "Solo1Button", "Solo 1", w - 252, 31, HostParListenDest, true);
    Solo2Button = HostKey(this, "Solo2Button", "Solo 2", w - 170, 31, HostParListenDest, true);
    DestructiveButton = HostKey(this, "DestructiveButton", "Destructive", w - 88, 31, HostParListenDest, true);
    // The listen destination is shown here and set on the rack.
    for (tPXButton32* b : {Solo1Button, Solo2Button, DestructiveButton}) {
        b->MessageHeader = 0;
        b->TouchRect = {};
    }
    // These four stay hidden and only mirror controllers of the shown rack; the parameter in each
    // header decides which controller that is.
    SafeTallyButton = HostKey(this, "SafeTallyButton", "", 0, 0, HostParSafe, false);
    InputRouteTallyButton = HostKey(this, "InputRouteTallyButton", "", 0, 0, HostParInputRoute, false);
    StereoLinkTallyButton = HostKey(this, "StereoLinkTallyButton", "", 0, 0, HostParStereoLink, false);
    ListenDestTallyButton = HostKey(this, "ListenDestTallyButton", "", 0, 0, HostParListenDest, false);
    // The listen destination takes the values 0 to 3, one bit for each solo, while HostKey limits
    // a button to 1.
    ListenDestTallyButton->SetCurveMax(3);
    for (tPXButton32* b : TallyButtons()) b->OnValueChange = [this](TObject* S) { TallyButtonValueChange(S); };

    RackList = Make<TButtonListFrame>(this);
    RackList->SetName("RackList");
    RackList->SetParent(this);
    RackList->SetBounds(2, HostTitleHeight + 2, RackListWidth - 4, h - HostTitleHeight - 6);
    RackList->Bevel->SetBounds(0, 0, RackList->Width(), RackList->Height());
    // A controller that goes takes the window's tallies in it along.
    FGoing = SubscribeEverySession(ControllersGoing, [this](tController& C) {
        for (auto it = FTallies.begin(); it != FTallies.end();) {
            if (it->first.second != &C) {
                ++it;
                continue;
            }
            // The controller's list holds a bare pointer to the tally, so it is removed there
            // before erase destroys the object.
            if (C.Tallys) C.Tallys->RemoveObject(it->second.get());
            it = FTallies.erase(it);
        }
    });
}

TCargoRackForm::~TCargoRackForm() {
    // Does nothing after a normal close, which has already emptied the map; it covers a window
    // destroyed without one.
    LeaveAllTallies();
    // The pointer is cleared only while it still names this window, since another one may have
    // been opened in the meantime.
    if (CargoRackHostForm() == this) CargoRackHostForm() = nullptr;
}

void TCargoRackForm::LeaveSendChannelTallies() {
    // Searches by label instead of by controller: once the route has changed, the previous
    // source's name controller can no longer be found through the rack.
    std::erase_if(FTallies, [this](auto& e) {
        if (e.first.first != SendChannelLabel) return false;
        if (e.first.second->Tallys) e.first.second->Tallys->RemoveObject(e.second.get());
        return true;
    });
}

void TCargoRackForm::LeaveAllTallies() {
    for (auto& [key, tally] : FTallies)
        if (key.second->Tallys) key.second->Tallys->RemoveObject(tally.get());
    FTallies.clear();
}

std::array<tPXButton32*, 4> TCargoRackForm::TallyButtons() const {
    return {SafeTallyButton, InputRouteTallyButton, StereoLinkTallyButton, ListenDestTallyButton};
}

void TCargoRackForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    SetVarPointer(&CargoRackHostForm());
    CargoRackHostForm() = this;
    RackList->ClearList();
    if (const tGroup* racks = Console() ? Console()->FindGroup(ctCargoRack) : nullptr)
        for (tChannel* c : *racks) {
            // The row's ID is the channel number, by which RenameRackButton and RackListChange
            // find the rack again. The caption starts empty and is filled in by the binding below.
            RackList->AddToList("", c->ChannelNumber());
            BindListButtonTallies(c->ChannelNumber(), true);
        }
    RackList->SetList(-1, [this](TObject* S) { RackListChange(S); });
    if (const tGroup* racks = Console() ? Console()->FindGroup(ctCargoRack) : nullptr)
        for (tChannel* c : *racks) RenameRackButton(c->ChannelNumber());
}

void TCargoRackForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The bands leave the faders before the view goes.
    if (RackForm && RackForm->FadersAssigned) RackForm->AssignFaders(false);
    // No channel counts as type -1, which differs from the types a view is made for, so the shown
    // view is closed and none takes its place.
    ShowRackChannelForm(nullptr);
    // The window is freed later, perhaps after the session's controllers: it leaves their lists now.
    LeaveAllTallies();
    TTouchForm::FormClose(Sender, Action);
    // Cleared at once, so that a display command arriving before this window is freed creates a
    // new one.
    if (CargoRackHostForm() == this) CargoRackHostForm() = nullptr;
}

tController* TCargoRackForm::RackController(const tChannel* Rack, uint8_t Parameter) const {
    // Accepts a null rack and then returns null, so callers can pass on a failed lookup unchecked.
    return Rack ? Rack->FindController(mtCargoRackModule, 0, Parameter) : nullptr;
}

void TCargoRackForm::JoinTally(const void* Key, tController& Controller, std::unique_ptr<tDrawnControl> Tally) {
    // The subscript creates an empty slot for a new pair of key and controller. If the slot is
    // already filled, the tally passed in is dropped, so joining twice still leaves one entry in
    // the controller's list.
    auto& t = FTallies[{Key, &Controller}];
    if (t) return;
    t = std::move(Tally);
    Controller.Tallys->AddObject(t.get());
}

void TCargoRackForm::LeaveTally(const void* Key, tController& Controller) {
    auto it = FTallies.find({Key, &Controller});
    if (it == FTallies.end()) return;
    // The list lets go of the tally first, because erasing the map entry destroys it.
    if (Controller.Tallys) Controller.Tallys->RemoveObject(it->second.get());
    FTallies.erase(it);
}

void TCargoRackForm::ShowRackChannelForm(tChannel* Channel) {
    if (ChildForm) CloseChildForm();
    tChannel* old = RackForm ? RackForm->Channel : nullptr;
    if (old) {
        // The buttons are unbound while the view still holds the old channel, because
        // BindTallyButton finds the controllers through it.
        for (tPXButton32* b : TallyButtons()) BindTallyButton(b, false);
        if (auto* rack = dynamic_cast<tCargoRackModule*>(old->FindFirstModule(mtCargoRackModule))) rack->ClearBypassMemory();
    }
    const int32_t oldType = old ? old->CargoRackType() : -1;
    const int32_t newType = Channel ? Channel->CargoRackType() : -1;
    int32_t row = -1;
    // Each rack type has its own view class, so the view is replaced only when the type changes;
    // racks of one type share it and just switch the channel.
    if (RackForm && oldType != newType) {
        if (RackForm->FadersAssigned) {
            // The row on the faders is remembered so that the new view can take the same row at
            // the end. It stays -1 when no faders were assigned.
            row = RackForm->AssignedRow;
            RackForm->AssignFaders(false);
        } else {
            TouchTurnerCalls().TouchTurnerRelease(RackForm);
        }
        LeaveSendChannelTallies();
        SendChannelLabel->SetCaption("");
        // The field is emptied before the close, so code that runs during it no longer finds the
        // departing view.
        TCargoRackChannelForm* going = std::exchange(RackForm, nullptr);
        // The view was told to clear RackForm when it closes. That link is cut first, or a late
        // close could wipe the pointer to its successor.
        going->SetVarPointer<TCargoRackChannelForm>(nullptr);
        going->SetChannel(nullptr);
        going->Close();
    }
    // Clearing the view ends here: a remembered fader row is given up as well.
    if (!Channel) return;
    if (!RackForm) {
        // Views exist for types 0 and 1; any other type leaves the window without one.
        if (newType == 0) RackForm = CreateForm<TCargoRackC6ChannelForm>(this);
        else if (newType == 1) RackForm = CreateForm<TCargoRackF6ChannelForm>(this);
        if (!RackForm) return;
        // The view closes itself when its channel goes: the field is cleared then.
        RackForm->SetVarPointer(&RackForm);
        RackForm->SetParent(this);
        RackForm->SetBounds(RackListWidth + 2, TitleBevel->Top() + TitleBevel->Height(), RackForm->Width(),
                            RackForm->Height());
        RackForm->Show();
        RackForm->fOnBandSoloActivated = [this](TObject* S) { BandSoloActivated(S); };
    }
    // The channel is set before the labels and tallies are bound, since both look it up through
    // RackForm.
    RackForm->SetChannel(Channel);
    BindChannelLabels();
    for (tPXButton32* b : TallyButtons()) BindTallyButton(b, true);
    ShowListenDestination();
    if (auto* rack = dynamic_cast<tCargoRackModule*>(Channel->FindFirstModule(mtCargoRackModule))) rack->ClearBypassMemory();
    TypeNameLabel->SetCaption(CargoRackTypeName(static_cast<uint8_t>(newType)));
    // Only a change of view gets here with a row: if row 2 was on the faders of the old view, row
    // 2 of the new one is assigned now.
    if (row >= 0) {
        RackForm->AssignedRow = row;
        RackForm->AssignFaders(true);
    }
}

void TCargoRackForm::SetListSelection() {
    const tChannel* ch = RackForm ? RackForm->Channel : nullptr;
    if (!ch) return;
    const int32_t n = ch->ChannelNumber();
    // A ganged rack is shown together with its partner, the other half of an even and odd pair:
    // for rack 5, 5 & ~1 is 4, so 4 and 5 are both marked.
    RackList->MultiSelect = ch->DataRec.GangMember != 0;
    RackList->MultiSelectSet.reset();
    if (RackList->MultiSelect) {
        const int32_t even = n & ~1;
        RackList->SelectIndex = even;
        for (int32_t k : {even, even + 1})
            if (k >= 0 && k < 256) RackList->MultiSelectSet.set(static_cast<size_t>(k));
    } else {
        RackList->SelectIndex = n;
    }
    RackList->RefreshList();
}

void TCargoRackForm::BindChannelLabels() {
    // The previous source's name must stop writing to the label before another source is looked
    // up.
    LeaveSendChannelTallies();
    const tChannel* rack = RackForm ? RackForm->Channel : nullptr;
    const tController* insert = RackController(rack, HostParInputRoute);
    const uint32_t route = insert ? RouteBits(insert->OutputValue) : 0;
    // A route of 0 means that nothing is connected; otherwise its upper 16 bits are the ID of the
    // source channel.
    tChannel* source = route != 0 && Console() ? Console()->FindChannelID(static_cast<uint16_t>(route >> 16)) : nullptr;
    if (source) {
        if (tModule* first = source->Count() > 0 ? source->Items(0) : nullptr)
            if (tController* name = first->FindController(first->ID.Band, HostParName))
                JoinTally(SendChannelLabel, *name, std::make_unique<tHostTally>([this](float, const std::string* Caption) {
                              // Value changes come without a text and are ignored, so only a new
                              // name reaches the label.
                              if (Caption) SendChannelLabel->SetCaption(*Caption);
                          }, FAlive));
        // The title is written directly too, so the label is right even before the name next
        // changes.
        SendChannelLabel->SetCaption(source->DataRec.Title.str());
        const uint32_t low = route & 0xFF, insertAB = (route >> 8) & 0xFF;
        const uint32_t socket = static_cast<uint32_t>(source->DataRec.InputRoute) >> 16;
        std::string caption = SocketTypeShortName(SocketType(static_cast<uint16_t>(socket))) + " " +
                              std::to_string(source->DataRec.nLogicalChannel) + " ";
        // A low byte of 0 marks the output. Otherwise the byte above it picks the insert: route
        // 0x01020301 has 3 there and reads "ins A", while 0x01021001 has 16 and reads "ins B".
        caption += low != 0 ? (insertAB < 16 ? "ins A" : "ins B") : "out";
        SendChannelCaptionLabel->SetCaption(caption);
    } else {
        SendChannelLabel->SetCaption("");
        SendChannelCaptionLabel->SetCaption("");
    }
    if (RackForm) RackForm->SetStereoMode();
    SetListSelection();
}

void TCargoRackForm::BindListButtonTallies(int32_t Number, bool On) {
    tChannel* rack = RackChannel(Number);
    tController* name = RackController(rack, HostParName);
    if (!name) return;
    // The key is a number dressed as a pointer and is never dereferenced. Adding 1 keeps rack 0
    // apart from null; the safe tally below uses the negative, so rack 7 has the keys 8 and -8.
    const void* key = reinterpret_cast<const void*>(static_cast<intptr_t>(Number + 1));
    for (tController* c : {name, RackController(rack, HostParInputRoute)}) {
        if (!c) continue;
        if (On)
            JoinTally(key, *c, std::make_unique<tHostTally>([this, Number](float, const std::string*) { RenameRackButton(Number); }, FAlive));
        else
            LeaveTally(key, *c);
    }
    if (tController* safe = RackController(rack, HostParSafe)) {
        // The safe tally of the window follows every rack in the list.
        const void* safeKey = reinterpret_cast<const void*>(static_cast<intptr_t>(-(Number + 1)));
        if (On)
            JoinTally(safeKey, *safe, std::make_unique<tHostTally>([this](float Value, const std::string*) {
                          SafeTallyButton->SetValue(Value != 0 ? 1 : 0);
                      }, FAlive));
        else
            LeaveTally(safeKey, *safe);
    }
    if (On) RenameRackButton(Number);
}

void TCargoRackForm::BindTallyButton(tPXButton32* Button, bool On) {
    if (!Button) return;
    const tChannel* rack = RackForm ? RackForm->Channel : nullptr;
    // A rack without this parameter, or a window without a view, yields no controller, and the
    // button is left as it is.
    tController* c = RackController(rack, static_cast<uint8_t>(Button->MessageHeader & 0xFF));
    if (!c) return;
    if (!On) {
        LeaveTally(Button, *c);
        return;
    }
    JoinTally(Button, *c, std::make_unique<tHostTally>([this, Button](float Value, const std::string*) {
                  // A route is a bit pattern: any change of it names the labels again.
                  if (Button == InputRouteTallyButton) {
                      Button->SetValue(Value != 0 ? 1 : 0);
                      // This runs inside the route controller's own tally. BindChannelLabels
                      // removes only tallies keyed by SendChannelLabel, so the one being called
                      // stays alive.
                      BindChannelLabels();
                  } else {
                      Button->SetValue(static_cast<int32_t>(std::nearbyint(Value)));
                  }
              }, FAlive));
    // Anything other than zero shows as at least 1. A route's bits read as a float can be a tiny
    // fraction that rounds to 0, which would otherwise look like no route.
    Button->SetValue(c->OutputValue != 0 ? std::max(1, static_cast<int32_t>(std::nearbyint(c->OutputValue))) : 0);
}

void TCargoRackForm::TallyButtonValueChange(TObject* Sender) {
    // The hidden buttons pass changes on to the visible parts: the listen destination to the three
    // keys, the stereo link to the view. The other two need nothing further here.
    if (Sender == ListenDestTallyButton) ShowListenDestination();
    else if (Sender == StereoLinkTallyButton && RackForm) RackForm->SetStereoMode();
}

void TCargoRackForm::BandSoloActivated(TObject*) {
    if (!SoloPending) return;
    auto singleSolo = [](int32_t k) {
        const tModule* solo = ModuleRefs().SoloModules[static_cast<size_t>(k)];
        const tController* c = solo ? solo->FindController(solo->ID.Band, HostParSingleSolo) : nullptr;
        return c && c->OutputValue != 0;
    };
    // The pending mark is dropped once a solo lit in the title strip belongs to a solo module in
    // single solo mode; until then it stays for the next activation.
    if ((Solo1Button->Value() != 0 && singleSolo(0)) || (Solo2Button->Value() != 0 && singleSolo(1)))
        SoloPending = false;
}

void TCargoRackForm::RenameRackButton(int32_t Number) {
    const tChannel* rack = RackChannel(Number);
    if (!rack) return;
    // Logical channel 3 titled "Drums" and routed to "Vox" reads "3. Drums - Vox"; without a route
    // the last part is missing.
    std::string caption = std::to_string(rack->DataRec.nLogicalChannel) + ". " + rack->DataRec.Title.str();
    const tController* route = RackController(rack, HostParInputRoute);
    const uint32_t bits = route ? RouteBits(route->OutputValue) : 0;
    if (const tChannel* to = bits != 0 && Console() ? Console()->FindChannelID(static_cast<uint16_t>(bits >> 16)) : nullptr)
        caption += " - " + to->DataRec.Title.str();
    RackList->RenameButton(caption, Number);
}

void TCargoRackForm::CloseChildForm() {
    CloseHeldForm(ChildForm);
    // The button that opened the child window goes back to 0 along with it.
    if (ChildFormButton) ChildFormButton->SetValue(0);
}

void TCargoRackForm::ShowListenDestination() {
    const tController* c = RackController(RackForm ? RackForm->Channel : nullptr, HostParListenDest);
    // 0 lights Destructive, 1 Solo 1, 2 Solo 2 and 3 both solos. Without a rack or controller the
    // value counts as 0.
    const auto v = c ? static_cast<int32_t>(std::nearbyint(c->OutputValue)) : 0;
    DestructiveButton->SetValue(v == 0 ? 1 : 0);
    Solo1Button->SetValue((v & 1) != 0 ? 1 : 0);
    Solo2Button->SetValue((v & 2) != 0 ? 1 : 0);
}

void TCargoRackForm::RackListChange(TObject*) {
    const int32_t n = RackList->SelectedID();
    // A negative ID means no selection; then, or when the rack is not found, the present view
    // stays.
    if (tChannel* rack = n >= 0 ? RackChannel(n) : nullptr) ShowRackChannelForm(rack);
}

// ==== The rest of the console's view of the window ====

bool ReleaseCargoRackFaders(int32_t S, const TComponent* Except) {
    TCargoRackForm* host = CargoRackHostForm();
    TCargoRackChannelForm* view = host ? host->RackForm : nullptr;
    // Nothing is released when the faders belong to another S, or when the caller names this view
    // or its window as the exception. The result is true only if faders were really given up.
    if (!view || view->nWS != S || !view->FadersAssigned || Except == view || Except == host) return false;
    view->AssignFaders(false);
    return true;
}

bool CargoRackBandsOnFaders(int32_t S) {
    const TCargoRackForm* host = CargoRackHostForm();
    const TCargoRackChannelForm* view = host ? host->RackForm : nullptr;
    return view && view->nWS == S && view->FadersAssigned;
}

void DisplayCargoRackCommand(uint16_t, int32_t Index, bool Send, int32_t Value) {
    const auto opener = static_cast<uint16_t>(Index);
    // Value is the rack number plus 1, so that 0 can mean close: 3 shows rack 2.
    if (Value > 0) {
        tChannel* rack = RackChannel(Value - 1);
        if (!rack) return;
        TCargoRackForm* form = CargoRackHostForm();
        if (!form) {
            form = CreateForm<TCargoRackForm>(MainUnit().MainForm);
            form->OpenedBy = opener;
        } else if (form->OpenedBy != 0) {
            form->OpenedBy = opener;
        }
        form->Show();
        form->BringToFront();
        form->ShowRackChannelForm(rack);
        // The mirror broadcast depends on Send, so a command run with Send off stays local.
        if (Send) LinkCalls().NetBroadcastMirrorCommand(CargoRackTypeCommandSection, CargoRackDisplaySubID, Index, false, Value);
    } else if (TCargoRackForm* form = CargoRackHostForm(); form && form->OpenedBy == opener) {
        form->Close();
        if (Send) LinkCalls().NetBroadcastMirrorCommand(CargoRackTypeCommandSection, CargoRackDisplaySubID, Index, false, 0);
    }
    ViewsChanged() = true;
}

namespace {

// The rack host calls of the type change, answered by the open window.
class tCargoRackWindowHost : public tCargoRackHost {
public:
    // With no window open, the calls of this class do nothing, or answer with null or -1.
    void BindListButtonTallies(int32_t RackChannel, bool On) override {
        if (TCargoRackForm* f = CargoRackHostForm()) f->BindListButtonTallies(RackChannel, On);
    }
    tChannel* ShownChannel() const override {
        const TCargoRackForm* f = CargoRackHostForm();
        return f && f->RackForm ? f->RackForm->Channel : nullptr;
    }
    int32_t FadersRow() const override {
        const TCargoRackForm* f = CargoRackHostForm();
        // -1 tells the caller that no row is on the faders, and RestoreFaders ignores it when it
        // is handed back.
        return f && f->RackForm && f->RackForm->FadersAssigned ? f->RackForm->AssignedRow : -1;
    }
    void ShowRackChannelForm(tChannel* Channel) override {
        if (TCargoRackForm* f = CargoRackHostForm()) f->ShowRackChannelForm(Channel);
    }
    void RestoreFaders(int32_t Row) override {
        TCargoRackForm* f = CargoRackHostForm();
        if (!f || !f->RackForm || Row < 0 || Row >= CargoRackRows) return;
        // The row is stored first because AssignFaders receives only an on or off flag.
        f->RackForm->AssignedRow = Row;
        f->RackForm->AssignFaders(true);
    }
};

} // namespace

void RegisterCargoRackHost() {
    // Registered by address, so the object has to be static and outlive this call.
    static tCargoRackWindowHost host;
    tUpward<tCargoRackHost>::Register(&host);
    EnsureCommandList();
    tCommandList& commands = CommandList();
    // A repeated registration stops here, leaving the existing command in place.
    if (commands.Find(CargoRackTypeCommandSection, CargoRackDisplaySubID)) return;
    commands.CreateItem(CargoRackTypeCommandSection, CargoRackDisplaySubID, "Display Cargo Rack", CargoRackMacroGroup,
                        [](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool Send) {
                            // The command list passes the value before the send flag, while the
                            // handler takes them the other way round.
                            DisplayCargoRackCommand(Sub, Index, Send, Value);
                        },
                        0, 256);
}

} // namespace zx
