// The ROM detector: whatever the bytes and the name, it answers without a
// fault, and its answers hold together: a file is either no ROM image or an
// image of a console and a scheme; a type stands for the scheme it is given
// to; a scheme without a type is said; the question before a send is asked
// exactly where the cartridge may not run the image; a dump's remarks fit a
// row. A file too large to read whole, of which these are the first bytes,
// is a movie cartridge or no ROM image.
//
// Input: one byte choosing the file name, then the image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rom/rom.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

const char* const kNames[] = {"game.bin", "game.a26", "game.a78", "GAME.F8", "x.p2",   "x.DPC",       "x.2k",
                              "x.E7",     ".F8",      "",         "x.fe",    "x.3ep",  "notes.txt",   "TOLVANE.CFG"};
// A dump may be asked about as any type, and as the grid's empty slot.
const char kEmptySlot[] = "    ";

void check_verdict(const rom::Verdict& v, std::size_t size) {
    if (v.size != size) fail("the size is not the image's");
    if (v.data_size > v.size) fail("more data than bytes");
    if (v.not_rom.empty() == (v.console == rom::Console::unknown)) fail("neither an image of a console nor no image");
    if (!v.not_rom.empty() && (!v.scheme.empty() || !v.type.empty())) fail("no image with a scheme");
    if (v.console != rom::Console::unknown && v.scheme.empty() && v.console == rom::Console::vcs2600)
        fail("a 2600 image without a scheme");
    if (!v.type.empty()) {
        const rom::CartType* t = rom::cart_type(v.type);
        if (t == nullptr || t->console != v.console) fail("a type of the other console");
        if (!rom::stands_for(*t, rom::scheme_named(v.scheme))) fail("a type that does not stand for the scheme");
    }
    if (v.console == rom::Console::vcs2600 && v.type.empty()) {
        bool said = false;
        for (const std::string& w : v.warnings) said = said || w.find(": no type of the Cart field") != std::string::npos;
        if (!said) fail("a scheme without a type, unsaid");
    }
    if (v.superchip && v.console != rom::Console::vcs2600) fail("SuperChip RAM off the 2600");
    if (v.bankset && (v.console != rom::Console::atari7800 || !v.type.empty())) fail("a bankset off the 7800, or with a type");
    if (!v.title.empty() || !v.maker.empty()) fail("a name no database gave");
    if ((v.signature != rom::Signature::none) != (v.console == rom::Console::atari7800))
        fail("a signature state off the 7800");
    if (rom::describe(v).empty() || rom::row_text(v).empty()) fail("a verdict without words");
}

void check_concern(const rom::Verdict& v) {
    const auto concern = rom::send_concern(v, "PITFAL~1.A26");
    const bool asked = v.console == rom::Console::unknown || v.type.empty() || v.signature == rom::Signature::fails;
    if (concern.has_value() != asked) fail("the question asked where it should not be, or not where it should");
    if (concern && (concern->rfind("PITFAL~1.A26", 0) != 0 || concern->back() != '.'))
        fail("a question that does not name the image or end its sentence");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::span<const uint8_t> image(data + 1, size - 1);
    const rom::Verdict v = rom::identify(name, image);
    check_verdict(v, image.size());
    check_concern(v);
    // The same bytes as the first 8K of a file too large to read whole.
    const rom::Verdict large = rom::identify_too_large(name, image, rom::kLargestImage + 1000);
    if (large.size != rom::kLargestImage + 1000) fail("a file too large without its size");
    if (large.not_rom.empty() == (large.console == rom::Console::unknown)) fail("a large file neither an image nor none");
    if (!large.not_rom.empty() != large.scheme.empty()) fail("a large file with a scheme and no image");
    std::vector<const char*> codes = {kEmptySlot};
    for (const rom::CartType& t : rom::cart_types()) codes.push_back(t.code);
    for (const char* code : codes) {
        for (const std::string& remark : rom::dump_remarks(v, image, code)) {
            if (remark.empty() || remark.back() == '.') fail("a remark that is no line");
            if (remark.size() > 80) fail("a remark longer than a row");
        }
    }
    return 0;
}
