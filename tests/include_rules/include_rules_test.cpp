// The source tree keeps its include rules, and the check finds every kind of
// breach in small trees made for it.
#include "include_rules/include_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/source_tree.h"

namespace {

// A source tree of a few files, checked as src/.
class Tree : public Source_Tree {
public:
    explicit Tree(const Files& files) : Source_Tree("include-rules", files) {}
    std::vector<std::string> problems() const { return check_include_rules(root()); }
};

TEST(IncludeRules, TheSourceTreeKeepsThem) {
    const std::vector<std::string> problems = check_include_rules(std::filesystem::path(TOLVANE_SOURCE_DIR) / "src");
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// Two modules of the system that keep the rules: a header with its own file,
// one below it, and the standard library.
const Files kSound = {
    {"platform/dos/dos.h", "#pragma once\n#include <cstdint>\n"},
    {"platform/dos/files.cpp", "#include <unistd.h>\n#include \"platform/dos/dos.h\"\n"},
    {"system/types.h", "#pragma once\n#include <cstdint>\n"},
    {"system/files.h", "#pragma once\n#include \"system/types.h\"\n"},
    {"system/files.cpp",
     "#include \"system/files.h\"\n#include <cstring>\n#include \"platform/dos/dos.h\"\n"
     "// #include <unistd.h> is for the platform\n"},
};

TEST(IncludeRules, ASoundTreePasses) {
    EXPECT_EQ(Tree(kSound).problems(), std::vector<std::string>{});
}

TEST(IncludeRules, TwoModulesThatIncludeEachOtherAreACycle) {
    // Each .cpp includes the other's header: no file includes itself, yet the modules go round.
    Files files = kSound;
    files.push_back({"system/dirlist.h", "#pragma once\n"});
    files.push_back({"system/dirlist.cpp", "#include \"system/dirlist.h\"\n#include \"system/files.h\"\n"});
    files.push_back({"system/files.cpp", "#include \"system/files.h\"\n#include \"system/dirlist.h\"\n"});
    const std::vector<std::string> problems = Tree(files).problems();
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    EXPECT_EQ(problems[0],
              "include cycle: system/dirlist -> system/files -> system/dirlist "
              "(system/dirlist.cpp includes system/files.h, system/files.cpp includes system/dirlist.h)");
}

TEST(IncludeRules, ACycleThroughHeadersOfThreeFloorsIsFound) {
    const Files files = {
        {"app/a.h", "#pragma once\n#include \"app/b.h\"\n"},
        {"app/b.h", "#pragma once\n#include \"app/c.h\"\n"},
        {"app/c.h", "#pragma once\n#include \"app/a.h\"\n"},
        {"app/d.h", "#pragma once\n#include \"app/a.h\"\n"},  // leads into the cycle, is no part of it
    };
    const std::vector<std::string> problems = Tree(files).problems();
    ASSERT_EQ(problems.size(), 1u) << Joined(problems);
    EXPECT_TRUE(problems[0].starts_with("include cycle: app/a -> app/b -> app/c -> app/a")) << problems[0];
}

TEST(IncludeRules, AHostHeaderAboveThePlatformIsFound) {
    for (const char* header : {"unistd.h", "sys/stat.h", "termios.h", "linux/fs.h", "curses.h", "ncursesw/ncurses.h",
                               "stdio.h", "pty.h"}) {
        for (const char* file : {"system/files.cpp", "console/screen.h", "dialogs/editor.cpp", "app/main.cpp"}) {
            Files files = kSound;
            files.push_back({file, std::string("#include <") + header + ">\n"});
            const std::vector<std::string> problems = Tree(files).problems();
            ASSERT_EQ(problems.size(), 1u) << header << " in " << file << "\n" << Joined(problems);
            EXPECT_EQ(problems[0], std::string(file) + ":1: <" + header +
                                       "> above src/platform/, where only the C++ standard library may be included");
        }
    }
}

TEST(IncludeRules, HostHeadersBelongToThePlatform) {
    for (const char* file : {"platform/bios.cpp", "platform/dos/exec.cpp", "platform/terminal/terminal_host.cpp"}) {
        Files files = kSound;
        files.push_back({file, "#include <ncurses.h>\n#include <sys/wait.h>\n"});
        EXPECT_EQ(Tree(files).problems(), std::vector<std::string>{}) << file;
    }
}

TEST(IncludeRules, AFloorThatIncludesAFloorAboveItIsFound) {
    struct Case {
        const char* file;
        const char* include;
        const char* floor;
        const char* above;
    };
    const Case cases[] = {
        {"system/files.cpp", "console/screen.h", "system", "console"},
        {"console/screen.cpp", "app/globals.h", "console", "app"},
        {"platform/machine.cpp", "platform/dos/dos.h", "platform", "platform/dos"},
        {"platform/dos/exec.cpp", "platform/terminal/picture.h", "platform/dos", "platform/terminal"},
        {"system/launch.cpp", "platform/scripted/scripted_host.h", "system", "platform/scripted"},
        // Only the program's entry installs the terminal host.
        {"app/mainloop.cpp", "platform/terminal/terminal_host.h", "app", "platform/terminal"},
    };
    for (const Case& c : cases) {
        Files files = kSound;
        files.push_back({c.include, "#pragma once\n"});
        files.push_back({c.file, std::string("#include \"") + c.include + "\"\n"});
        const std::vector<std::string> problems = Tree(files).problems();
        ASSERT_EQ(problems.size(), 1u) << c.file << "\n" << Joined(problems);
        EXPECT_EQ(problems[0], std::string(c.file) + ":1: floor '" + c.floor + "' includes \"" + c.include +
                                   "\" of floor '" + c.above + "', which is not below it");
    }
}

TEST(IncludeRules, TheProgramsEntryInstallsTheTerminalHost) {
    Files files = kSound;
    files.push_back({"platform/terminal/terminal_host.h", "#pragma once\n"});
    files.push_back({"app/main.cpp", "#include \"platform/terminal/terminal_host.h\"\n"});
    EXPECT_EQ(Tree(files).problems(), std::vector<std::string>{});
}

TEST(IncludeRules, AnIncludeOutsideTheTreeOrAFolderWithoutAFloorIsFound) {
    Files files = kSound;
    files.push_back({"system/drives.cpp", "#include \"system/missing.h\"\n"});
    files.push_back({"extras/helper.cpp", "#include <cstring>\n"});
    EXPECT_EQ(Tree(files).problems(),
              (std::vector<std::string>{"extras/helper.cpp: the folder 'extras' is no floor of the include rules",
                                        "system/drives.cpp:1: \"system/missing.h\" is not in the source tree"}));
}

}  // namespace
