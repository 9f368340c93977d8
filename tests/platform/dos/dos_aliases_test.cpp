// Alias numbering over many names: the aliases of a directory stay what they
// have always been, however the numbering is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>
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

// Thousands of names as collections hold them: titles that share a beginning
// in every case, one stem past ~999, short stems that never cut, stems of
// nothing DOS allows, odd extensions, and valid names shaped like aliases
// standing in the way, in an order the same for every run.
std::vector<std::string> Collection_Host_Names() {
    static const char* const kWords[] = {"Pitfall", "pitfall", "PITFALL", "Pitfa", "Pit", "Gopher", "Go", "Adventure"};
    static const char* const kTags[] = {"", " (USA)", " (Europe) [!]", " (Rev 1)", "  Haunted House"};
    static const char* const kExtensions[] = {".bin", ".a26", ".A78", "", ".jpeg", ".+", ".b.c"};
    std::mt19937 random(29);
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    const auto add = [&](const std::string& name) {
        if (seen.insert(name).second) names.push_back(name);
    };
    for (int i = 0; i < 1100; ++i) add("Pitfall part " + std::to_string(i) + ".bin");  // PIT~1000.BIN and on
    for (int i = 0; i < 3000; ++i) {
        const unsigned pick = static_cast<unsigned>(random());
        add(std::string(kWords[pick % std::size(kWords)]) + kTags[pick / 8 % std::size(kTags)] + " " +
            std::to_string(pick / 64 % 500) + kExtensions[pick / 32000 % std::size(kExtensions)]);
    }
    for (int i = 1; i <= 120; ++i) {
        add("a" + std::string(static_cast<size_t>(i), ' ') + "b");  // all AB~N, never cut
        add(std::string(static_cast<size_t>(i), '+') + ".bin");     // ~N.BIN
        add("." + std::string(static_cast<size_t>(i), '.') + "dots");
    }
    for (const char* valid : {"PITFAL~3.BIN", "pitfa~42.bin", "PITF~123.BIN", "PIT~1000.BIN", "Pit~1001.bin", "AB~7",
                              "ab~100", "~5.BIN", "GOPHER~1.A26", "GOPH~01.A26", "PITFALL.BIN", "go.bin"}) {
        add(valid);
    }
    return names;
}

std::string Ascii_Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

std::string Allowed_Upper(const std::string& text, size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() < limit && dd::allowed_in_name(static_cast<uint8_t>(c))) out += Ascii_Upper(std::string(1, c));
    }
    return out;
}

// The rule put plainly, for ASCII names: valid names stay; every other name,
// in host-name order, takes the first BASE~N.EXT that no name before holds in
// any case.
std::vector<std::string> Plain_Dos_Names(const std::vector<std::string>& host) {
    std::vector<size_t> order(host.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return host[a] < host[b]; });
    std::unordered_set<std::string> taken;
    std::vector<std::string> dos(host.size());
    for (const size_t i : order) {
        if (dd::is_valid_83(host[i])) taken.insert(Ascii_Upper(dos[i] = host[i]));
    }
    for (const size_t i : order) {
        if (!dos[i].empty()) continue;
        const std::string name = host[i].substr(std::min(host[i].find_first_not_of('.'), host[i].size()));
        const size_t dot = name.rfind('.');
        const std::string base = Allowed_Upper(name.substr(0, dot), 8);
        const std::string ext = dot == std::string::npos ? "" : Allowed_Upper(name.substr(dot + 1), 3);
        for (unsigned n = 1; dos[i].empty(); ++n) {
            const std::string tail = "~" + std::to_string(n);
            const std::string alias = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
            if (taken.insert(alias).second) dos[i] = alias;
        }
    }
    return dos;
}

TEST(DosAliases, ThousandsOfCollidingNamesTakeThePlainRulesAliases) {
    std::vector<std::string> sorted = Collection_Host_Names();
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const std::vector<std::string>* host : {&sorted, &shuffled}) {
        std::vector<dd::Entry> entries;
        for (const std::string& name : *host) entries.push_back({name, "", 0, 0});
        dd::assign_dos_names(entries);
        const std::vector<std::string> plain = Plain_Dos_Names(*host);
        size_t differ = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].dos_name == plain[i]) continue;
            if (++differ <= 10) ADD_FAILURE() << entries[i].host_name << ": " << entries[i].dos_name << ", not " << plain[i];
        }
        EXPECT_EQ(differ, 0u) << (host == &sorted ? "in host order" : "shuffled");
    }
}

// The names of a big directory are given on several threads, split by the
// first byte of their DOS names: every name gets what one thread gives it,
// kept names and names shaped like aliases included, whatever the order.
TEST(DosAliases, NamesGivenInPartsAreTheNamesGivenInOne) {
    std::vector<std::string> host = Collection_Host_Names();
    for (const std::string& name : Pinned_Host_Names()) host.push_back(name);
    std::sort(host.begin(), host.end());
    host.erase(std::unique(host.begin(), host.end()), host.end());
    std::vector<std::string> shuffled = host;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    // Kept from an earlier listing: every sixth name, which keeps what it was
    // given then, and names gone since, whose aliases stand in the way.
    std::vector<std::string> earlier;
    for (size_t i = 0; i < host.size(); i += 3) earlier.push_back(i % 2 ? host[i] + " old" : host[i]);
    std::vector<dd::Entry> earlier_entries;
    for (const std::string& name : earlier) earlier_entries.push_back({name, "", 0, 0});
    dd::assign_dos_names(earlier_entries);
    dd::KeptNames kept;
    kept.keep(earlier.size(), [&](size_t i) { return std::string_view(earlier_entries[i].host_name); },
              [&](size_t i) { return std::string_view(earlier_entries[i].dos_name); });
    for (const std::vector<std::string>* names : {&host, &shuffled}) {
        for (const dd::KeptNames* with : {static_cast<const dd::KeptNames*>(nullptr), static_cast<const dd::KeptNames*>(&kept)}) {
            const auto host_name = [&](size_t i) { return std::string_view((*names)[i]); };
            std::vector<std::string> one(names->size());
            dd::assign_dos_names(
                names->size(), host_name, [&](size_t i, std::string_view dos) { one[i] = dos; }, with);
            for (unsigned parts = 2; parts <= 4; ++parts) {
                std::vector<std::string> split(names->size());
                std::vector<unsigned> part_of(names->size(), 99);
                dd::assign_dos_names(
                    names->size(), host_name,
                    [&](unsigned part, size_t i, std::string_view dos) {
                        split[i] = dos;
                        part_of[i] = part;
                    },
                    with, parts);
                size_t differ = 0;
                for (size_t i = 0; i < names->size(); ++i) {
                    EXPECT_EQ(part_of[i], dd::dos_name_part(split[i], parts)) << (*names)[i];
                    if (split[i] == one[i]) continue;
                    if (++differ <= 10) ADD_FAILURE() << (*names)[i] << ": " << split[i] << ", not " << one[i];
                }
                EXPECT_EQ(differ, 0u) << parts << " parts" << (with ? ", names kept" : "");
            }
        }
    }
}

}  // namespace
