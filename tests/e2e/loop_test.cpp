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

void Replace_In_File(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Runs a shell command in `dir` and gives its exit status.
int Shell_In(const fs::path& dir, const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && { " + command + " ; } </dev/null >/dev/null 2>&1";
    const int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The value TOP_COLOUR has in hello.asm, as its two hexadecimal digits.
std::string Top_Colour(const fs::path& source) {
    std::smatch found;
    const std::string text = Read_File(source);
    return std::regex_search(text, found, std::regex(R"(TOP_COLOUR = \$([0-9A-Fa-f]{2}))")) ? found[1].str() : "";
}

// The example's sources alone: what a checkout holds besides them (an image
// assembled there, a cartridge sent to there, hello.asm as the README has the
// reader edit it) is no part of what the tests start from.
void Copy_Example_Sources(const fs::path& to) {
    const fs::path example = fs::path(TOLVANE_SOURCE_DIR) / "examples" / "hello2600";
    fs::create_directories(to);
    for (const char* source : {"hello.asm", "Makefile"}) fs::copy_file(example / source, to / source);
}

// A fresh copy of the example, assembled by its own Makefile.
class EditBuildFlash : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        Copy_Example_Sources(project);
        ASSERT_EQ(Shell_In(project, "make"), 0) << "dasm did not assemble the example";
    }
    // TOP_COLOUR set to a value other than the one it has.
    void Change_Top_Colour() {
        const std::string now = Top_Colour(project / "hello.asm");
        ASSERT_FALSE(now.empty()) << "hello.asm sets no TOP_COLOUR";
        const std::string other = now == "86" ? "46" : "86";
        Replace_In_File(project / "hello.asm", "TOP_COLOUR = $" + now, "TOP_COLOUR = $" + other);
    }
    TempDir dir{"loop"};
    const fs::path project = dir.path / "hello2600";
};

// The image is 4K and its reset vector points into it.
TEST_F(EditBuildFlash, TheExampleAssemblesIntoA4KImage) {
    const std::string image = Read_File(project / "hello.bin");
    ASSERT_EQ(image.size(), 4096u);
    const unsigned reset = static_cast<unsigned char>(image[0xFFC]) | static_cast<unsigned char>(image[0xFFD]) << 8;
    EXPECT_GE(reset, 0xF000u);
    EXPECT_EQ(Shell_In(project, "make clean && test ! -e hello.bin"), 0);
}

// Each target runs tolvane as the Makefile's comment says, on a whole image
// only: a failed assembly leaves no image (the one before, when there was one)
// and runs no tolvane, whatever dasm wrote on its way out.
TEST_F(EditBuildFlash, TheTargetsRunTolvaneOnlyOnAnImageThatAssembled) {
    const fs::path calls = dir.path / "calls";
    const fs::path fake = dir.path / "fake-tolvane";
    std::ofstream(fake) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << calls.string() << "'\n";
    fs::permissions(fake, fs::perms::owner_all);
    struct Case {
        const char* target;
        const char* runs;
    };
    const Case cases[] = {
        {"flash", "send hello.bin"},
        {"watch", "watch hello.bin"},
        {"try", "try hello.bin"},
        {"watch-try", "watch --try hello.bin"},
    };
    const auto make = [&](const char* target) {
        return Shell_In(project, "make " + std::string(target) + " TOLVANE='" + fake.string() + "'");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        fs::remove(calls);
        EXPECT_EQ(make(c.target), 0);
        EXPECT_EQ(Read_File(calls), std::string(c.runs) + "\n");
    }

    // The real send, then a build that fails after it.
    const std::string tool = "TOLVANE_TOOL='" TOLVANE_CART_BINARY "' TOLVANE_CART_SPEED=0 ";
    ASSERT_EQ(Shell_In(project, tool + "make flash TOLVANE='" TOLVANE_BINARY "'"), 0);
    const std::string good = Read_File(project / "hello.bin");
    ASSERT_TRUE(Read_File(project / "CARTRIDGE.BIN") == good) << "make flash sent nothing";
    Replace_In_File(project / "hello.asm", "TOP_COLOUR =", "        no_such_mnemonic\nTOP_COLOUR =");
    for (const bool built_before : {true, false}) {
        SCOPED_TRACE(built_before ? "over the image before" : "from a clean folder");
        if (!built_before) {
            ASSERT_EQ(Shell_In(project, "make clean"), 0);
        }
        EXPECT_NE(Shell_In(project, "make"), 0);
        EXPECT_EQ(fs::exists(project / "hello.bin"), built_before);
        if (built_before) {
            EXPECT_TRUE(Read_File(project / "hello.bin") == good) << "the image before was changed";
        }
        EXPECT_FALSE(fs::exists(project / "hello.bin.part"));
        EXPECT_NE(Shell_In(project, tool + "make flash TOLVANE='" TOLVANE_BINARY "'"), 0);
        EXPECT_TRUE(Read_File(project / "CARTRIDGE.BIN") == good) << "a broken image was sent";
        fs::remove(calls);
        for (const Case& c : cases) EXPECT_NE(make(c.target), 0) << c.target;
        EXPECT_FALSE(fs::exists(calls)) << Read_File(calls);
    }
}

// `make watch` would start what this test starts by hand, so that the test
// can read its output.
TEST_F(EditBuildFlash, EachAssemblyOfTheExampleReachesTheCartridgeOnce) {
    ASSERT_EQ(fs::file_size(project / "hello.bin"), 4096u);

    VtermSession s;
    ASSERT_TRUE(s.start({TOLVANE_BINARY, "watch", "hello.bin"},
                        {{"TOLVANE_TOOL", TOLVANE_CART_BINARY}, {"TOLVANE_CART_SPEED", "0"}}, project.string()));
    // The first send goes at once.
    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Count(v.output(), ": sent") == 1; }, Ms(10000)))
        << s.output();
    EXPECT_EQ(Read_File(project / "CARTRIDGE.BIN"), Read_File(project / "hello.bin"));
    const std::string first = Read_File(project / "hello.bin");

    Change_Top_Colour();
    ASSERT_EQ(Shell_In(project, "make"), 0);
    const std::string second = Read_File(project / "hello.bin");
    ASSERT_NE(first, second) << "the colour did not change the image";

    ASSERT_TRUE(s.wait_for([](const VtermSession& v) { return Count(v.output(), ": sent") == 2; }, Ms(10000)))
        << s.output();
    EXPECT_EQ(Read_File(project / "CARTRIDGE.BIN"), second);
    EXPECT_TRUE(std::regex_search(s.output(), std::regex(R"(\d\d:\d\d:\d\d hello\.bin 4,096 bytes [0-9a-f]{8} 264K: sent)")))
        << s.output();
    // One assembly is one send, however dasm wrote the file.
    s.drain(Ms(1000));
    EXPECT_EQ(Count(s.output(), ": sent"), 2u) << s.output();

    s.send("\x03");  // Ctrl+C: ends the watch with status 0
    EXPECT_EQ(s.wait_exit(Ms(5000)), 0) << s.output();
}

// Tab in an interactive bash with the completion loaded: a name with blanks
// or quotes becomes one word, quoted as the shell needs it.
TEST(BashCompletion, NamesWithBlanksAndQuotesCompleteAsOneWord) {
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
