// The reference's listing of known images: whatever text it is handed, the
// reader answers without a fault, finds only lines of its table, always the
// same entry for one md5, and an entry's scheme is a 2600 one or none. A
// text without the listing's heading holds no image.
//
// Input: the listing, whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rom/known_images.h"
#include "rom/rom.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The first field of each line that is an md5, as a line of the table would hold one.
void check_each_md5(const rom::KnownImages& known, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view md5 = line.substr(0, 32);
        const rom::KnownImage* image = known.find(md5);
        if (image == nullptr) continue;
        if (known.find(md5) != image) fail("one md5, two entries");
        if (image->scheme != rom::Scheme::none && rom::scheme_row(image->scheme).console != rom::Console::vcs2600)
            fail("a known image of a scheme no 2600 image has");
        if (image->name.find('|') != std::string::npos || image->maker.find('|') != std::string::npos)
            fail("a field that holds the bar between fields");
        const std::uint8_t bytes[4096] = {};
        const rom::Verdict v = rom::identify("game.bin", bytes, image);
        if (v.title != image->name) fail("a verdict that does not carry the known name");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const rom::KnownImages known = rom::KnownImages::parse(text);
    if (!rom::KnownImages::is_listing(text) && known.size() != 0) fail("images without the listing's heading");
    if (known.size() > size / 33) fail("more images than lines an md5 fits in");
    check_each_md5(known, text);
    return 0;
}
