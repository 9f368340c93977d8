// What the 2600 half of the detector weighs, gathered in one walk over the
// image: the hotspots its code touches and the tags its drivers carry. Each
// scheme's rule then asks for its marks instead of searching the image again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rom::detail {

// A kind of evidence; it is seen when any of its patterns occurs as often as
// that pattern is wanted.
enum class Mark : std::uint8_t {
    commavid,         // CommaVid's RAM written through $F3FF,X or $F400,Y
    amiga,            // Amiga's FC: its three hotspots one after another
    parker,           // Parker Brothers' E0 hotspots
    sta_3e,           // STA $3E: Tigervision's RAM bank
    sta_3f_twice,     // STA $3F twice: Tigervision's ROM banks
    sta_3e_lda_0,     // STA $3E, then LDA #0: a RAM bank picked, as 3E images past 64K do
    ua,               // UA Ltd's hotspots at $240 and $2C0
    fotomania,        // Fotomania's at $FC0
    f8_twice,         // STA $1FF9 twice: F8, not Activision
    activision_call,  // the JSRs through which Activision's FE switches banks
    econobanking,     // EconoBanking's hotspots, twice
    mnetwork_8k,      // M-Network's hotspots an 8K image touches
    mnetwork,         // M-Network's hotspots
    pink_panther,     // LDA $39; JMP
    x07,              // AtariAge's X07
    superbank,        // SUPERbank's LDA $0800(,X)
    homestar_switch,  // Homestar's switch to bank 0 by NOP or LDA
    tvboy,            // TV Boy's menu code
    names_3ex,        // the 3EX driver names itself twice
    names_cdf,        // CDF drivers name themselves three times
    names_cdfj_plus,  // CDFJ+'s own tag
    names_dpc_plus,   // DPC+ drivers name themselves twice
    names_bus,        // BUS drivers name themselves twice
    lenin,            // Chetiry's tag
    tj_3e,            // 3E+'s tag
    count
};

class Evidence {
public:
    bool seen(Mark mark) const { return seen_[static_cast<std::size_t>(mark)]; }
    void see(Mark mark) { seen_[static_cast<std::size_t>(mark)] = true; }

private:
    std::array<bool, static_cast<std::size_t>(Mark::count)> seen_{};
};

// Every mark of the image, from one walk. As the reference counts them, a
// pattern is never sought where it would end on the image's last byte, and
// after a match it is sought again from the second byte past the match.
Evidence gather(std::span<const std::uint8_t> image);

}  // namespace rom::detail
