// The reference emulator's database of known images, as its listing gives
// it (stella -listrominfo: a heading that names the fields, then a line per
// image, fields between '|'): by an image's md5, its name, its maker and the
// scheme the reference gives it. Plain data: whoever runs the emulator or
// keeps its listing hands the text in.
//
//   rom::KnownImages known = rom::KnownImages::parse(listing);
//   if (const rom::KnownImage* k = known.find(md5)) ... k->name, k->scheme
//   rom::Verdict v = rom::identify(name, bytes, known.find(md5));
//
// The listing is kept as it came, with the place of each line by its md5:
// a run that looks up a few images reads only their lines, so that a
// database of thousands costs a command of one image next to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // left to the bytes. Of two lines with one md5, the first counts.
    static KnownImages parse(std::string listing);
    // Whether a text holds the listing's heading, before it is read whole.
    static bool is_listing(std::string_view text);

    // The image of an md5 in lower-case hexadecimal, or null. What it points
    // to stays as long as the database.
    const KnownImage* find(std::string_view md5) const;
    std::size_t size() const { return lines_.size(); }

private:
    struct Line {
        std::string_view md5;
        std::string_view text;
    };
    std::size_t name_ = 0, maker_ = 0, type_ = 0, fields_ = 0;  // the fields' places; fields_ read at most
    std::unique_ptr<const std::string> listing_;
    std::vector<Line> lines_;  // by md5
    // Each line's image, made when it is first found.
    mutable std::vector<std::unique_ptr<KnownImage>> found_;
};

}  // namespace rom
