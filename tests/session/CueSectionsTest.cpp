// The setlists, snapshot MIDI lists, MIDI device table, locate points and session notes
// through a real save and load, and through a conversion; the notes section and panel.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/SharedState.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Input.h"
#include "session/forms/SessionNotesForm.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "snapshots/Setlists.h"
#include "snapshots/automation/Locates.h"
#include "snapshots/automation/TransportModules.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CueSectionsTest {

namespace {

using namespace zx;
using namespace zx::mainunittest;

// The bytes go through a vector into the iterator constructor of std::string, so a 00 in the hex
// text stays in the result and does not end it. ExecuteText takes its MIDI messages in this form.
std::string B(const std::string& HexText) {
    const std::vector<uint8_t> b = Hex(HexText);
    return std::string(b.begin(), b.end());
}

// What the sections hold, as text to compare before and after.
std::vector<std::string> CueState() {
    // Everything is read through the global accessors, so the same call describes whichever
    // session is running at that moment. The lines come in a fixed order: snapshots, setlists,
    // current setlist, locate points, notes, device 18. For the session built below that makes 3 +
    // 2 + 1 + 2 + 1 + 1 = 10 lines.
    std::vector<std::string> out;
    const tSnapshotList& L = SnapshotList();
    for (const tConsoleSnapshot* s : L)
        out.push_back("snapshot " + std::to_string(s->Number) + " " + s->Name.str() + " misc " +
                      std::to_string(s->MiscScope) + " midi " +
                      (s->MIDIlist ? MIDIBytesToHex(s->MIDIlist->MIDIstrings) : std::string("none")));
    const tSnapshotSetList& sl = SnapshotSetList();
    // An entry holds a pointer to its snapshot, which cannot match after a load has built new
    // objects. IndexOf turns it into a position in the snapshot list, so the text stays
    // comparable.
    for (const tSetlistRec* r : sl) {
        std::string line = "setlist " + r->Name.str() + ":";
        for (const tSetlistEntryRec* e : *r->snapshotIndexList)
            line.append(" ").append(std::to_string(L.IndexOf(e->snapshotData)));
        out.push_back(line);
    }
    out.push_back("current setlist " + std::to_string(sl.CurrentSetlistIndex));
    for (const tLocateRec* p : LocatesList())
        out.push_back("locate " + std::to_string(p->Timecode) + " " + p->Name.str() + " " + std::to_string(p->ncButton));
    out.push_back("notes " + SessionNotesText());
    // The table is indexed from 0 while MIDIDevice() counts from 1, so slot 17 is the record that
    // MIDIDevice(18) changes.
    const tMIDIDeviceRec& d = MIDIDeviceTable()[17];
    out.push_back("device 18 " + d.Name.str() + " " + std::to_string(d.Channel) + " " + std::to_string(d.Port) + " " +
                  std::to_string(d.Options));
    return out;
}

class CueSections : public MainFormFixture {
protected:
    // A ZX7 session with three snapshots, their MIDI, two setlists, locate points, notes and a
    // renamed MIDI device, saved by the session writer; the running session is then emptied.
    std::string SaveCueSession(const std::string& Name) {
        const tConsoleRec rec = RecFor(14, 0, 1);
        // The writer puts the running model's code and the program's build into the file.
        SetConsoleFolder(14, Folder);
        Shared().ProgramBuild = 2242;
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        // The snapshots get the numbers 100, 200 and 300, but the MIDI and setlist calls below
        // address them by their list positions 0 to 2.
        for (int n = 1; n <= 3; ++n) {
            auto s = tConsoleSnapshot::Create(&SnapshotList(), nullptr, n * 100, false, false, false, false);
            s->Name = "Scene " + std::to_string(n);
            SnapshotList().Add(std::move(s));
        }
        tCommandList& c = CommandList();
        // The leading byte is not part of the MIDI message: on a recall "41 c0 05" leaves as c0 05
        // on port 1. The second message differs in having the top bit of that byte set (c2), and
        // it must be stored but not sent.
        c.ExecuteText(3400, 201, SnapshotMIDIIndex(0, 0), B("41 c0 05"), false);
        c.ExecuteText(3400, 201, SnapshotMIDIIndex(0, 1), B("c2 b0 07 40"), false);   // disabled
        c.ExecuteText(3400, 201, SnapshotMIDIIndex(2, 0), B("43 f0 7e 01 f7"), false);
        // The index tells where the new setlist goes: -1 while there is none, then 0 to put the
        // second behind the first. The text commands can therefore name them at 0 and 1.
        c.Execute(1861, 1, -1, 0, false);
        c.ExecuteText(1861, 3, 0, "Act 1", false);
        c.Execute(1861, 1, 0, 0, false);
        c.ExecuteText(1861, 3, 1, "Encore", false);
        // AddSnapshotEntry works on the current setlist, so the index has to be set before each
        // group of entries. "Act 1" gets the snapshots 2 and 0, deliberately out of list order,
        // and "Encore" gets 1. The index is left at 1, which shows after a load whether it was
        // carried over.
        SnapshotSetList().CurrentSetlistIndex = 0;
        SnapshotSetList().AddSnapshotEntry(-1, 2);
        SnapshotSetList().AddSnapshotEntry(-1, 0);
        SnapshotSetList().CurrentSetlistIndex = 1;
        SnapshotSetList().AddSnapshotEntry(-1, 1);
        // The later point is created first. The list orders by time, so position 0 is the point at
        // 100, and that is the one named "Top".
        LocatesList().CreateLocatePoint(4000, 11);
        LocatesList().CreateLocatePoint(100, 0);
        LocatesList().LocatePoint(0)->Name = "Top";
        c.ExecuteText(114, 1, 0, "Band arrives 18:00\r\nDoors 19:30", false);
        MIDIDevice(18)->Name = "Keys";
        MIDIDevice(18)->Options = mdoSendOnChange;
        // The state has to be taken before the resets below, which empty what it describes.
        Saved = CueState();
        const std::string file = Folder + "/" + Name;
        // This is an EXPECT because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_EQ(SaveSessionFile(file, fkSession), 0);
        // Without these resets the comparison after a load could succeed on values left over from
        // building the session.
        ResetSession();
        ResetSnapshotGlobals();
        ResetTransportModule();
        Session().ConsoleType = 0;
        return file;
    }
    std::vector<std::string> Saved;
};

TEST_F(CueSections, SurviveASaveTheLoadAndAConversion) {
    const std::string file = SaveCueSession("cues.ses");
    // The size is asserted first because the next lines index into Saved; a shorter vector would
    // be read past its end.
    ASSERT_EQ(Saved.size(), 10u);
    // Each message is stored behind a length byte: 03 for 41 c0 05, then 04 for c2 b0 07 40. The
    // disabled message is kept in the list like the enabled one.
    EXPECT_TRUE(Saved[0].ends_with(" midi 03 41 c0 05 04 c2 b0 07 40")) << Saved[0];
    EXPECT_EQ(Saved[3], "setlist Act 1: 2 0");
    TMainForm& f = MakeForm();
    f.LoadSession(file);
    // The streamed text is evaluated only when the assertion fails, and then Messages has an
    // entry, so front() is valid here.
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(CueState(), Saved);
    // Looks the time up by button number, which checks that the loaded point can be found through
    // the transport module and not just that the list holds it.
    EXPECT_EQ(TransportModule().LocateTime(11), 4000);

    // Clicking the button for type 16 chooses the destination, and the save that follows writes
    // the converted session. The cue state is compared both after that save and after loading the
    // new file, since either step could lose something.
    tPXButton32* zx9 = f.ConsoleButton(16, 0);
    ASSERT_NE(zx9, nullptr);
    Click(*zx9);
    const std::string converted = Folder + "/zx9.ses";
    f.SaveSession(converted);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(CueState(), Saved);
    f.LoadSession(converted);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 16);
    EXPECT_EQ(CueState(), Saved);

    // A recall of the first snapshot sends its enabled message to the board.
    testsupport::tLinkCallsDouble board;
    std::vector<std::string> sent;
    board.OnLocalIOMIDIPortCount = [] { return 3; };
    board.OnLocalIOSendMIDI = [&](int32_t Port, const std::string& b) {
        sent.push_back(std::to_string(Port) + ": " + ToHex(std::vector<uint8_t>(b.begin(), b.end())));
    };
    SnapshotList().Items(0)->Recall();
    // One entry is expected although the snapshot holds two messages: the c2 message is left out,
    // and the 41 in front of the other is not sent.
    EXPECT_EQ(sent, std::vector<std::string>{"1: c0 05"});
}

TEST_F(CueSections, TheSavedFileHoldsTheSectionsAsTheirBytes) {
    const std::string file = SaveCueSession("bytes.ses");
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(file);
    // The cast reads a whole header from the start of the buffer, so it relies on the file being
    // at least that long.
    tFileHeader h = tFileHeader::FromBytes(*reinterpret_cast<const tFileHeader::tBytes*>(bytes.data()));
    // FindSection gives the position in the header's directory, with 0 for a section that is
    // absent. The lambda does not test for 0 and would then return the bytes at entry 0, so call
    // it for sections known to be in the file.
    auto section = [&](uint8_t ID) {
        const int32_t at = h.ObjectAddresses[size_t(FindSection(ID, h))];
        return ToHex(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + SectionLength(ID, h)));
    };
    ASSERT_NE(FindSection(115, h), 0);
    // The setlists must come after section 210 although their ID is lower: the order in the file
    // does not follow the IDs.
    ASSERT_LT(FindSection(210, h), FindSection(115, h));
    // A setlist name fills 32 bytes: a length byte, the characters, and zeros for the rest. "Act
    // 1" has 5 characters and needs 26 zeros, "Encore" has 6 and needs 25.
    std::string act1 = "05 41 63 74 20 31", encore = "06 45 6e 63 6f 72 65";
    for (int i = 5; i < 31; ++i) act1 += " 00";
    for (int i = 6; i < 31; ++i) encore += " 00";
    // The section starts with its ID (73 is 115) and the number of setlists. After each name come
    // the entry count and the snapshot positions as 32-bit values: 2, 2, 0 for "Act 1" and 1, 1
    // for "Encore". The last 1 is the current setlist.
    EXPECT_EQ(section(115), ToHex(Hex("73 00 02 00 00 00 " + act1 + " 02 00 00 00 02 00 00 00 00 00 00 00 " + encore +
                                      " 01 00 00 00 01 00 00 00 01 00 00 00")));
    // The points are stored in time order: 64 is 100, with the name "Top", and a0 0f is 4000, with
    // an empty name and button 0b, which is 11.
    EXPECT_EQ(section(221), ToHex(Hex("dd 00 02 00 00 00 dc 00 03 00 54 6f 70 05 00 64 00 00 00 00 "
                                      "dc 00 00 00 05 00 a0 0f 00 00 0b 00")));
    // This section has no ID in front, unlike the two above. It starts with the length 1f, the 31
    // characters of the text with its CR and LF counted.
    EXPECT_EQ(section(247), ToHex(Hex("1f 00 42 61 6e 64 20 61 72 72 69 76 65 73 20 31 38 3a 30 30 0d 0a "
                                      "44 6f 6f 72 73 20 31 39 3a 33 30")));
    // The hex text takes three characters a byte with no blank after the last, so byte n starts at
    // 3n and k bytes take 3k - 1 characters. The first word, 90 03, is 912, which is 48 times the
    // 19 bytes of a slot.
    const std::string devices = section(250);
    EXPECT_EQ(devices.substr(0, 6 * 3 - 1), "90 03 02 41 31 00");
    // Slot 18 at 2 + 17 x 19: "Keys", channel 1, port B, send on change.
    EXPECT_EQ(devices.substr((2 + 17 * 19) * 3, 19 * 3 - 1),
              "04 4b 65 79 73 00 00 00 00 00 00 00 00 00 00 00 01 42 02");
}

TEST_F(CueSections, ASessionWithoutNotesOrDevicesKeepsNoNotesAndTheRunningTable) {
    const std::string file = WriteSession("plain.ses", 14);   // no cue sections at all
    // Both values are set before the load to tell the two outcomes apart: without their sections
    // the device table stays as it is, while the notes are emptied.
    MIDIDevice(1)->Name = "Running";
    SessionNotesText() = "old";
    TMainForm& f = MakeForm();
    f.LoadSession(file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(MIDIDevice(1)->Name.str(), "Running");
    EXPECT_EQ(SessionNotesText(), "");
    EXPECT_EQ(SnapshotSetList().Count(), 0);
    EXPECT_EQ(LocatesList().Count(), 0);
    // Saved again: no notes section.
    const std::string again = Folder + "/again.ses";
    ASSERT_EQ(SaveSessionFile(again, fkSession), 0);
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(again);
    const tFileHeader h = tFileHeader::FromBytes(*reinterpret_cast<const tFileHeader::tBytes*>(bytes.data()));
    EXPECT_EQ(FindSection(247, h), 0);
    // The device and locate sections are written even here, where no locate point exists; empty
    // notes are what leaves section 247 out.
    EXPECT_NE(FindSection(250, h), 0);
    EXPECT_NE(FindSection(221, h), 0);
}

// ---- The notes section and panel ----

TEST(SessionNotesSection, TheTextIsItsLengthAndCharacters) {
    SessionNotesText() = "Line 1\r\nLine 2";
    tPXStream out;
    StoreSessionNotesSection(out);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex("0e 00 4c 69 6e 65 20 31 0d 0a 4c 69 6e 65 20 32")));
    // A stored length of 0 leaves the present text alone, so the section reader cannot be relied
    // on to clear old notes.
    SessionNotesText() = "kept";
    tPXStream empty(Hex("00 00"));
    LoadSessionNotesSection(empty);
    EXPECT_EQ(SessionNotesText(), "kept");
    // The length word decides where the text ends, not a zero byte: 03 00 takes in 41 00 42. The
    // expected string needs its explicit length for the same reason.
    tPXStream in(Hex("03 00 41 00 42"));
    LoadSessionNotesSection(in);
    EXPECT_EQ(SessionNotesText(), std::string("A\0B", 3));
    // The length ff 7f promises 32767 characters and two follow. The reader must throw before it
    // touches the notes, so the text from the previous load is still there.
    tPXStream cut(Hex("ff 7f 41 42"));
    EXPECT_THROW(LoadSessionNotesSection(cut), EInOutError);
    EXPECT_EQ(SessionNotesText(), std::string("A\0B", 3));
}

// The notes the panel shows, without the memo's final line break.
std::string Shown(const TSessionNotesForm& Form) {
    std::string text = Form.NotesMemo->Text();
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}

// Opens the main form for each test and records what is broadcast. Sent holds one string a call,
// "id/sub index value" or "id/sub index text", so a test can compare the whole traffic in order.
class SessionNotesPanel : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm();
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t id, uint16_t sub, int32_t i, bool, int32_t v) {
            Sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " + std::to_string(v));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t id, uint16_t sub, int32_t i, const std::string& t) {
            Sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " + t);
        };
    }
    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(SessionNotesPanel, OpensAndClosesOnlyOnAChange) {
    tCommandList& c = CommandList();
    // Five commands lead to three broadcasts, because a command that changes nothing is not sent.
    // The value sent is the resulting state, not the argument: 2 closes the open panel and goes
    // out as 0, -1 opens the closed one and goes out as 1. The index 3 is passed on unchanged.
    c.Execute(114, 0, 0, 1, true);
    ASSERT_NE(SessionNotesForm(), nullptr);
    TSessionNotesForm* form = SessionNotesForm();
    c.Execute(114, 0, 0, 1, true);
    EXPECT_EQ(SessionNotesForm(), form);
    c.Execute(114, 0, 0, 2, true);
    EXPECT_EQ(SessionNotesForm(), nullptr);
    c.Execute(114, 0, 0, 0, true);
    c.Execute(114, 0, 3, -1, true);
    EXPECT_NE(SessionNotesForm(), nullptr);
    EXPECT_EQ(Sent, (std::vector<std::string>{"114/0 0 1", "114/0 0 0", "114/0 3 1"}));
    c.Execute(114, 0, 0, 0, false);
}

TEST_F(SessionNotesPanel, TheNotesTextCommandReplacesTheNotesAndTheOpenPanelShowsThem) {
    tCommandList& c = CommandList();
    SessionNotesText() = "before";
    // The last argument false keeps this command out of Sent, so the comparison further down sees
    // the text command alone.
    c.Execute(114, 0, 0, 1, false);
    TSessionNotesForm* form = SessionNotesForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Shown(*form), "before");
    // Cleared here so that the flag found set afterwards can come only from the text command.
    SessionFlags().SessionModified = false;
    c.ExecuteText(114, 1, 0, "", true);
    EXPECT_EQ(SessionNotesText(), "");
    EXPECT_EQ(Shown(*form), "");
    EXPECT_TRUE(SessionFlags().SessionModified);
    EXPECT_EQ(Sent, std::vector<std::string>{"114/1 0 "});
    // Typing that is not stored yet is stored when the panel closes.
    form->NotesMemo->SetText("typed");
    Sent.clear();
    // Closing is not broadcast because of the false, yet storing the typed text sends a text
    // command of its own.
    c.Execute(114, 0, 0, 0, false);
    EXPECT_EQ(SessionNotesText(), "typed");
    EXPECT_EQ(Sent, std::vector<std::string>{"114/1 0 typed"});
}

TEST_F(SessionNotesPanel, ClearEmptiesAndStoresTheNotesAtOnce) {
    SessionNotesText() = "something";
    CommandList().Execute(114, 0, 0, 1, false);
    TSessionNotesForm* form = SessionNotesForm();
    ASSERT_NE(form, nullptr);
    // The panel is still open when the notes are checked, so the empty text cannot come from the
    // storing that closing does.
    form->ClearNotesButtonChange(form->ClearNotesButton);
    EXPECT_EQ(SessionNotesText(), "");
    EXPECT_EQ(Shown(*form), "");
    CommandList().Execute(114, 0, 0, 0, false);
}

TEST_F(SessionNotesPanel, TheKeyboardButtonOpensTheKeypadForTheNotesOrTheTitle) {
    CommandList().Execute(114, 0, 0, 1, false);
    TSessionNotesForm* form = SessionNotesForm();
    ASSERT_NE(form, nullptr);
    form->Show();
    EXPECT_EQ(form->KeyboardButton->Left(), 1);
    auto press = [](tPXLabel32& B) {
        SimulateMouse(B, TMouseAction::Down, mbLeft, B.Width() / 2, B.Height() / 2);
        SimulateMouse(B, TMouseAction::Up, mbLeft, B.Width() / 2, B.Height() / 2);
    };
    // Pressed: a keypad for the notes; pressed again: it closes.
    press(*form->KeyboardButton);
    ASSERT_NE(form->KeyPad, nullptr);
    // The lookup by edit control and the form's own pointer must name the same keypad; both are
    // checked again after it closes.
    EXPECT_EQ(KeyPadForEdit(form->NotesMemo), form->KeyPad);
    press(*form->KeyboardButton);
    EXPECT_EQ(form->KeyPad, nullptr);
    EXPECT_EQ(KeyPadForEdit(form->NotesMemo), nullptr);

    // Escape in the notes closes the keypad and types nothing.
    press(*form->KeyboardButton);
    ASSERT_NE(form->KeyPad, nullptr);
    const std::string before = form->NotesMemo->Text();
    SimulateKey(*form->NotesMemo, VK_ESCAPE, char(VK_ESCAPE));
    EXPECT_EQ(form->KeyPad, nullptr);
    // The button has to come back up together with the keypad, or its next press would not match
    // what is on the screen.
    EXPECT_EQ(form->KeyboardButton->Value(), 0);
    EXPECT_EQ(form->NotesMemo->Text(), before);

    // With the keypad open, a touched title is edited and the keypad serves its editor.
    press(*form->KeyboardButton);
    ASSERT_NE(form->KeyPad, nullptr);
    press(*form->SessionTitleLabel);
    ASSERT_NE(form->SessionTitleLabel->Editor, nullptr);
    EXPECT_EQ(KeyPadForEdit(form->SessionTitleLabel->Editor), form->KeyPad);
    // Closing the panel closes its keypad.
    CommandList().Execute(114, 0, 0, 0, false);
    // Waiting messages are run before the global keypad list is checked, so work the closing left
    // in the queue is done by then.
    Application().ProcessMessages();
    EXPECT_TRUE(KeyPadGlobals().KeyPads.empty());
}

TEST_F(SessionNotesPanel, TouchesPutTheCaretAndSlidesScrollTheNotes) {
    std::string notes;
    // Sixty lines give the memo enough text below the visible part to scroll by ten.
    for (int i = 0; i < 60; ++i) notes += "line " + std::to_string(i) + "\r\n";
    SessionNotesText() = notes;
    CommandList().Execute(114, 0, 0, 1, false);
    TSessionNotesForm* form = SessionNotesForm();
    ASSERT_NE(form, nullptr);
    form->Show();
    Application().ProcessMessages();
    TMemo& memo = *form->NotesMemo;
    const int32_t x = memo.Left() + 4, y = memo.Top() + 4;
    // A touch on the first line puts the caret at its start.
    memo.SetSelStart(20);
    form->TouchForm(tsTouch, x, y + 100);
    form->TouchForm(tsRelease, x, y + 100);
    EXPECT_EQ(form->LastScrollTouchY, y + 100);
    EXPECT_TRUE(memo.Focused());
    form->TouchForm(tsTouch, x, y);
    EXPECT_EQ(memo.SelStart(), 0);
    // 4 pixels do not scroll; 40 pixels upwards scroll 10 lines towards the end, and back.
    form->TouchForm(tsSlide, x, y - 4);
    EXPECT_EQ(memo.TopLine(), 0);
    EXPECT_EQ(form->LastScrollTouchY, y);
    form->TouchForm(tsSlide, x, y - 40);
    EXPECT_EQ(memo.TopLine(), 10);
    EXPECT_EQ(form->LastScrollTouchY, y - 40);
    form->TouchForm(tsSlide, x, y - 20);
    EXPECT_EQ(memo.TopLine(), 5);
    form->TouchForm(tsRelease, x, y - 20);
    // A slide that began outside the notes does not scroll them.
    form->TouchForm(tsTouch, 2, 2);
    form->TouchForm(tsSlide, 2, 200);
    EXPECT_EQ(memo.TopLine(), 5);
    form->TouchForm(tsRelease, 2, 200);
    CommandList().Execute(114, 0, 0, 0, false);
}

TEST_F(SessionNotesPanel, OnAType26ConsoleTheKeyboardButtonSitsInTheCorner) {
    // The type is set before the panel opens because the position is checked on the newly opened
    // form. On the type the other test runs with, the button's Left is 1.
    Session().ConsoleType = 26;
    CommandList().Execute(114, 0, 0, 1, false);
    ASSERT_NE(SessionNotesForm(), nullptr);
    EXPECT_EQ(SessionNotesForm()->KeyboardButton->Left(), 6);
    EXPECT_EQ(SessionNotesForm()->KeyboardButton->Top(), 8);
    CommandList().Execute(114, 0, 0, 0, false);
}

}  // namespace

}  // namespace zx::test_CueSectionsTest
