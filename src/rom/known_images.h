// The reference emulator's database of known images, as its listing gives
// it (stella -listrominfo: a heading that names the fields, then a line per
// image, fields between '|'): by an image's md5, its name, its maker and the
// scheme the reference gives it. Plain data: whoever runs the emulator or
// keeps its listing hands the text in.
//
//   rom::KnownImages known = rom::KnownImages::parse(listing);
//   if (const rom::KnownImage* k = known.find(md5)) ... k->name, k->scheme
//   rom::Verdict v = rom::identify(name, bytes, known.find(md5));
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rom/schemes.h"

namespace rom {

struct KnownImage {
    std::string name;   // "Pitfall! (1982) (Activision)"
    std::string maker;  // "Activision"; "" when the listing names none
    // The scheme the reference gives the image whatever its bytes say;
    // Scheme::none where it decides from the bytes, as Tolvane does.
    Scheme scheme = Scheme::none;
};

class KnownImages {
public:
    // The images of a listing. Lines before the heading (the emulator's own
    // warnings) are passed over; a listing without the heading, or without
    // the md5's field, holds no image. A scheme the table does not know is
    // left to the bytes.
    static KnownImages parse(std::string_view listing);
    // Whether a text holds the listing's heading, before it is read whole.
    static bool is_listing(std::string_view text);

    // The image of an md5 in lower-case hexadecimal, or null.
    const KnownImage* find(std::string_view md5) const;
    std::size_t size() const { return images_.size(); }

private:
    std::unordered_map<std::string, KnownImage> images_;
};

}  // namespace rom
