// The host-name sort against a plain sort of the same names: the order of
// std::string's compare, whatever the names share.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/name_sort.h"

namespace {

using platform::dos::detail::NameBlocks;
using platform::dos::detail::NameToSort;
using platform::dos::detail::sort_names;

// The names as the sort gives them back.
std::vector<std::string> sorted(const std::vector<std::string>& input) {
    // The names in two blocks, as two parts of a directory are read; each
    // item's tag is its name's place in the input, as far as a byte holds.
    NameBlocks blocks;
    std::vector<NameToSort> items;
    std::map<uint32_t, uint8_t> tag_at;
    for (size_t i = 0; i < input.size(); ++i) {
        const unsigned b = i % 2;
        std::string& block = blocks.block(b);
        const uint32_t offset = NameBlocks::offset(b, block.size());
        tag_at[offset] = static_cast<uint8_t>(i);
        items.push_back({0, offset, static_cast<uint8_t>(input[i].size()), static_cast<uint8_t>(i)});
        block += input[i];
        block += '\0';
    }
    sort_names(blocks, items);
    std::vector<std::string> out;
    for (const NameToSort& item : items) {
        EXPECT_EQ(item.tag, tag_at[item.offset]) << "offset and tag travel together";
        out.push_back(std::string(blocks.at(item.offset), item.length));
    }
    return out;
}

std::vector<std::string> reference(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> numbered(const char* pattern, int count) {
    std::vector<std::string> names;
    char name[300];
    for (int i = count; i >= 1; --i) {
        std::snprintf(name, sizeof name, pattern, i);
        names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> with(std::vector<std::string> names, const std::vector<std::string>& more) {
    names.insert(names.begin() + static_cast<long>(names.size() / 2), more.begin(), more.end());
    return names;
}

// Titles, regions and tags in brackets, mixed case, three extensions.
std::vector<std::string> collection(int count, unsigned seed) {
    const char* words[] = {"Pitfall", "pitfall", "Haunted", "House", "Adventure", "Space", "Invaders", "Asteroids",
                           "Combat", "River", "Raid", "Yars'", "Revenge", "Pac-Man", "Missile", "Command", "Ms.",
                           "\xc3\x89t\xc3\xa9", "\xe2\x98\x85", "Kaboom!", "A", "Zaxxon"};
    const char* tags[] = {"", " (USA)", " (Europe)", " (USA) (Rev 1)", " [b1]", " (Proto)", " [!]", " (PAL)"};
    const char* extensions[] = {".bin", ".a26", ".a78", ".BIN", ""};
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (unsigned w = random() % 4 + 1; w > 0; --w) name += std::string(name.empty() ? "" : " ") + words[random() % std::size(words)];
        name += tags[random() % std::size(tags)];
        if (random() % 3 == 0) name += " " + std::to_string(random() % 5000);
        name += extensions[random() % std::size(extensions)];
        names.push_back(name.substr(0, 255));
    }
    return names;
}

struct Case {
    const char* what;
    std::vector<std::string> names;
};

TEST(NameSort, OrderOfAPlainSortOfTheNames) {
    const std::string long_name(255, 'x');
    const Case cases[] = {
        {"none", {}},
        {"one", {"TOLVANE.CFG"}},
        {"the settings file among numbered names", with(numbered("F%07d.BIN", 3000), {"TOLVANE.CFG"})},
        {"one long shared prefix broken by one name",
         with(numbered("Some Long Game Name %05d (USA).a26", 2000), {"TOLVANE.CFG", "Some Long Game Name"})},
        {"names that begin others, at and around eight-byte steps",
         {"A", "A.BIN", "A1.BIN", "ABCDEFGH", "ABCDEFG", "ABCDEFGHI", "ABCDEFGH.BIN", "ABCDEFGHABCDEFGH",
          "ABCDEFGHABCDEFG", "ABCDEFGHABCDEFGHX", "AB", "B", ""}},
        {"bytes above 7Fh sort after ASCII",
         {"\xff", "\x80", "z", "Z", "a\xe9", "a\x7f", "a", "\xc3\x89t\xc3\xa9.a26", "\xc3\x89", "~"}},
        {"upper case before lower case, dot before digits",
         {"b.bin", "B.BIN", "B1.BIN", "b1.bin", "B.A26", "b", "B", ".hidden", "..x"}},
        {"names of 255 bytes that differ only at the end",
         {long_name, long_name.substr(0, 254) + "w", long_name.substr(0, 254) + "y", long_name.substr(0, 247),
          long_name.substr(0, 248)}},
        {"names read twice side by side", {"B", "A", "B", "C", "A", "TOLVANE.CFG", "TOLVANE.CFG"}},
        {"a collection of titles", with(collection(20000, 7), {"TOLVANE.CFG", "tolvane.cfg"})},
        {"numbered names whose numbers differ in length", numbered("file%d.bin", 12345)},
        {"a folder big enough to go by buckets", with(collection(70000, 11), numbered("F%07d.BIN", 30000))},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> got = sorted(c.names);
        const std::vector<std::string> want = reference(c.names);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << c.what << ", place " << i;
    }
}

}  // namespace
