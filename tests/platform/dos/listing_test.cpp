// A big directory as one reading holds it: read in parts of its hash range,
// its names kept in the blocks they were read into, sorted, given their DOS
// names on several threads and indexed in one table per part. Whatever the
// parts, it answers as one plain pass over the sorted names would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/internal.h"
#include "platform/dos/listing.h"
#include "support/fresh_machine.h"
#include "support/temp_dir.h"

namespace dd = platform::dos::detail;

namespace {

// Enough names that the directory is read in parts on ext4 and its DOS names
// are given in parts: titles under every first letter and none, names that
// are equal without case, valid names shaped like aliases, hidden names.
std::vector<std::string> Big_Folder_Names() {
    const char* const words[] = {"Pitfall", "gopher", "Adventure", "~tilde", "+plus", "Zaxxon", "yars", "Kaboom!"};
    const char* const extensions[] = {".bin", ".a26", ".A78", "", ".b.c"};
    std::mt19937 random(5);
    std::set<std::string> names;
    while (names.size() < 34000) {  // past the 32,768 from which the DOS names are given in parts
        const unsigned pick = static_cast<unsigned>(random());
        names.insert(std::string(words[pick % std::size(words)]) + " " + std::to_string(pick / 8 % 4000) +
                     extensions[pick / 32768 % std::size(extensions)]);
    }
    for (const char* odd : {"GAME.BIN", "game.bin", "Game.Bin", "PITFAL~1.BIN", "GOPHER~2.A26", ".hidden", "A",
                            "\xc3\x89t\xc3\xa9 long name.a26", "\xc3\xa9t\xc3\xa9.a26"}) {
        names.insert(odd);
    }
    return {names.begin(), names.end()};
}

TEST(Listing, ABigDirectoryReadInPartsAnswersAsOnePlainPass) {
    Fresh_Dos();
    TempDir dir("listing");
    ASSERT_FALSE(dir.path.empty());
    const std::vector<std::string> names = Big_Folder_Names();  // in byte order, as a listing sorts them
    for (const std::string& name : names) {
        const int fd = ::open((dir.path / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    int host_errno = 0;
    const std::shared_ptr<const dd::Listing> listing = dd::list_directory(dir.path.string(), host_errno);
    ASSERT_NE(listing, nullptr) << host_errno;
    ASSERT_EQ(listing->size(), names.size());

    std::vector<std::string> plain(names.size());
    dd::assign_dos_names(
        names.size(), [&](size_t i) { return std::string_view(names[i]); },
        [&](size_t i, std::string_view dos) { plain[i] = dos; }, nullptr);
    size_t wrong = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string host(listing->host_name(i));
        const std::string dos(listing->dos_name(i));
        const bool right = host == names[i] && dos == plain[i] && listing->find_host_name(names[i]) == i &&
                           listing->find(dos) == i;
        if (!right && ++wrong <= 10) {
            ADD_FAILURE() << i << ": " << host << " as " << dos << ", not " << names[i] << " as " << plain[i]
                          << "; found by host name at " << listing->find_host_name(names[i]) << ", by DOS name at "
                          << listing->find(dos);
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(listing->find("NOSUCH~1.BIN"), dd::Listing::npos);
}

}  // namespace
