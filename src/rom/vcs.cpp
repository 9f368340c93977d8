// The 2600 half of the detector: which bank scheme an image uses, from the
// hotspots its code touches, the tags its drivers carry, and its size. The
// schemes are named as the Stella emulator's -bs option names them, and the
// evidence for each is the kind that emulator weighs, in its order, so that
// both place an image alike.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "rom/rom.h"

namespace rom::detail {
namespace {

using Pattern = std::initializer_list<std::uint8_t>;

// Whether `pattern` occurs `wanted` times in `area`. A match is never sought
// at the area's very last place, and the search resumes one byte past the end
// of a match, so that runs next to each other count as the reference counts
// them.
bool hits(Bytes area, Pattern pattern, int wanted = 1) {
    const std::size_t len = pattern.size();
    if (area.size() <= len) return false;
    int found = 0;
    for (std::size_t i = 0; i < area.size() - len; ++i) {
        if (!std::equal(pattern.begin(), pattern.end(), area.begin() + static_cast<std::ptrdiff_t>(i))) continue;
        if (++found == wanted) return true;
        i += len;
    }
    return false;
}

bool any_hit(Bytes area, std::initializer_list<Pattern> patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](Pattern p) { return hits(area, p); });
}

bool text(Bytes area, const char* tag, int wanted = 1) {
    const std::size_t len = std::strlen(tag);
    if (area.size() <= len) return false;
    int found = 0;
    for (std::size_t i = 0; i < area.size() - len; ++i) {
        if (std::memcmp(&area[i], tag, len) != 0) continue;
        if (++found == wanted) return true;
        i += len;
    }
    return false;
}

// A tag the newer schemes keep in the image's last eight bytes ($FFF8 on).
bool tail_tag(Bytes image, const char* tag) { return text(image.last(8), tag); }

// Drivers and tags that spell the scheme's own name, `wanted` times.
bool names_itself(Bytes image, Scheme scheme, int wanted = 1) { return text(image, scheme_row(scheme).name, wanted); }

// Homestar's and CPUWIZ's larger schemes say which they are at $FFF8: "EFEF"
// or "EFSC", "DFDF" or "DFSC", "BFBF" or "BFSC".
Scheme tagged_at_fff8(Bytes im, Scheme plain, Scheme with_ram) {
    const std::string name = scheme_row(plain).name;
    if (tail_tag(im, (name + name).c_str())) return plain;
    if (tail_tag(im, scheme_row(with_ram).name)) return with_ram;
    return Scheme::none;
}

bool halves_equal(Bytes image) {
    const std::size_t half = image.size() / 2;
    return std::memcmp(image.data(), image.data() + half, half) == 0;
}

// The SuperChip's RAM answers in the first 256 bytes of every 4K bank, so a
// dump of such a cartridge holds the same 128 bytes twice at each bank's start.
bool superchip(Bytes image) {
    if (image.size() % (4 * K) != 0) return false;
    for (std::size_t bank = 0; bank < image.size(); bank += 4 * K)
        if (std::memcmp(&image[bank], &image[bank + 128], 128) != 0) return false;
    return true;
}

// CommaVid's RAM is written through $F3FF,X and $F400,Y.
bool commavid(Bytes im) { return any_hit(im, {{0x9D, 0xFF, 0xF3}, {0x99, 0x00, 0xF4}}); }

// 4K with RAM: a blank first page for the RAM, "SC" just below the vectors.
bool cpuwiz_4k(Bytes im) {
    if (std::any_of(im.begin(), im.begin() + 256, [&](std::uint8_t b) { return b != im[0]; })) return false;
    return im[im.size() - 6] == 'S' && im[im.size() - 5] == 'C';
}

// Amiga's FC: three hotspots written one after another.
bool amiga(Bytes im) {
    return any_hit(im, {{0x8D, 0xF8, 0x1F, 0x4A, 0x4A, 0x8D},
                        {0x8D, 0xF8, 0xFF, 0x8D, 0xFC, 0xFF},
                        {0x8C, 0xF9, 0xFF, 0xAD, 0xFC, 0xFF}});
}

bool parker(Bytes im) {
    return any_hit(im, {{0x8D, 0xE0, 0x1F}, {0x8D, 0xE0, 0x5F}, {0x8D, 0xE9, 0xFF}, {0x0C, 0xE0, 0x1F},
                        {0xAD, 0xE0, 0x1F}, {0xAD, 0xE9, 0xFF}, {0xAD, 0xED, 0xFF}, {0xAD, 0xF3, 0xBF}});
}

// Tigervision: STA $3F picks a ROM bank (twice at least, there being two
// banks); STA $3E as well picks a RAM bank.
bool tiger_ram(Bytes im) { return hits(im, {0x85, 0x3E}) && hits(im, {0x85, 0x3F}, 2); }
bool tiger(Bytes im) { return hits(im, {0x85, 0x3F}, 2); }
// Tigervision with 256K of RAM names itself twice; it is looked for just
// before 3E, and at 64K before all else.
bool tiger_3ex(Bytes im) { return names_itself(im, Scheme::_3EX, 2); }

bool ua(Bytes im) {
    return any_hit(im, {{0x8D, 0x40, 0x02}, {0xAD, 0x40, 0x02}, {0xBD, 0x1F, 0x02},
                        {0x2C, 0xC0, 0x02}, {0x8D, 0xC0, 0x02}, {0xAD, 0xC0, 0x02}});
}

bool fotomania(Bytes im) {
    return any_hit(im, {{0x2C, 0xC0, 0x0F}, {0x8D, 0xC0, 0x0F}, {0xAD, 0xC0, 0x0F}, {0x2C, 0xC0, 0xEF}});
}

// Activision's FE changes banks on the stack's JSR; these are its calls. An
// image that also stores to $1FF9 twice is an F8 one.
bool activision(Bytes im) {
    const bool f8 = hits(im, {0x8D, 0xF9, 0x1F}, 2) || hits(im, {0x8D, 0xF9, 0xFF}, 2);
    return !f8 && any_hit(im, {{0x20, 0x00, 0xD0, 0xC6, 0xC5}, {0x20, 0xC3, 0xF8, 0xA5, 0x82},
                               {0xD0, 0xFB, 0x20, 0x73, 0xFE}, {0x20, 0x00, 0xF0, 0x84, 0xD6}});
}

bool econobanking(Bytes im) {
    for (Pattern p : {Pattern{0xAD, 0x00, 0x08}, Pattern{0xAD, 0x40, 0x08}, Pattern{0x2C, 0x00, 0x08},
                      Pattern{0x0C, 0x00, 0x08, 0x4C}, Pattern{0x0C, 0xFF, 0x0F, 0x4C}})
        if (hits(im, p, 2)) return true;
    return false;
}

bool mnetwork_8k(Bytes im) { return any_hit(im, {{0xAD, 0xE4, 0xFF}, {0xAD, 0xE5, 0xFF}, {0xAD, 0xE6, 0xFF}}); }
bool mnetwork(Bytes im) {
    return any_hit(im, {{0xAD, 0xE2, 0xFF}, {0xAD, 0xE5, 0xFF}, {0xAD, 0xE5, 0x1F}, {0xAD, 0xE7, 0x1F},
                        {0x0C, 0xE7, 0x1F}, {0x8D, 0xE7, 0xFF}, {0x8D, 0xE7, 0x1F}});
}

bool pink_panther(Bytes im) { return hits(im, {0xA5, 0x39, 0x4C}); }

// The ARM schemes' drivers name themselves.
bool cdf(Bytes im) { return names_itself(im, Scheme::CDF, 3) || text(im, "PLUSCDFJ"); }
bool dpc_plus(Bytes im) { return names_itself(im, Scheme::DPC_plus, 2); }
bool bus(Bytes im) { return names_itself(im, Scheme::BUS, 2); }
bool chetiry(Bytes im) { return text(im, "LENIN"); }
bool arm_loader(Bytes im) {
    return any_hit(im.first(std::min<std::size_t>(im.size(), K)), {{0xA0, 0xC1, 0x1F, 0xE0}, {0x00, 0x80, 0x02, 0xE0}});
}

// The 32K FA2 image leaves its last 3K, where the flash's RAM is, zero.
bool fa2_32k(Bytes im) { return std::all_of(im.begin() + 29 * K, im.end(), [](std::uint8_t b) { return b == 0; }); }

// 4A50 keeps $4A50 at the NMI vector, or starts with NOP $6Exx / $6Fxx.
bool scheme_4a50(Bytes im) {
    const std::size_t n = im.size();
    if (im[n - 6] == 0x50 && im[n - 5] == 0x4A) return true;
    if (n < 64 * K || (im[0xFFFD] & 0x1F) != 0x1F) return false;
    const std::size_t start = std::size_t{im[0xFFFD]} * 256 + im[0xFFFC];
    return start + 2 < n && im[start] == 0x0C && (im[start + 2] & 0xFE) == 0x6E;
}

bool x07(Bytes im) {
    return any_hit(im, {{0xAD, 0x0D, 0x08}, {0xAD, 0x1D, 0x08}, {0xAD, 0x2D, 0x08},
                        {0x0C, 0x0D, 0x08}, {0x0C, 0x1D, 0x08}, {0x0C, 0x2D, 0x08}});
}

bool superbank(Bytes im) { return any_hit(im, {{0xBD, 0x00, 0x08}, {0xAD, 0x00, 0x08}}); }

// Homestar's EF: a tag at $FFF8, or a switch to bank 0 by NOP or LDA.
Scheme homestar(Bytes im) {
    if (const Scheme tagged = tagged_at_fff8(im, Scheme::EF, Scheme::EFSC); tagged != Scheme::none) return tagged;
    if (any_hit(im, {{0x0C, 0xE0, 0xFF}, {0xAD, 0xE0, 0xFF}, {0x0C, 0xE0, 0x1F}, {0xAD, 0xE0, 0x1F}}))
        return superchip(im) ? Scheme::EFSC : Scheme::EF;
    return Scheme::none;
}

Scheme2600 evidence(Scheme scheme) { return {scheme, false}; }
Scheme2600 by_size(Scheme scheme) { return {scheme, true}; }
// No scheme has the size: the reference runs it as 4K.
Scheme2600 no_scheme_of_its_size() { return {Scheme::_4K, true, true}; }

Scheme2600 ladder_small(Bytes im) {
    const std::size_t n = im.size();
    // Under 2K an image is a 2K one, whatever its code: CommaVid's are 2K.
    if (n < 2 * K) return by_size(Scheme::_2K);
    if (n == 2 * K || halves_equal(im)) return commavid(im) ? evidence(Scheme::CV) : by_size(Scheme::_2K);
    if (commavid(im)) return evidence(Scheme::CV);
    if (cpuwiz_4k(im)) return evidence(Scheme::_4KSC);
    if (amiga(im)) return evidence(Scheme::FC);
    return by_size(Scheme::_4K);
}

Scheme2600 ladder_8k(Bytes im) {
    if (superchip(im)) return evidence(Scheme::F8SC);
    if (halves_equal(im)) return evidence(Scheme::_4K);
    if (parker(im)) return evidence(Scheme::E0);
    if (tiger_3ex(im)) return evidence(Scheme::_3EX);
    if (tiger_ram(im)) return evidence(Scheme::_3E);
    if (tiger(im)) return evidence(Scheme::_3F);
    if (ua(im)) return evidence(Scheme::UA);
    if (fotomania(im)) return evidence(Scheme::_0FA0);
    if (activision(im)) return evidence(Scheme::FE);
    if (econobanking(im)) return evidence(Scheme::_0840);
    if (mnetwork_8k(im)) return evidence(Scheme::E7);
    if (pink_panther(im)) return evidence(Scheme::WD);
    if (amiga(im)) return evidence(Scheme::FC);
    return by_size(Scheme::F8);
}

Scheme2600 ladder_16k_32k(Bytes im) {
    if (im.size() == 16 * K) {
        if (superchip(im)) return evidence(Scheme::F6SC);
        if (mnetwork(im)) return evidence(Scheme::E7);
        if (amiga(im)) return evidence(Scheme::FC);
        if (tiger_3ex(im)) return evidence(Scheme::_3EX);
        if (tiger_ram(im)) return evidence(Scheme::_3E);
        return by_size(Scheme::F6);
    }
    if (chetiry(im)) return evidence(Scheme::CTY);
    if (cdf(im)) return evidence(Scheme::CDF);
    if (dpc_plus(im)) return evidence(Scheme::DPC_plus);
    if (superchip(im)) return evidence(Scheme::F4SC);
    if (tiger_3ex(im)) return evidence(Scheme::_3EX);
    if (tiger_ram(im)) return evidence(Scheme::_3E);
    if (tiger(im)) return evidence(Scheme::_3F);
    if (bus(im)) return evidence(Scheme::BUS);
    if (fa2_32k(im)) return evidence(Scheme::FA2);
    if (amiga(im)) return evidence(Scheme::FC);
    return by_size(Scheme::F4);
}

Scheme2600 ladder_64k(Bytes im) {
    if (tiger_3ex(im)) return evidence(Scheme::_3EX);
    if (cdf(im)) return evidence(Scheme::CDF);
    if (tiger_ram(im)) return evidence(Scheme::_3E);
    if (tiger(im)) return evidence(Scheme::_3F);
    if (scheme_4a50(im)) return evidence(Scheme::_4A50);
    if (const Scheme ef = homestar(im); ef != Scheme::none) return evidence(ef);
    if (x07(im)) return evidence(Scheme::X07);
    return by_size(Scheme::F0);
}

Scheme2600 ladder_large(Bytes im) {
    const std::size_t n = im.size();
    if (tiger_3ex(im)) return evidence(Scheme::_3EX);
    if (tiger_ram(im)) return evidence(Scheme::_3E);
    if (n == 128 * K)
        if (const Scheme df = tagged_at_fff8(im, Scheme::DF, Scheme::DFSC); df != Scheme::none) return evidence(df);
    if (n == 256 * K)
        if (const Scheme bf = tagged_at_fff8(im, Scheme::BF, Scheme::BFSC); bf != Scheme::none) return evidence(bf);
    if (tiger(im)) return evidence(Scheme::_3F);
    if (n == 128 * K || n == 256 * K || n == 512 * K)
        if (cdf(im)) return evidence(Scheme::CDF);
    if (n == 128 * K && scheme_4a50(im)) return evidence(Scheme::_4A50);
    if (n == 128 * K) return superbank(im) ? evidence(Scheme::SB) : by_size(Scheme::SB);
    if (n == 256 * K) return superbank(im) ? evidence(Scheme::SB) : by_size(Scheme::SB);
    return no_scheme_of_its_size();
}

// By size first, then the evidence that size allows.
Scheme2600 ladder(Bytes im) {
    const std::size_t n = im.size();
    if (n % 8448 == 0 || n == 6 * K) return by_size(Scheme::AR);
    if (n <= 2 * K || n == 4 * K) return ladder_small(im);
    if (n == 8 * K) return ladder_8k(im);
    if (n == 8 * K + 3) return by_size(Scheme::WDSW);
    if (comes_in(Scheme::DPC, n)) return by_size(Scheme::DPC);
    if (n == 12 * K) return mnetwork(im) ? evidence(Scheme::E7) : by_size(Scheme::FA);
    if (n == 16 * K || n == 32 * K) return ladder_16k_32k(im);
    if (n == 24 * K || n == 28 * K) return by_size(Scheme::FA2);
    if (n == 29 * K) return arm_loader(im) ? evidence(Scheme::FA2) : by_size(Scheme::DPC_plus);
    if (n == 60 * K) return chetiry(im) ? evidence(Scheme::CTY) : by_size(Scheme::F4);
    if (n == 64 * K) return ladder_64k(im);
    if (n >= 128 * K) return ladder_large(im);
    if (tiger_3ex(im)) return evidence(Scheme::_3EX);
    if (tiger_ram(im)) return evidence(Scheme::_3E);
    if (tiger(im)) return evidence(Scheme::_3F);
    // Short of 4K, a 4K cartridge holds it.
    return n < 4 * K ? by_size(Scheme::_4K) : no_scheme_of_its_size();
}

}  // namespace

Scheme2600 scheme_2600(Bytes image) {
    // A movie cartridge streams its frames from the file and runs its first
    // 8K as a game: where those 8K hold its mark, they alone are weighed, and
    // they are a movie only when they start with it.
    const Pattern movie_mark = {'M', 'V', 'C', 0};
    if (image.size() > 8 * K && hits(image.first(8 * K), movie_mark)) image = image.first(8 * K);
    if (image.size() > kLargest2600 || image.empty()) return {Scheme::none, false};
    // The schemes whose size is their own say so whatever the ladder found.
    if (text(image, "TJ3E")) return evidence(Scheme::_3E_plus);
    if (text(image.first(std::min(image.size(), 8 * K)), "MDMC")) return evidence(Scheme::MDM);
    if (image.size() > 4 && std::equal(movie_mark.begin(), movie_mark.end(), image.begin())) return evidence(Scheme::MVC);
    return ladder(image);
}

}  // namespace rom::detail
