// The edit-build-flash loop as a developer lives it: the example project
// assembled by dasm, `tolvane watch` sending each new build to the virtual
// cartridge, and names completed by bash itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "support/e2e_views.h"
#include "support/temp_dir.h"
#include "support/vterm_session.h"

namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Runs a shell command in `dir` and gives its exit status.
int Shell_In(const fs::path& dir, const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && { " + command + " ; } </dev/null >/dev/null 2>&1";
    const int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void Replace_In_File(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Tab in an interactive bash with the completion loaded: a name with blanks
// or quotes becomes one word, quoted as the shell needs it.
TEST(EditBuildFlash, BashCompletesNamesWithBlanksAndQuotesAsOneWord) {
    TempDir dir{"loop-complete"};
    ASSERT_FALSE(dir.path.empty());
    fs::create_directories(dir.path / "ROMS");
    for (const char* name : {"river run v0.3.bin", "Tom's \"best\" game.a26", "plain.bin"})
        std::ofstream(dir.path / "ROMS" / name) << "x";

    struct Case {
        const char* typed;
        const char* completed;
    };
    const Case cases[] = {
        {"tolvane send ROMS/riv", R"(tolvane send ROMS/river\ run\ v0.3.bin)"},
        {"tolvane --fast watch ROMS/To", R"(tolvane --fast watch ROMS/Tom\'s\ \"best\"\ game.a26)"},
        {"tolvane info ROMS/pl", "tolvane info ROMS/plain.bin"},
    };
    const std::string script = std::string(TOLVANE_SOURCE_DIR) + "/completion/tolvane";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        VtermSession s;
        ASSERT_TRUE(s.start({"bash", "--norc", "--noprofile", "-i"},
                            {{"PS1", "$ "}, {"HISTFILE", "/dev/null"}, {"INPUTRC", "/dev/null"}}, dir.path.string()));
        // The echo's quotes keep the command line itself from reading as done.
        s.send("source '" + script + "'; echo lo\"\"aded\r");
        ASSERT_TRUE(s.wait_for([](const VtermSession& v) {
            for (int row = 0; row < v.rows(); ++row)
                if (v.row_text(row).rfind("loaded", 0) == 0) return true;
            return false;
        })) << s.dump();
        s.send(std::string(c.typed) + "\t");
        EXPECT_TRUE(s.wait_contains(c.completed)) << s.dump();
        // The session's end kills the shell.
    }
}

}  // namespace
