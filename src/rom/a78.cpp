// The 7800 half of the detector: the A78 header, and the console's own
// signature check for images without one.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "rom/rom.h"

namespace rom::detail {
namespace {

// The console starts a cartridge in 7800 mode only when these two bytes of
// the top of its address space pass.
bool footer_passes(Bytes data) {
    if (data.size() < 8) return false;
    std::uint8_t fff8 = data[data.size() - 8];
    std::uint8_t fff9 = data[data.size() - 7];
    return (fff8 & 0xF1) == 0xF1 && (fff9 & 0x0B) == 0x03;
}

// The signature lives in the 120 bytes below the footer ($FF80-$FFF7); the
// header and signing tools leave them all one value until it is signed.
// Whether a signature present is the right one only the signing tool's key
// tells, so it is never called verified here.
Signature signature_of(Bytes cpu) {
    if (cpu.size() < 128 || !footer_passes(cpu)) return Signature::fails;
    const Bytes sig = cpu.subspan(cpu.size() - 128, 120);
    const bool empty = std::all_of(sig.begin(), sig.end(), [&](std::uint8_t b) { return b == sig[0]; });
    return empty ? Signature::absent : Signature::unverified;
}

std::uint32_t be32(Bytes b, std::size_t at) {
    // Widened before the shift, so that a top byte of 0x80 or more cannot run into the sign bit of
    // an int. 00 00 C0 00 reads as 49152.
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

std::uint16_t be16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]); }

const char* scheme_of_cart_type(std::uint16_t word) {
    if (word & (1u << 8)) return scheme_row(Scheme::activision).name;
    if (word & (1u << 9)) return scheme_row(Scheme::absolute).name;
    if (word & (1u << 12)) return scheme_row(Scheme::souper).name;
    if (word & (1u << 1)) return scheme_row(Scheme::supergame).name;
    return scheme_row(Scheme::linear).name;
}

// The version-4 header numbers its mappers in this order.
const char* scheme_of_mapper(std::uint8_t mapper) {
    static constexpr Scheme kMappers[] = {Scheme::linear, Scheme::supergame, Scheme::activision, Scheme::absolute,
                                          Scheme::souper};
    return mapper < std::size(kMappers) ? scheme_row(kMappers[mapper]).name : nullptr;
}

// A pair of POKEYs is named lower address first, whichever word names it.
std::string pokey_of_cart_type(std::uint16_t word) {
    struct Bit { int bit; const char* where; };
    static const Bit kBits[] = {{10, "$440"}, {6, "$450"}, {15, "$800"}, {0, "$4000"}};
    std::string out;
    for (const Bit& b : kBits)
        if (word & (1u << b.bit)) out += (out.empty() ? "" : "+") + std::string(b.where);
    return out;
}

// The version-4 audio word keeps the POKEY's place in its low three bits.
std::string pokey_of_audio(std::uint16_t audio) {
    // The index is the place itself: 0 means no POKEY, and 6 and 7 lie past the table and also
    // give "".
    static const char* const kPlaces[] = {"", "$440", "$450", "$440+$450", "$800", "$4000"};
    unsigned place = audio & 7u;
    return place < std::size(kPlaces) ? kPlaces[place] : "";
}

void add_flag(std::vector<std::string>& flags, bool on, const char* flag) {
    if (on) flags.push_back(flag);
}

// The board's needs by the version-3 type word.
void flags_of_cart_type(Header& h) {
    const std::uint16_t w = h.cart_type;
    add_flag(h.flags, w & (1u << 2), "RAM at $4000");
    add_flag(h.flags, w & (1u << 3), "ROM at $4000");
    add_flag(h.flags, w & (1u << 4), "bank 6 at $4000");
    add_flag(h.flags, w & (1u << 5), "bank RAM");
    add_flag(h.flags, w & (1u << 7), "RAM mirrored at $4000");
    add_flag(h.flags, w & (1u << 11), "YM2151 at $460");
    add_flag(h.flags, w & (1u << 14), "halt bank RAM");
}

// Which chips interrupt the CPU, by the version-3 byte: bit by bit, the
// POKEY at $4000, at $450, at $440, the YM2151, the POKEY at $800.
void flags_of_irq(Header& h) {
    static const char* const kSources[] = {"IRQ from the POKEY at $4000", "IRQ from the POKEY at $450",
                                           "IRQ from the POKEY at $440", "IRQ from the YM2151",
                                           "IRQ from the POKEY at $800"};
    for (unsigned bit = 0; bit < std::size(kSources); ++bit) add_flag(h.flags, h.irq & (1u << bit), kSources[bit]);
}

// The same by the version-4 interrupt word: the first POKEY (at $450, $800 or
// $4000), the second (at $440), the YM2151.
void flags_of_interrupt(Header& h) {
    const std::string& pokey = h.pokey;
    const std::size_t plus = pokey.find('+');
    const std::string first = plus != std::string::npos ? pokey.substr(plus + 1) : pokey;
    if (h.interrupt & 1u) h.flags.push_back("IRQ from the POKEY at " + (first.empty() ? std::string("?") : first));
    add_flag(h.flags, h.interrupt & 2u, "IRQ from the POKEY at $440");
    add_flag(h.flags, h.interrupt & 4u, "IRQ from the YM2151");
}

// The board's needs by the version-4 mapper options and audio word.
void flags_of_v4(Header& h) {
    static const char* const kAt4000[] = {nullptr,       "RAM at $4000",  "EXRAM/A8 at $4000", "EXRAM/M2 at $4000",
                                          "EXROM at $4000", "EXFIX at $4000", "EXRAM/X2 at $4000", nullptr};
    // Linear boards have two bits of option, SuperGame ones three.
    const unsigned option = h.mapper_options & (h.mapper == 0 ? 3u : 7u);
    if (h.mapper == 4) {
        add_flag(h.flags, h.mapper_options & 1u, "EXRAM at $4000");
    } else if (h.mapper <= 1 && kAt4000[option]) {
        h.flags.push_back(kAt4000[option]);
    }
    add_flag(h.flags, h.audio & (1u << 3), "YM2151 at $460");
    add_flag(h.flags, h.audio & (1u << 4), "COVOX at $430");
    add_flag(h.flags, h.audio & (1u << 5), "ADPCM stream at $420");
}

Header read_header(Bytes b, std::vector<std::string>& warnings) {
    Header h;
    h.version = b[0];
    Bytes title = b.subspan(17, 32);
    h.title.assign(title.begin(), std::find(title.begin(), title.end(), 0));
    h.rom_size = be32(b, 49);
    h.cart_type = be16(b, 53);
    h.controllers[0] = b[55];
    h.controllers[1] = b[56];
    h.tv = b[57];
    h.save = b[58];
    h.irq = b[62];
    h.expansion = b[63];
    const bool cart_type_on = h.cart_type != 0xFFFF;
    const bool v4 = h.version >= 4;
    if (v4) {
        h.mapper = b[64];
        h.mapper_options = b[65];
        h.audio = be16(b, 66);
        h.interrupt = be16(b, 68);
    }
    if (v4) {
        const char* mapper = scheme_of_mapper(h.mapper);
        if (mapper) {
            h.scheme = mapper;
        } else {
            warnings.push_back("the header names mapper " + std::to_string(h.mapper) + ", which is none known");
        }
        // The header tool leaves the version-3 word zero beside a version-4 mapper.
        if (mapper && cart_type_on && h.cart_type != 0 && std::string_view(mapper) != scheme_of_cart_type(h.cart_type))
            warnings.push_back(std::string("the header's version-3 type says ") + scheme_of_cart_type(h.cart_type) +
                               ", its version-4 mapper " + mapper);
        h.bankset = (h.mapper_options & 0x80) != 0;
        flags_of_v4(h);
    } else if (cart_type_on) {
        h.scheme = scheme_of_cart_type(h.cart_type);
        h.bankset = (h.cart_type & (1u << 13)) != 0;
        flags_of_cart_type(h);
    } else {
        h.scheme = scheme_row(Scheme::linear).name;
    }
    add_flag(h.flags, h.expansion & 1u, "XM");
    if (v4 && (h.audio & 7u) != 0) {
        h.pokey = pokey_of_audio(h.audio);
    } else if (cart_type_on) {
        h.pokey = pokey_of_cart_type(h.cart_type);
    }
    if (v4) flags_of_interrupt(h);
    else if (cart_type_on) flags_of_irq(h);
    return h;
}

// The most bytes a type of the grid that stands for the scheme takes.
std::size_t largest_type(Scheme scheme) {
    std::size_t most = 0;
    for (const CartType& t : cart_types())
        if (stands_for(t, scheme)) most = std::max(most, t.capacity);
    return most;
}

// The grid's 7800 type for a scheme and the cartridge's size, or nullptr.
const char* type_7800(std::string_view name, bool bankset, std::size_t n, std::vector<std::string>& warnings) {
    if (bankset) {
        warnings.push_back("a bankset image: no type of the Cart field takes banksets");
        return nullptr;
    }
    const Scheme scheme = scheme_named(name);
    if (const CartType* t = cart_type_for_scheme(scheme, n)) return t->code;
    const SchemeRow& row = scheme_row(scheme);
    const std::string size = size_text(n);
    if (row.takes == Takes::up_to && largest_type(scheme) > 0)
        warnings.push_back("a " + std::string(row.name) + " image of " + size + " is more than the " +
                           size_text(largest_type(scheme)) + " the grid's " + row.name + " types take");
    else if (row.takes == Takes::own_size && largest_type(scheme) > 0)
        warnings.push_back("the grid has no " + std::string(row.words) + " type of " + size);
    else if (!name.empty())
        warnings.push_back("the " + std::string(name) + " scheme has no type on the grid");
    return nullptr;
}

}  // namespace

// The size test guards both this comparison and the fixed offsets that read_header uses later. The
// magic's closing NUL is left out of the comparison.
bool has_a78_header(Bytes bytes) {
    static const char kMagic[] = "ATARI7800";
    return bytes.size() >= kHeaderSize && std::memcmp(&bytes[1], kMagic, sizeof kMagic - 1) == 0;
}

void identify_7800_header(Verdict& v, Bytes bytes) {
    v.console = Console::atari7800;
    v.source = Source::header;
    v.header = read_header(bytes, v.warnings);
    Bytes data = bytes.subspan(kHeaderSize);
    v.data_size = data.size();
    // A bankset image holds the CPU's banks first, then Maria's: the footer
    // is the CPU half's.
    v.bankset = v.header->bankset;
    v.signature = signature_of(v.bankset ? data.first(data.size() / 2) : data);
    if (v.header->rom_size != data.size())
        v.warnings.push_back("the header says " + grouped(v.header->rom_size) + " bytes, " +
                             grouped(data.size()) + " follow it");
    if (data.empty()) v.warnings.push_back("no cartridge data follows the header");
    else if (v.signature == Signature::fails) v.warnings.push_back("the bytes at $FFF8/$FFF9 fail the console's check");
    v.scheme = v.header->scheme;
    if (const char* type = type_7800(v.scheme, v.header->bankset, data.size(), v.warnings)) {
        v.type = type;
        if (data.size() > cart_type(v.type)->capacity)
            v.warnings.push_back(size_text(data.size()) + " is more than " + v.type + " takes");
    }
}

// A bankset image without a header: the CPU's half, first, is an image the
// signing tool signed (its footer passes, its signature's bytes are written
// and $FFF8 is $FF, as the tool leaves it), while the end of Maria's half,
// where a plain image keeps its own, is not signed.
bool headerless_bankset(Bytes bytes) {
    const std::size_t n = bytes.size();
    if (n < 32 * K || n % (32 * K) != 0) return false;
    const Bytes cpu = bytes.first(n / 2);
    return signature_of(cpu) == Signature::unverified && cpu[cpu.size() - 8] == 0xFF &&
           signature_of(bytes) != Signature::unverified;
}

bool headerless_7800(Bytes bytes) {
    const std::size_t n = bytes.size();
    if (n == 0 || n % (16 * K) != 0 || n > kLargest7800) return false;
    return footer_passes(bytes) || headerless_bankset(bytes);
}

// Headerless images are placed by size as the 7800 emulators do: up to 48K
// in one piece at the top of memory, more as SuperGame banks of 16K.
bool identify_7800_headerless(Verdict& v, Bytes bytes) {
    if (!headerless_7800(bytes)) return false;
    const std::size_t n = bytes.size();
    v.bankset = headerless_bankset(bytes);
    const Bytes cpu = v.bankset ? bytes.first(n / 2) : bytes;
    v.console = Console::atari7800;
    v.source = Source::content;
    v.signature = signature_of(cpu);
    v.scheme = scheme_row(comes_in(Scheme::linear, cpu.size()) ? Scheme::linear : Scheme::supergame).name;
    if (const char* type = type_7800(v.scheme, v.bankset, cpu.size(), v.warnings)) v.type = type;
    return true;
}

}  // namespace rom::detail
