// The registry of the snapshot displays: rows for list and setlist displays, refresh and
// scrolling, timer buttons and meters, and the snapshots-modified flag with the network marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals_Names.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotFormsTest {

namespace {

// Records what the registry asks of it, one text per call ("repaint 7").
class tDisplayDouble : public tSnapshotDisplay {
public:
    // The defaults describe a display at row 1 with ten rows visible. A test changes Top directly
    // to place the window elsewhere.
    tDisplayDouble(tDisplayKind aKind, int32_t aTop = 1, int32_t aVisible = 10) : Kind(aKind), Top(aTop), Visible(aVisible) {}
    tDisplayKind Kind;
    int32_t Top, Visible;
    std::vector<std::string> Calls;
    std::vector<bool> AligningSeen;

    tDisplayKind DisplayKind() const override { return Kind; }
    void RepaintGrid() override { Calls.push_back("grid"); }
    void RepaintItem(int32_t Index) override { Calls.push_back("repaint " + std::to_string(Index)); }
    // The aligning flag is sampled during the call, because by the time the registry returns it
    // may already have been restored and the test could no longer see its value.
    void RefreshRow(int32_t Row) override {
        Calls.push_back("row " + std::to_string(Row));
        AligningSeen.push_back(SnapshotForms().AllowSelectionAligning);
    }
    void GetValues() override {
        Calls.push_back("values");
        AligningSeen.push_back(SnapshotForms().AllowSelectionAligning);
    }
    int32_t TopRow() const override { return Top; }
    int32_t VisibleRowCount() const override { return Visible; }
    // Only the request is recorded and Top keeps its value, so one scroll does not shift the
    // window that the next case starts from.
    void SetTopRow(int32_t Row) override { Calls.push_back("top " + std::to_string(Row)); }
    void ScrollSnapshotRow(int32_t Row, bool Centre) override {
        Calls.push_back(std::string(Centre ? "centre " : "show ") + std::to_string(Row));
    }
};

class tSetlistSelection : public tSnapshotServiceCalls {
public:
    // Makes this object the one that answers SetlistSelected, so a test switches the registry
    // between its two row rules by setting Selected.
    tUpwardOverride<tSnapshotServiceCalls> Registered{this};
    bool Selected = false;
    bool SetlistSelected() override { return Selected; }
};

class SnapshotFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (tDisplayDouble* d : {&List, &Timing, &Overview, &Picker, &MIDI, &Groups}) SnapshotForms().Register(d);
    }
    // The registry is shared by the tests and was given the addresses of fixture members, so each
    // display has to be taken out before the fixture is destroyed.
    void TearDown() override {
        for (tDisplayDouble* d : {&List, &Timing, &Overview, &Picker, &MIDI, &Groups}) SnapshotForms().Unregister(d);
    }
    tSetlistSelection Setlist;
    tDisplayDouble List{tSnapshotDisplay::dkOther};
    tDisplayDouble Timing{tSnapshotDisplay::dkTimingList};
    tDisplayDouble Overview{tSnapshotDisplay::dkOverview};
    tDisplayDouble Picker{tSnapshotDisplay::dkSetlistPicker};
    tDisplayDouble MIDI{tSnapshotDisplay::dkMIDIList};
    tDisplayDouble Groups{tSnapshotDisplay::dkGroupsList};
};

using tCalls = std::vector<std::string>;

TEST_F(SnapshotFormsTest, RepaintItemGivesSetlistDisplaysTheirRowOnlyWhenASetlistIsSelected) {
    struct tCase {
        bool Selected;
        int32_t SetlistIndex;
        tCalls ListDisplays, SetlistDisplays;
    };
    // List row 7 and setlist row 3 differ so that a mix-up shows. With a setlist selected and
    // index -1 there is no setlist row, so those displays get no call at all.
    const tCase cases[] = {
        {false, -1, {"repaint 7"}, {"repaint 7"}},
        {false, 3, {"repaint 7"}, {"repaint 7"}},
        {true, -1, {"repaint 7"}, {}},
        {true, 3, {"repaint 7"}, {"repaint 3"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Selected << " " << c.SetlistIndex);
        Setlist.Selected = c.Selected;
        // The doubles gather calls across cases, so each case starts from empty records.
        for (tDisplayDouble* d : {&List, &Timing, &Overview, &Picker, &MIDI, &Groups}) d->Calls.clear();
        SnapshotForms().RepaintItem(7, c.SetlistIndex);
        // The picker belongs with the list displays here: it repaints row 7 even while a setlist
        // is selected. Only the timing list and the overview switch to the setlist row.
        for (tDisplayDouble* d : {&List, &Picker, &MIDI, &Groups}) EXPECT_EQ(d->Calls, c.ListDisplays);
        for (tDisplayDouble* d : {&Timing, &Overview}) EXPECT_EQ(d->Calls, c.SetlistDisplays);
    }
}

TEST_F(SnapshotFormsTest, FullRefreshPassesOverTheSenderAndHoldsSelectionAligningOffWhileItRuns) {
    int refreshed = 0;
    // Declared after the counter its callback refers to, so the subscription is destroyed first.
    const tSubscription s = SnapshotForms().ValuesRefreshed.Subscribe([&] { ++refreshed; });
    // Row 0 asks for all values, not for a single row. The overview is passed as the sender and so
    // must receive nothing.
    SnapshotForms().RefreshList(&Overview, 0, -1);
    EXPECT_TRUE(Overview.Calls.empty());
    for (tDisplayDouble* d : {&List, &Timing, &Picker, &MIDI, &Groups}) {
        EXPECT_EQ(d->Calls, tCalls{"values"});
        EXPECT_EQ(d->AligningSeen, std::vector<bool>{false});
    }
    EXPECT_TRUE(SnapshotForms().AllowSelectionAligning);
    EXPECT_EQ(refreshed, 1);

    // One row, with a setlist selected: the setlist displays refresh their own row.
    Setlist.Selected = true;
    // Drops what the full refresh recorded, so the exact comparisons below see the single-row
    // refresh alone.
    List.Calls.clear(), Timing.Calls.clear(), List.AligningSeen.clear();
    SnapshotForms().RefreshList(nullptr, 5, 2);
    EXPECT_EQ(List.Calls, tCalls{"row 5"});
    // Unlike the full refresh, a single-row refresh leaves selection aligning on while the display
    // is called.
    EXPECT_EQ(List.AligningSeen, std::vector<bool>{true});
    EXPECT_EQ(Timing.Calls, tCalls{"row 2"});
}

TEST_F(SnapshotFormsTest, ScrollingCentresOrBringsTheRowIntoViewPerDisplayKind) {
    // The same request reaches the two kinds differently: the list display gets a new top row, or
    // no call if none is needed, while the MIDI display is handed the row less one and a centre
    // flag. Row 30 thus gives "top 24" and "centre 29".
    struct tCase {
        bool Auto;
        int32_t Row;
        tCalls ListCalls, MIDICalls;
    };
    // The list display shows rows 11..20.
    const tCase cases[] = {
        {true, 30, {"top 24"}, {"centre 29"}},
        {false, 15, {}, {"show 14"}},           // already visible: no scroll
        {false, 11, {}, {"show 10"}},
        {false, 20, {}, {"show 19"}},
        {false, 4, {"top 3"}, {"show 3"}},      // above: to the top
        {false, 21, {"top 11"}, {"show 20"}},   // below: to the bottom
    };
    List.Top = 11;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Row);
        List.Calls.clear(), MIDI.Calls.clear(), Groups.Calls.clear();
        if (c.Auto) SnapshotForms().AutoScroll(c.Row, -1);
        else SnapshotForms().ManualScroll(c.Row, -1);
        EXPECT_EQ(List.Calls, c.ListCalls);
        EXPECT_EQ(MIDI.Calls, c.MIDICalls);
        // The groups display is left alone by automatic scrolling. What it gets from a manual
        // scroll is not checked here.
        if (c.Auto) { EXPECT_TRUE(Groups.Calls.empty()); }
    }
}

// One object serves as both button and meter. The two SetValue overloads differ by parameter type,
// so a bool lands in Value and a uint8_t in Meter.
class tButtonDouble : public tSnapshotTimerButton, public tSnapshotDurationMeter {
public:
    bool Enabled = true, Value = true;
    // Starts at a value the test never sends, so reading 40 later proves that the update arrived.
    uint8_t Meter = 99;
    void SetEnabled(bool E) override { Enabled = E; }
    void SetValue(bool V) override { Value = V; }
    void SetValue(uint8_t V) override { Meter = V; }
};

TEST_F(SnapshotFormsTest, TimerButtonsFollowTheListAndGoOffWhenItIsCleared) {
    tButtonDouble a, b;
    SnapshotForms().TimerActiveButtons = {&a, &b};
    SnapshotForms().DurationMeters = {&a};
    SnapshotForms().SetTimerActiveButtons(true, true);
    EXPECT_TRUE(a.Enabled && a.Value && b.Enabled && b.Value);
    // Disabling wins over the second argument: although true is passed for it, the button's value
    // goes off too.
    SnapshotForms().SetTimerActiveButtons(false, true);
    EXPECT_FALSE(a.Enabled || a.Value);
    // Switched on again so that clearing the list below has something to turn off.
    SnapshotForms().SetTimerActiveButtons(true, true);
    SnapshotForms().UpdateDurationMeters(40);
    EXPECT_EQ(a.Meter, 40);

    SnapshotList().Clear();
    EXPECT_FALSE(a.Enabled || a.Value || b.Enabled || b.Value);
    // The registry holds plain pointers to a and b, which are locals, so both lists must be
    // emptied before the test returns.
    SnapshotForms().TimerActiveButtons.clear();
    SnapshotForms().DurationMeters.clear();
}

TEST(SnapshotsModified, SetsTheNetworkMarkerUnlessMirroringAndClearsItOnlyWhenMirroringAndSaved) {
    struct tCase {
        bool Modified, Mirroring, SessionModified, MarkerBefore, MarkerAfter;
    };
    // Setting the flag raises the marker unless mirroring. Clearing the flag lowers the marker
    // only when mirroring with no session changes; otherwise the marker stays as it was, as the
    // last two rows show.
    const tCase cases[] = {
        {true, false, false, false, true},
        {true, true, false, false, false},
        {false, true, false, true, false},
        {false, true, true, true, true},    // the session itself still has changes
        {false, false, false, true, true},
    };
    testsupport::tLinkCallsDouble links;
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Modified << c.Mirroring << c.SessionModified << c.MarkerBefore);
        // Installed afresh on each pass because it refers to that pass's c.
        links.OnConsoleMirroring = [&] { return c.Mirroring; };
        SessionFlags().SessionModified = c.SessionModified;
        // The marker is preset before the call, since some cases expect it to be left untouched.
        SessionFlags().SessionChanged = c.MarkerBefore;
        SetSnapshotsModified(c.Modified);
        EXPECT_EQ(SnapshotGlobals().SnapshotsModified, c.Modified);
        EXPECT_EQ(SessionFlags().SessionChanged, c.MarkerAfter);
    }
}

} // namespace

}  // namespace zx::test_SnapshotFormsTest
