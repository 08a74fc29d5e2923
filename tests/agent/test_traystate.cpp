// What each foreground state does to the tray: animation, action texts and states,
// tooltip and balloon text.
#include "agent/traypresenter.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: state and text are the input to trayStateView, the other fields are what
// the returned view must hold.
struct TrayCase
{
    IndexState state;
    // Empty in the rows that expect the state's stock message; a filled text is expected back as
    // the message instead.
    const char *text;
    const char *animation;
    const char *pauseText;
    const char *stopText;
    bool menuEnabled;
    // Three-valued, unlike menuEnabled: Idle, Packing, IndexCleared and Disabled expect Keep for
    // both actions, so neither Enable nor Disable would pass there.
    TrayStateView::Change pause;
    TrayStateView::Change stop;
    const char *message;
};

constexpr auto Keep = TrayStateView::Keep;
constexpr auto On = TrayStateView::Enable;
constexpr auto Off = TrayStateView::Disable;
// Compared as plain text; the test loads no resource.
const char kWorking[] = ":/Resources/working.mng";
const char kActual[] = ":/Resources/actual.png";

} // namespace

TEST(TrayState, EveryStateGivesItsAnimationTextsActionsAndMessage)
{
    // Serves as both input and expected message of one row, which shows that the text comes
    // through unchanged.
    const char noSpace[] = "Indexing aborted. There is no free space on a disk";
    // Aborted and Completed have two rows each: Completed with "" expects "Indexing completed",
    // with "Done here" it expects "Done here". A state added to IndexState is tested only once it
    // gets a row here.
    const TrayCase cases[] = {
        {IndexState::None, "", kActual, "Pause indexing", "Update indexing", true, Off, On, ""},
        {IndexState::Idle, "", kActual, "Pause indexing", "Update indexing", true, Keep, Keep, ""},
        {IndexState::Active, "", kWorking, "Pause indexing", "Stop indexing", true, On, On, ""},
        {IndexState::Indexing, "", kWorking, "Pause indexing", "Stop indexing", true, On, On, "Now indexing"},
        {IndexState::Stopped, "", kActual, "Pause indexing", "Update indexing", true, Off, On,
         "Indexing stopped"},
        {IndexState::Resumed, "", kWorking, "Pause indexing", "Stop indexing", true, On, On, ""},
        {IndexState::Paused, "", ":/Resources/pause.mng", "Continue indexing", "Stop indexing", true, On, On,
         ""},
        {IndexState::Packing, "", kWorking, "Pause indexing", "Stop indexing", true, Keep, Keep, ""},
        {IndexState::Aborted, "", kActual, "Pause indexing", "Update indexing", true, Off, On,
         "Indexing aborted"},
        {IndexState::Aborted, noSpace, kActual, "Pause indexing", "Update indexing", true, Off, On, noSpace},
        {IndexState::Completed, "", kActual, "Pause indexing", "Update indexing", true, Off, On,
         "Indexing completed"},
        {IndexState::Completed, "Done here", kActual, "Pause indexing", "Update indexing", true, Off, On,
         "Done here"},
        {IndexState::Failed, "", kActual, "Pause indexing", "Update indexing", true, Off, On,
         "Indexing failed"},
        {IndexState::IndexCleared, "", kActual, "Pause indexing", "Update indexing", true, Keep, Keep, ""},
        {IndexState::WaitingCompletion, "", ":/Resources/wait_response.mng", "Pause indexing",
         "Update indexing", true, Off, Off, ""},
        {IndexState::Disabled, "", kActual, "Pause indexing", "Update indexing", false, Keep, Keep, ""},
    };
    for (const TrayCase &c : cases) {
        // The number alone can't tell the two Aborted rows apart, so the text is traced too. Both
        // traces last until the end of the pass and name the row in each failure.
        SCOPED_TRACE(int(c.state));
        SCOPED_TRACE(c.text);
        const TrayStateView v = trayStateView(c.state, QString::fromUtf8(c.text));
        // EXPECT rather than ASSERT: a mismatch still lets the remaining fields and rows be
        // checked.
        EXPECT_EQ(v.animation, QLatin1String(c.animation));
        EXPECT_EQ(v.pauseText, QLatin1String(c.pauseText));
        EXPECT_EQ(v.stopText, QLatin1String(c.stopText));
        EXPECT_EQ(v.menuEnabled, c.menuEnabled);
        EXPECT_EQ(v.pause, c.pause);
        EXPECT_EQ(v.stop, c.stop);
        // An empty expected message matches a null QString as well, since == treats both alike.
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
    }
}
