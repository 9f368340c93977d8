// The floor an open is measured against: what reading a directory costs at
// the least, in this process, with no names kept and no DOS names given.
#pragma once

#include <string>

namespace bench {

// Milliseconds to read the directory with getdents64 in as many parts of its
// hash range as the program reads it in (the reader's own choice), then sort
// once the first eight bytes of each name as one number; -1 when it cannot
// be read.
double floor_ms(const std::string& dir);

}  // namespace bench
