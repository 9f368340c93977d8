// A key's effect reaches the terminal with no further input, also where the
// program waits for the retrace before it draws (Dev OS's F2 does).
#include <gtest/gtest.h>

#include "support/e2e_views.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

TEST(Tolvane, DevOSShowsItsNewValueWithoutAnotherKey) {
    TempDir dir{"e2e-at-once"};
    ASSERT_FALSE(dir.path.empty());
    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY}, {{"TOLVANE_DRIVES", "C=" + dir.path.string()}}, dir.path.string()));
    ASSERT_TRUE(s.wait_for(At_Main_Screen)) << s.dump();
    ASSERT_TRUE(s.wait_text(18, 17, "  NO ")) << s.dump();
    // The program is idle again before the key: its wait has gone to sleep.
    s.drain(VtermSession::Ms(200));
    for (const char* shown : {" YES ", "  NO "}) {
        SCOPED_TRACE(shown);
        s.send("\x1bOQ");  // F2
        EXPECT_TRUE(s.wait_text(18, 17, shown)) << s.dump();
        s.drain(VtermSession::Ms(200));
    }
    ASSERT_NO_FATAL_FAILURE(Quit_From_Main_Screen(s));
}

}  // namespace
