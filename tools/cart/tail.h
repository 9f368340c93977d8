// The transfer tool's command tail, read strictly: the pieces in the order
// Tolvane composes them, then one DOS path.
//
//   [-l2|-l3] [-f] -tCODE PATH                    dump, Normal
//   [-l2|-l3] [-f] -nHH -wHHHH -tCODE PATH        dump, Bank
//   [-l2|-l3] [-f] [-d] [-wHHHH] -tSEND PATH      send
#pragma once

#include <string>
#include <vector>

namespace cart {

struct Tail {
    int port = 1;           // LPT1 to LPT3
    bool fast = false;
    bool double_write = false;
    bool has_bank = false;  // -nHH: a dump of one bank
    unsigned bank = 0;
    bool has_address = false;  // -wHHHH
    unsigned address = 0;
    std::string type;       // the four-character code after -t, or "SEND"
    std::string path;       // the DOS path, as given
    bool send() const { return type == "SEND"; }
    bool operator==(const Tail&) const = default;
};

// What is wrong with a tail: the piece at fault (empty when the tail ran out)
// and why, in words.
struct TailError {
    std::string piece;
    std::string reason;
};

// The pieces of the tail, whether it came as one argument (as Tolvane passes
// it) or split into words by a shell: every argument is cut at its blanks.
std::vector<std::string> split_tail(const std::vector<std::string>& arguments);

// Fills `tail` and returns true, or fills `error` with the first fault.
bool parse_tail(const std::vector<std::string>& pieces, Tail& tail, TailError& error);

// `value` in `digits` hexadecimal digits, in capitals.
std::string hex(unsigned value, int digits);

// The tail in the form Tolvane composes it: the pieces in their order, one
// blank apart, hexadecimal in capitals ("-l2 -f -n01 -wF800 -t26F6 C:\X.BIN").
std::string format_tail(const Tail& tail);

}  // namespace cart
