/*
 * Lets an operator choose the primary and backup audio sync source, switch between them and see
 * the rate measured on each input. The touch handlers send changes through the command list
 * instead of writing the console options themselves, and GetValues redraws the panel from those
 * options and the measured rates. GetValues also runs whenever AudioSyncChanged fires, from
 * construction until the form closes. FSettingValues is up during that redraw, so that filling a
 * control is not taken for a touch. One shared pointer holds the open form, and the panel command
 * creates, shows and closes it through that pointer.
 */
#include "settings/forms/AudioSyncForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/ViewsChanged.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/AudioSync.h"
#include "settings/Options.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// The screen the panel is centred on.
constexpr int32_t SyncScreenWidth = 1536, SyncScreenHeight = 2048;
// The lock's section for the sync settings.
constexpr int32_t AudioSyncSecuritySection = 8;
// Sizes in pixels. A row of the first column ends at 16 + 150 + 80 + 8 + 16 = 270, which leaves a
// gap of 30 before the second column at 300.
constexpr int32_t SyncButtonWidth = 150, SyncButtonHeight = 36, SyncLabelWidth = 80, SyncIndicatorWidth = 16, SyncRowStep = 42;
constexpr int32_t SyncFirstColumn = 16, SyncSecondColumn = 300, SyncSourcesTop = 150;
// The indicator: a rate, an alarm, nothing.
constexpr TColor SyncRateColour = clLime, SyncAlarmColour = clRed, SyncNoRateColour = 0x202020;
// The KPX card types that report half the rate at 96 kHz.
constexpr uint8_t SyncHalfRateKPXTypes[] = {20, 24};
const char* const SyncFourierQuestion =
    "Sync to Fourier is only available in Dante mode and \r\nmust NOT be selected in SKYLANE mode.\r\n\r\nDo you wish to proceed?";

// The pointer is a function-local static, so it exists from the first call, even one made during
// static initialisation. It is returned by reference because the panel command hands its address
// to the form.
TAudioSyncForm*& SyncForm() {
    static TAudioSyncForm* f = nullptr;
    return f;
}

// Registered while the statics are initialised; the bool is there just to make that happen. The
// reset forgets the form without freeing it, and puts the measures back to their defaults.
[[maybe_unused]] const bool AudioSyncFormResetRegistered = RegisterUnitReset("AudioSyncForm", [] {
    SyncForm() = nullptr;
    AudioSyncMeasures() = tAudioSyncMeasures{};
});

bool SyncFourierCard() { return OptionValues().InternalCardType == 2; }

// Both slots count, whichever is active, so a dead backup source raises its alarm while the
// primary is still in use.
bool IsConfiguredSyncSource(uint16_t Code) {
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    return o.PrimarySyncSource == Code || o.BackupSyncSource == Code;
}

// An input outside the table gives 0, which ShownRate treats as no rate. The negative test has to
// come before the cast to size_t, which would turn -1 into a huge index.
float MeasuredRate(int32_t Input) {
    const auto& rates = EngineReceiveState().PortSampleRates;
    return Input >= 0 && Input < static_cast<int32_t>(rates.size()) ? rates[static_cast<size_t>(Input)] : 0.0f;
}

bool SyncOffline() { return Globals().OffLineMode; }

} // namespace

// Callers get a reference to the one shared record, so what is written through it is what MADIRate
// and KPXRate read next.
tAudioSyncMeasures& AudioSyncMeasures() {
    static tAudioSyncMeasures m;
    return m;
}

// The limits are exclusive: 48003.9 shows as 48000, but 48004 falls through to the rounding and
// shows as 48004. The floor is written as a negated comparison so that a NaN also counts as no
// rate and never reaches lround. A rate of 44100.3 shows as 44100.
tShownRate ShownRate(float Measured, bool IsSource) {
    if (Measured > 47996.0f && Measured < 48004.0f) return {"48000", 1};
    if (Measured > 95996.0f && Measured < 96004.0f) return {"96000", 1};
    if (!(Measured >= 43000.0f)) return {"", IsSource ? 2 : 0};
    return {std::to_string(std::lround(Measured)), 1};
}

// Port runs from 1 to 8. Port 0 would make the shift count negative, which is undefined.
float MADIRate(int32_t Port) {
    const tAudioSyncMeasures& m = AudioSyncMeasures();
    const uint8_t bit = static_cast<uint8_t>(1u << (Port - 1));
    // Pairing counts only while the console runs below 80000; above that, a paired port shows its
    // own measured rate.
    if ((m.MADIPairing & bit) && ConsoleMapGlobals().ConsoleRec.SampleFrequency < 80000) {
        // Both ports of a pair show the rate of the odd one. Port 4 has bit 8 and reads input 3,
        // as port 3 does. Validity is looked up by the port's own bit, and a clear bit gives 0,
        // shown as no rate.
        const int32_t odd = Port % 2 == 1 ? Port : Port - 1;
        return (m.MADIPairValid & bit) ? MeasuredRate(odd) : 0.0f;
    }
    return MeasuredRate(Port);
}

// Card is 1 or 2 and reads input 32 or 33 of the rate table. The card list and the rate flags
// count from 0, hence the Card - 1.
float KPXRate(int32_t Card) {
    const float rate = MeasuredRate(31 + Card);
    const tKPXCard* card = KPXCard(Card - 1);
    // Doubling needs all of these: a card present, a console above 80000, a listed card type, a
    // clear rate flag and a reading between 43000 and 50000. A reading of 48000 then becomes
    // 96000, while one that is already 96000 stays as it is.
    if (card && ConsoleMapGlobals().ConsoleRec.SampleFrequency > 80000 &&
        std::find(std::begin(SyncHalfRateKPXTypes), std::end(SyncHalfRateKPXTypes), card->CardType) != std::end(SyncHalfRateKPXTypes) &&
        !AudioSyncMeasures().KPXRateFlag[static_cast<size_t>(Card - 1)] && rate > 43000 && rate < 50000)
        return rate * 2;
    // With no card fitted, the raw reading is returned.
    return rate;
}

TAudioSyncForm* AudioSyncForm() { return SyncForm(); }

// Works on the shared pointer by reference, so a form made here is at once the one that
// AudioSyncForm returns. Any value other than 0 to 2 or a negative one returns before the
// broadcast.
void AudioSyncPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TAudioSyncForm*& form = SyncForm();
    // The toggle is resolved first, so that the value broadcast below is the resulting 0 or 1. A
    // station whose panel is in the other state then ends in the same state instead of flipping.
    if (Value < 0) Value = form ? 0 : 1;
    switch (Value) {
    case 0:
        if (form) form->Close();
        break;
    case 1:
        if (!form) {
            // The form is given the address of the static pointer, which outlives it, and not that
            // of a local.
            form = CreateForm<TAudioSyncForm>(MainUnit().MainForm);
            form->SetVarPointer(&form);
        }
        form->Show();
        break;
    // With no panel open, 2 changes nothing on this station.
    case 2:
        if (form && form->IsOnTop()) form->Close();
        else if (form) form->BringToFront();
        break;
    default: return;
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AudioSyncCommandSection, asAudioSyncPanel, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterAudioSyncCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // The panel command stands for all five: they are created together, so finding it means that
    // the list is already filled and a second call adds no duplicates.
    if (list.Find(AudioSyncCommandSection, asAudioSyncPanel)) return;
    list.CreateItem(AudioSyncCommandSection, asAudioSyncPanel, "Audio Sync panel", 203,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        AudioSyncPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
    // The index names the slot to change, 0 for primary and 1 for backup, and the value is the
    // source code. The network flag is dropped here.
    list.CreateItem(AudioSyncCommandSection, asSyncSource, "Sync Source", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool) { SyncSourceCommand(Index, Value); },
                    0, 0);
    list.CreateItem(AudioSyncCommandSection, asSampleRate, "Sample Rate", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SampleRateCommand(Index, Value, ToNetwork);
                    },
                    0, 0);
    list.CreateItem(AudioSyncCommandSection, asVideoFrameRate, "Video Frame Rate", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        VideoFrameRateCommand(Index, Value, ToNetwork);
                    },
                    0, 0);
    // The value picks the active source, 0 for primary and 1 for backup; index and network flag
    // are dropped.
    list.CreateItem(AudioSyncCommandSection, asBackupSyncSource, "Backup Sync Source", 0,
                    [](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { BackupSyncSourceCommand(Value); }, 0,
                    1);
}

// ==== The panel ====

TAudioSyncForm::TAudioSyncForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("AudioSyncForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Audio Synchronisation");
    // Comes to 300 + 150 + 80 + 16 + 30 = 576, the second column plus a margin.
    SetClientWidth(SyncSecondColumn + SyncButtonWidth + SyncLabelWidth + SyncIndicatorWidth + 30);
    // Eight rows of 42 under the top at 150, plus 70 for the rate buttons, make 556.
    SetClientHeight(SyncSourcesTop + 8 * SyncRowStep + 70);

    // Builds one row. The handlers set inside capture just the form, so they stay valid after this
    // local lambda is gone.
    const auto source = [this](tSyncSourceControls& c, const std::string& Name, const std::string& Caption,
                               uint16_t Code, int32_t Left, int32_t Row) {
        const int32_t top = SyncSourcesTop + Row * SyncRowStep;
        c.Button = MakeButton(this, Name + "Button", Caption, Left, top, SyncButtonWidth, SyncButtonHeight, true);
        c.SRLabel = MakeControl<tPXLabel32>(this, Name + "SRLabel", "", Left + SyncButtonWidth + 4, top, SyncLabelWidth, SyncButtonHeight);
        // The offset of 10 centres the indicator, 16 high, in a row that is 36 high.
        c.Indicator = MakeControl<tPXBevel32>(this, Name + "Indicator", "", Left + SyncButtonWidth + SyncLabelWidth + 8, top + 10,
                                              SyncIndicatorWidth, SyncIndicatorWidth);
        // The label carries the same code as the button, because SelectSyncSource reads the tag of
        // whichever was touched. The casts give the braced list a single element type.
        for (tIndicator32* i : {static_cast<tIndicator32*>(c.Button), static_cast<tIndicator32*>(c.SRLabel),
                                static_cast<tIndicator32*>(c.Indicator)})
            i->Tag = Code;
        c.Button->OnChange = [this](TObject* S) { SyncSourceButtonChange(S); };
        c.SRLabel->OnTouch = [this](TObject* S) { SyncSourceButtonChange(S); };
    };
    source(Master, "Master", "MASTER", ssMaster, SyncFirstColumn, 0);
    source(WordClock, "WordClock", "WORD CLOCK_", ssWordClock, SyncFirstColumn, 1);
    source(AES, "AES", "AES/EBU_", ssAESEBU, SyncFirstColumn, 2);
    source(Video, "Video", "VIDEO_", ssVideo, SyncFirstColumn, 3);
    source(Optocore1, "Optocore1", "OPTOCORE_", ssOptocore, SyncFirstColumn, 4);
    source(Waves, "Waves", "WAVES_", ssInternalCard, SyncFirstColumn, 5);
    source(KPX1, "KPX1", "KPX 1_", ssKPX1, SyncFirstColumn, 6);
    source(KPX2, "KPX2", "KPX 2_", ssKPX2, SyncFirstColumn, 7);
    // The MADI ports fill the second column by number: MADI 3 is in row 2, at 150 + 2 * 42 = 234.
    for (int32_t n = 1; n <= 8; ++n)
        source(MADI[static_cast<size_t>(n - 1)], "MADI" + std::to_string(n), "MADI " + std::to_string(n) + "_", ssMADI(n),
               SyncSecondColumn, n - 1);

    PrimarySyncButton = MakeButton(this, "PrimarySyncButton", "PRIMARY", SyncFirstColumn, 44, SyncButtonWidth, SyncButtonHeight, true);
    PrimaryLabel = MakeControl<tPXLabel32>(this, "PrimaryLabel", "", SyncFirstColumn + SyncButtonWidth + 4, 44, 120, SyncButtonHeight);
    BackupSyncButton = MakeButton(this, "BackupSyncButton", "BACKUP", SyncSecondColumn, 44, SyncButtonWidth, SyncButtonHeight, true);
    BackupLabel = MakeControl<tPXLabel32>(this, "BackupLabel", "", SyncSecondColumn + SyncButtonWidth + 4, 44, 120, SyncButtonHeight);
    PrimaryLabel->Font().SetColor(clLime);
    BackupLabel->Font().SetColor(clGray);
    PrimarySyncButton->Tag = 0;
    BackupSyncButton->Tag = 1;
    for (tPXButton32* b : {PrimarySyncButton, BackupSyncButton}) b->OnChange = [this](TObject* S) { ActiveSyncButtonChange(S); };
    // The labels take the touches of their buttons.
    PrimaryLabel->OnTouch = [this](TObject*) {
        // The value is flipped first because the handler expects it as it stands after a press.
        // Touching the label of the active source thus gives 0, which the handler puts back to 1.
        PrimarySyncButton->SetValue(PrimarySyncButton->Value() ? 0 : 1);
        ActiveSyncButtonChange(PrimarySyncButton);
    };
    BackupLabel->OnTouch = [this](TObject*) {
        BackupSyncButton->SetValue(BackupSyncButton->Value() ? 0 : 1);
        ActiveSyncButtonChange(BackupSyncButton);
    };

    // Stands out 4 pixels on each side of the edit button. GetValues moves it sideways with the
    // same offset of 4, so the two must change together.
    EditHighlight = MakeControl<tPXBevel32>(this, "EditHighlight", "", SyncFirstColumn - 4, 96, SyncButtonWidth + 8, SyncButtonHeight + 8);
    EditPrimaryButton = MakeButton(this, "EditPrimaryButton", "edit primary", SyncFirstColumn, 100, SyncButtonWidth, SyncButtonHeight, true);
    EditBackupButton = MakeButton(this, "EditBackupButton", "edit backup", SyncSecondColumn, 100, SyncButtonWidth, SyncButtonHeight, true);
    for (tPXButton32* b : {EditPrimaryButton, EditBackupButton}) b->OnChange = [this](TObject* S) { EditButtonChange(S); };
    // The panel starts out editing the primary source.
    EditPrimaryButton->SetValue(1);

    // Comes to 150 + 336 + 16 = 502. With buttons 36 high, 18 pixels remain below them in the
    // height of 556.
    const int32_t bottom = SyncSourcesTop + 8 * SyncRowStep + 16;
    SampleRateLabel = MakeControl<tPXLabel32>(this, "SampleRateLabel", "", SyncFirstColumn, bottom, 90, SyncButtonHeight);
    SampleRate44Button = MakeButton(this, "SampleRate44Button", "44.1k", SyncFirstColumn + 100, bottom, 70, SyncButtonHeight, true);
    SampleRate48Button = MakeButton(this, "SampleRate48Button", "48k", SyncFirstColumn + 176, bottom, 70, SyncButtonHeight, true);
    HzLabel = MakeControl<tPXLabel32>(this, "HzLabel", "Hz", SyncFirstColumn + 252, bottom, 30, SyncButtonHeight);
    // The tag is the rate in Hz and is sent unchanged as the command's value.
    SampleRate44Button->Tag = 44100;
    SampleRate48Button->Tag = 48000;
    for (tPXButton32* b : {SampleRate44Button, SampleRate48Button}) b->OnChange = [this](TObject* S) { SampleRateButtonChange(S); };
    // Tags are whole numbers, so 29.97 travels as 29. Tags and captions are matched by position
    // and need one entry for each of the four buttons.
    const int32_t videoTags[] = {24, 25, 29, 30};
    const char* const videoCaptions[] = {"24", "25", "29.97", "30"};
    for (size_t i = 0; i < VideoRateButtons.size(); ++i) {
        tPXButton32* b = MakeButton(this, "VideoRate" + std::to_string(videoTags[i]) + "Button", videoCaptions[i],
                                    SyncSecondColumn + static_cast<int32_t>(i) * 60, bottom, 56, SyncButtonHeight, true);
        b->Tag = videoTags[i];
        b->OnChange = [this](TObject* S) { VideoRateButtonChange(S); };
        b->SetVisible(false);
        b->SetEnabled(false);
        VideoRateButtons[i] = b;
    }
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // Subscribed last, because GetValues uses nearly all the controls and must not run before they
    // exist.
    FChanged = AudioSyncChanged().Subscribe([this] { GetValues(); });
}

TAudioSyncForm::~TAudioSyncForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (SyncForm() == this) SyncForm() = nullptr;
}

// The pointers lead into this object and are valid as long as the form is. GetValues walks the
// list to light the button of the edited source.
std::array<tSyncSourceControls*, 16> TAudioSyncForm::Sources() {
    return {&Master, &WordClock, &AES,     &Video,   &Optocore1, &Waves,   &KPX1,    &KPX2,
            &MADI[0], &MADI[1],  &MADI[2], &MADI[3], &MADI[4],   &MADI[5], &MADI[6], &MADI[7]};
}

void TAudioSyncForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // Uses the size the form has after the base class has run. A width of 576 gives a left edge of
    // (1536 - 576) / 2 = 480.
    SetBounds((SyncScreenWidth - Width()) / 2, (SyncScreenHeight - Height()) / 2, Width(), Height());
    if (!IOServices().OptocoreLoop)
        for (tIndicator32* i : {static_cast<tIndicator32*>(Optocore1.Button), static_cast<tIndicator32*>(Optocore1.SRLabel),
                                static_cast<tIndicator32*>(Optocore1.Indicator)})
            i->SetVisible(false);
    const uint8_t card = OptionValues().InternalCardType;
    if (card == 2) Waves.Button->SetCaption("FOURIER_");
    // With no internal card its row disappears, and a stored choice of it is replaced by the
    // master clock. Otherwise the options would name a source that has no row to show it. This
    // writes the options directly, without a command, and has to happen before GetValues reads
    // them.
    if (card == 0) {
        for (tIndicator32* i : {static_cast<tIndicator32*>(Waves.Button), static_cast<tIndicator32*>(Waves.SRLabel),
                                static_cast<tIndicator32*>(Waves.Indicator)}) {
            i->SetVisible(false);
            i->SetEnabled(false);
        }
        tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
        if (o.PrimarySyncSource == ssInternalCard) o.PrimarySyncSource = ssMaster;
        if (o.BackupSyncSource == ssInternalCard) o.BackupSyncSource = ssMaster;
    }
    CheckSkylaneMode();
    GetValues();
}

void TAudioSyncForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The question's callback holds a pointer to this panel, so the question is closed before the
    // panel goes.
    if (FourierConfirm) FourierConfirm->Close();
    // Dropping the subscription keeps later sync changes from redrawing a form that is closing.
    FChanged = {};
    TTouchForm::FormClose(Sender, Action);
}

// Locks the row of a KPX card in Skylane mode and shows the card's own name where that card is a
// chosen source. A missing card counts as not in Skylane mode, so its row stays enabled. GetValues
// must call this after it has set the two source captions, or they would overwrite the card name.
void TAudioSyncForm::CheckSkylaneMode() {
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    for (int32_t i = 0; i < 2; ++i) {
        tSyncSourceControls& c = i == 0 ? KPX1 : KPX2;
        const tKPXCard* card = KPXCard(i);
        const bool skylane = card && card->SkylaneMode;
        c.Button->SetEnabled(!skylane);
        c.SRLabel->SetEnabled(!skylane);
        // Past this point the card pointer is known not to be null.
        if (!skylane) continue;
        // Relies on the two KPX codes being consecutive.
        const uint16_t code = static_cast<uint16_t>(ssKPX1 + i);
        if (o.PrimarySyncSource == code) PrimaryLabel->SetCaption(card->CardName);
        if (o.BackupSyncSource == code) BackupLabel->SetCaption(card->CardName);
    }
}

// The button itself is the record of which slot is being edited; there is no separate field to
// keep in step.
bool TAudioSyncForm::EditingBackup() const { return EditBackupButton->Value() != 0; }

void TAudioSyncForm::ShowIndicator(tSyncSourceControls& C, int32_t Value) {
    C.Indicator->SetValue(Value);
    C.Indicator->SetColor(Value == 1 ? SyncRateColour : Value == 2 ? SyncAlarmColour : SyncNoRateColour);
}

// Offline, the text is still refreshed but the indicator keeps its last state, so no alarm is
// raised for inputs that are not being measured.
void TAudioSyncForm::ShowRate(tSyncSourceControls& C, float Rate) {
    const tShownRate shown = ShownRate(Rate, IsConfiguredSyncSource(static_cast<uint16_t>(C.Button->Tag)));
    C.SRLabel->SetCaption(shown.Text);
    if (!SyncOffline()) ShowIndicator(C, shown.Indicator);
}

// The flag stays up for the whole redraw, because a control that reports its new value would
// otherwise send a command. An early return added in between would leave it up, and the panel
// would then ignore its buttons.
void TAudioSyncForm::GetValues() {
    FSettingValues = true;
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const bool backup = EditingBackup();
    // This is the slot being edited, which need not be the active one.
    const uint16_t edited = backup ? o.BackupSyncSource : o.PrimarySyncSource;
    // 1.
    if (SyncOffline()) SampleRateLabel->SetCaption(std::to_string(std::lround(rec.SampleFrequency)));
    else SampleRateLabel->SetCaption(ShownRate(MeasuredRate(0), false).Text);
    // 2.
    SampleRate44Button->SetValue(rec.SampleFrequency == 44100 ? 1 : 0);
    SampleRate48Button->SetValue(rec.SampleFrequency == 48000 ? 1 : 0);
    // The rate buttons show when the edited slot is the master clock or video, there is no
    // Optocore loop and the console runs below 50000. Changing the edited slot can therefore show
    // or hide them.
    const bool rates = (edited == ssMaster || edited == ssVideo) && !IOServices().OptocoreLoop && rec.SampleFrequency < 50000;
    for (tIndicator32* i : {static_cast<tIndicator32*>(SampleRate44Button), static_cast<tIndicator32*>(SampleRate48Button),
                            static_cast<tIndicator32*>(HzLabel)})
        i->SetVisible(rates);
    // 3.
    PrimarySyncButton->SetValue(o.AudioSyncToBackup ? 0 : 1);
    BackupSyncButton->SetValue(o.AudioSyncToBackup ? 1 : 0);
    PrimaryLabel->Font().SetColor(o.AudioSyncToBackup ? clGray : clLime);
    BackupLabel->Font().SetColor(o.AudioSyncToBackup ? clLime : clGray);
    PrimaryLabel->SetCaption(SyncSourceName(o.PrimarySyncSource));
    BackupLabel->SetCaption(SyncSourceName(o.BackupSyncSource));
    // 4.
    const tPXButton32* edit = backup ? EditBackupButton : EditPrimaryButton;
    EditHighlight->SetLeft(edit->Left() - 4);
    // Buttons are matched by tag, so a press that toggled the wrong one is undone here.
    for (tSyncSourceControls* c : Sources()) c->Button->SetValue(c->Button->Tag == edited ? 1 : 0);
    // 5.
    CheckSkylaneMode();
    // 6.
    ShowRate(WordClock, MeasuredRate(ssWordClock));
    // For these plain inputs the source code is also the index in the rate table; MADI and KPX go
    // through their own functions for the pairing and the doubling.
    ShowRate(AES, MeasuredRate(ssAESEBU));
    ShowRate(Optocore1, MeasuredRate(ssOptocore));
    ShowRate(Waves, MeasuredRate(ssInternalCard));
    for (int32_t n = 1; n <= 8; ++n) ShowRate(MADI[static_cast<size_t>(n - 1)], MADIRate(n));
    ShowRate(KPX1, KPXRate(1));
    ShowRate(KPX2, KPXRate(2));
    Video.SRLabel->SetCaption(SyncSourceText());
    // Any nonzero reading lights the video indicator, without the floor of 43000 that ShownRate
    // applies. The alarm follows the slot being edited.
    if (!SyncOffline()) ShowIndicator(Video, MeasuredRate(ssVideo) != 0 ? 1 : (edited == ssVideo ? 2 : 0));
    FSettingValues = false;
}

void TAudioSyncForm::SelectSyncSource(tIndicator32* Control) {
    if (!Control) return;
    const int32_t index = EditingBackup() ? 1 : 0;
    const int32_t code = Control->Tag;
    // The Fourier card needs an answer first, so this branch returns without running the command;
    // the callback runs it if the answer is yes.
    if (code == ssInternalCard && SyncFourierCard()) {
        // A further touch while the question is open does not open a second one.
        if (FourierConfirm) return;
        // Slot and code are copied into the callback, so switching between edit primary and edit
        // backup while the question is open does not redirect the answer.
        FourierConfirm = ShowConfirmForm(this, Control->BoundsRect(), SyncFourierQuestion, nullptr,
                                         [this, index, code](tConfirmForm* Sender, bool Confirmed) {
                                             // Cleared before the answer is acted on, so that the
                                             // next touch can ask again.
                                             if (FourierConfirm == Sender) FourierConfirm = nullptr;
                                             if (Confirmed)
                                                 CommandList().Execute(AudioSyncCommandSection, asSyncSource, index, code, false);
                                             else GetValues();
                                         });
        if (FourierConfirm) FourierConfirm->ShowExclamationMark();
        return;
    }
    CommandList().Execute(AudioSyncCommandSection, asSyncSource, index, code, false);
}

// The button has already toggled when this runs. Both ways out redraw from the options, so a
// refused touch, or one waiting for the Fourier answer, falls back to the stored source.
void TAudioSyncForm::SyncSourceButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* c = dynamic_cast<tIndicator32*>(Sender);
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, AudioSyncSecuritySection, 0)) return GetValues();
    SelectSyncSource(c);
    GetValues();
}

void TAudioSyncForm::ActiveSyncButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, AudioSyncSecuritySection, 0)) return GetValues();
    // A press that turns the active one off keeps it on.
    if (b->Value() == 0) {
        // No command is needed, because the active source has not changed.
        b->SetValue(1);
        return;
    }
    CommandList().Execute(AudioSyncCommandSection, asBackupSyncSource, 0, b == BackupSyncButton ? 1 : 0, false);
}

// Choosing the slot to edit changes nothing on the console, so there is no lock check and no
// command. Both values are set outright: pressing the lit button, which has just turned itself
// off, lights it again.
void TAudioSyncForm::EditButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    tPXButton32* other = b == EditPrimaryButton ? EditBackupButton : EditPrimaryButton;
    b->SetValue(1);
    other->SetValue(0);
    // The lit source, the highlight and the rate buttons all depend on the edited slot.
    GetValues();
}

void TAudioSyncForm::SampleRateButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // When the lock refuses, the redraw puts the pressed button back to the stored rate.
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, AudioSyncSecuritySection, 0)) return GetValues();
    CommandList().Execute(AudioSyncCommandSection, asSampleRate, 0, b->Tag, true);
}

void TAudioSyncForm::VideoRateButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    if (!ConsoleLockCalls().CheckLiveSecurity(nullptr, AudioSyncSecuritySection, 0)) return GetValues();
    // The value is the tag, so the 29.97 button sends 29.
    CommandList().Execute(AudioSyncCommandSection, asVideoFrameRate, 0, b->Tag, true);
}

void TAudioSyncForm::CloseButtonChange(TObject*) {
    // Reset before the command, which closes the form; no member is touched after it.
    if (CloseButton) CloseButton->SetValue(0);
    AudioSyncPanelCommand(0, 0, true);
}

} // namespace zx
