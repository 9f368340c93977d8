// The tree keeps its house rules, and each check finds the breaches it is
// for in small trees made for it, without taking what keeps the rule for one.
#include "house_rules/house_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "house_rules/source_scan.h"
#include "rom/schemes.h"
#include "support/source_tree.h"

namespace {

namespace fs = std::filesystem;

// A tree made for one check.
class Tree : public Source_Tree {
public:
    explicit Tree(const Files& files) : Source_Tree("house-rules", files) {}
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `count` lines of plain statements.
std::string statements(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "    ++n;\n";
    return text;
}

// A function whose body, braces included, is `lines` lines long.
std::string function_of(const std::string& head, int lines) { return head + " {\n" + statements(lines - 2) + "}\n"; }

const fs::path kRoot = TOLVANE_SOURCE_DIR;
// The lengths hold for every program's sources (a test's table of cases may
// run long); the descriptors' owner for the two programs that ship.
const Folders kPrograms = {"src", "tools", "fuzz"};
const Folders kShipped = {"src", "tools/cart"};

TEST(HouseRules, TheTreeKeepsThem) {
    for (const auto& check : {check_file_lengths, check_function_lengths}) {
        const std::vector<std::string> problems = check(kRoot, kPrograms);
        EXPECT_TRUE(problems.empty()) << Joined(problems);
    }
    const std::vector<std::string> problems = check_descriptor_owner(kRoot, kShipped);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    const std::vector<std::string> written_out = check_selector_cells(kRoot);
    EXPECT_TRUE(written_out.empty()) << Joined(written_out);
}

TEST(HouseRules, ASelectorCellWrittenOutsideItsTableIsFound) {
    const Tree tree({{"src/dialogs/selector_state.h", "inline constexpr Layout kLayout = {.list = {3, 2, 17, 11}};\n"},
                     {"src/dialogs/selector_draw.cpp",
                      "void f() {\n  DOS_Bar(s.X + kLayout.list.left, s.Y + 2, s.X + 17, Y+11, ' ');\n"
                      "  // s.X + 3 in a comment\n  const char* t = \"X + 3\";\n  return XY + 1;\n}\n"},
                     {"src/dialogs/selector_input.cpp", "bool at(BYTE L, BYTE H) { return L == 19 && H >= 2 && H - 2 < 10; }\n"},
                     {"src/dialogs/editor.cpp", "void g() { DOS_Set_Curs(X + 3, Y); }\n"}});
    const std::string home = ", a cell of the selector: take it from kLayout or kButtons in src/dialogs/selector_state.h";
    EXPECT_EQ(check_selector_cells(tree.root()),
              (std::vector<std::string>{"src/dialogs/selector_draw.cpp:2: writes \"Y + 2\"" + home,
                                        "src/dialogs/selector_draw.cpp:2: writes \"X + 17\"" + home,
                                        "src/dialogs/selector_draw.cpp:2: writes \"Y+11\"" + home,
                                        "src/dialogs/selector_input.cpp:1: writes \"L == 19\"" + home,
                                        "src/dialogs/selector_input.cpp:1: writes \"H >= 2\"" + home,
                                        "src/dialogs/selector_input.cpp:1: writes \"H - 2\"" + home}));
}

// The scheme table is the one home of a scheme's names and extensions: the
// detector, the types and every other source take them from its rows.
TEST(HouseRules, SchemesAreNamedOnlyInTheirTable) {
    std::vector<std::string> facts;
    for (const rom::SchemeRow& row : rom::schemes()) {
        facts.push_back(row.name);
        for (const char* ext : row.extensions)
            if (ext != nullptr) facts.push_back(ext);
    }
    const std::vector<std::string> problems = check_one_home(kRoot, kPrograms, "src/rom/schemes.h", facts, "scheme");
    EXPECT_TRUE(problems.empty()) << Joined(problems);

    const Tree tree({{"src/rom/schemes.h", "vcs(Scheme::F8, \"F8\", \"Atari\"),\n"},
                     {"src/rom/vcs.cpp", "// returns \"F8\"\nreturn \"F8\";\nconst char* s = \"F8 \";\n"},
                     {"tools/x.cpp", "f('F', R\"(F8)\",\n  \"DPC\");\n"}});
    EXPECT_EQ(check_one_home(tree.root(), {"src", "tools"}, "src/rom/schemes.h", {"F8", "DPC"}, "scheme"),
              (std::vector<std::string>{
                  "src/rom/vcs.cpp:2: writes the scheme \"F8\": take it from its row in src/rom/schemes.h",
                  "tools/x.cpp:2: writes the scheme \"DPC\": take it from its row in src/rom/schemes.h"}));
}

TEST(HouseRules, AFileOverItsLinesIsNamedWithItsCount) {
    std::string at_most;
    for (int i = 0; i < kMostLinesInAFile; ++i) at_most += "// line\n";
    const Tree tree({{"src/system/short.cpp", at_most},
                     {"src/system/long.cpp", at_most + "// one more\n"},
                     {"src/system/unended.h", at_most + "// no line break at the end"},
                     {"src/system/notes.txt", at_most + at_most}});
    EXPECT_EQ(check_file_lengths(tree.root(), {"src"}),
              (std::vector<std::string>{
                  "src/system/long.cpp: 501 lines, over the 500 a file may have: split it by what it holds",
                  "src/system/unended.h: 501 lines, over the 500 a file may have: split it by what it holds"}));
}

TEST(HouseRules, AFunctionOverItsLinesIsNamedWithItsFileLineAndCount) {
    const Tree tree({{"src/app/a.cpp", "#include <string>\n\n" + function_of("int At_Most()", 60) +
                                           function_of("int Too_Long(int a,\n             int b)", 61)}});
    EXPECT_EQ(check_function_lengths(tree.root(), {"src"}),
              (std::vector<std::string>{"src/app/a.cpp:64: function Too_Long is 61 lines long, over the 60 a "
                                        "function may have: split it by what it does"}));
}

// Each case: a source and the functions the scanner must find in it, with their lengths.
TEST(SourceScan, FindsFunctionBodiesPastWhatLooksLikeBraces) {
    struct Case {
        const char* what;
        std::string source;
        std::vector<std::pair<std::string, int>> bodies;
    };
    const Case cases[] = {
        {"braces in strings, characters and comments",
         "void f() {\n  const char* a = \"{{\";\n  char b = '}';\n  // }\n  /* { */\n}\nvoid g() {}\n",
         {{"f", 6}, {"g", 1}}},
        {"a raw string with braces and quotes",
         "void f() {\n  auto s = R\"x(} \" { )\" )x\";\n}\nint g() { return 1; }\n", {{"f", 3}, {"g", 1}}},
        {"an escaped quote in a string", "void f() {\n  s = \"\\\"}\";\n}\n", {{"f", 3}}},
        {"digit separators are no characters", "int f() {\n  return 1'000'000;\n}\nint g() { return '}'; }\n",
         {{"f", 3}, {"g", 1}}},
        {"a macro line with a brace", "#define OPEN {\nvoid f() {\n}\n", {{"f", 2}}},
        {"members of a class in a namespace, an operator and a destructor",
         "namespace a {\nclass B {\npublic:\n  bool operator==(const B&) const { return true; }\n  ~B() {\n  }\n};\n}\n",
         {{"operator==", 1}, {"~B", 2}}},
        {"a constructor whose members start in braces",
         "struct C {\n  C() : a_{1}, b_(2) {\n    go();\n  }\n  int a_, b_;\n};\n", {{"C", 3}}},
        {"a lambda counts toward its function",
         "void f() {\n  auto l = [&](int x) {\n    return x;\n  };\n}\n", {{"f", 5}}},
        {"a table at namespace scope is no function",
         "const int kTable[] = {\n  1,\n  2,\n};\nstruct P { int x; } kP{3};\nint f(int a = 2) { return a; }\n",
         {{"f", 1}}},
        {"a qualified definition after a template line",
         "template <typename T>\nT Box<T>::take(T t) noexcept {\n  return t;\n}\nauto h() -> int {\n  return 2;\n}\n",
         {{"Box<T>::take", 3}, {"h", 3}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> found;
        for (const FunctionBody& body : function_bodies(c.source)) found.push_back({body.name, body.lines});
        EXPECT_EQ(found, c.bodies) << c.what;
    }
}

TEST(SourceScan, BlanksCommentsAndLiteralsButKeepsTheLines) {
    const std::string code = code_only("a(\"x;y\"); // b(\n/* c(\n */ d('{');\n#include <e>\nf();\n");
    EXPECT_EQ(code, "a(     );      \n     \n    d(   );\n            \nf();\n");
}

TEST(HouseRules, ADescriptorOutsideItsOwnerIsFound) {
    struct Case {
        const char* code;  // in a function of src/platform/dos/files.cpp
        const char* problem;  // "" when the code keeps the rule
    };
    const Case cases[] = {
        {"const Fd fd(::open(path, O_RDONLY));", ""},
        {"fd.reset(retry_on_signal([&] { return ::open(path, O_RDONLY); }));", ""},
        {"watch->inotify.reset(::inotify_init1(IN_CLOEXEC));", ""},
        {"Fd copy(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));", ""},
        {"if (::fcntl(fd, F_GETFD) < 0) return;", ""},
        {"dos::open(name, 0, handle); file.open(name); handle->close(); dos::close(handle);", ""},
        {"// ::close(fd) is the owner's\nconst char* s = \"::close(fd)\";", ""},
        {"if (!make_pipe(read_end, write_end, O_CLOEXEC)) return;", ""},
        {"::close(fd);", "close() closes a descriptor outside src/platform/fd.h: let its platform::Fd close it"},
        {"close_range(3, ~0U, 0);",
         "close_range() closes a descriptor outside src/platform/fd.h: let its platform::Fd close it"},
        {"int fd = ::open(path, O_RDONLY);",
         "open() makes a descriptor that the statement does not hand to a platform::Fd"},
        {"const int copy = dup(fd);", "dup() makes a descriptor that the statement does not hand to a platform::Fd"},
        {"int tty = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);",
         "fcntl() makes a descriptor that the statement does not hand to a platform::Fd"},
        {"int ends[2];\n::pipe2(ends, O_CLOEXEC);",
         "pipe2() outside src/platform/fd.h: make the pair with platform::make_pipe"},
        {"int s[2];\nsocketpair(AF_UNIX, SOCK_STREAM, 0, s);",
         "socketpair() outside src/platform/fd.h: make the pair with platform::make_pipe"},
        {"const DirStream listed(path); const DirStream part(std::move(fd));", ""},
        {"DIR* d = ::opendir(path);", "opendir() outside src/platform/fd.h: let a platform::DirStream own the stream"},
        {"DIR* d = fdopendir(fd.release());",
         "fdopendir() outside src/platform/fd.h: let a platform::DirStream own the stream"},
        {"::closedir(d);", "closedir() outside src/platform/fd.h: let a platform::DirStream own the stream"},
    };
    for (const Case& c : cases) {
        const std::string file = "src/platform/dos/files.cpp";
        const Tree tree({{file, std::string("void f() {\n") + c.code + "\n}\n"}});
        const std::vector<std::string> problems = check_descriptor_owner(tree.root(), {"src"});
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.code;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.code << "\n" << Joined(problems);
            const int line = std::string(c.code).find('\n') == std::string::npos ? 2 : 3;
            EXPECT_EQ(problems[0], file + ":" + std::to_string(line) + ": " + c.problem) << c.code;
        }
    }
}

TEST(HouseRules, TheOwnerAndTheForkedChildMayHoldRawDescriptors) {
    const std::string raw = "{\n  ::close(3);\n  ::dup2(tty, 0);\n}\n";
    const Tree tree({{"src/platform/fd.h", "inline void reset()" + raw},
                     {"src/platform/dos/exec.cpp", "void become_program()" + raw + "void run()" + raw}});
    EXPECT_EQ(check_descriptor_owner(tree.root(), {"src"}),
              (std::vector<std::string>{
                  "src/platform/dos/exec.cpp:6: close() closes a descriptor outside src/platform/fd.h: let its "
                  "platform::Fd close it",
                  "src/platform/dos/exec.cpp:7: dup2() makes a descriptor that the statement does not hand to a "
                  "platform::Fd"}));
}

TEST(HouseRules, EachFloorsSuiteLinksOnlyItsFloorAndThoseBelow) {
    const std::string built = read_file(fs::path(TOLVANE_BUILD_DIR) / "generated" / "suite_links.txt");
    ASSERT_NE(built.find("test_system "), std::string::npos) << "the build wrote no link lines";
    EXPECT_EQ(check_suite_links(built), std::vector<std::string>{});

    struct Case {
        const char* line;
        const char* problem;
    };
    const Case cases[] = {
        {"test_system tv_dos tv_platform tv_scripted tv_system tv_test_machine tv_test_system", ""},
        {"test_dialogs tv_console tv_dialogs tv_rom tv_system tv_test_dialogs", ""},
        {"test_e2e tv_app tv_cart tv_terminal", ""},
        {"test_include_rules ", ""},
        {"test_system tv_system tv_test_support",
         "test_system links tv_test_support of the floor 'app', which is not its floor 'system' nor below it"},
        {"test_console tv_console tv_dialogs",
         "test_console links tv_dialogs of the floor 'dialogs', which is not its floor 'console' nor below it"},
        {"test_rom tv_rom tv_platform",
         "test_rom links tv_platform of the floor 'platform', which is not its floor 'rom' nor below it"},
        {"test_platform tv_platform tv_terminal",
         "test_platform links tv_terminal of the floor 'platform/terminal', which is not its floor 'platform' nor "
         "below it"},
        {"test_include_rules tv_platform",
         "test_include_rules links tv_platform, though it tests no floor of the program"},
        {"test_new tv_platform", "test_new: a suite the house rules do not know: give it its floor in kSuiteFloors"},
        {"test_app tv_app tv_extra",
         "test_app links tv_extra, a library the house rules do not know: give it its floor in kLibraryFloors"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = check_suite_links(std::string(c.line) + "\n");
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.line;
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{c.problem}) << c.line;
        }
    }
}

TEST(HouseRules, TheVersionIsWrittenOnlyInCMakeLists) {
    const std::vector<std::string> problems = check_version_written_once(
        kRoot, {"src", "tests", "tools", "docs", "packaging", "completion", "fuzz", ".ci", "README.md", "Makefile"},
        TOLVANE_VERSION);
    EXPECT_TRUE(problems.empty()) << Joined(problems);

    const Tree tree({{"tests/a_test.cpp", "EXPECT_EQ(out, \"Tolvane 2.4\\n\");\n"},
                     {"docs/page.1.in", ".TH PAGE 1 \"2026\" \"Tolvane @PROJECT_VERSION@\"\n"},
                     {"packaging/changelog.in", "tolvane (@PROJECT_VERSION@) unstable\n\ntolvane (2.4) unstable\n"},
                     {"tests/b_test.cpp", "// Version 2.40 and 12.4 are other versions; so is tolvane_2.4.1\n"},
                     {"docs/screen.svg", "<text>Version 2.4</text>\n"},
                     {"tests/c_test.cpp", "const char* deb = \"tolvane_2.4_amd64.deb\";\n"}});
    EXPECT_EQ(check_version_written_once(tree.root(), {"docs", "packaging", "tests"}, "2.4"),
              (std::vector<std::string>{
                  "packaging/changelog.in:3: writes the version \"tolvane (2.4\": take it from the build (Version in "
                  "the program and tests, @PROJECT_VERSION@ in a file CMake makes)",
                  "tests/a_test.cpp:1: writes the version \"Tolvane 2.4\": take it from the build (Version in the "
                  "program and tests, @PROJECT_VERSION@ in a file CMake makes)",
                  "tests/c_test.cpp:1: writes the version \"tolvane_2.4\": take it from the build (Version in the "
                  "program and tests, @PROJECT_VERSION@ in a file CMake makes)"}));
}

TEST(HouseRules, TheManualPagesAndTheChangelogTakeTheBuildsVersion) {
    const std::string version = TOLVANE_VERSION;
    const fs::path build = TOLVANE_BUILD_DIR;
    EXPECT_NE(read_file(build / "tolvane.1").find(".TH TOLVANE 1 \"2026\" \"Tolvane " + version + "\""),
              std::string::npos);
    EXPECT_NE(read_file(build / "tolvane-cart.1").find("\"Tolvane " + version + "\""), std::string::npos);
    EXPECT_TRUE(read_file(build / "changelog").starts_with("tolvane (" + version + ") "));
}

}  // namespace
