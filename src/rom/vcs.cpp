// The 2600 half of the detector: which bank scheme an image uses, from the
// hotspots its code touches, the tags its drivers carry, and its size. The
// schemes are named as the Stella emulator's -bs option names them, and the
// evidence for each is the kind that emulator weighs, in its order, so that
// both place an image alike. The image is walked once for its marks
// (evidence.cpp); the rules below ask for them, and look at the few places
// that a scheme keeps at fixed addresses.
#include <algorithm>
#include <cstring>
#include <string>

#include "rom/evidence.h"
#include "rom/rom.h"

namespace rom::detail {
namespace {

// The image and its marks, as each rule takes them.
struct Seen {
    Bytes im;
    Evidence marks;
    bool operator()(Mark mark) const { return marks.seen(mark); }
};

// Whether `tag` occurs in `area` short of its last byte, as the walk's
// patterns are sought; for the few small areas a scheme marks.
bool in_area(Bytes area, std::string_view tag) {
    if (area.empty()) return false;
    const std::string_view searched(reinterpret_cast<const char*>(area.data()), area.size() - 1);
    return searched.find(tag) != std::string_view::npos;
}

// A tag the newer schemes keep in the image's last eight bytes ($FFF8 on).
bool tail_tag(Bytes image, std::string_view tag) { return in_area(image.last(std::min<std::size_t>(8, image.size())), tag); }

// Homestar's and CPUWIZ's larger schemes say which they are at $FFF8: "EFEF"
// or "EFSC", "DFDF" or "DFSC", "BFBF" or "BFSC".
Scheme tagged_at_fff8(Bytes im, Scheme plain, Scheme with_ram) {
    const std::string name = scheme_row(plain).name;
    if (tail_tag(im, name + name)) return plain;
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

// 4K with RAM: a blank first page for the RAM, "SC" just below the vectors.
bool cpuwiz_4k(Bytes im) {
    if (std::any_of(im.begin(), im.begin() + 256, [&](std::uint8_t b) { return b != im[0]; })) return false;
    return im[im.size() - 6] == 'S' && im[im.size() - 5] == 'C';
}

// Tigervision: STA $3F picks a ROM bank (twice at least, there being two
// banks); STA $3E as well picks a RAM bank. With 256K of RAM it names itself
// twice, and is looked for just before 3E, and at 64K before all else.
bool tiger_ram(const Seen& s) { return s(Mark::sta_3e) && s(Mark::sta_3f_twice); }
bool tiger(const Seen& s) { return s(Mark::sta_3f_twice); }
bool tiger_3ex(const Seen& s) { return s(Mark::names_3ex); }

// Activision's FE changes banks on the stack's JSR; an image that also stores
// to $1FF9 twice is an F8 one.
bool activision(const Seen& s) { return !s(Mark::f8_twice) && s(Mark::activision_call); }

bool cdf(const Seen& s) { return s(Mark::names_cdf) || s(Mark::names_cdfj_plus); }

// An ARM loader's first instructions, in the image's first 1K.
bool arm_loader(Bytes im) {
    const Bytes head = im.first(std::min<std::size_t>(im.size(), K));
    static constexpr std::uint8_t kLoaders[][4] = {{0xA0, 0xC1, 0x1F, 0xE0}, {0x00, 0x80, 0x02, 0xE0}};
    for (const auto& loader : kLoaders)
        if (in_area(head, std::string_view(reinterpret_cast<const char*>(loader), 4))) return true;
    return false;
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

// Homestar's EF: a tag at $FFF8, or a switch to bank 0 by NOP or LDA.
Scheme homestar(const Seen& s) {
    if (const Scheme tagged = tagged_at_fff8(s.im, Scheme::EF, Scheme::EFSC); tagged != Scheme::none) return tagged;
    if (s(Mark::homestar_switch)) return superchip(s.im) ? Scheme::EFSC : Scheme::EF;
    return Scheme::none;
}

Scheme2600 evidence(Scheme scheme) { return {scheme, false}; }
Scheme2600 by_size(Scheme scheme) { return {scheme, true}; }
// No scheme has the size: the reference runs it as 4K.
Scheme2600 no_scheme_of_its_size() { return {Scheme::_4K, true, true}; }

Scheme2600 ladder_small(const Seen& s) {
    const std::size_t n = s.im.size();
    // Under 2K an image is a 2K one, whatever its code: CommaVid's are 2K.
    if (n < 2 * K) return by_size(Scheme::_2K);
    if (n == 2 * K || halves_equal(s.im)) return s(Mark::commavid) ? evidence(Scheme::CV) : by_size(Scheme::_2K);
    if (s(Mark::commavid)) return evidence(Scheme::CV);
    if (cpuwiz_4k(s.im)) return evidence(Scheme::_4KSC);
    if (s(Mark::amiga)) return evidence(Scheme::FC);
    return by_size(Scheme::_4K);
}

Scheme2600 ladder_8k(const Seen& s) {
    if (superchip(s.im)) return evidence(Scheme::F8SC);
    if (halves_equal(s.im)) return evidence(Scheme::_4K);
    if (s(Mark::parker)) return evidence(Scheme::E0);
    if (tiger_3ex(s)) return evidence(Scheme::_3EX);
    if (tiger_ram(s)) return evidence(Scheme::_3E);
    if (tiger(s)) return evidence(Scheme::_3F);
    if (s(Mark::ua)) return evidence(Scheme::UA);
    if (s(Mark::fotomania)) return evidence(Scheme::_0FA0);
    if (activision(s)) return evidence(Scheme::FE);
    if (s(Mark::econobanking)) return evidence(Scheme::_0840);
    if (s(Mark::mnetwork_8k)) return evidence(Scheme::E7);
    if (s(Mark::pink_panther)) return evidence(Scheme::WD);
    if (s(Mark::amiga)) return evidence(Scheme::FC);
    return by_size(Scheme::F8);
}

Scheme2600 ladder_16k_32k(const Seen& s) {
    if (s.im.size() == 16 * K) {
        if (superchip(s.im)) return evidence(Scheme::F6SC);
        if (s(Mark::mnetwork)) return evidence(Scheme::E7);
        if (s(Mark::amiga)) return evidence(Scheme::FC);
        if (tiger_3ex(s)) return evidence(Scheme::_3EX);
        if (tiger_ram(s)) return evidence(Scheme::_3E);
        return by_size(Scheme::F6);
    }
    if (s(Mark::lenin)) return evidence(Scheme::CTY);
    if (cdf(s)) return evidence(Scheme::CDF);
    if (s(Mark::names_dpc_plus)) return evidence(Scheme::DPC_plus);
    if (superchip(s.im)) return evidence(Scheme::F4SC);
    if (tiger_3ex(s)) return evidence(Scheme::_3EX);
    if (tiger_ram(s)) return evidence(Scheme::_3E);
    if (tiger(s)) return evidence(Scheme::_3F);
    if (s(Mark::names_bus)) return evidence(Scheme::BUS);
    if (fa2_32k(s.im)) return evidence(Scheme::FA2);
    if (s(Mark::amiga)) return evidence(Scheme::FC);
    return by_size(Scheme::F4);
}

Scheme2600 ladder_64k(const Seen& s) {
    if (tiger_3ex(s)) return evidence(Scheme::_3EX);
    if (cdf(s)) return evidence(Scheme::CDF);
    if (tiger_ram(s)) return evidence(Scheme::_3E);
    if (tiger(s)) return evidence(Scheme::_3F);
    if (scheme_4a50(s.im)) return evidence(Scheme::_4A50);
    if (const Scheme ef = homestar(s); ef != Scheme::none) return evidence(ef);
    if (s(Mark::x07)) return evidence(Scheme::X07);
    return by_size(Scheme::F0);
}

Scheme2600 ladder_large(const Seen& s) {
    const std::size_t n = s.im.size();
    // TV Boy's menu code comes before every other 512K scheme's evidence.
    if (n == 512 * K && s(Mark::tvboy)) return evidence(Scheme::TVBOY);
    if (tiger_3ex(s)) return evidence(Scheme::_3EX);
    // Past 64K a 3E image may write $3F only once in all its code; its STA
    // $3E with LDA #0 after it still names it, where the size alone would
    // make it a SUPERbank image.
    if (tiger_ram(s) || s(Mark::sta_3e_lda_0)) return evidence(Scheme::_3E);
    if (n == 128 * K)
        if (const Scheme df = tagged_at_fff8(s.im, Scheme::DF, Scheme::DFSC); df != Scheme::none) return evidence(df);
    if (n == 256 * K)
        if (const Scheme bf = tagged_at_fff8(s.im, Scheme::BF, Scheme::BFSC); bf != Scheme::none) return evidence(bf);
    if (tiger(s)) return evidence(Scheme::_3F);
    if (comes_in(Scheme::CDF, n) && cdf(s)) return evidence(Scheme::CDF);
    if (n == 128 * K && scheme_4a50(s.im)) return evidence(Scheme::_4A50);
    if (comes_in(Scheme::SB, n)) return s(Mark::superbank) ? evidence(Scheme::SB) : by_size(Scheme::SB);
    return no_scheme_of_its_size();
}

// By size first, then the evidence that size allows.
Scheme2600 ladder(const Seen& s) {
    const std::size_t n = s.im.size();
    if (comes_in(Scheme::AR, n)) return by_size(Scheme::AR);
    if (n <= 2 * K || n == 4 * K) return ladder_small(s);
    if (n == 8 * K) return ladder_8k(s);
    if (comes_in(Scheme::WDSW, n)) return by_size(Scheme::WDSW);
    if (comes_in(Scheme::DPC, n)) return by_size(Scheme::DPC);
    if (n == 12 * K) return s(Mark::mnetwork) ? evidence(Scheme::E7) : by_size(Scheme::FA);
    if (n == 16 * K || n == 32 * K) return ladder_16k_32k(s);
    if (n == 24 * K || n == 28 * K) return by_size(Scheme::FA2);
    if (n == 29 * K) return arm_loader(s.im) ? evidence(Scheme::FA2) : by_size(Scheme::DPC_plus);
    if (n == 60 * K) return s(Mark::lenin) ? evidence(Scheme::CTY) : by_size(Scheme::F4);
    if (n == 64 * K) return ladder_64k(s);
    if (n >= 128 * K) return ladder_large(s);
    if (tiger_3ex(s)) return evidence(Scheme::_3EX);
    if (tiger_ram(s)) return evidence(Scheme::_3E);
    if (tiger(s)) return evidence(Scheme::_3F);
    // Short of 4K, a 4K cartridge holds it.
    return n < 4 * K ? by_size(Scheme::_4K) : no_scheme_of_its_size();
}

// A program for the cartridge's ARM: a 32-bit little-endian ELF file for
// machine 40, the ARM.
bool arm_elf(Bytes im) {
    static constexpr std::uint8_t kHead[] = {0x7F, 'E', 'L', 'F', 1, 1};
    return comes_in(Scheme::ELF, im.size()) && std::equal(std::begin(kHead), std::end(kHead), im.begin()) && im[18] == 40 &&
           im[19] == 0;
}

}  // namespace

namespace {

constexpr std::string_view kMovieMark("MVC\0", 4);

bool movie_mark_at_start(Bytes image) {
    return image.size() > kMovieMark.size() && std::memcmp(image.data(), kMovieMark.data(), kMovieMark.size()) == 0;
}

}  // namespace

bool holds_movie_mark(Bytes first_8k) { return in_area(first_8k.first(std::min(first_8k.size(), 8 * K)), kMovieMark); }

Scheme2600 scheme_2600(Bytes image) {
    if (arm_elf(image)) return evidence(Scheme::ELF);
    // A movie cartridge streams its frames from the file and runs its first
    // 8K as a game: where those 8K hold its mark, they alone are weighed, and
    // they are a movie only when they start with it.
    if (image.size() > 8 * K && holds_movie_mark(image)) image = image.first(8 * K);
    if (image.size() > kLargest2600 || image.empty()) return {Scheme::none, false};
    const Seen seen{image, gather(image)};
    // The schemes whose size is their own say so whatever the ladder found.
    if (seen(Mark::tj_3e)) return evidence(Scheme::_3E_plus);
    if (in_area(image.first(std::min(image.size(), 8 * K)), "MDMC")) return evidence(Scheme::MDM);
    if (movie_mark_at_start(image)) return evidence(Scheme::MVC);
    return ladder(seen);
}

}  // namespace rom::detail
