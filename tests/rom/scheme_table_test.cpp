// The table of schemes: its rows agree with each other and with the table of
// cartridge types, and the type that takes an image of a scheme is chosen as
// the scheme's row says its types take images.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rom/cart_types.h"
#include "rom/schemes.h"

namespace {

using rom::Scheme;
constexpr std::size_t K = 1024;

TEST(SchemeTable, EachNameAndExtensionLeadsBackToItsRow) {
    std::set<std::string> names, extensions;
    for (const rom::SchemeRow& row : rom::schemes()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "a name twice";
        EXPECT_EQ(rom::scheme_named(row.name), row.scheme);
        EXPECT_NE(std::string(row.words), "");
        EXPECT_NE(row.sizes[0].least, 0u) << "a scheme without a size";
        if (row.console == rom::Console::vcs2600) {
            EXPECT_STREQ(row.extensions[0], row.name);
        } else {
            EXPECT_EQ(row.console, rom::Console::atari7800);
            EXPECT_EQ(row.extensions[0], nullptr) << "a 7800 image says its scheme in its header";
        }
        for (const char* ext : row.extensions) {
            if (ext == nullptr) continue;
            EXPECT_TRUE(extensions.insert(ext).second) << ext << " names two schemes";
            EXPECT_EQ(rom::scheme_of_extension(ext), row.scheme) << ext;
        }
    }
    EXPECT_EQ(rom::scheme_named(""), Scheme::none);
    EXPECT_EQ(rom::scheme_named("f8"), Scheme::none) << "names are matched as written";
    EXPECT_EQ(rom::scheme_of_extension(""), Scheme::none);
    EXPECT_EQ(rom::scheme_of_extension("BIN"), Scheme::none);
}

// A type's dump is of a size its schemes come in, on its own console.
TEST(SchemeTable, EachTypeStandsForSchemesOfItsConsoleAndSize) {
    for (const rom::CartType& type : rom::cart_types()) {
        SCOPED_TRACE(type.code);
        if (type.console == rom::Console::unknown) {
            EXPECT_EQ(type.schemes[0], Scheme::none) << "Auto Detect stands for no scheme";
            continue;
        }
        ASSERT_NE(type.schemes[0], Scheme::none);
        for (const Scheme s : type.schemes) {
            if (s == Scheme::none) continue;
            EXPECT_EQ(rom::scheme_row(s).console, type.console) << rom::scheme_row(s).name;
            EXPECT_TRUE(rom::comes_in(s, type.dump_size)) << rom::scheme_row(s).name;
            EXPECT_TRUE(rom::stands_for(type, s));
        }
    }
    EXPECT_EQ(rom::cart_type("26P2")->capacity, rom::largest_size(Scheme::DPC))
        << "Pitfall II's type takes the largest DPC image";
}

TEST(SchemeTable, TheTypeForASchemeAndASize) {
    struct Case {
        Scheme scheme;
        std::size_t size;
        const char* code;  // null: no type takes it
    };
    const Case cases[] = {
        // Linear images go at the top of memory: the smallest type that holds one.
        {Scheme::linear, 4 * K, "7816"},
        {Scheme::linear, 16 * K, "7816"},
        {Scheme::linear, 16 * K + 1, "7832"},
        {Scheme::linear, 48 * K, "7848"},
        {Scheme::linear, 52 * K, nullptr},
        // SuperGame boards fix their last bank: each type takes its own size alone.
        {Scheme::supergame, 64 * K, "78S4"},
        {Scheme::supergame, 96 * K, nullptr},
        {Scheme::supergame, 128 * K, "78SG"},
        {Scheme::supergame, 144 * K, "78S9"},
        {Scheme::supergame, 256 * K, nullptr},
        // One type for the scheme, whatever the image's size.
        {Scheme::activision, 64 * K, "78AC"},
        {Scheme::absolute, 256 * K, "78AB"},
        {Scheme::F8SC, 8 * K, "26F8"},
        {Scheme::F8, 16 * K, "26F8"},
        {Scheme::E7, 8 * K, "26E7"},
        {Scheme::DPC, 10 * K + 256, "26P2"},
        {Scheme::_2K, 512, "262K"},
        // No type stands for these.
        {Scheme::FE, 8 * K, nullptr},
        {Scheme::souper, 128 * K, nullptr},
        {Scheme::none, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rom::scheme_row(c.scheme).name) + " " + std::to_string(c.size));
        const rom::CartType* type = rom::cart_type_for_scheme(c.scheme, c.size);
        if (c.code == nullptr) {
            EXPECT_EQ(type, nullptr) << type->code;
        } else {
            ASSERT_NE(type, nullptr);
            EXPECT_STREQ(type->code, c.code);
        }
    }
}

TEST(SchemeTable, TheSizesASchemeComesIn) {
    struct Case {
        Scheme scheme;
        std::size_t size;
        bool comes_in;
    };
    const Case cases[] = {
        {Scheme::DPC, 10 * K - 1, false},      {Scheme::DPC, 10 * K, true},        {Scheme::DPC, 10 * K + 256, true},
        {Scheme::DPC, 10 * K + 257, false},    {Scheme::E7, 8 * K, true},          {Scheme::E7, 12 * K, true},
        {Scheme::E7, 10 * K, false},           {Scheme::E7, 20 * K, false},        {Scheme::CDF, 32 * K, true},
        {Scheme::CDF, 96 * K, false},          {Scheme::CDF, 512 * K, true},       {Scheme::CDF, 1024 * K, false},
        {Scheme::AR, 6 * K, true},             {Scheme::AR, 3 * 8448, true},       {Scheme::AR, 8 * K, false},
        {Scheme::_2K, 1, true},                {Scheme::_2K, 2 * K + 1, false},    {Scheme::_4K, 0, false},
        {Scheme::FA2, 28 * K, true},           {Scheme::FA2, 30 * K, false},       {Scheme::MVC, std::size_t{5} << 30, true},
        {Scheme::supergame, 144 * K, true},    {Scheme::supergame, 72 * K, false}, {Scheme::none, 8 * K, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rom::comes_in(c.scheme, c.size), c.comes_in) << rom::scheme_row(c.scheme).name << " " << c.size;
}

}  // namespace
