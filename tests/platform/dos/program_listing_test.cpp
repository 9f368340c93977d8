// A program's listing asked once and kept: a small shell script plays the
// emulator, counting its runs, so that each test sees when it ran, what it
// was given, and what the cache holds after it.
#include "platform/dos/program_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::ListingRequest;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProgramListing : public ::testing::Test {
protected:
    TempDir dir{"listing"};
    fs::path program = dir.path / "bin" / "fake-stella";
    fs::path cache = dir.path / "cache" / "tolvane";

    // The script: a line in `runs` per run, then `body`.
    void Script(const std::string& body) {
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\necho run >> '" << (dir.path / "runs").string() << "'\n" << body << "\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    int Runs() {
        const std::string runs = Read(dir.path / "runs");
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    ListingRequest Request() {
        ListingRequest r;
        r.program = program.string();
        r.args = {"-listrominfo"};
        r.environment = {{"SDL_VIDEODRIVER", "dummy"}};
        r.cache_dir = cache.string();
        r.kind = "stella-listrominfo";
        r.accept = [](std::string_view text) { return text.find("Cart_MD5|") != std::string_view::npos; };
        return r;
    }
    int Kept() {
        int files = 0;
        std::error_code e;
        for (const auto& entry : fs::directory_iterator(cache, e)) files += entry.path().extension() == ".txt";
        return files;
    }
};

TEST_F(ProgramListing, RunOnceThenReadFromTheCacheUntilTheProgramChanges) {
    // What it says on its errors stays out of the listing.
    Script("echo \"WARNING: no audio\"; echo 'to errors' >&2; echo \"Cart_MD5|Cart_Name|$1|$SDL_VIDEODRIVER\"; "
           "read line; echo \"stdin [$line]\"");
    const platform::dos::ProgramListing first = platform::dos::listing_of(Request());
    EXPECT_EQ(first.why, "");
    EXPECT_EQ(first.text, "WARNING: no audio\nCart_MD5|Cart_Name|-listrominfo|dummy\nstdin []\n");
    EXPECT_FALSE(first.from_cache);
    EXPECT_EQ(Kept(), 1);

    const platform::dos::ProgramListing second = platform::dos::listing_of(Request());
    EXPECT_EQ(second.text, first.text);
    EXPECT_TRUE(second.from_cache);
    EXPECT_EQ(Runs(), 1);

    // An upgrade: another file where the program was. Its listing is asked
    // anew, and the old one's goes.
    fs::remove(program);
    Script("echo \"Cart_MD5|upgraded\"");
    const platform::dos::ProgramListing third = platform::dos::listing_of(Request());
    EXPECT_EQ(third.text, "Cart_MD5|upgraded\n");
    EXPECT_FALSE(third.from_cache);
    EXPECT_EQ(Runs(), 2);
    EXPECT_EQ(Kept(), 1);
}

TEST_F(ProgramListing, NoListingIsKeptAndEachFailureIsNamed) {
    struct Case {
        const char* what;
        std::string body;
        std::string why;
    };
    const std::string asked = program.string() + " -listrominfo";
    const Case cases[] = {
        {"a failure", "echo 'Cart_MD5|'; exit 3", asked + " ended with status 3"},
        {"a signal", "kill -9 $$", asked + " ended with signal 9"},
        {"no listing", "echo 'Usage: stella [options] rom'", asked + " printed no listing"},
        {"no end", "echo 'Cart_MD5|'; sleep 30", asked + " did not end with its listing"},
        // Its output closed, it lingers: the deadline holds for its end too.
        {"no end after its output", "echo 'Cart_MD5|'; exec >&-; sleep 30", asked + " did not end with its listing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.body);
        ListingRequest r = Request();
        r.timeout = std::chrono::milliseconds(300);
        const int runs = Runs();
        const platform::dos::ProgramListing l = platform::dos::listing_of(r);
        EXPECT_EQ(l.why, c.why);
        EXPECT_EQ(l.text, "");
        EXPECT_EQ(Kept(), 0);
        // The failure is remembered: the next session does not wait for it again.
        const platform::dos::ProgramListing again = platform::dos::listing_of(r);
        EXPECT_EQ(again.why, c.why);
        EXPECT_TRUE(again.from_cache);
        EXPECT_EQ(Runs(), runs + 1);
    }
    ListingRequest missing = Request();
    missing.program = "no-such-program-of-tolvane";
    EXPECT_EQ(platform::dos::listing_of(missing).why, "no-such-program-of-tolvane was not found");
}

TEST_F(ProgramListing, ARememberedFailureIsAskedAgainADayOnOrOnceTheProgramChanges) {
    Script("echo 'Usage: stella [options] rom'");
    const std::string why = program.string() + " -listrominfo printed no listing";
    ASSERT_EQ(platform::dos::listing_of(Request()).why, why);
    ASSERT_EQ(platform::dos::listing_of(Request()).why, why);
    EXPECT_EQ(Runs(), 1);
    for (const auto& entry : fs::directory_iterator(cache)) {
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(25));
    }
    EXPECT_EQ(platform::dos::listing_of(Request()).why, why);
    EXPECT_EQ(Runs(), 2);
    // Mended: its listing takes the failure's place.
    fs::remove(program);
    Script("echo 'Cart_MD5|mended'");
    EXPECT_EQ(platform::dos::listing_of(Request()).text, "Cart_MD5|mended\n");
    EXPECT_EQ(Runs(), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
}

TEST_F(ProgramListing, ACacheThatCannotBeUsedLeavesTheListingAsGood) {
    Script("echo 'Cart_MD5|x'");
    // A kept file that is no listing is asked again, and replaced.
    ASSERT_EQ(platform::dos::listing_of(Request()).why, "");
    for (const auto& entry : fs::directory_iterator(cache)) std::ofstream(entry.path()) << "torn";
    EXPECT_EQ(platform::dos::listing_of(Request()).text, "Cart_MD5|x\n");
    EXPECT_EQ(Runs(), 2);
    EXPECT_EQ(platform::dos::listing_of(Request()).from_cache, true);
    // A cache directory that cannot be made: every call runs it.
    ListingRequest r = Request();
    std::ofstream(dir.path / "file") << "a file";
    r.cache_dir = (dir.path / "file" / "tolvane").string();
    EXPECT_EQ(platform::dos::listing_of(r).text, "Cart_MD5|x\n");
    EXPECT_EQ(platform::dos::listing_of(r).text, "Cart_MD5|x\n");
    EXPECT_EQ(Runs(), 4);
}

// With a home of its own, what the program writes of its settings goes with
// the run; ours, and the user's, stay as they were.
TEST_F(ProgramListing, AHomeOfItsOwnIsGoneAfterTheRun) {
    Script("mkdir -p \"$XDG_CONFIG_HOME/stella\" && echo settings > \"$HOME/.stellarc\"\n"
           "echo \"Cart_MD5|$HOME|$XDG_CONFIG_HOME\"");
    ListingRequest r = Request();
    r.own_home = true;
    const platform::dos::ProgramListing l = platform::dos::listing_of(r);
    ASSERT_EQ(l.why, "");
    const std::string home = l.text.substr(9, l.text.find('|', 9) - 9);
    EXPECT_EQ(l.text, "Cart_MD5|" + home + "|" + home + "/.config\n");
    EXPECT_NE(home, std::getenv("HOME") ? std::getenv("HOME") : "");
    EXPECT_FALSE(fs::exists(home)) << "the program's home is left behind";
}

TEST(TolvaneCacheDir, XdgCacheHomeElseHome) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* dir;
    };
    const Case cases[] = {
        {"/x/cache", "/home/ann", "/x/cache/tolvane"},
        {"relative", "/home/ann", "/home/ann/.cache/tolvane"},
        {nullptr, "/home/ann", "/home/ann/.cache/tolvane"},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_CACHE_HOME", c.xdg, 1); else unsetenv("XDG_CACHE_HOME");
        if (c.home) setenv("HOME", c.home, 1); else unsetenv("HOME");
        EXPECT_EQ(platform::dos::tolvane_cache_dir(), c.dir) << (c.xdg ? c.xdg : "(unset)");
    }
    if (xdg) setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
    if (home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
