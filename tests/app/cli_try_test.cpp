// tolvane try: the emulator a script stands in for, which notes the arguments
// it was started with, on images built from the detector's rules.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "app/cli_support.h"
#include "dialogs/emulator.h"
#include "dialogs/known_images.h"
#include "platform/digest.h"
#include "platform/keymap.h"
#include "rom/cart_types.h"
#include "rom/rom.h"
#include "support/rom_images.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;
using app_test::Text;
using namespace rom_images;
using Outcome = app_test::CliOutcome;

// Notes its arguments a line each; ends with FAKE_EXIT, or by FAKE_SIGNAL.
const char kFakeEmulator[] =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$@\" > \"$FAKE_LOG\"\n"
    "if [ -n \"$FAKE_SIGNAL\" ]; then kill -\"$FAKE_SIGNAL\" $$; fi\n"
    "exit ${FAKE_EXIT:-0}\n";

class TryCommand : public app_test::Front {
protected:
    // The emulator runs where a display is, a dummy one here.
    ScopedEnv display_{"SDL_VIDEODRIVER", "dummy"};

    void SetUp() override {
        app_test::Front::SetUp();
        ASSERT_FALSE(logs_.path.empty());
        fake_ = (logs_.path / "emulator").string();
        std::ofstream(fake_) << kFakeEmulator;
        ::chmod(fake_.c_str(), 0755);
        ::setenv("FAKE_LOG", Log().c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"FAKE_LOG", "FAKE_EXIT", "FAKE_SIGNAL"}) ::unsetenv(name);
        Emulator_At("", nullptr);
        app_test::Front::TearDown();
    }
    std::string Log() const { return (logs_.path / "arguments").string(); }
    std::string Put(const std::string& name, const Image& image) {
        Write_File(dir_ / name, image);
        return (dir_ / name).string();
    }
    // try FILE with the fake emulator; each case starts with no arguments noted.
    Outcome Try(const std::string& file, std::vector<std::string> before = {}) {
        fs::remove(Log());
        before.insert(before.begin(), {"--emulator", fake_});
        before.insert(before.end(), {"try", file});
        return app_test::Run_Cli(before);
    }
    // What the emulator was started with, or nothing when it was not started.
    std::optional<std::vector<std::string>> Arguments() const {
        if (!fs::exists(Log())) return std::nullopt;
        std::vector<std::string> args;
        std::ifstream in(Log());
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    TempDir logs_{"try-logs"};
    std::string fake_;
};

using Args = std::vector<std::string>;

Image Sized(std::size_t size) { return Filler(size); }
Image SuperChip(std::size_t size) {
    Image image = Filler(size);
    return WithSuperChip(image);
}
Image Signed(std::size_t at, std::initializer_list<std::uint8_t> bytes, std::size_t size) {
    Image image = Filler(size);
    return Plant(image, at, bytes);
}
Image Tigervision() {
    Image image = Filler(8 * K);
    Plant(image, 100, {0x85, 0x3F});
    return Plant(image, 200, {0x85, 0x3F});
}

// Images of every size class and signature; which scheme each one is, the
// detector says.
const std::vector<std::function<Image()>> kSchemeImages = {
    [] { return Sized(2 * K); },      [] { return Sized(4 * K); },      [] { return Sized(10240); },
    [] { return Sized(8 * K); },      [] { return SuperChip(8 * K); },  [] { return Signed(3000, {0x8D, 0xE0, 0x1F}, 8 * K); },
    [] { return Sized(12 * K); },     [] { return Signed(3000, {0x8D, 0xE7, 0x1F}, 12 * K); },
    [] { return Sized(16 * K); },     [] { return SuperChip(16 * K); }, [] { return Sized(32 * K); },
    [] { return SuperChip(32 * K); }, [] { return Sized(64 * K); },
};

// Every scheme a 2600 type of the Cart field stands for goes to the emulator
// by name, as -bs, where the image's bytes showed it; where its size alone
// chose it, the emulator chooses, with its own database of known images.
TEST_F(TryCommand, EachSchemeOfTheCartTypesGoesAsBsUnlessOnlyTheSizeChoseIt) {
    int tried = 0, by_size = 0;
    for (const rom::CartType& type : rom::cart_types()) {
        if (type.console != rom::Console::vcs2600) continue;
        for (const rom::Scheme id : type.schemes) {
            if (id == rom::Scheme::none) continue;
            const std::string scheme = rom::scheme_row(id).name;
            SCOPED_TRACE(std::string(type.code) + " " + scheme);
            std::optional<Image> image;
            for (const auto& make : kSchemeImages) {
                if (rom::identify("game.bin", make()).scheme == scheme) image = make();
            }
            ASSERT_TRUE(image.has_value()) << "no test image is detected as " << scheme;
            const bool sized = rom::identify("game.bin", *image).source == rom::Source::size;
            const std::string file = Put("game.bin", *image);
            const Outcome o = Try(file);
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.err, "");
            EXPECT_EQ(Arguments(), sized ? Args{file} : (Args{"-bs", scheme, file}));
            ++tried;
            by_size += sized;
        }
    }
    EXPECT_GT(tried, 10);
    EXPECT_GT(by_size, 3);
    EXPECT_LT(by_size, tried);
}

// What the emulator is given beside the scheme, and when it is given none.
TEST_F(TryCommand, ArgumentsForTheImage) {
    struct Case {
        const char* what;
        const char* name;
        std::function<Image()> image;
        Args before_file;
        const char* error;  // the one line on standard error, or ""
    };
    const Case cases[] = {
        {"a scheme no Cart type stands for still runs as itself", "miner.bin", Tigervision, {"-bs", "3F"}, ""},
        {"a PAL tag", "Game (PAL).bin", Tigervision, {"-bs", "3F", "-format", "PAL"}, ""},
        {"Europe's country tag", "Game (E).a26", [] { return Sized(8 * K); }, {"-format", "PAL"}, ""},
        {"a build's suffix", "game_ntsc.bin", [] { return Sized(4 * K); }, {"-format", "NTSC"}, ""},
        {"a scheme the name gives", "game.f8", [] { return Sized(8 * K); }, {"-bs", "F8"}, ""},
        {"no scheme: the emulator decides", "odd.bin", [] { return Sized(10239); }, {},
         ": its scheme cannot be told: emulator starts without -bs and decides"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Put(c.name, c.image());
        const Outcome o = Try(file);
        EXPECT_EQ(o.status, 0) << o.err;
        Args expected = c.before_file;
        expected.push_back(file);
        EXPECT_EQ(Arguments(), expected);
        EXPECT_EQ(o.err, *c.error ? "tolvane: " + file + c.error + "\n" : "");
        fs::remove(file);
    }
}

// The scheme the reference's database gives an image goes as -bs, whatever
// its size alone would say; a movie cartridge of any size runs as one.
TEST_F(TryCommand, TheDatabasesSchemeAndAMovieOfAnySize) {
    const Image two = Sized(32 * K);
    platform::Digest digest;
    digest.add(two.data(), two.size());
    Known_Images_Take(("Cart_MD5|Cart_Name|Cart_Type\n" + digest.md5_hex() + "|Two in One|2IN1\n").c_str(), "");
    const std::string file = Put("two.bin", two);
    EXPECT_EQ(Try(file).status, 0);
    EXPECT_EQ(Arguments(), (Args{"-bs", "2IN1", file}));

    Image movie = Sized(8 * K);
    Plant(movie, 0, {'M', 'V', 'C', 0});
    const std::string film = Put("film.bin", movie);
    fs::resize_file(film, 3 * 1024 * K);
    const Outcome o = Try(film);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Arguments(), (Args{"-bs", "MVC", film}));
}

// A 7800 image, and what is no ROM image or no file, never reach the emulator.
TEST_F(TryCommand, RefusedWithOneLineAndStatus1) {
    A78Fields header;
    Image data = Filler(32 * K);
    const Image drift = WithA78Header(Signed7800(data), header);
    Image headerless = Filler(16 * K);
    Signed7800(headerless);
    fs::create_directory(dir_ / "ROMS");
    struct Case {
        const char* what;
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"an A78 image", Put("drift.a78", drift), "7800 emulator in Debian runs without the console's own BIOS"},
        {"a headerless 7800 image", Put("cart.bin", headerless), "is a 7800 image"},
        {"a directory", (dir_ / "ROMS").string(), ": is a directory"},
        {"no file", (dir_ / "none.bin").string(), ": no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = Try(c.file);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(Arguments(), std::nullopt) << "the emulator was started";
        EXPECT_NE(o.First_Error_Line().find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    }
}

// A file that is no ROM is refused as a send refuses it, by the one check of
// an image; one the check lets pass runs, and the emulator decides.
TEST_F(TryCommand, TheImageChecksRefusalIsTheOneThatCounts) {
    const std::string readme = "This is the README of the game, not its image.\n";
    struct Case {
        const char* what;
        const char* name;
        Image image;
        bool too_big;  // refused by the reader from its size, before any check
    };
    const Case cases[] = {
        {"an empty file", "empty.bin", {}, false},
        {"a text", "README.txt", Image(readme.begin(), readme.end()), false},
        {"a megabyte of noise", "noise.bin", Filler(1024 * K), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Put(c.name, c.image);
        const rom::Verdict verdict = rom::identify(c.name, c.image);
        const std::optional<std::string> concern = rom::send_concern(verdict, file);
        const Outcome o = Try(file);
        if (c.too_big) {
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(Arguments(), std::nullopt) << "the emulator was started";
            EXPECT_NE(o.err.find("more than any"), std::string::npos) << o.err;
        } else if (concern && verdict.scheme.empty()) {
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(Arguments(), std::nullopt) << "the emulator was started";
            EXPECT_EQ(o.err, "tolvane: " + *concern + "\n");
        } else {
            EXPECT_EQ(o.status, 0) << o.err;
            ASSERT_TRUE(Arguments().has_value()) << o.err;
            EXPECT_EQ(Arguments()->back(), file);
        }
    }
}

// The emulator's end is the program's, as a shell reports it; one that cannot
// be had is one line, with the shell's statuses for it.
TEST_F(TryCommand, TheEmulatorsStatusOrWhyItDidNotStart) {
    const std::string file = Put("game.bin", Sized(4 * K));
    const std::string plain = (logs_.path / "plain").string();
    std::ofstream(plain) << "not a program\n";
    struct Case {
        const char* what;
        std::vector<std::string> env;  // NAME=value for this case
        std::vector<std::string> options;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"status 0", {}, {}, 0, ""},
        {"its own status", {"FAKE_EXIT=3"}, {}, 3, ""},
        {"ended by a signal", {"FAKE_SIGNAL=TERM"}, {}, 128 + 15, ""},
        {"a named one that is not there", {}, {"--emulator", "/nonexistent/stella"}, 127,
         "tolvane: --emulator names /nonexistent/stella, which was not found\n"},
        {"a named file that is no program", {}, {"--emulator", plain}, 126,
         "tolvane: --emulator names " + plain + ", which could not be started: not executable\n"},
        {"stella along a PATH without it", {"PATH=" + logs_.path.string()}, {"--emulator", "stella"}, 127,
         "tolvane: --emulator names stella, which was not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv path("PATH", ::getenv("PATH"));
        for (const std::string& e : c.env) ::putenv(const_cast<char*>(e.c_str()));
        fs::remove(Log());
        std::vector<std::string> args = {"--emulator", fake_};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"try", file});
        const Outcome o = app_test::Run_Cli(args);
        for (const char* name : {"FAKE_EXIT", "FAKE_SIGNAL"}) ::unsetenv(name);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.error);
    }
}

// Without TOLVANE_EMULATOR or --emulator it is stella, and its absence says
// how to get it.
TEST_F(TryCommand, AMissingStellaSaysHowToGetIt) {
    const std::string file = Put("game.bin", Sized(4 * K));
    const Outcome o = [&] {
        const ScopedEnv path("PATH", logs_.path.string());
        return app_test::Run_Cli({"try", file});
    }();
    EXPECT_EQ(o.status, 127);
    EXPECT_EQ(o.err, "tolvane: stella was not found: install it (apt-get install stella) or set TOLVANE_EMULATOR\n");
}

// Without a display an emulator draws nowhere and may never end: try, watch
// --try and the screen say so in one line and start nothing; any one of the
// three variables is a display, and a dry run starts nothing anyway.
TEST_F(TryCommand, WithoutADisplayNothingIsStarted) {
    const std::string file = Put("game.bin", Sized(4 * K));
    const std::string no_display = "no display for emulator: set DISPLAY or WAYLAND_DISPLAY (or SDL_VIDEODRIVER)";
    struct Case {
        const char* what;
        const char* variable;  // set to a value, the other two unset
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"try", nullptr, {"try", file}, 1, "tolvane: " + no_display + "\n"},
        {"watch --try, before it watches", nullptr, {"watch", "--try", file}, 1, "tolvane: " + no_display + "\n"},
        {"a dry run starts nothing anyway", nullptr, {"--dry-run", "try", file}, 0, ""},
        {"DISPLAY", "DISPLAY", {"try", file}, 0, ""},
        {"WAYLAND_DISPLAY", "WAYLAND_DISPLAY", {"try", file}, 0, ""},
        {"SDL_VIDEODRIVER", "SDL_VIDEODRIVER", {"try", file}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto value = [&](const char* name) { return c.variable && std::string(c.variable) == name ? ":0" : nullptr; };
        ScopedEnv x11("DISPLAY", value("DISPLAY")), wayland("WAYLAND_DISPLAY", value("WAYLAND_DISPLAY")),
            sdl("SDL_VIDEODRIVER", value("SDL_VIDEODRIVER"));
        fs::remove(Log());
        std::vector<std::string> args = {"--emulator", fake_};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = app_test::Run_Cli(args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(fs::exists(Log()), c.status == 0 && c.args[0] != "--dry-run") << "the emulator ran";
    }
    // The screen's T and t: the line, a key, and the screen back.
    ScopedEnv x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), sdl("SDL_VIDEODRIVER", nullptr);
    Emulator_At(fake_.c_str(), "TOLVANE_EMULATOR");
    fs::remove(Log());
    std::string shown;
    host().call([&] { shown = Text(0, 0, 80) + Text(0, 1, 80); }).key(keys::Enter);
    Try_On_Screen("C:\\GAME.BIN");
    EXPECT_NE(shown.find("no display for emulator: set DISPLAY or WAYLAND_DISPLAY (or SDL_VIDEODRIVER):"), std::string::npos)
        << shown;
    EXPECT_FALSE(fs::exists(Log()));
}

// A dry run prints the line as a shell would take it back, and starts nothing.
TEST_F(TryCommand, ADryRunPrintsTheEmulatorsLine) {
    const std::string file = Put("Star Drift (PAL).bin", Tigervision());
    const Outcome o = Try(file, {"--dry-run"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(Arguments(), std::nullopt);
    EXPECT_EQ(o.out, fake_ + " -bs 3F -format PAL '" + file + "'\n");
}

}  // namespace
