// What a ROM image is: its console, its bank scheme, the Cart grid's type code
// for it, its A78 header. Plain C++ over the bytes and the file name; it knows
// nothing of the emulated PC and keeps no state, so the selector, the send
// question and the command line can all ask it.
//
//   std::vector<std::uint8_t> bytes = ...;            // the whole file
//   rom::Verdict v = rom::identify("Pitfall II.a26", bytes);
//   v.type                                             // "26P2"
//   if (auto c = rom::contradiction(v, "26F8"))
//       puts(c->sentence("PITFAL~1.A26").c_str());
//   // PITFAL~1.A26 looks like 26P2 (Pitfall II, 10K), not 26F8.
//
// How an image is placed, first rule that applies:
//  1. an A78 header ("ATARI7800" at byte 1): a 7800 image, by its header;
//  2. an extension naming a 2600 scheme (.2K .4K .F8 .F6 .F4 .E0 .E7 .FA .F0
//     .P2 .DPC, any case): that scheme, by the file name;
//  3. no .a26 extension, a size of 16K steps and the console's signature at
//     $FFF8/$FFF9 of the last bank: a headerless 7800 image, by content;
//  4. the 2600 rules by size and signatures (byte runs anywhere), by content;
//  5. otherwise unknown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rom/cart_types.h"

namespace rom {

// How the verdict was reached.
enum class Source { file_name, header, content };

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
    std::uint8_t mapper = 0;            // byte 64 (version 4)
    std::uint8_t mapper_options = 0;    // byte 65 (version 4): bit 7 bankset
    std::uint16_t audio = 0;            // bytes 66-67 (version 4), big-endian

    std::string scheme;  // "linear", "supergame", "activision", "absolute", "souper"; "" unknown
    bool bankset = false;
    std::string pokey;   // "$4000", "$450", "$440", "$800", "$440+$450"; "" none
};

struct Verdict {
    Console console = Console::unknown;
    // The field's usual spelling: "2K" "4K" "F8" "F8SC" "E0" "3E" "3F" "E7" "FA"
    // "F6" "F6SC" "F4" "F4SC" "F0" "DPC" "AR" for the 2600, "linear"
    // "supergame" "activision" "absolute" "souper" for the 7800; "" unknown.
    std::string scheme;
    std::string type;        // the grid's code ("26F8", "78SG"), "" when none fits
    bool superchip = false;  // 128 bytes of cartridge RAM in every 4K bank
    std::optional<Header> header;
    bool signature = false;  // 7800 only: $FFF8/$FFF9 pass the console's check
    Source source = Source::content;
    std::vector<std::string> warnings;  // sentences without a final stop
    std::size_t size = 0;       // the file's bytes
    std::size_t data_size = 0;  // the cartridge's bytes: size less the header
};

Verdict identify(std::string_view file_name, std::span<const std::uint8_t> bytes);

// The Cart grid's codes. Each answers empty, 0 or unknown for a text that is
// no code of the grid (TEST and the blank slot included).
std::string_view type_label(std::string_view code);  // "Pitfall II"
Console type_console(std::string_view code);
std::size_t type_capacity(std::string_view code);    // the most bytes the type takes

// The A78 header's codes in words: "7800 joystick" ("unknown (12)" for a
// code none knows), "NTSC" or "PAL", "none" or the save devices.
std::string controller_name(std::uint8_t code);
std::string_view tv_name(std::uint8_t tv);
std::string save_name(std::uint8_t save);

// "10K" for a size of whole or nearly whole kilobytes, "512 bytes" below one.
std::string size_text(std::size_t bytes);
// "2600", "7800" or "" for unknown.
std::string_view console_name(Console console);
// "file name", "header", "content".
std::string_view source_name(Source source);

// The verdict in a few words, for one line: "26P2 (Pitfall II, 10K)",
// "26F8 (F8SC, 8K)", "3F (Tigervision, 8K)", "supergame (7800, 96K)", or
// only the size for an image nobody can place.
std::string describe(const Verdict& verdict);

// Why an image and a chosen type do not go together.
struct Contradiction {
    enum Kind {
        other_type,     // another type of the grid was detected
        no_type,        // a scheme the grid has no type for
        other_console,  // a 7800 image on a 2600 type or the other way round
        too_big,        // more bytes than the type holds
    } kind;
    std::string chosen;      // "26F8"
    std::string looks_like;  // "26P2 (Pitfall II, 10K)"; for too_big "4K"

    // "PITFAL~1.A26 looks like 26P2 (Pitfall II, 10K), not 26F8." or, for
    // too_big, "GAME.BIN holds 4K, more than 262K takes." The screen adds its
    // question, the command line its advice.
    std::string sentence(std::string_view shown_name) const;
};

// Nothing for a type that is no code (TEST, blank) or an image that agrees;
// an image nobody can place contradicts only by its size.
std::optional<Contradiction> contradiction(const Verdict& verdict, std::string_view type_code);

// Why the cartridge may not run this image, as one sentence that names it by
// `shown_name` ("GAME.BIN looks like FE (Activision, 8K), which no type of
// the Cart field stands for."), or nothing when it may. This is the one check
// before a send: the screen asks (Y/N) after it, the command line refuses.
// The Cart field is never part of it: a send's tail names no type.
std::optional<std::string> send_concern(const Verdict& verdict, std::string_view shown_name);

// What a dump that landed deserves to have said, one line each without a
// final stop: an image of one byte value, a second half that is empty or
// repeats the first, a scheme other than the chosen type's.
std::vector<std::string> dump_remarks(const Verdict& verdict, std::span<const std::uint8_t> bytes,
                                      std::string_view chosen_code);

}  // namespace rom

// What the detector's 2600 half (rom.cpp) and 7800 half (a78.cpp) share;
// callers have no use for it.
namespace rom::detail {

using Bytes = std::span<const std::uint8_t>;
constexpr std::size_t K = 1024;
constexpr std::size_t kHeaderSize = 128;  // an A78 header, before the cartridge's data

// 147456 as "147,456".
std::string thousands(std::size_t n);

bool has_a78_header(Bytes bytes);
// The verdict of an image with an A78 header, from its fields and its data.
void identify_7800_header(Verdict& v, Bytes bytes);
// Whether an image without a header is a 7800 one, and if so its verdict.
bool identify_7800_headerless(Verdict& v, Bytes bytes);

}  // namespace rom::detail
