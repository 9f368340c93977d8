// The links a dump into a name may follow when the writer puts the file in
// place by name, not by an open through the link: as the kernel's protected
// links would, in a sticky folder anyone writes only a link of this user's or
// of the folder's owner. Every such writer is held to the same cases.
#pragma once

#include <sys/types.h>

namespace sticky_links {

// Another user, made for the test by the ids root may give.
constexpr uid_t kOther = 1234;

struct Case {
    const char* name;
    unsigned folder_bits;
    uid_t folder_owner, link_owner;
    bool followed;
};

constexpr Case kCases[] = {
    {"another user's link in a sticky folder anyone writes", 01777, 0, kOther, false},
    {"root's own link there", 01777, 0, 0, true},
    {"a link of the sticky folder's owner", 01777, kOther, kOther, true},
    {"another user's link in a folder without the sticky bit", 0777, 0, kOther, true},
};

}  // namespace sticky_links
