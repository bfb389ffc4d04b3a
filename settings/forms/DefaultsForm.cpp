/*
 * A table of actions drives a touch form of reset buttons: each row gives a button's place, the
 * module types and controllers it covers, the value to set and the rule that enables it. The
 * constructor builds the buttons from the rows, and a press ends in SetDefaults. The channel types
 * to act on are kept in ChannelDefaultsState(), not in the form; a change there must be followed
 * by EnableButtons, which tests every row's rule again. The open form is held in one static
 * pointer shared by the command, the destructor and the unit reset. DefaultsFormCommand opens and
 * closes the form and passes the resolved value on to the network.
 */
#include "settings/forms/DefaultsForm.h"

#include <optional>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/ChannelDefaults.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

constexpr TColor NoteColour = 0xC0C0C0;
constexpr float ApplyToAllDarkening = 0.4f;
// FormCreate applies both after the scaling by screen density, so they stay 7 and 10 pixels at
// every density.
constexpr int32_t TamblorGlyphTop = 7, ExtraHeight = 10;
constexpr int32_t DefaultsButtonWidth = 140, DefaultsButtonHeight = 34, DefaultsRowStep = 40;
// A button is 140 wide, so a column step of 148 leaves 8 pixels between columns, and a row step of
// 40 leaves 6 between buttons 34 high.
constexpr int32_t TypesLeft = 12, ActionsLeft = 176, ColumnStep = 148, RowsTop = 44;
const char* const AllControllersQuestion =
    "Reset all controllers to default, for the selected channel types?\r\n(Channel names are not affected)";

// Which selections enable an action (D = {1, 2, 3, 4, 5, 6, 16}).
enum class tRule : uint8_t { DAnd17, D, Names, Delay, Sends, DAnd10, Groups, Pan, Always };

// Picks the press handler in the constructor: Plain resets at once with its row's sets, Tamblor
// goes by the button's Tag and stays hidden until FormCreate, AllControllers asks for a
// confirmation first.
enum class tKind : uint8_t { Plain, Tamblor, AllControllers };

// One action button. Name is both the component's name and the key for FindAction, so it must be
// unique. Column and Row count from 0; rows end at 7, because the note and the UNDO button take
// the space below.
struct tAction {
    const char* Name;
    const char* Caption;
    int32_t Column, Row;
    tModuleTypeSet Modules;
    tControllerNumberSet Controllers;
    std::optional<float> Value;   // none: the controllers' defaults
    tRule Rule;
    tKind Kind = tKind::Plain;
    int32_t Tag = 0;
};

// The ranges leave out 12, 13, 56, 57, 60 and 255. Number 255 is the one the "channel names" row
// resets, which is why the question can promise that names are not affected.
tControllerNumberSet AllControllerNumbers() { return ControllerNumbers({{0, 11}, {14, 55}, {58, 59}, {61, 254}}); }

// Built on the first call and never changed afterwards. The pointers from FindAction and the row
// references held by the button handlers rely on that: a vector that grew later would leave them
// dangling.
const std::vector<tAction>& Actions() {
    static const std::vector<tAction> a = [] {
        const auto m = [](std::initializer_list<int32_t> l) {
            tModuleTypeSet s;
            for (int32_t t : l) s.set(static_cast<size_t>(t));
            return s;
        };
        // Each pair is the first and last number of a range, so a single controller is written as
        // {2, 2}.
        const auto c = [](std::initializer_list<std::pair<int32_t, int32_t>> l) { return ControllerNumbers(l); };
        const tControllerNumberSet all = AllControllerNumbers();
        // An empty value means the controllers' own defaults, which is not the same as 0.0f. The
        // eq rows show it: "eq off" and "eq on" set controller 2 of module types 4 and 15 to 0 and
        // 1, while "eq default" takes 3 to 59 and 61 to 129 back to their defaults and leaves
        // controller 2 as it is.
        return std::vector<tAction>{
            {"InputTrim0dBbutton", "input trim 0dB", 0, 0, m({1, 11, 15}), c({{1, 1}, {60, 60}}), {}, tRule::DAnd17},
            {"PhaseOffButton", "phase off", 0, 1, m({1, 11}), c({{2, 2}}), {}, tRule::D},
            {"Delay0SecondsButton", "delay 0 secs", 0, 2, m({6, 9}), c({{8, 8}, {23, 23}}), {}, tRule::Delay},
            {"DelayOffButton", "delay off", 0, 3, m({6, 9}), c({{7, 7}}), {}, tRule::Delay},
            {"GZXDelayOnButton", "delay on", 0, 4, m({6, 9}), c({{7, 7}}), 1.0f, tRule::Delay},
            {"FiltersDefaultButton", "filters default", 0, 5, m({7}), c({{5, 5}}), {}, tRule::D},
            {"FiltersOffButton", "filters off", 0, 6, m({7}), c({{3, 3}}), {}, tRule::D},
            {"GZXFiltersOnButton", "filters on", 0, 7, m({7}), c({{3, 3}}), 1.0f, tRule::D},
            {"EQDefaultButton", "eq default", 1, 0, m({4, 15}), c({{3, 59}, {61, 129}}), {}, tRule::DAnd17},
            {"EQOffButton", "eq off", 1, 1, m({4, 15}), c({{2, 2}}), 0.0f, tRule::DAnd17},
            {"GZXEQonButton", "eq on", 1, 2, m({4, 15}), c({{2, 2}}), 1.0f, tRule::DAnd17},
            {"DynamicsDefaultButton", "dyn default", 1, 3, m({5}), c({{3, 11}, {14, 55}, {58, 59}}), {}, tRule::D},
            {"DynamicsOffButton", "dynamics off", 1, 4, m({5}), c({{2, 2}}), {}, tRule::D},
            {"GZXDynamicsOnButton", "dynamics on", 1, 5, m({5}), c({{2, 2}}), 1.0f, tRule::D},
            {"GroupsOffButton", "groups off", 1, 6, m({3}), c({{9, 9}}), 0.0f, tRule::Groups},
            {"ClearChannelNamesButton", "channel names", 1, 7, {}, c({{255, 255}}), {}, tRule::Names},
            {"SendsLevelOffButton", "send level off", 2, 0, m({2, 6}), c({{1, 1}, {3, 5}, {36, 36}}), {}, tRule::Sends},
            {"SendsLevel0dBbutton", "send level 0dB", 2, 1, m({2, 6}), c({{1, 1}, {36, 36}}), 0.0f, tRule::Sends},
            {"SendsOffButton", "sends off", 2, 2, m({2, 6}), c({{2, 2}, {37, 37}}), {}, tRule::Sends},
            {"GZXSendsOnButton", "sends on", 2, 3, m({2, 6}), c({{2, 2}, {37, 37}}), 1.0f, tRule::Sends},
            {"Faders0dBbutton", "faders 0dB", 2, 4, m({12, 16}), c({{33, 33}}), 0.0f, tRule::DAnd10},
            {"FadersOffButton", "faders off", 2, 5, m({12, 16}), c({{33, 33}}), -150.0f, tRule::DAnd10},
            {"MutesOffButton", "mutes off", 2, 6, m({12, 16}), c({{34, 34}}), 0.0f, tRule::DAnd10},
            {"MutesOnButton", "mutes on", 2, 7, m({12, 16}), c({{34, 34}}), 1.0f, tRule::DAnd10},
            {"BlendLCRButton", "blend LCR", 3, 0, m({13}), c({{7, 7}}), 1.0f, tRule::Pan},
            {"BlendLRButton", "blend LR only", 3, 1, m({13}), c({{7, 7}}), 0.0f, tRule::Pan},
            {"PanDefaultButton", "pan default", 3, 2, m({13}), c({{22, 24}, {35, 35}}), {}, tRule::Pan},
            {"TamblorPreampDefaultButton", "       pre-amp", 3, 3, m({26}), all, {}, tRule::D, tKind::Tamblor, 26},
            {"TamblorFiltersDefaultButton", "     filters", 3, 4, m({27}), all, {}, tRule::D, tKind::Tamblor, 27},
            {"TamblorEQDefaultButton", "     eq", 3, 5, m({28}), all, {}, tRule::D, tKind::Tamblor, 28},
            {"TamblorDynamicsDefaultButton", "       dynamics", 3, 6, m({29, 30}), all, {}, tRule::D, tKind::Tamblor, 29},
            {"AllControllersButton", "all controllers", 3, 7, ModuleTypes({{1, 16}, {26, 30}}), all, {}, tRule::Always,
             tKind::AllControllers},
        };
    }();
    return a;
}

// Compares the whole name, case included, and gives null for an unknown one; the callers test for
// that.
const tAction* FindAction(const std::string& Name) {
    for (const tAction& a : Actions())
        if (Name == a.Name) return &a;
    return nullptr;
}

// The answer depends on the selection alone, except for the delay rule, which also reads
// TheatreFlag. It has to be asked again after each change of the selection.
bool ActionEnabled(tRule Rule, const tChannelTypeSelection& S) {
    const auto d = [&](std::initializer_list<uint8_t> more) {
        return SelectionMeets(S, {1, 2, 3, 4, 5, 6, 16}) || SelectionMeets(S, more);
    };
    switch (Rule) {
    case tRule::DAnd17: return d({17});
    case tRule::D: return d({});
    case tRule::Names: return d({10, 15});
    // Type 15, the matrix inputs, counts for the delay actions only while TheatreFlag is set.
    case tRule::Delay: return ConsoleMapGlobals().TheatreFlag ? d({15}) : d({});
    // Sends, Groups and Pan name their types outright instead of adding to D, so a selection of
    // type 5 alone, the aux outputs, gives them nothing to match.
    case tRule::Sends: return SelectionMeets(S, {1, 6, 15});
    case tRule::DAnd10: return d({10});
    case tRule::Groups: return SelectionMeets(S, {1, 6});
    case tRule::Pan: return SelectionMeets(S, {1});
    case tRule::Always: return true;
    }
    return true;
}

// Returned by reference, because DefaultsFormCommand stores the new form through it and gives the
// variable's address to the form.
TDefaultsForm*& FormPointer() {
    static TDefaultsForm* f = nullptr;
    return f;
}

// The constant exists only to make the registration run at program start. The reset forgets the
// form without freeing it.
[[maybe_unused]] const bool DefaultsFormResetRegistered = RegisterUnitReset("DefaultsForm", [] { FormPointer() = nullptr; });

} // namespace

TDefaultsForm* DefaultsForm() { return FormPointer(); }

void DefaultsFormCommand(int32_t Value, bool PassOn) {
    TDefaultsForm*& form = FormPointer();
    // A toggle is resolved to 0 or 1 here, before the lock test and the broadcast. With the form
    // open, -1 becomes 0, closes it, and 0 is what goes out, so the receivers do not toggle by
    // their own state.
    if (Value < 0) Value = form ? 0 : 1;
    // The lock keeps the form from opening; an open one always closes, or it would stay on
    // the screen for as long as the console is in Live.
    const bool closes = Value == 0 || (Value == 2 && form && form->IsOnTop());
    // A refusal returns before the broadcast, so nothing is mirrored. The test also covers value 2
    // when it would only bring a covered form to the front.
    if (!closes && !ConsoleLockCalls().CheckLiveSecurity(nullptr, 0, 0)) return;
    // 3.
    switch (Value) {
    case 0:
        if (form) form->Close();
        break;
    case 1:
        if (!form) {
            // The form is stored in the shared variable, and SetVarPointer gets that variable's
            // address; it must be the static one, since a local would be gone while the form still
            // lives.
            form = CreateForm<TDefaultsForm>(MainUnit().MainForm);
            form->SetVarPointer(&form);
        }
        form->Show();
        break;
    case 2:
        // The form is not touched again after Close, which may have freed it; hence the else
        // before BringToFront.
        if (form && form->IsOnTop()) form->Close();
        else if (form) form->BringToFront();
        break;
    // Other values leave without a broadcast. Value 2 with no form does nothing here but is still
    // passed on.
    default: return;
    }
    // 4.
    if (PassOn) LinkCalls().NetBroadcastMirrorCommand(DefaultsCommandSection, dcDefaultsForm, 0, false, Value);
}

void RegisterDefaultsCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Finding the first command stands for both, so a second call adds nothing.
    if (list.Find(DefaultsCommandSection, dcDefaultsForm)) return;
    list.CreateItem(DefaultsCommandSection, dcDefaultsForm, "Global Set to Defaults", 203,
                    [](tCommandList*, uint16_t, int32_t, int32_t Value, bool PassOn) { DefaultsFormCommand(Value, PassOn); },
                    0, 1);
    list.CreateItem(DefaultsCommandSection, dcDefaultsUndo, "Undo Global Set Defaults", 0,
                    [](tCommandList*, uint16_t, int32_t, int32_t Value, bool PassOn) { DefaultsUndoCommand(Value, PassOn); },
                    0, 1);
}

// ==== The form ====

TDefaultsForm::TDefaultsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    // All positions in the constructor are design pixels at 96 per inch; FormCreate scales them.
    SetName("DefaultsForm");
    SetFormStyle(fsStayOnTop);
    SetTitle("Global Set to Defaults");
    // 176 + 4 * 148 + 4 = 772. The last column ends at 620 + 140 = 760, which leaves the same 12
    // pixels on the right as TypesLeft on the left.
    SetClientWidth(ActionsLeft + 4 * ColumnStep + 4);
    SetClientHeight(RowsTop + 9 * DefaultsRowStep + 44);

    ApplyToAllBevel = MakeControl<tPXBevel32>(this, "ApplyToAllBevel", "apply to all", TypesLeft, RowsTop,
                                              DefaultsButtonWidth, DefaultsButtonHeight);
    ApplyToAllBevel->SetAlignment(taCenter);
    struct tTypeButton {
        tPXButton32** Button;
        const char* Name;
        const char* Caption;
        uint8_t Type;
    };
    const tTypeButton types[] = {
        {&InputsDefaultButton, "InputsDefaultButton", "input channels", 1},
        {&AuxesDefaultButton, "AuxesDefaultButton", "aux outputs", 5},
        {&GroupsDefaultButton, "GroupsDefaultButton", "group outputs", 6},
        {&MatrixInsDefaultButton, "MatrixInsDefaultButton", "matrix inputs", 15},
        {&MatrixOutsDefaultButton, "MatrixOutsDefaultButton", "matrix outputs", 16},
        {&GraphicEQsDefaultButton, "GraphicEQsDefaultButton", "graphic eqs", 17},
        {&CGsDefaultButton, "CGsDefaultButton", "control groups", 10},
    };
    // Row 0 holds the "apply to all" bevel, so the seven types fill rows 1 to 7 and "all channel
    // types" lands in row 8, at 44 + 8 * 40 = 364.
    int32_t row = 1;
    for (const tTypeButton& t : types) {
        tPXButton32* b = MakeButton(this, t.Name, t.Caption, TypesLeft, RowsTop + row++ * DefaultsRowStep,
                                    DefaultsButtonWidth, DefaultsButtonHeight, true);
        // The Tag is the channel type and also the bit number in the selection; GetValues,
        // EnableButtons and ChannelTypeButtonChange all index by it.
        b->Tag = t.Type;
        b->OnChange = [this](TObject* S) { ChannelTypeButtonChange(S); };
        *t.Button = b;
    }
    AllChannelTypesButton = MakeButton(this, "AllChannelTypesButton", "all channel types", TypesLeft,
                                       RowsTop + row * DefaultsRowStep, DefaultsButtonWidth, DefaultsButtonHeight, false);
    AllChannelTypesButton->OnChange = [this](TObject* S) { AllChannelTypesButtonChange(S); };
    AllChannelTypesButton->OnRelease = [this](TObject* S) { DefaultButtonRelease(S); };

    for (const tAction& a : Actions()) {
        tPXButton32* b = MakeButton(this, a.Name, a.Caption, ActionsLeft + a.Column * ColumnStep,
                                    RowsTop + a.Row * DefaultsRowStep, DefaultsButtonWidth, DefaultsButtonHeight, false);
        b->Tag = a.Tag;
        b->OnRelease = [this](TObject* S) { DefaultButtonRelease(S); };
        switch (a.Kind) {
        case tKind::Plain:
            // The row is captured by reference, which holds only because the table is static.
            b->OnChange = [&a](TObject*) { SetDefaults(a.Modules, a.Controllers, a.Value); };
            break;
        case tKind::Tamblor:
            b->OnChange = [this](TObject* S) { TamblorDefaultButtonChange(S); };
            // Shown by the form's creation.
            b->SetVisible(false);
            break;
        case tKind::AllControllers:
            b->OnChange = [this](TObject* S) { AllControllersButtonChange(S); };
            AllControllersButton = b;
            break;
        }
        FActions.push_back(b);
    }

    // 370, which is 12 pixels below the last action row (44 + 7 * 40 + 34 = 358). The note spans
    // the first three columns and UNDO takes the fourth.
    const int32_t bottom = RowsTop + 8 * DefaultsRowStep + 6;
    NoteLabel = MakeControl<tPXLabel32>(this, "NoteLabel",
                                        "These only affect the current settings on the console\n"
                                        "and are subject to the normal snapshot update rules",
                                        ActionsLeft, bottom, 3 * ColumnStep - 8, 2 * DefaultsButtonHeight);
    NoteLabel->CRchar = '\n';
    DefaultsUndoButton = MakeButton(this, "DefaultsUndoButton", "UNDO", ActionsLeft + 3 * ColumnStep, bottom,
                                    DefaultsButtonWidth, DefaultsButtonHeight, false);
    DefaultsUndoButton->OnChange = [this](TObject* S) { DefaultsUndoButtonChange(S); };
    DefaultsUndoButton->OnRelease = [this](TObject* S) { DefaultButtonRelease(S); };
    for (tPXButton32* b : ChannelTypeButtons()) b->SetAlignment(taCenter);
    for (tPXButton32* b : FActions) b->SetAlignment(taCenter);
    for (tPXButton32* b : {AllChannelTypesButton, DefaultsUndoButton}) b->SetAlignment(taCenter);
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // The handler uses this form, so the subscription is kept in FUndoChanged and dropped in
    // FormClose.
    FUndoChanged = DefaultsUndoChanged().Subscribe([this](bool Enable) { DefaultsUndoButton->SetEnabled(Enable); });
}

// The pointer is compared first, so a pointer that already names another form is left alone.
TDefaultsForm::~TDefaultsForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (FormPointer() == this) FormPointer() = nullptr;
}

std::array<tPXButton32*, 7> TDefaultsForm::ChannelTypeButtons() const {
    return {InputsDefaultButton,     AuxesDefaultButton,      GroupsDefaultButton, MatrixInsDefaultButton,
            MatrixOutsDefaultButton, GraphicEQsDefaultButton, CGsDefaultButton};
}

tPXButton32* TDefaultsForm::ActionButton(const std::string& Name) const {
    for (tPXButton32* b : FActions)
        if (b->Name() == Name) return b;
    return nullptr;
}

// Sizes come first, then the base's creation, then the colours and glyph positions, and last the
// values, which need the finished buttons.
void TDefaultsForm::FormCreate(TObject* Sender) {
    for (tPXButton32* b : FActions)
        if (const tAction* a = FindAction(b->Name()); a && a->Kind == tKind::Tamblor) b->SetVisible(true);
    // The form scales itself by the screen's density instead of the touch form's rescaling.
    DontRescale = true;
    const int32_t ppi = TouchServices().PixelsPerInch;
    if (ppi > 96)
        for (int32_t i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            // Multiplying before dividing keeps the fraction until the end: at 144 pixels per inch
            // a width of 140 becomes 210 and a height of 34 becomes 51. At 96 or less nothing is
            // scaled.
            c->SetBounds(c->Left() * ppi / 96, c->Top() * ppi / 96, c->Width() * ppi / 96, c->Height() * ppi / 96);
        }
    TTouchForm::FormCreate(Sender);
    if (ppi > 96) {
        SetClientWidth(ClientWidth() * ppi / 96);
        SetClientHeight(ClientHeight() * ppi / 96);
    }
    NoteLabel->Font().SetColor(NoteColour);
    // This scales the bevel's current colour, so it must run once per form; a second pass would
    // darken it again.
    ApplyToAllBevel->SetColor(ScaleColour(ApplyToAllBevel->Color(), ApplyToAllDarkening));
    for (tPXButton32* b : FActions)
        if (const tAction* a = FindAction(b->Name()); a && a->Kind == tKind::Tamblor) b->SetGlyphTop(TamblorGlyphTop);
    SetClientHeight(ClientHeight() + ExtraHeight);
    GetValues();
}

void TDefaultsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The question's callback holds this form, so the question must not stay open after it.
    if (AllControllersConfirmForm) AllControllersConfirmForm->Close();
    // Runs only while an undo snapshot exists, and with value 0, unlike the 2 sent by the UNDO
    // button.
    if (DefaultsUndoSnapshot()) DefaultsUndoCommand(0, true);
    FUndoChanged = {};
    TTouchForm::FormClose(Sender, Action);
}

// EnableButtons must come first: it removes the types the console lacks from the selection, and
// the buttons then show what is left. With type 15 selected and no matrix inputs, that button ends
// disabled and at 0.
void TDefaultsForm::GetValues() {
    EnableButtons();
    const tChannelTypeSelection& s = ChannelDefaultsState().Selection;
    for (tPXButton32* b : ChannelTypeButtons()) b->SetValue(s.test(static_cast<size_t>(b->Tag)) ? 1 : 0);
    DefaultsUndoButton->SetEnabled(DefaultsUndoSnapshot() != nullptr);
}

// Changes the shared selection as well as the buttons. The types are cleaned up before the actions
// are tested, or an action could stay enabled for channels that do not exist. Without a console
// every type but the inputs is disabled and deselected.
void TDefaultsForm::EnableButtons() {
    tChannelTypeSelection& s = ChannelDefaultsState().Selection;
    const tConsole* console = Console();
    // 1. The inputs button is always enabled.
    for (tPXButton32* b : ChannelTypeButtons()) {
        if (b == InputsDefaultButton) continue;
        const bool present = console && console->ChannelCount(static_cast<uint8_t>(b->Tag)) > 0;
        b->SetEnabled(present);
        if (!present) s.reset(static_cast<size_t>(b->Tag));
    }
    // 2.
    for (tPXButton32* b : FActions)
        if (const tAction* a = FindAction(b->Name())) b->SetEnabled(ActionEnabled(a->Rule, s));
}

// The button already shows its new value, so only the selection bit and the enabling follow.
void TDefaultsForm::ChannelTypeButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    ChannelDefaultsState().Selection.set(static_cast<size_t>(b->Tag), b->Value() != 0);
    EnableButtons();
}

void TDefaultsForm::AllChannelTypesButtonChange(TObject*) {
    tChannelTypeSelection& s = ChannelDefaultsState().Selection;
    // Selects every type in DefaultsChannelTypes, whatever was chosen before; GetValues then drops
    // those the console has no channels for.
    s.reset();
    for (uint8_t t : DefaultsChannelTypes) s.set(t);
    GetValues();
}

void TDefaultsForm::AllControllersButtonChange(TObject*) {
    // With nothing selected there is nothing to reset, and a second press while the question is
    // open must not open another.
    if (ChannelDefaultsState().Selection.none() || AllControllersConfirmForm) return;
    AllControllersConfirmForm = ShowConfirmForm(this, AllControllersButton->BoundsRect(), AllControllersQuestion, nullptr,
                                                [this](tConfirmForm* Sender, bool Confirmed) { AllControllersConfirm(Sender, Confirmed); });
}

void TDefaultsForm::AllControllersConfirm(tConfirmForm* Sender, bool Confirmed) {
    // Cleared for either answer, so that the next press can ask again and FormClose does not close
    // a question already answered.
    if (AllControllersConfirmForm == Sender) AllControllersConfirmForm = nullptr;
    if (Confirmed)
        if (const tAction* a = FindAction("AllControllersButton")) SetDefaults(a->Modules, a->Controllers, a->Value);
    AllControllersButton->SetValue(0);
}

// The channel-type buttons do not get this handler, so they keep their value while the action
// buttons spring back.
void TDefaultsForm::DefaultButtonRelease(TObject* Sender) {
    if (auto* b = dynamic_cast<tPXButton32*>(Sender)) b->SetValue(0);
}

void TDefaultsForm::TamblorDefaultButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // Only the tags of the Tamblor rows, 26 to 29, are accepted. The tag is the module type
    // itself, and 29 also brings in 30, so the dynamics button resets both.
    if (!b || b->Tag < 26 || b->Tag > 29) return;
    tModuleTypeSet m;
    m.set(static_cast<size_t>(b->Tag));
    if (b->Tag == 29) m.set(30);
    SetDefaults(m, AllControllerNumbers(), std::nullopt);
}

void TDefaultsForm::CloseButtonChange(TObject*) {
    BringToFront();
    if (CloseButton) CloseButton->SetValue(0);
    // The command comes last because it closes this form; no member may be used after it. Going
    // through the command also mirrors the closing.
    DefaultsFormCommand(0, true);
}

void TDefaultsForm::DefaultsUndoButtonChange(TObject*) { DefaultsUndoCommand(2, true); }

} // namespace zx
