// Images of every scheme we can write, from our own small sources in asm/
// assembled by dasm: the detector places each as its row says, and as the
// Stella emulator's -rominfo places it, when Stella is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "rom/rom.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Row {
    const char* source;  // in asm/, without .asm
    const char* scheme;
    const char* type;  // "" where no type stands for the scheme
    bool by_size;
    // What the Stella of Debian 12 says where it knows no such scheme, or
    // does not find it; null where it says the scheme.
    const char* stella = nullptr;
};

const Row kRows[] = {
    {"2k", "2K", "262K", true},         {"4k", "4K", "264K", true},       {"cv", "CV", "", false},
    {"4ksc", "4KSC", "", false},        {"fc", "FC", "", false},          {"f8", "F8", "26F8", true},
    {"f8sc", "F8SC", "26F8", false},    {"e0", "E0", "26E0", false},      {"3e", "3E", "", false},
    {"3f", "3F", "", false},            {"3f_512k", "3F", "", false},     {"ua", "UA", "", false},
    {"0fa0", "0FA0", "", false},        {"fe", "FE", "", false},          {"0840", "0840", "", false},
    {"e7", "E7", "26E7", false},        {"e7_8k", "E7", "26E7", false},   {"wd", "WD", "", false},
    {"dpc", "DPC", "26P2", true},       {"fa", "FA", "26FA", true},       {"f6", "F6", "26F6", true},
    {"f6sc", "F6SC", "26F6", false},    {"fa2", "FA2", "", true},         {"f4", "F4", "26F4", true},
    {"f4sc", "F4SC", "26F4", false},    {"dpcp", "DPC+", "", false},      {"cdf", "CDF", "", false},
    {"bus", "BUS", "", false},          {"cty", "CTY", "", false},        {"4a50", "4A50", "", false},
    {"ef", "EF", "", false},            {"efsc", "EFSC", "", false},      {"x07", "X07", "", false},
    {"f0", "F0", "26F0", true},         {"df", "DF", "", false},          {"dfsc", "DFSC", "", false},
    {"sb", "SB", "", false},            {"bf", "BF", "", false},          {"bfsc", "BFSC", "", false},
    {"3ep", "3E+", "", false},          {"mdm", "MDM", "", false},        {"ar", "AR", "", true},
    {"wdsw", "WDSW", "", true},         {"mvc", "MVC", "", false},        {"e7_12k", "E7", "26E7", false},
    {"3e_128k", "3E", "", false},       {"odd_5000", "4K", "264K", true}, {"4k_halves", "2K", "262K", true},
    {"sb_128k", "SB", "", false},       {"cdf_64k", "CDF", "", false},    {"dpcp_29k", "DPC+", "", true},
    {"3ex", "3EX", "", false},          {"tvboy", "TVBOY", "", false},    {"mdm_256k", "MDM", "", false},
    {"mdm_512k", "MDM", "", false},     {"mvc_600k", "MVC", "", false},
    // An ARM program: the Stella of Debian 12 runs it by its size, as 4K.
    {"elf", "ELF", "", false, "4K"},
    // A 3E image that writes $3F once: the Stella of Debian 12 takes it by
    // its size, for SUPERbank, where the image's author and later Stellas
    // say 3E.
    {"3e_lda_128k", "3E", "", false, "SB"},
};

bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::vector<std::uint8_t> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every source assembled once, into one directory for the whole suite.
class AsmSchemes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Have("dasm")) return;
        dir_ = new TempDir("asm-schemes");
        const fs::path sources = fs::path(__FILE__).parent_path() / "asm";
        for (const Row& r : kRows) {
            const fs::path out = dir_->path / (std::string(r.source) + ".bin");
            const std::string line = "dasm '" + (sources / (std::string(r.source) + ".asm")).string() + "' -I'" +
                                     sources.string() + "' -f3 -o'" + out.string() + "' >/dev/null 2>&1";
            if (std::system(line.c_str()) != 0) fs::remove(out);
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (dir_ == nullptr) GTEST_SKIP() << "dasm is not installed (apt-get install dasm): no image to place";
    }
    static fs::path Image(const Row& r) { return dir_->path / (std::string(r.source) + ".bin"); }
    static TempDir* dir_;
};

TempDir* AsmSchemes::dir_ = nullptr;

TEST_F(AsmSchemes, EachImageIsPlacedAsItsRowSays) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.source);
        ASSERT_TRUE(fs::exists(Image(r))) << "dasm did not assemble asm/" << r.source << ".asm";
        const std::vector<std::uint8_t> bytes = Read(Image(r));
        const rom::Verdict v = rom::identify(std::string(r.source) + ".bin", bytes);
        EXPECT_EQ(v.console, rom::Console::vcs2600);
        EXPECT_EQ(v.scheme, r.scheme);
        EXPECT_EQ(v.type, r.type);
        EXPECT_EQ(v.source == rom::Source::size, r.by_size);
        EXPECT_TRUE(v.not_rom.empty());
        // What the code shows is of a size its scheme's row lists.
        if (!r.by_size) {
            EXPECT_TRUE(rom::comes_in(rom::scheme_named(r.scheme), bytes.size())) << bytes.size() << " bytes";
        }
        // A scheme no type stands for is said once, by its name.
        if (!*r.type) {
            ASSERT_EQ(v.warnings.size(), 1u);
            EXPECT_EQ(v.warnings[0].rfind(std::string(r.scheme) + " (", 0), 0u) << v.warnings[0];
            EXPECT_NE(v.warnings[0].find(": no type of the Cart field"), std::string::npos) << v.warnings[0];
        }
    }
}

// "  Bankswitch Type: F8* (8K) ": the scheme's -bs name, its star saying
// that the emulator detected it. A machine under load may see stella end
// before it answers (killed by the timeout, or its start refused): that one
// run is made again, and what it printed goes with any disagreement.
struct Stella_Answer {
    std::string scheme, printed;
};
Stella_Answer Stella_Scheme(const fs::path& home, const fs::path& image) {
    const std::string key = "Bankswitch Type:";
    Stella_Answer answer{"(no answer)", ""};
    for (int attempt = 0; attempt < 2; ++attempt) {
        answer.printed = Run("HOME='" + home.string() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                             "timeout -s KILL 60 stella -rominfo '" + image.string() + "' 2>&1");
        const size_t at = answer.printed.find(key);
        if (at == std::string::npos) continue;
        const size_t from = answer.printed.find_first_not_of(' ', at + key.size());
        const size_t to = answer.printed.find_first_of("* (\n", from);
        answer.scheme = answer.printed.substr(from, to - from);
        break;
    }
    return answer;
}

TEST_F(AsmSchemes, StellaPlacesEachImageAlike) {
    if (!Have("stella")) GTEST_SKIP() << "stella is not installed (apt-get install stella): the agreement is not checked";
    TempDir home("stella-home");
    int agree = 0;
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.source);
        ASSERT_TRUE(fs::exists(Image(r)));
        const rom::Verdict v = rom::identify(std::string(r.source) + ".bin", Read(Image(r)));
        const Stella_Answer stella = Stella_Scheme(home.path, Image(r));
        EXPECT_EQ(r.stella ? r.stella : v.scheme, stella.scheme) << "stella printed:\n" << stella.printed;
        if (v.scheme == stella.scheme) ++agree;
    }
    std::printf("%d of %zu images placed alike by stella -rominfo\n", agree, std::size(kRows));
}

}  // namespace
