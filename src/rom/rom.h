// What a ROM image is: its console, its bank scheme, the Cart grid's type code
// for it, its A78 header, or why the file is no ROM image at all. Plain C++
// over the bytes and the file name; it knows nothing of the emulated PC and
// keeps no state, so the selector, the send question and the command line can
// all ask it.
//
//   std::vector<std::uint8_t> bytes = ...;            // the whole file
//   rom::Verdict v = rom::identify("Pitfall II.a26", bytes);
//   v.type                                             // "26P2"
//   if (auto why = rom::send_concern(v, "PITFAL~1.A26")) puts(why->c_str());
//
// How an image is placed, first rule that applies:
//  1. no ROM image by its name: the system's own files, an extension that
//     names another kind of file;
//  2. an A78 header ("ATARI7800" at byte 1): a 7800 image, by its header, or
//     no ROM image when it holds more than any 7800 scheme takes;
//  3. the reference's database, where it names a scheme for the image's md5;
//  4. no ROM image by its bytes: an empty file, one too large for any scheme,
//     text in lines;
//  5. an extension that names a 2600 scheme (.F8 .FE .3F .P2 ..., any case):
//     that scheme, by the file name;
//  6. no .a26 extension, a size of 16K steps, and the console's footer at
//     $FFF8/$FFF9 of the last bank, or in 32K steps a bankset's halves (the
//     CPU's half signed, the end of Maria's not): a headerless 7800 image, by
//     content;
//  7. the 2600 schemes by the hotspots the code touches and the tags the
//     drivers carry, by content, or where nothing tells, by size.
// Schemes are named as the Stella emulator's -bs option names them, so that
// the name can be handed to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rom/cart_types.h"
#include "rom/known_images.h"

namespace rom {

// How the verdict was reached: `size` when only the image's size told,
// `database` when the reference's database of known images named the scheme.
enum class Source { file_name, header, content, size, database };

// What a 7800 image's footer and signature say. No signature is verified here:
// `unverified` only says that the bytes where it lives are not empty.
enum class Signature {
    none,        // no 7800 image
    absent,      // the footer passes, the signature's bytes are empty
    unverified,  // the footer passes and a signature is present
    fails,       // $FFF8/$FFF9 fail the console's check
};

// The A78 header's fields as stored, and what they mean once the version-3
// and version-4 fields are reconciled (version-4 fields win where present).
struct Header {
    int version = 0;                    // byte 0
    std::string title;                  // bytes 17-48, up to the first NUL
    std::uint32_t rom_size = 0;         // bytes 49-52, big-endian
    std::uint16_t cart_type = 0;        // bytes 53-54, big-endian; 0xFFFF: off
    std::uint8_t controllers[2] = {0, 0};  // bytes 55 and 56
    std::uint8_t tv = 0;                // byte 57: bit 0 PAL
    std::uint8_t save = 0;              // byte 58: bit 0 High Score Cart, bit 1 SaveKey
    std::uint8_t irq = 0;               // byte 62 (version 3): the chips that interrupt the CPU
    std::uint8_t mapper = 0;            // byte 64 (version 4)
    std::uint8_t mapper_options = 0;    // byte 65 (version 4): bit 7 bankset
    std::uint16_t audio = 0;            // bytes 66-67 (version 4), big-endian
    std::uint16_t interrupt = 0;        // bytes 68-69 (version 4), big-endian
    std::uint8_t expansion = 0;         // byte 63: bit 0 the XM

    std::string scheme;  // "linear", "supergame", "activision", "absolute", "souper"; "" unknown
    bool bankset = false;
    std::string pokey;   // "$4000", "$450", "$440", "$800", "$440+$450"; "" none
    // What the board must provide besides its ROM: "RAM at $4000", "bank RAM",
    // "ROM at $4000", "XM", "IRQ from the YM2151", ...
    std::vector<std::string> flags;
};

struct Verdict {
    Console console = Console::unknown;
    // The emulator's -bs name for a 2600 scheme ("F8" "F8SC" "FE" "3E+" "DPC+"
    // "CDF" ...), "linear" "supergame" "activision" "absolute" "souper" for
    // the 7800, as the scheme's row names it; "" unknown or no ROM.
    std::string scheme;
    std::string type;        // the grid's code ("26F8", "78SG"), "" when none stands for the scheme
    bool superchip = false;  // cartridge RAM of the SuperChip kind (F8SC, EFSC, 4KSC, ...)
    // A 7800 bankset image: the CPU's banks, then as many for Maria, by its
    // header or, without one, by the CPU half's own signature.
    bool bankset = false;
    std::optional<Header> header;
    Signature signature = Signature::none;
    Source source = Source::content;
    // A 2600 image of a size no scheme has: its scheme is the last rule's
    // guess (4K, as the reference has it), not a finding.
    bool size_of_no_scheme = false;
    // The image's name and maker as the reference's database knows them
    // ("Pitfall! (1982) (Activision)", "Activision"); "" for an image it
    // does not know.
    std::string title;
    std::string maker;
    // Why the file is no ROM image ("it is text in lines"), "" for an image.
    std::string not_rom;
    std::vector<std::string> warnings;  // sentences without a final stop
    std::size_t size = 0;       // the file's bytes
    std::size_t data_size = 0;  // the cartridge's bytes: size less the header
};

// `known` is the database's entry for the image's md5, or null: where it
// names a scheme, that scheme is the image's, as the reference has it.
Verdict identify(std::string_view file_name, std::span<const std::uint8_t> bytes, const KnownImage* known = nullptr);

// What the console reads of an image file: its bytes after the A78 header
// where it has one, else all of them.
std::span<const std::uint8_t> cartridge_data(std::span<const std::uint8_t> image);

// What a reader keeps of a file too large to read whole: enough to tell a
// movie cartridge, which runs its first 8K as a game and streams the rest.
constexpr std::size_t kHeadBytes = 8 * 1024;
// The verdict on a file of `size` bytes too large to read whole, from its
// name and its first bytes (`head`, kHeadBytes of them): a movie cartridge by
// its mark, else no ROM image, by its size.
Verdict identify_too_large(std::string_view file_name, std::span<const std::uint8_t> head, std::size_t size);

// The A78 header's codes in words: "7800 joystick", "Mega7800" ("unknown (13)" for a
// code none knows), "NTSC" or "PAL", "none" or the save devices.
std::string controller_name(std::uint8_t code);
std::string_view tv_name(std::uint8_t tv);
std::string save_name(std::uint8_t save);

// "10K" for a size of whole or nearly whole kilobytes, "512 bytes" below one.
std::string size_text(std::size_t bytes);
// "2600", "7800" or "" for unknown.
std::string_view console_name(Console console);
// "file name", "header", "content", "size", "database".
std::string_view source_name(Source source);
// "absent", "present, not verified", "fails the console's check"; "" for none.
std::string_view signature_name(Signature signature);

// The verdict in a few words, for one line: "26P2 (Pitfall II, 10K)",
// "26F8 (F8SC, 8K)", "FE (Activision, 8K)", "supergame (7800, 96K)",
// "linear bankset (7800, 64K)", or only the size for a file that is no image.
std::string describe(const Verdict& verdict);

// One word for a line: the type, else "bankset" for a 7800 bankset image,
// else the scheme where no type stands for it, "no ROM" for a file that is no
// ROM image, "unknown" otherwise.
std::string kind_word(const Verdict& verdict);

// How the reference's database names the image, for one line: its name,
// and its maker where the name does not carry it already ("Pitfall! (1982)
// (Activision)", "Combat (Atari)"); "" for an image it does not know.
std::string known_as(const Verdict& verdict);

// The selector row's size and type: "8K 26F8", "8K FE" for a scheme no type
// stands for, only the size for a file that is no ROM image.
std::string row_text(const Verdict& verdict);

// Why the cartridge may not run this image, as one sentence that names it by
// `shown_name`, or nothing when it may: a file that is no ROM image ("NOTES.TXT
// is no ROM image: its extension .TXT says it is a text."), a scheme no type
// stands for ("GAME.BIN looks like FE (Activision, 8K), which no type of the
// Cart field stands for."), a bankset image, a 7800 footer that fails the
// console's check. This is the one check before a send: the screen asks
// (Y/N) after it, the command line refuses. The Cart field is never part of
// it: a send's tail names no type.
std::optional<std::string> send_concern(const Verdict& verdict, std::string_view shown_name);

// What a dump that landed deserves to have said, one line each without a
// final stop: an image of one byte value ("holds only $FF: is a cartridge in
// the slot?"), a second half all $FF or the first again ("the last 4,096
// bytes are $FF: a 4K cartridge dumped as 26F8?"), or else a scheme found by
// evidence that is not the chosen type's ("it looks like FE (Activision, 8K),
// not 26F8"). A type that is no code (TEST) is contradicted by nothing.
std::vector<std::string> dump_remarks(const Verdict& verdict, std::span<const std::uint8_t> bytes,
                                      std::string_view chosen_code);

}  // namespace rom

// What the detector's halves (rom.cpp, vcs.cpp, a78.cpp, not_rom.cpp) share;
// callers have no use for it.
namespace rom::detail {

using Bytes = std::span<const std::uint8_t>;
constexpr std::size_t K = 1024;
constexpr std::size_t kHeaderSize = 128;  // an A78 header, before the cartridge's data
// The most a banked 2600 scheme takes (3E, 3F, CDF). An ARM program (ELF)
// and a movie cartridge take any size: they are told before this cap.
constexpr std::size_t kLargest2600 = 512 * K;
constexpr std::size_t kLargest7800 = kLargestImage;

// A 2600 scheme and whether only the size chose it; Scheme::none for none.
struct Scheme2600 {
    Scheme scheme;
    bool by_size;
    bool size_of_no_scheme = false;
};
Scheme2600 scheme_2600(Bytes image);
// Whether a movie cartridge's mark stands in these first 8K of a file.
bool holds_movie_mark(Bytes first_8k);
// The upper-case extension of a file name, "" for none.
std::string extension_of(std::string_view file_name);
// Why a file is no ROM image by its name alone, or "".
std::string not_rom_by_name(std::string_view file_name);
// Why a file of `size` bytes is no ROM image: more than any scheme takes.
std::string too_large_reason(std::size_t size);
// Why a file without an A78 header is no ROM image by its bytes, or "".
// `may_be_7800`: its name leaves it the 7800's too (it is no .a26 file).
std::string not_rom_by_content(Bytes bytes, bool may_be_7800);

bool has_a78_header(Bytes bytes);
// The verdict of an image with an A78 header, from its fields and its data.
void identify_7800_header(Verdict& v, Bytes bytes);
// Whether an image without a header is a 7800 one: a size of 16K steps up to
// the largest 7800 image, and the console's footer or a bankset's halves.
bool headerless_7800(Bytes bytes);
// Whether an image without a header is a 7800 one, and if so its verdict.
bool identify_7800_headerless(Verdict& v, Bytes bytes);

}  // namespace rom::detail
