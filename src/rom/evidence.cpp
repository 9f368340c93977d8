// The patterns of the 2600 schemes and the one walk that finds them all: at
// each byte only the patterns that start with it are tried, so that the walk
// costs about as much as reading the image.
#include "rom/evidence.h"

#include <cstring>

#include "rom/schemes.h"

namespace rom::detail {
namespace {

struct Pattern {
    std::array<std::uint8_t, 8> bytes{};
    std::uint8_t len = 0;
    Mark mark = Mark::count;
    std::uint8_t wanted = 1;
};

constexpr Pattern code(Mark mark, std::initializer_list<std::uint8_t> bytes, std::uint8_t wanted = 1) {
    Pattern p;
    for (std::uint8_t b : bytes) p.bytes[p.len++] = b;
    p.mark = mark;
    p.wanted = wanted;
    return p;
}

constexpr Pattern tag(Mark mark, const char* text, std::uint8_t wanted = 1) {
    Pattern p;
    while (text[p.len] != 0) {
        p.bytes[p.len] = static_cast<std::uint8_t>(text[p.len]);
        ++p.len;
    }
    p.mark = mark;
    p.wanted = wanted;
    return p;
}

// The ARM schemes' drivers, and Tigervision's with 256K of RAM, carry the
// scheme's own name.
constexpr Pattern own_name(Mark mark, Scheme scheme, std::uint8_t wanted) {
    return tag(mark, scheme_row(scheme).name, wanted);
}

using M = Mark;
constexpr Pattern kPatterns[] = {
    code(M::commavid, {0x9D, 0xFF, 0xF3}), code(M::commavid, {0x99, 0x00, 0xF4}),
    code(M::amiga, {0x8D, 0xF8, 0x1F, 0x4A, 0x4A, 0x8D}), code(M::amiga, {0x8D, 0xF8, 0xFF, 0x8D, 0xFC, 0xFF}),
    code(M::amiga, {0x8C, 0xF9, 0xFF, 0xAD, 0xFC, 0xFF}),
    code(M::parker, {0x8D, 0xE0, 0x1F}), code(M::parker, {0x8D, 0xE0, 0x5F}), code(M::parker, {0x8D, 0xE9, 0xFF}),
    code(M::parker, {0x0C, 0xE0, 0x1F}), code(M::parker, {0xAD, 0xE0, 0x1F}), code(M::parker, {0xAD, 0xE9, 0xFF}),
    code(M::parker, {0xAD, 0xED, 0xFF}), code(M::parker, {0xAD, 0xF3, 0xBF}),
    code(M::sta_3e, {0x85, 0x3E}), code(M::sta_3f_twice, {0x85, 0x3F}, 2),
    code(M::sta_3e_lda_0, {0x85, 0x3E, 0xA9, 0x00}),
    code(M::ua, {0x8D, 0x40, 0x02}), code(M::ua, {0xAD, 0x40, 0x02}), code(M::ua, {0xBD, 0x1F, 0x02}),
    code(M::ua, {0x2C, 0xC0, 0x02}), code(M::ua, {0x8D, 0xC0, 0x02}), code(M::ua, {0xAD, 0xC0, 0x02}),
    code(M::fotomania, {0x2C, 0xC0, 0x0F}), code(M::fotomania, {0x8D, 0xC0, 0x0F}),
    code(M::fotomania, {0xAD, 0xC0, 0x0F}), code(M::fotomania, {0x2C, 0xC0, 0xEF}),
    code(M::f8_twice, {0x8D, 0xF9, 0x1F}, 2), code(M::f8_twice, {0x8D, 0xF9, 0xFF}, 2),
    code(M::activision_call, {0x20, 0x00, 0xD0, 0xC6, 0xC5}), code(M::activision_call, {0x20, 0xC3, 0xF8, 0xA5, 0x82}),
    code(M::activision_call, {0xD0, 0xFB, 0x20, 0x73, 0xFE}), code(M::activision_call, {0x20, 0x00, 0xF0, 0x84, 0xD6}),
    code(M::econobanking, {0xAD, 0x00, 0x08}, 2), code(M::econobanking, {0xAD, 0x40, 0x08}, 2),
    code(M::econobanking, {0x2C, 0x00, 0x08}, 2), code(M::econobanking, {0x0C, 0x00, 0x08, 0x4C}, 2),
    code(M::econobanking, {0x0C, 0xFF, 0x0F, 0x4C}, 2),
    code(M::mnetwork_8k, {0xAD, 0xE4, 0xFF}), code(M::mnetwork_8k, {0xAD, 0xE5, 0xFF}),
    code(M::mnetwork_8k, {0xAD, 0xE6, 0xFF}),
    code(M::mnetwork, {0xAD, 0xE2, 0xFF}), code(M::mnetwork, {0xAD, 0xE5, 0xFF}), code(M::mnetwork, {0xAD, 0xE5, 0x1F}),
    code(M::mnetwork, {0xAD, 0xE7, 0x1F}), code(M::mnetwork, {0x0C, 0xE7, 0x1F}), code(M::mnetwork, {0x8D, 0xE7, 0xFF}),
    code(M::mnetwork, {0x8D, 0xE7, 0x1F}),
    code(M::pink_panther, {0xA5, 0x39, 0x4C}),
    code(M::x07, {0xAD, 0x0D, 0x08}), code(M::x07, {0xAD, 0x1D, 0x08}), code(M::x07, {0xAD, 0x2D, 0x08}),
    code(M::x07, {0x0C, 0x0D, 0x08}), code(M::x07, {0x0C, 0x1D, 0x08}), code(M::x07, {0x0C, 0x2D, 0x08}),
    code(M::superbank, {0xBD, 0x00, 0x08}), code(M::superbank, {0xAD, 0x00, 0x08}),
    code(M::homestar_switch, {0x0C, 0xE0, 0xFF}), code(M::homestar_switch, {0xAD, 0xE0, 0xFF}),
    code(M::homestar_switch, {0x0C, 0xE0, 0x1F}), code(M::homestar_switch, {0xAD, 0xE0, 0x1F}),
    code(M::tvboy, {0x91, 0x82, 0x6C, 0xFC, 0xFF}),
    own_name(M::names_3ex, Scheme::_3EX, 2), own_name(M::names_cdf, Scheme::CDF, 3),
    tag(M::names_cdfj_plus, "PLUSCDFJ"), own_name(M::names_dpc_plus, Scheme::DPC_plus, 2),
    own_name(M::names_bus, Scheme::BUS, 2), tag(M::lenin, "LENIN"), tag(M::tj_3e, "TJ3E"),
};
constexpr std::size_t kPatternCount = std::size(kPatterns);

// The patterns that start with each byte value.
struct Starting {
    std::uint8_t count = 0;
    std::array<std::uint8_t, 24> pattern{};
};

constexpr std::array<Starting, 256> by_first_byte() {
    std::array<Starting, 256> table{};
    for (std::size_t k = 0; k < kPatternCount; ++k) {
        Starting& s = table[kPatterns[k].bytes[0]];
        s.pattern[s.count++] = static_cast<std::uint8_t>(k);
    }
    return table;
}
constexpr std::array<Starting, 256> kByFirstByte = by_first_byte();

// One bit for each pair of bytes that starts a pattern: nearly every place of
// an image fails this one test, which costs a load and a shift.
constexpr std::array<std::uint64_t, 65536 / 64> starting_pairs() {
    std::array<std::uint64_t, 65536 / 64> bits{};
    for (const Pattern& p : kPatterns) {
        const unsigned pair = p.bytes[0] | (unsigned{p.bytes[1]} << 8);
        bits[pair / 64] |= std::uint64_t{1} << (pair % 64);
    }
    return bits;
}
constexpr std::array<std::uint64_t, 65536 / 64> kStartingPairs = starting_pairs();

constexpr bool each_pattern_well_formed() {
    for (const Pattern& p : kPatterns)
        if (p.len < 2 || p.mark == Mark::count || p.wanted < 1) return false;
    for (const Starting& s : kByFirstByte)
        if (s.count > s.pattern.size()) return false;
    return true;
}
static_assert(each_pattern_well_formed());

}  // namespace

namespace {

// What the walk keeps of each pattern: how often it was found, and where it
// may be found next.
struct Walk {
    explicit Walk(std::span<const std::uint8_t> bytes) : image(bytes) {}
    std::span<const std::uint8_t> image;
    std::array<std::uint8_t, kPatternCount> found{};
    std::array<std::size_t, kPatternCount> resume{};
    Evidence evidence;

    // The pair at i as one number, first byte low, whatever the machine's order.
    bool may_start(std::size_t i) const {
        const unsigned pair = image[i] | (unsigned{image[i + 1]} << 8);
        return (kStartingPairs[pair >> 6] >> (pair & 63) & 1) != 0;
    }
    void try_at(std::size_t i) {
        const std::size_t n = image.size();
        const std::uint8_t* const at = image.data();
        const Starting& starting = kByFirstByte[at[i]];
        for (std::uint8_t c = 0; c < starting.count; ++c) {
            const std::uint8_t k = starting.pattern[c];
            const Pattern& p = kPatterns[k];
            if (at[i + 1] != p.bytes[1] || found[k] == p.wanted || i < resume[k] || i + p.len >= n) continue;
            if (std::memcmp(at + i + 2, p.bytes.data() + 2, p.len - 2u) != 0) continue;
            if (++found[k] == p.wanted) evidence.see(p.mark);
            resume[k] = i + p.len + 1;
        }
    }
};

}  // namespace

Evidence gather(std::span<const std::uint8_t> image) {
    Walk walk(image);
    if (image.size() < 3) return walk.evidence;
    // Every pattern is 2 bytes or more and may not end on the last byte.
    const std::size_t end = image.size() - 2;
    std::size_t i = 0;
    // Eight places at a time, one branch for all eight: nearly always none
    // of them starts a pattern.
    const std::uint8_t* const at = image.data();
    for (; i + 8 <= end; i += 8) {
        std::uint64_t any = 0;
        unsigned pair = at[i];
        for (std::size_t k = 0; k < 8; ++k) {
            pair |= unsigned{at[i + k + 1]} << 8;
            any |= kStartingPairs[pair >> 6] >> (pair & 63);
            pair >>= 8;
        }
        if ((any & 1) == 0) continue;
        for (std::size_t k = 0; k < 8; ++k)
            if (walk.may_start(i + k)) walk.try_at(i + k);
    }
    for (; i < end; ++i)
        if (walk.may_start(i)) walk.try_at(i);
    return walk.evidence;
}

}  // namespace rom::detail
