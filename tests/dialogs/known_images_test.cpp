// The reference's database as a run gets it: from the stella along PATH,
// once, kept in the user's cache; or none, with the reason. A script named
// stella stands in for the emulator, on a PATH of the test's own.
#include "dialogs/known_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char kMd5[] = "0123456789abcdef0123456789abcdef";

// PATH and XDG_CACHE_HOME for one test, put back after it.
class KnownImagesRun : public ::testing::Test {
protected:
    TempDir dir{"known-images"};
    ScopedEnv path_{"PATH", (dir.path / "bin").string()};
    ScopedEnv cache_{"XDG_CACHE_HOME", (dir.path / "cache").string()};

    void SetUp() override {
        fs::create_directories(dir.path / "bin");
        Known_Images_Reset();
    }
    void TearDown() override { Known_Images_Reset(); }
    void Stella(const std::string& body) {
        const fs::path script = dir.path / "bin" / "stella";
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
};

TEST_F(KnownImagesRun, TheStellaAlongPathOnceAndItsCache) {
    Stella(std::string("[ \"$1\" = -listrominfo ] || exit 2\necho run >> '") + (dir.path / "runs").string() +
           "'\necho 'Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_Type'\necho '" + kMd5 + "|Combat (1977)|Atari|2K'");
    const rom::KnownImage* combat = Known_Image(kMd5);
    ASSERT_NE(combat, nullptr);
    EXPECT_EQ(combat->name, "Combat (1977)");
    EXPECT_EQ(combat->scheme, rom::Scheme::_2K);
    EXPECT_EQ(Known_Image("ffffffffffffffffffffffffffffffff"), nullptr);
    EXPECT_EQ(Known_Images_Found(), 1);
    EXPECT_STREQ(Known_Images_Missing(), "");
    // A new run reads the cache under the user's cache directory, not stella.
    Known_Images_Reset();
    EXPECT_NE(Known_Image(kMd5), nullptr);
    std::ifstream runs(dir.path / "runs");
    std::string all((std::istreambuf_iterator<char>(runs)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "run\n");
    EXPECT_TRUE(fs::is_directory(dir.path / "cache" / "tolvane"));
}

TEST_F(KnownImagesRun, WithoutStellaNothingIsKnownAndTheReasonIsSaid) {
    EXPECT_EQ(Known_Image(kMd5), nullptr);
    EXPECT_EQ(Known_Images_Found(), 0);
    EXPECT_STREQ(Known_Images_Missing(), "stella was not found");
    Known_Images_Reset();
    Stella("echo 'Stella: no such option'; exit 1");
    EXPECT_EQ(Known_Images_Found(), 0);
    EXPECT_STREQ(Known_Images_Missing(), "stella -listrominfo ended with status 1");
    // What a test hands in instead.
    Known_Images_Take((std::string("Cart_MD5|Cart_Name\n") + kMd5 + "|Taken\n").c_str(), "");
    ASSERT_NE(Known_Image(kMd5), nullptr);
    EXPECT_EQ(Known_Image(kMd5)->name, "Taken");
    Known_Images_Take(nullptr, "none in this test");
    EXPECT_EQ(Known_Image(kMd5), nullptr);
    EXPECT_STREQ(Known_Images_Missing(), "none in this test");
}

}  // namespace
