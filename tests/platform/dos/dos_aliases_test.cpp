// Alias numbering over many names: the aliases of a directory stay what they
// have always been, however the numbering is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/internal.h"

namespace dd = platform::dos::detail;

namespace {

// The host names whose aliases are pinned: runs of long names that share
// their first letters (past ~1, ~9 and ~99, across stems that cut to the same
// prefix), valid names that stand in an alias's way, and odd spellings.
std::vector<std::string> Pinned_Host_Names() {
    std::vector<std::string> names;
    char buf[64];
    for (int i = 1; i <= 120; ++i) {
        std::snprintf(buf, sizeof buf, "superman returns %03d.a78", i);
        names.push_back(buf);
    }
    for (int i = 1; i <= 250; ++i) {
        std::snprintf(buf, sizeof buf, "file%06d.bin", i);
        names.push_back(buf);
    }
    for (int i = 1; i <= 15; ++i) names.push_back("Pitfall part " + std::to_string(i) + ".bin");
    const char* const others[] = {
        "SUPERM~3.A78", "SUPER~12.A78", "FILE00~5.BIN", "file0~50.bin", "ABC~1.TXT", "abc~1",
        ".bashrc", ".profile.d", "a b", "archive.tar.gz", "readme.txt", "README.TXT", "name.",
        "a.b.c.d", "x.jpeg", "\xE4\xB8\xAD\xE6\x96\x87.bin", "\xE4\xB8\xAD\xE6\x96\x87",
        "\xC3\x9F.txt", "\xCE\xB2.txt", "rom\xFFname.bin", "verylongnamewithoutext", "short name", "~1",
        "~tilde long.txt", "a~b long name.txt", "\xC3\xA9t\xC3\xA9 long.txt", "..double", "trailing dot.",
        "UPPER LONG NAME.TXT", "upper long name.txt", "12345678901.a26", "1234567~.a26", "x y.z w",
    };
    for (const char* n : others) names.push_back(n);
    std::sort(names.begin(), names.end());
    return names;
}

const std::pair<const char*, const char*> kPinned[] = {
#include "pinned_aliases.inc"
};

TEST(DosAliases, ARunOfHundredsOfNamesKeepsItsAliases) {
    const std::vector<std::string> host = Pinned_Host_Names();
    std::vector<dd::Entry> entries;
    for (const std::string& name : host) entries.push_back({name, "", 0, 0});
    dd::assign_dos_names(entries);
    ASSERT_EQ(entries.size(), std::size(kPinned));
    for (size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].host_name, kPinned[i].first);
        EXPECT_EQ(entries[i].dos_name, kPinned[i].second) << entries[i].host_name;
    }
}

}  // namespace
