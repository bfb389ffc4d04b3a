/*
 * Closes the windows that show session or console data before that data goes, and makes the two
 * panels that outlive a session. Callers reach it through tSessionFormCalls, where the object is
 * registered. CloseConsoleForms runs down one long list: most panels get their own command with
 * the closing value, while forms held by pointer are closed directly if they exist. Its flag
 * decides whether the console's own panels follow. A new panel that points into the session or
 * console needs an entry in this list, or it may stay open over data that is gone.
 */
#include "app/SessionForms.h"

#include <utility>

#include "effects/forms/Effects.h"
#include "external/forms/FourierPluginForm.h"
#include "external/ExternalControlCommand.h"
#include "external/forms/ZurozuIOForm.h"
#include "external/forms/ExternalControlForm.h"
#include "effects/forms/FXPresets.h"
#include "effects/forms/GraphicEQs.h"
#include "effects/forms/CargoRack.h"
#include "expanded_forms/forms/AuxNodes.h"
#include "expanded_forms/forms/MultiSetup.h"
#include "foundation/CommandManager.h"
#include "io/AudioIOPanelCalls.h"
#include "io/forms/MatrixInputsForm.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/OscillatorForm.h"
#include "io/forms/RelaysForm.h"
#include "io/forms/SoloChannelForm.h"
#include "io/forms/TalkbackForm.h"
#include "links/forms/ConsoleNetwork.h"
#include "macros/MacroCommands.h"
#include "macros/ChMacroCommands.h"
#include "macros/EncoderCommands.h"
#include "session/SessionBrowserCalls.h"
#include "session/SessionFormCalls.h"
#include "session/forms/MainUnit.h"
#include "session/forms/SessionNotesForm.h"
#include "session/forms/StructureForm.h"
#include "session/forms/TemplatesForm.h"
#include "snapshots/forms/AutoUpdateScopeForm.h"
#include "snapshots/forms/GlobalScopeForm.h"
#include "snapshots/forms/MIDIDevicesForm.h"
#include "snapshots/forms/MIDIListForm.h"
#include "snapshots/forms/MIDIProgramForm.h"
#include "snapshots/forms/MIDIcontrolForm.h"
#include "snapshots/forms/NotesStyleForm.h"
#include "snapshots/forms/RecallScopeForm.h"
#include "snapshots/forms/SectionScopeForm.h"
#include "snapshots/forms/SetlistsForm.h"
#include "snapshots/forms/SnapshotCrossfadesForm.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "snapshots/forms/SnapshotNotesForm.h"
#include "snapshots/forms/SnapshotRelaysForm.h"
#include "snapshots/forms/SnapshotSetlistAddEntryForm.h"
#include "snapshots/forms/SnapshotTimingForm.h"
#include "snapshots/forms/SnapshotTransportForm.h"
#include "snapshots/forms/SnapshotViewOptionsForm.h"
#include "snapshots/forms/TimecodeTransportForm.h"
#include "snapshots/forms/TransportForm.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/Help.h"
#include "surfaces/forms/JoinGroupsForm.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "ui/ConfirmForms.h"
#include "ui/DateTime.h"
#include "settings/Options.h"
#include "settings/forms/SessionReportForm.h"
#include "settings/forms/SignalsOverForm.h"
#include "settings/forms/AudioSyncForm.h"
#include "settings/forms/DefaultsForm.h"
#include "settings/forms/SecurityForms.h"
#include "settings/forms/LiveSecurityForm.h"
#include "settings/ConsoleLock.h"
#include "settings/forms/VideoLinkForm.h"
#include "settings/forms/ChatForm.h"
#include "settings/forms/SystemStatusForm.h"
#include "settings/forms/DiagnosticsForm.h"

namespace zx {

namespace {

// Every form closes through its own panel command with the value that closes it, kept on this
// console (a session change on one console closes nothing on the mirrored ones).
constexpr int32_t Closes = 0;

// Holds no state of its own; the open forms are found through their commands and global accessors
// at the time of the call.
class tConsoleSessionForms : public tSessionFormCalls {
public:
    // The video link panel is made once with the first console and then only shown and hidden;
    // so is the chat panel, which lives to the end of the run (on the main form: a console built
    // without one makes none).
    void CreateStandingForms() override {
        CreateVideoLinkForm();
        // The chat panel needs the main form, so this has to run after that form is made;
        // otherwise only the video link panel is created.
        if (MainUnit().MainForm) EnsureChatForm();
    }
    // With All false only the first part runs and the console's own panels stay open; with All
    // true both parts run.
    void CloseConsoleForms(bool All) override {
        if (tConfirmForm* confirm = ConfirmFormsGlobals().ConfirmForm) confirm->Close();
        // The standing forms stay, hidden, for the next session.
        ViewSolosCommand(0, Closes, false);
        TalkbackPanelCommand(0, Closes, false);
        MonitoringPanelCommand(0, Closes, false);

        MatrixInputsPanelCommand(0, Closes, false);
        // Closed through its pointer, as are the confirm, defaults and cargo rack forms; null
        // means it is not open.
        if (TMultiSetupForm* multi = ActiveMultiSetupForm()) multi->Close();
        AuxNodesPanelCommand(0, Closes, false);
        // The closing value is the argument written Closes, and its position differs between
        // commands. The plain zeros beside it are other arguments, so check the signature before
        // copying a line.
        OptionsPanelCommand(nullptr, 0, 0, Closes, false);
        // This panel and the channel list have no function of their own here; they are reached
        // through the command list by section and number.
        CommandList().Execute(FaderBanksCommandSection, fbFaderBanksPanel, 0, Closes, false);
        CommandList().Execute(ChannelSelectCommandSection, csChannelListPanel, 0, Closes, false);
        RecallScopePanelCommand(0, Closes, false);
        UpdateScopePanelCommand(0, Closes, false);
        GlobalScopePanelCommand(0, Closes, false);
        CrossfadesPanelCommand(0, Closes, false);
        SnapshotTimingFormCommand(0, Closes, false);
        MIDIListFormCommand(0, Closes, false);
        MIDIProgramFormCommand(0, Closes, false);
        MIDIcontrolFormCommand(0, Closes, false);
        MIDIDevicesFormCommand(0, Closes, false);
        SnapshotRelaysPanelCommand(0, Closes, false);
        TransportPanelCommand(0, Closes, false);
        SnapshotTransportFormCommand(0, Closes, false);
        SnapshotGroupsPanelCommand(0, Closes, false);
        SectionScopePanelCommand(0, Closes, false);
        SetlistAddEntryPanelCommand(0, Closes, false);
        SetlistsPanelCommand(0, Closes, false);
        SnapshotViewOptionsPanelCommand(0, Closes, false);
        SpillSetsPanelCommand(0, Closes, false);
        SessionNotesPanelCommand(0, Closes, false);
        SessionReportCommand(0, Closes, false);
        CloseSystemStatusForm();
        DiagnosticsPanelCommand(0, Closes, false);
        // The listed sockets go with the console.
        SignalsOverCommand(0, Closes, false);
        AudioSyncPanelCommand(0, Closes, false);
        if (TDefaultsForm* defaults = DefaultsForm()) defaults->Close();
        // The restrictions grid points into the console; the lock's own prompt stays.
        CloseSecurityForms();
        LiveSecurityPanelCommand(nullptr, lsLiveSecurityPanel, 0, Closes, false);
        // This command and the chat one after it only hide their panels, which is why
        // CreateStandingForms need not run again for the next session.
        VideoLinkPanelCommand(0, Closes, false);
        ChatPanelCommand(0, Closes, false);
        OscillatorPanelCommand(0, Closes, false);
        JoinGroupsPanelCommand(0, Closes, false);
        MacroEditorPanelCommand(0, Closes, false);
        MacrosPanelCommand(0, Closes, false);
        EncoderPanelCommand(0, Closes, false);
        ChMacroEditorCommand(0, Closes, false);
        // The open questions are closed before the panel they belong to.
        CloseExternalControlQuestions();
        ExternalControlPanelCommand(0, Closes, false);
        // The plugin form is asked to close by a message to Perform, not by a call to Close.
        if (TFourierPluginForm* plugins = FourierPluginForm()) plugins->Perform(umCloseFourierPlugin);
        ZurozuPanelCommand(0, Closes, false);
        // Goes through an interface of calls instead of a panel command, as the session browser
        // does further down.
        AudioIOFormCalls().ClosePanel();
        // The effects rack (with screen 0's presets list) and the strips' presets lists.
        ViewFXCommand(Closes, 0, false);
        // Here the closing value comes last, after the flag, while ViewFXCommand just above takes
        // it first.
        ViewGraphicEQsCommand(geqView, 0, false, Closes);
        if (TCargoRackForm* racks = CargoRackHostForm()) racks->Close();
        // The loop takes each slot by reference so that exchange can empty it before Close runs.
        // Code reached from Close then finds null in the list and not a form that is going away,
        // and no slot is left pointing at a closed form.
        for (TFXPresetsForm*& presets : FXPresetsForms())
            if (TFXPresetsForm* f = std::exchange(presets, nullptr)) f->Close();
        // The notes style panel belongs to the snapshot notes view, which itself stays.
        if (TSnapshotNotesForm* notes = SnapshotNotesForm(); notes && notes->StylePanel) notes->StylePanel->Close();
        // Panels added below this line survive a call with All false, so one that shows session
        // data belongs above it.
        if (!All) return;

        // The console's own panels.
        RelaysPanelCommand(0, Closes, false);
        // The closing value is again the last argument; the false before it is the flag.
        DateTimePanelCommand(0, 0, false, Closes);
        KeyboardHelpCommand(0, Closes, false);
        TemplatesPanelCommand(Closes);
        // The structure panel's command number takes the place of a section, with 0 as the number
        // within it.
        CommandList().Execute(StructurePanelCommand, 0, 0, Closes, false);
        SessionBrowserCalls().CloseBrowser();
        ConsoleNetworkPanelCommand(0, Closes, false);
        TimecodeTransportPanelCommand(0, Closes, false);
    }
};

} // namespace

void RegisterSessionFormCalls() {
    // The registry is given this object's address, so it has to live as long as the program does.
    static tConsoleSessionForms calls;
    tUpward<tSessionFormCalls>::Register(&calls);
}

} // namespace zx
