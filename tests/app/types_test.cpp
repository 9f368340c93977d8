// The one table of cartridge types, held to the grid's rules and to the
// manual page, which lists it for the user.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli_support.h"
#include "app/settings.h"
#include "rom/cart_types.h"
#include "support/fresh.h"

namespace {

std::string Manual_Page() {
    std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/docs/tolvane.1");
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    // roff's escaped minus is a plain one to the reader.
    for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
    return page;
}

// The text of a section, up to the next one.
std::string Section(const std::string& page, const std::string& name) {
    const size_t from = page.find(".SH " + name + "\n");
    if (from == std::string::npos) return "";
    return page.substr(from, page.find("\n.SH ", from + 1) - from);
}

// The codes in a text, in their order.
std::vector<std::string> Codes_In(const std::string& text) {
    std::set<std::string> known;
    for (const rom::CartType& type : rom::cart_types()) known.insert(type.code);
    std::vector<std::string> codes;
    const std::regex code("[0-9A-Z]{4}");
    for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it)
        if (known.contains(it->str())) codes.push_back(it->str());
    return codes;
}

// The codes of the grid column by column, as the manual and `types` read it.
std::vector<std::string> Codes_By_Column(bool only_locked) {
    std::vector<std::string> codes;
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 10; ++row)
            if (const rom::CartType* type = rom::cart_type_at(col, row); type && (!only_locked || !type->devos))
                codes.push_back(type->code);
    return codes;
}

TEST(CartTypes, TheTableHoldsTheGridsRules) {
    Fresh_Program();
    std::set<std::string> codes;
    std::set<std::pair<int, int>> places;
    for (const rom::CartType& type : rom::cart_types()) {
        SCOPED_TRACE(type.code);
        EXPECT_EQ(std::string(type.code).size(), 4u);
        EXPECT_TRUE(codes.insert(type.code).second) << "a code twice";
        EXPECT_TRUE(places.insert({type.col, type.row}).second) << "a place twice";
        EXPECT_LE(type.col, 1);
        EXPECT_LE(type.row, 9);
        EXPECT_GE(type.capacity, type.dump_size);
        // Dev OS locks only 7800 types; the settings file's default must stay choosable.
        if (!type.devos) {
            EXPECT_EQ(type.console, rom::Console::atari7800);
        }
        EXPECT_EQ(rom::cart_type(type.code), &type);
        EXPECT_EQ(rom::cart_type_at(type.col, type.row), &type);
        EXPECT_STREQ(Bank_Mode_Code(type.col, type.row), type.code);
    }
    EXPECT_EQ(codes.size(), 19u);
    EXPECT_EQ(rom::cart_type_at(1, 8), nullptr) << "the empty slot";
    EXPECT_STREQ(Bank_Mode_Code(1, 8), "    ");
    const rom::CartType* auto_detect = rom::cart_type_at(1, 9);
    ASSERT_NE(auto_detect, nullptr);
    EXPECT_STREQ(auto_detect->code, "TEST");
    EXPECT_TRUE(auto_detect->devos);
    EXPECT_EQ(auto_detect->dump_size, 0u);
    EXPECT_EQ(BankModeOp[20], nullptr);
}

TEST(CartTypes, TheManualPageListsTheTable) {
    Fresh_Program();
    const std::string page = Manual_Page();
    const std::string section = Section(page, "CARTRIDGE TYPES");
    ASSERT_NE(section, "") << "the manual page has no CARTRIDGE TYPES section";
    // Its list is what `tolvane types` prints, line for line.
    const size_t from = section.find(".nf\n"), to = section.find(".fi\n");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
    const app_test::CliOutcome types = app_test::Run_Cli({"types"});
    ASSERT_EQ(types.status, 0);
    EXPECT_EQ(section.substr(from + 4, to - from - 4), types.out);
    // The types Dev OS locks, in both places that name them.
    const std::string locked_sentence = section.substr(to);
    EXPECT_EQ(Codes_In(locked_sentence), Codes_By_Column(true));
    const size_t dev_os = page.find(".BR --dev-os");
    ASSERT_NE(dev_os, std::string::npos);
    EXPECT_EQ(Codes_In(page.substr(dev_os, page.find(".TP", dev_os) - dev_os)), Codes_By_Column(true));
    // --type names every code once, column by column.
    const size_t type_option = page.find(".BI --type");
    ASSERT_NE(type_option, std::string::npos);
    const std::string paragraph = page.substr(type_option, page.find(".TP", type_option) - type_option);
    EXPECT_EQ(Codes_In(paragraph.substr(0, paragraph.find("in either case"))), Codes_By_Column(false));
}

}  // namespace
