/*
 * Runs the settings window for the link to transform.engine: its address, network adapter, audio
 * rack and snapshot synchronisation. Edits stay in the controls and the pending name fields until
 * Apply writes address and adapter to the options and sends the rack as a console command;
 * re-synchronising acts at once, without Apply. One shared pointer tells the status listener and
 * outside calls whether a form is open; it is set in FormCreate and cleared on close, destruction
 * or unit reset. The synchronisation lines are redrawn from the link state rather than stored
 * here. Outside code reaches the window through the calls object and hook, which
 * RegisterFourierSettingsCalls has to install first.
 */
#include "external/forms/FourierSettings.h"

#include <cctype>
#include <memory>

#include "external/FourierRackCommand.h"
#include "external/NetAdapters.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "external/TransformData.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals.h"
#include "io/AudioIOPanelCalls.h"
#include "platform/Graphics.h"
#include "platform/HostAddress.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "platform/widgets/StdCtrls.h"
#include "settings/Options.h"
#include "ui/DateTime.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Drops only the pointer; the form object itself is not freed here.
void ResetFourierSettingsForm() { FourierSettingsForm() = nullptr; }
// The initialiser does the registration during static initialisation. The constant's value is not
// read, hence the attribute.
[[maybe_unused]] const bool FourierSettingsFormResetRegistered =
    RegisterUnitReset("FourierSettingsForm", &ResetFourierSettingsForm);

// The Audio I/O screen's command.
constexpr uint16_t AudioIOSection = 2000;
// The row height is also the distance from a value label's top to the list that opens beneath it.
constexpr int32_t FourierLabelLeft = 20, FourierValueLeft = 260, FourierRowHeight = 24;
// The first status line moves down this far when it is the only one.
constexpr int32_t SingleLineDrop = 9;
// The title bar height is applied to the close button and both title labels, and centres the mark
// beside the title.
constexpr int32_t FourierTitleHeight = 30, CloseGlyphTop = 6;

// The status listener and the network status redraw: the open form only.
void SyncStateOfOpenForm() {
    // The pointer is looked up on each call, so a notification that arrives after the form has
    // closed does nothing.
    if (TFourierSettingsForm* f = FourierSettingsForm()) f->ShowSyncState();
}

// Lets other code read the setting and report a rack change without knowing whether the form
// exists.
class tFourierSettingsFormCalls : public tFourierSettingsCalls {
public:
    bool FourierEnabledSetting() override { return OptionValues().FourierEnabled; }
    // Updates two independent views of the rack: this form if it is open, and the Audio I/O port
    // lists if their panel exists. Either may be absent.
    void AudioRackChanged(int32_t Key) override {
        if (TFourierSettingsForm* f = FourierSettingsForm()) f->ShowAudioRack(Key);
        tAudioIOFormCalls& audio = AudioIOFormCalls();
        if (audio.PanelExists()) audio.RefreshPortLists();
    }
};

tPXLabel32* SettingsLabel(TForm* Form, const char* Name, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width) {
    return MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, FourierRowHeight);
}

// The change handlers act on a non-zero value, or hide their list at zero, so a change event
// caused by this reset cannot repeat a button's action.
void ReleaseFourierButton(tPXButton32* Button) { Button->SetValue(0); }

// The integration's mark: a blue disc with a white bar (the maker's own picture is not ours).
TGlyphStrip TransformMarkGlyph() {
    // Starts fully transparent so that the title bar shows through around the disc's corners.
    auto g = std::make_shared<TBitmap32>(20, 20);
    g->Clear(clTransparent32);
    g->DrawMode = dmBlend;
    TCanvas& c = g->Canvas();
    // The colour's bytes run blue, green, red: E0 is the blue part, which gives the blue disc.
    c.Brush.Color = 0xE09030;
    c.Brush.Style = bsSolid;
    c.Pen.Color = 0xE09030;
    c.Ellipse({0, 0, 20, 20});
    // The bar is 10 by 2 pixels, centred in the 20-pixel square with 5 pixels left and right and 9
    // above and below.
    g->FillRect({5, 9, 15, 11}, clWhite32);
    return g;
}

} // namespace

// Returns a reference, so callers can assign the pointer as well as read it. It is null while no
// form is open.
TFourierSettingsForm*& FourierSettingsForm() {
    static TFourierSettingsForm* form = nullptr;
    return form;
}

// Builds the controls with empty values; FormCreate fills them in afterwards. The handlers capture
// this, and both lists start hidden until their arrow button is pressed.
TFourierSettingsForm::TFourierSettingsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("FourierSettingsForm");
    SetTitle("Transform Settings");
    SetBounds(0, 0, DesignWidth, DesignHeight);
    DontRescale = true;

    IPAddressTitle = SettingsLabel(this, "IPAddressTitle", "transform.engine IP address", FourierLabelLeft, 50, 230);
    TransformIPAddressEdit = MakeControl<tPXEdit32>(this, "TransformIPAddressEdit", "", FourierValueLeft, 50, 200, FourierRowHeight);
    // Return only checks the typed address. Nothing is stored until Apply.
    TransformIPAddressEdit->OnKeyDown = [this](TObject* S, uint16_t& Key, TShiftState) {
        if (Key == VK_RETURN) TransformIPAddressEditChange(S);
    };

    NetworkAdapterTitle = SettingsLabel(this, "NetworkAdapterTitle", "transform.engine network adapter", FourierLabelLeft, 92, 230);
    TransformNetworkAdapterNameLabel = SettingsLabel(this, "TransformNetworkAdapterNameLabel", "", FourierValueLeft, 92, 160);
    TransformNetworkButton = MakeButton(this, "TransformNetworkButton", "", 424, 86, 44, 36, true);
    TransformNetworkButton->OnChange = [this](TObject* S) { TransformNetworkButtonChange(S); };
    TransformNetworkFrame = Make<TButtonListFrame>(this);
    TransformNetworkFrame->SetName("TransformNetworkFrame");
    TransformNetworkFrame->SetParent(this);
    TransformNetworkFrame->SetVisible(false);

    ConsoleIPTitle = SettingsLabel(this, "ConsoleIPTitle", "Console IP address", FourierLabelLeft, 140, 230);
    IPValue = SettingsLabel(this, "IPValue", "", FourierValueLeft, 140, 200);
    SubnetTitle = SettingsLabel(this, "SubnetTitle", "Subnet mask", FourierLabelLeft, 170, 230);
    SubnetValue = SettingsLabel(this, "SubnetValue", "", FourierValueLeft, 170, 200);

    AudioInterfaceTitle = SettingsLabel(this, "AudioInterfaceTitle", "Define transform audio interface", FourierLabelLeft, 222, 230);
    TransformAudioInterfaceName = SettingsLabel(this, "TransformAudioInterfaceName", "", FourierValueLeft, 222, 160);
    AudioInterfaceButton = MakeButton(this, "AudioInterfaceButton", "", 424, 216, 44, 36, true);
    AudioInterfaceButton->OnChange = [this](TObject* S) { AudioInterfaceButtonChange(S); };
    AudioInterfaceFrame = Make<TButtonListFrame>(this);
    AudioInterfaceFrame->SetName("AudioInterfaceFrame");
    AudioInterfaceFrame->SetParent(this);
    AudioInterfaceFrame->SetVisible(false);
    FourierAudioIOButton = MakeButton(this, "FourierAudioIOButton", "Open_Audio I/O", FourierValueLeft, 262, 120, 40, false);
    FourierAudioIOButton->OnChange = [this](TObject* S) { FourierAudioIOButtonChange(S); };
    FourierAudioIOButton->OnRelease = [this](TObject* S) { FourierAudioIOButtonRelease(S); };

    RestartLabel = SettingsLabel(this, "RestartLabel", "Requires restart before IP related changes are applied", FourierLabelLeft, 318,
                         452);

    ResyncButton = MakeButton(this, "ResyncButton", "Re-synchronise_Snapshots", FourierLabelLeft, 356, 140, 44, false);
    ResyncButton->OnRelease = [this](TObject* S) { ResyncButtonRelease(S); };
    SyncStatusLabel1 = MakeControl<tPXLabel32>(this, "SyncStatusLabel1", "", 170, 358, 310, 20);
    SyncStatusLabel2 = MakeControl<tPXLabel32>(this, "SyncStatusLabel2", "", 170, 380, 310, 20);

    FourierSettingsApplyButton = MakeButton(this, "FourierSettingsApplyButton", "Apply", 260, 440, 100, 44, false);
    FourierSettingsApplyButton->OnChange = [this](TObject* S) { FourierSettingsApplyButtonChange(S); };
    FourierSettingsApplyButton->OnRelease = [this](TObject* S) { FourierSettingsApplyButtonRelease(S); };
    FourierSettingsCancelButton = MakeButton(this, "FourierSettingsCancelButton", "Cancel", 372, 440, 100, 44, false);
    FourierSettingsCancelButton->OnChange = [this](TObject* S) { FourierSettingsCancelButtonChange(S); };
    FourierSettingsCancelButton->OnRelease = [this](TObject*) { ReleaseFourierButton(FourierSettingsCancelButton); };
    if (CloseButton) CloseButton->OnChange = [this](TObject*) { Close(); };

    // This button is never shown or touched: it holds the arrow picture that both list buttons
    // below take their glyphs from, so it has to be set up before the loop.
    Sv8DownArrowButton = MakeButton(this, "Sv8DownArrowButton", "", 0, 0, 16, 9, false);
    Sv8DownArrowButton->SetNumGlyphs(1);
    Sv8DownArrowButton->SetGlyphs(ArrowHeadGlyph(false));
    Sv8DownArrowButton->SetVisible(false);
    Sv8DownArrowButton->TouchRect = {};
    for (tPXButton32* b : {TransformNetworkButton, AudioInterfaceButton}) {
        b->SetNumGlyphs(1);
        b->SetGlyphs(Sv8DownArrowButton->Glyphs());
        b->CentreGlyphs(false, true);
        b->SetGlyphLeft(5);
    }
    TitleBitmap = MakeControl<tPXLabel32>(this, "TitleBitmap", "", 0, 5, 20, 20);
    TitleBitmap->SetColor(clNone);
    TitleBitmap->SetBorderSize(0);
    TitleBitmap->SetNumGlyphs(1);
    TitleBitmap->SetGlyphs(TransformMarkGlyph());
    // An empty touch rectangle, as the mark is decoration only.
    TitleBitmap->TouchRect = {};
}

int32_t TFourierSettingsForm::GetTextWidth(const std::string& Text, const TFont& Font) const {
    return TextWidthOf(Font, Text);
}

// Puts the mark 20 pixels after the end of the centred title text. With a label at 0, 400 wide,
// and text 120 wide, the text ends at 260 and the mark starts at (400 + 120) / 2 + 20 = 280. It
// depends on the label's final bounds and caption, so it has to run after either changes.
void TFourierSettingsForm::AdjustTitlebarBitmapPosition() {
    if (!TitleLabel1 || !TitleBitmap) return;
    const int32_t text = GetTextWidth(TitleLabel1->Caption(), TitleLabel1->Font());
    TitleBitmap->SetBounds(TitleLabel1->Left() + (TitleLabel1->Width() + text) / 2 + 20,
                           (FourierTitleHeight - TitleBitmap->Height()) / 2, TitleBitmap->Width(), TitleBitmap->Height());
    TitleBitmap->BringToFront();
}

TFourierSettingsForm::~TFourierSettingsForm() {
    // The comparison keeps a form that is being destroyed from clearing the pointer to another one
    // that has been registered since.
    if (FourierSettingsForm() == this) FourierSettingsForm() = nullptr;
}

// Loads the form from the options, the rack list and the link state. The order matters: title
// labels are sized before the mark is placed by them, and the first status line's top is saved
// before the status display can move it.
void TFourierSettingsForm::FormCreate(TObject* Sender) {
    FourierSettingsForm() = this;
    TTouchForm::FormCreate(Sender);
    // Its designed size and a 30-pixel title bar, centred in its parent.
    SetBounds(Left(), Top(), DesignWidth, DesignHeight);
    if (Separator_Bevel) Separator_Bevel->SetVisible(false);
    if (CloseButton) {
        CloseButton->SetBounds(CloseButton->Left(), 0, CloseButton->Width(), FourierTitleHeight);
        CloseButton->SetGlyphTop(CloseGlyphTop);
    }
    // The labels leave room for the close button plus 4 pixels: a client width of 500 and a button
    // 40 wide give labels 456 wide.
    for (tPXLabel32* t : {TitleLabel1, TitleLabel2})
        if (t) t->SetBounds(t->Left(), 0, ClientWidth() - (CloseButton ? CloseButton->Width() : 0) - 4, FourierTitleHeight);
    AdjustTitlebarBitmapPosition();
    if (TWinControl* parent = Parent())
        SetBounds((parent->ClientWidth() - Width()) / 2, (parent->ClientHeight() - Height()) / 2, Width(), Height());
    std::string address, mask;
    // When the host address cannot be read, both value labels keep their empty captions.
    if (HostNetworkAddress(address, mask)) {
        IPValue->SetCaption(address);
        SubnetValue->SetCaption(mask);
    }
    const tOptionValues& v = OptionValues();
    TransformIPAddressEdit->SetText(v.FourierIPAddress);
    TransformNetworkFrame->SetVisible(false);
    newFourierNetworkAdapter = v.FourierNetworkAdapter;
    TransformNetworkAdapterNameLabel->SetCaption(newFourierNetworkAdapter);

    newFourierAudioInterface.clear();
    // -1 stands for no rack. Otherwise the first rack in the list is shown as the current one, its
    // name cut to 255 characters.
    CurrentFourierAudioRack = -1;
    const tTransformRackList& racks = TransformData().Racks;
    if (racks.Count() > 0) {
        CurrentFourierAudioRack = racks.Items(0);
        newFourierAudioInterface = FourierRackNameOfKey(CurrentFourierAudioRack).substr(0, 255);
    }
    TransformAudioInterfaceName->SetCaption(newFourierAudioInterface);
    ReleaseFourierButton(TransformNetworkButton);
    ReleaseFourierButton(AudioInterfaceButton);

    // The undisturbed position, 358 as built. ShowSyncState returns the line to it for two-line
    // messages.
    syncMessageTop = SyncStatusLabel1->Top();
    FourierAddStatusListener(&SyncStateOfOpenForm);
    ShowSyncState();
    FillNetworkList();
    RefreshAudioList();
    // Set a second time because FillNetworkList picks a default adapter when the stored name is
    // empty.
    TransformNetworkAdapterNameLabel->SetCaption(newFourierNetworkAdapter);
    BringToFront();
}

void TFourierSettingsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TTouchForm::FormClose(Sender, Action);
    // Cleared on closing and not only on destruction, so listeners stop reaching the form at once
    // and the next opening creates a new one.
    if (FourierSettingsForm() == this) FourierSettingsForm() = nullptr;
}

// Redraws both status lines and the re-sync button from the link state. The button is disabled
// first and enabled again in just two cases: the snapshots differ, or the link is connected, free
// of errors and has snapshot control on.
void TFourierSettingsForm::ShowSyncState() {
    ResyncButton->SetEnabled(false);
    const tFourierLinkState& s = FourierLink();
    // The error flag decides before the kind is looked at, so a kind left over from an earlier
    // error has no effect while the flag is 0.
    if (s.SyncError == 0) return DisplaySyncedState();
    SyncStatusLabel1->SetTop(syncMessageTop);
    SyncStatusLabel2->SetVisible(true);
    fSecondLineShown = true;
    switch (s.SyncErrorKind) {
    case fsSessionNotSaved:
        SyncStatusLabel1->SetCaption("Console session has not been saved. Save console session");
        SyncStatusLabel2->SetCaption("and re-load to synchronise transform.engine.");
        break;
    case fsShowFileDiffers:
        SyncStatusLabel1->SetCaption("transform.engine showfile does not match. Re-load console");
        SyncStatusLabel2->SetCaption("session to synchronise.");
        break;
    case fsSnapshotsDiffer:
        SyncStatusLabel1->SetCaption("transform.engine snapshots do not match. Press the re-sync");
        SyncStatusLabel2->SetCaption("button to re-synchronise transform.engine snapshots.");
        ResyncButton->SetEnabled(true);
        break;
    // A kind without a text of its own keeps the captions already there, but they still turn to
    // the error colour.
    default: break;
    }
    SyncStatusLabel1->Font().SetColor(SyncErrorColour);
    SyncStatusLabel2->Font().SetColor(SyncErrorColour);
    SyncStatusLabel1->Invalidate();
    SyncStatusLabel2->Invalidate();
}

// Shows a single line and moves it down to fill the gap left by the second. After an error the
// line is at 358 and goes to 367.
void TFourierSettingsForm::DisplaySyncedState() {
    SyncStatusLabel2->Font().SetColor(SyncGoodColour);
    // The move is made only on the change from two lines to one. Without this test each further
    // redraw would push the line down another 9 pixels.
    const bool wasVisible = SyncStatusLabel2->Visible() && fSecondLineShown;
    SyncStatusLabel2->SetVisible(false);
    fSecondLineShown = false;
    if (FourierConnectedByte() != 0) {
        SyncStatusLabel1->Font().SetColor(SyncGoodColour);
        if (FourierLink().SessionSnapshotControl) {
            ResyncButton->SetEnabled(true);
            SyncStatusLabel1->SetCaption("Snapshots in sync");
        } else {
            SyncStatusLabel1->SetCaption("Session and Snapshots control is not enabled");
        }
    } else {
        SyncStatusLabel1->Font().SetColor(SyncErrorColour);
        SyncStatusLabel1->SetCaption("Not connected to transform.engine");
    }
    SyncStatusLabel2->SetCaption("");
    if (wasVisible) SyncStatusLabel1->SetTop(SyncStatusLabel1->Top() + SingleLineDrop);
    SyncStatusLabel1->Invalidate();
}

// Lists adapters by description, while the friendly name serves only as the filter: on a console
// just those called "external" in any letter case, off line all of them.
void TFourierSettingsForm::FillNetworkList() {
    TButtonListFrame& list = *TransformNetworkFrame;
    list.ClearList();
    const tNetAdaptersList adapters;
    const bool everyAdapter = Globals().OffLineMode;
    std::string first;
    for (int32_t i = 0; i < adapters.Count(); ++i) {
        std::string friendly = adapters.FriendlyName(i);
        for (char& c : friendly) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!everyAdapter && friendly != "external") continue;
        const std::string caption = adapters.Adapter(i).Description;
        // Remembers the first adapter that passed the filter. With adapters named "Internal" and
        // "External" on a console, that is the second one's description.
        if (first.empty()) first = caption;
        list.AddToList(caption, i);
    }
    // Only an empty choice gets a default; a stored name is kept even if no listed adapter has it.
    if (newFourierNetworkAdapter.empty()) newFourierNetworkAdapter = !first.empty() ? first : adapters.Adapter(0).Description;
    list.OptimiseHeight(1, 10);
}

void TFourierSettingsForm::RefreshAudioList() {
    TButtonListFrame& list = *AudioInterfaceFrame;
    list.ClearList();
    for (const auto& [name, rack] : FourierAudioRacks()) list.AddToList(name, rack);
    list.OptimiseHeight(1, 6);
    list.RefreshList();
    list.RefreshScroller();
}

// Takes over a rack changed elsewhere. The list is rebuilt first, and the new rack replaces a
// choice made here that has not been applied yet.
void TFourierSettingsForm::ShowAudioRack(int32_t Key) {
    RefreshAudioList();
    CurrentFourierAudioRack = Key;
    newFourierAudioInterface = FourierRackNameOfKey(Key).substr(0, 255);
    TransformAudioInterfaceName->SetCaption(newFourierAudioInterface);
}

// The button's value opens and closes the list. It is placed on each opening, directly under the
// name label: 92 + 24 = 116 from the top. The current name is handed over together with the
// handler for a choice.
void TFourierSettingsForm::TransformNetworkButtonChange(TObject*) {
    TButtonListFrame& list = *TransformNetworkFrame;
    const bool down = TransformNetworkButton->Value() != 0;
    if (down) {
        list.SetBounds(TransformNetworkAdapterNameLabel->Left(), TransformNetworkAdapterNameLabel->Top() + FourierRowHeight,
                       list.Width(), list.Height());
        list.SetList(newFourierNetworkAdapter, [this](TObject* S) { AdapterChosen(S); });
        list.BringToFront();
    }
    list.SetVisible(down);
}

void TFourierSettingsForm::AdapterChosen(TObject*) {
    TButtonListFrame& list = *TransformNetworkFrame;
    const int32_t i = list.SelectIndex;
    // An index outside the list leaves the earlier choice as it was; the list closes and the
    // button is released either way.
    if (i >= 0 && i < static_cast<int32_t>(list.SelectList.size())) {
        newFourierNetworkAdapter = list.SelectList[static_cast<size_t>(i)].Text;
        TransformNetworkAdapterNameLabel->SetCaption(newFourierNetworkAdapter);
    }
    list.SetVisible(false);
    ReleaseFourierButton(TransformNetworkButton);
}

void TFourierSettingsForm::AudioInterfaceButtonChange(TObject*) {
    TButtonListFrame& list = *AudioInterfaceFrame;
    const bool down = AudioInterfaceButton->Value() != 0;
    if (down) {
        list.SetBounds(TransformAudioInterfaceName->Left(), TransformAudioInterfaceName->Top() + FourierRowHeight, list.Width(),
                       list.Height());
        list.SetList(newFourierAudioInterface, [this](TObject* S) { AudioInterfaceChosen(S); });
        list.BringToFront();
    }
    list.SetVisible(down);
}

// Changes only the pending name. The rack's key is looked up from it when Apply is pressed.
void TFourierSettingsForm::AudioInterfaceChosen(TObject*) {
    TButtonListFrame& list = *AudioInterfaceFrame;
    const int32_t i = list.SelectIndex;
    if (i >= 0 && i < static_cast<int32_t>(list.SelectList.size())) {
        newFourierAudioInterface = list.SelectList[static_cast<size_t>(i)].Text.substr(0, 255);
        TransformAudioInterfaceName->SetCaption(newFourierAudioInterface);
    }
    list.SetVisible(false);
    ReleaseFourierButton(AudioInterfaceButton);
}

void TFourierSettingsForm::FourierAudioIOButtonChange(TObject*) {
    if (FourierAudioIOButton->Value() != 0) CommandList().Execute(AudioIOSection, 0, 1, 1, true);
}

void TFourierSettingsForm::FourierAudioIOButtonRelease(TObject*) { ReleaseFourierButton(FourierAudioIOButton); }

// A rejected address is reported as typed, then the edit goes back to the address the link holds,
// which need not be the one in the options.
bool TFourierSettingsForm::ValidateAddress() {
    const std::string text = TransformIPAddressEdit->Text();
    if (ValidFourierIPAddress(text)) return true;
    ShowInformation("Invalid transform engine IP Address : " + text, 0);
    TransformIPAddressEdit->SetText(FourierLink().EngineIPAddress);
    return false;
}

void TFourierSettingsForm::TransformIPAddressEditChange(TObject*) { ValidateAddress(); }

// Stores on the press; the value 0 of the release is ignored. After a rejected address the edit
// already holds the link's address again, so that is what gets stored.
void TFourierSettingsForm::FourierSettingsApplyButtonChange(TObject*) {
    if (FourierSettingsApplyButton->Value() == 0) return;
    ValidateAddress();
    tOptionValues& v = OptionValues();
    v.FourierIPAddress = TransformIPAddressEdit->Text().substr(0, 255);
    v.FourierNetworkAdapter = newFourierNetworkAdapter;
    // The rack goes through the command list instead of the options. A name that matches no rack
    // gives -1, and no command is sent.
    const int32_t key = FourierRackKeyOfName(newFourierAudioInterface);
    if (key != -1) CommandList().Execute(FourierSettingsSection, FourierAudioInterfaceSubID, 1, key, true);
}

// Closing waits for the release, so the form is still there to receive it after the press has
// stored the values.
void TFourierSettingsForm::FourierSettingsApplyButtonRelease(TObject*) {
    ReleaseFourierButton(FourierSettingsApplyButton);
    Close();
}

void TFourierSettingsForm::FourierSettingsCancelButtonChange(TObject*) {
    if (FourierSettingsCancelButton->Value() != 0) Close();
}

// The error flag is cleared and the show marked as loaded before the snapshots are synchronised;
// the kind is reset afterwards. The display is redrawn last, so it reads the state these steps
// leave behind.
void TFourierSettingsForm::ResyncButtonRelease(TObject*) {
    if (!ResyncButton->Enabled()) return;
    ReleaseFourierButton(ResyncButton);
    tFourierLinkState& s = FourierLink();
    s.SyncError = 0;
    s.ShowLoaded = 1;
    FourierSyncSnapshots(0);
    s.SyncErrorKind = fsNone;
    UpdateTransformEngineSnapshotControl();
    // Posted rather than called, so the handling runs later from the main thread's queue and not
    // inside this button's event.
    MainThreadQueue().PostMessage(FourierShowChangedMessage, 0, 0);
    ShowSyncState();
}

// Reuses the open form or creates one, owned by the main form when no owner is given. The local is
// a reference to the shared pointer, so assigning it here is seen by each user of the accessor.
TFourierSettingsForm* ShowFourierSettingsForm(TComponent* Owner) {
    TFourierSettingsForm*& form = FourierSettingsForm();
    if (!form) {
        form = CreateForm<TFourierSettingsForm>(Owner ? Owner : Application().MainForm());
        form->SetVarPointer(&form);
    }
    form->Show();
    form->BringToFront();
    return form;
}

void RegisterFourierSettingsCalls() {
    // Static, because the registry keeps a pointer to this object after the function returns.
    static tFourierSettingsFormCalls calls;
    tUpward<tFourierSettingsCalls>::Register(&calls);
    FourierWindowHooks().SettingsSyncState = &SyncStateOfOpenForm;
}

} // namespace zx
