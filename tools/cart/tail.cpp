/*
 * Turns the words of a command line into a Tail and back into text. Arguments are first cut at
 * blanks, then parse_tail walks the pieces once, with a rank that only moves forward, and hands
 * each option to take_option, which checks its value and stores it. Rules that depend on several
 * pieces wait until the walk is over, because whether the tail is a send or a dump is known only
 * from -t. The first fault ends the parse through fail.
 */
#include "tail.h"

#include <string_view>

#include "types.h"

namespace cart {

namespace {

// The pieces in the order of the tail; each may come once, and none after a
// later one.
enum class Rank { port, fast, double_write, bank, address, type, path, done };

const char kOrder[] = "the order is -l -f -d -n -w -t, then the path";

// Accepts exactly `count` digits in either case, so "1" and "001" both fail where two are wanted.
// Each digit shifts the earlier ones up by four bits: "F8" gives 15, then 15 * 16 + 8 = 248. A bad
// digit leaves `value` half built, so it counts only when the result is true.
bool is_hex(std::string_view digits, size_t count, unsigned& value) {
    if (digits.size() != count) return false;
    value = 0;
    for (const char c : digits) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return false;
        }
        value = value * 16 + digit;
    }
    return true;
}

// Returns false so that a caller can report and leave in one statement. The piece is copied, which
// lets callers pass a temporary string.
bool fail(TailError& error, std::string_view piece, std::string reason) {
    error.piece = std::string(piece);
    error.reason = std::move(reason);
    return false;
}

// Which option a piece is, by its letter; false for a piece that is no option.
bool option_rank(std::string_view piece, Rank& rank) {
    // Only the letter is judged here: "-nXYZ" is a bank option until take_option rejects its
    // value. A lone "-" is no option, and `rank` is then left unset.
    if (piece.size() < 2 || piece[0] != '-') return false;
    switch (piece[1]) {
    case 'l': rank = Rank::port; return true;
    case 'f': rank = Rank::fast; return true;
    case 'd': rank = Rank::double_write; return true;
    case 'n': rank = Rank::bank; return true;
    case 'w': rank = Rank::address; return true;
    case 't': rank = Rank::type; return true;
    default: return false;
    }
}

bool take_option(std::string_view piece, Rank rank, Tail& tail, TailError& error) {
    // Needs a piece option_rank has accepted, hence at least two characters; for a bare "-f" the
    // value is empty.
    const std::string_view value = piece.substr(2);
    switch (rank) {
    case Rank::port:
        if (value != "2" && value != "3") return fail(error, piece, "the port is -l2 or -l3 (LPT1 takes no piece)");
        tail.port = value[0] - '0';
        return true;
    case Rank::fast:
        if (!value.empty()) return fail(error, piece, "-f takes no value");
        tail.fast = true;
        return true;
    case Rank::double_write:
        if (!value.empty()) return fail(error, piece, "-d takes no value");
        tail.double_write = true;
        return true;
    case Rank::bank:
        if (!is_hex(value, 2, tail.bank)) return fail(error, piece, "the bank is two hexadecimal digits, -n00 to -nFF");
        tail.has_bank = true;
        return true;
    case Rank::address:
        if (!is_hex(value, 4, tail.address)) {
            return fail(error, piece, "the address is four hexadecimal digits, -w0000 to -wFFFF");
        }
        tail.has_address = true;
        return true;
    case Rank::type:
        // SEND is no cartridge type and has no row in the table, so it is let through by name. The
        // match is exact: "26f6" is refused.
        if (value != "SEND" && find_type(value) == nullptr) {
            return fail(error, piece, "unknown cartridge type (a four-character code of the type grid, or SEND)");
        }
        tail.type = std::string(value);
        return true;
    default: return false;
    }
}

}  // namespace

std::string hex(unsigned value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(digits), '0');
    // Fills from the right, four bits a step, so short values keep their leading zeros (1 in two
    // digits is "01") and bits beyond `digits` are dropped.
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

std::vector<std::string> split_tail(const std::vector<std::string>& arguments) {
    std::vector<std::string> pieces;
    for (const std::string& argument : arguments) {
        size_t start = 0;
        while (start < argument.size()) {
            // Skipping blanks one at a time means a run of them yields no empty piece. Only the
            // space cuts; a tab stays inside its piece.
            if (argument[start] == ' ') {
                ++start;
                continue;
            }
            size_t end = argument.find(' ', start);
            if (end == std::string::npos) end = argument.size();
            pieces.push_back(argument.substr(start, end - start));
            start = end;
        }
    }
    return pieces;
}

bool parse_tail(const std::vector<std::string>& pieces, Tail& tail, TailError& error) {
    // Starts from the defaults, so nothing of an earlier parse survives; after a failure the tail
    // may be partly filled.
    tail = Tail{};
    Rank next = Rank::port;  // the earliest piece still allowed
    // Kept as typed, so the checks after the loop can name the piece at fault.
    std::string bank_piece, address_piece, double_piece;
    for (const std::string& piece : pieces) {
        if (next == Rank::done) return fail(error, piece, "nothing may follow the path (a path holds no blank)");
        Rank rank;
        const bool option = option_rank(piece, rank);
        if (next == Rank::path) {
            if (option) return fail(error, piece, std::string("out of order: ") + kOrder);
            if (piece[0] == '-') return fail(error, piece, "unknown option");
            if (piece.find_first_of("*?") != std::string::npos) {
                return fail(error, piece, "a path with a wildcard names no single file");
            }
            for (const char c : piece) {
                // Without the cast, bytes from 80h up would be negative where char is signed, and
                // be refused as control characters.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    return fail(error, piece, "a DOS path holds no control character");
                }
            }
            tail.path = piece;
            next = Rank::done;
            continue;
        }
        if (!option) {
            if (piece[0] == '-') return fail(error, piece, "unknown option");
            return fail(error, piece, "the type (-tCODE) comes before the path");
        }
        // Catches repeats as well: after -f `next` is double_write, so a second -f ranks below it.
        if (rank < next) return fail(error, piece, std::string("out of order: ") + kOrder);
        if (!take_option(piece, rank, tail, error)) return false;
        if (rank == Rank::bank) bank_piece = piece;
        if (rank == Rank::address) address_piece = piece;
        if (rank == Rank::double_write) double_piece = piece;
        // Skipped options are closed off too. After -t this gives Rank::path, the only way into
        // the path branch above.
        next = static_cast<Rank>(static_cast<int>(rank) + 1);
    }
    if (next == Rank::path) {
        return fail(error, "-t" + tail.type, "the path is missing after the type");
    }
    if (next != Rank::done) {
        return fail(error, pieces.empty() ? "" : pieces.back(), "the type (-tCODE) and the path are missing");
    }
    // Which pieces belong to which transfer, checked in the order they stand.
    if (tail.send()) {
        // A send may carry -w alone, while a dump needs both -n and -w or neither.
        if (tail.has_bank) return fail(error, bank_piece, "only a dump reads a bank; a send takes no -n");
    } else {
        if (tail.double_write) return fail(error, double_piece, "only a send writes twice; a dump takes no -d");
        if (tail.has_bank && !tail.has_address) {
            return fail(error, bank_piece, "a dump of a bank names its address too (-nHH -wHHHH)");
        }
        if (tail.has_address && !tail.has_bank) {
            return fail(error, address_piece, "a dump names an address only with its bank (-nHH -wHHHH)");
        }
    }
    return true;
}

std::string format_tail(const Tail& tail) {
    std::string text;
    // Port 1 is left out because parse_tail refuses "-l1".
    if (tail.port != 1) text += "-l" + std::to_string(tail.port) + " ";
    if (tail.fast) text += "-f ";
    if (tail.double_write) text += "-d ";
    if (tail.has_bank) text += "-n" + hex(tail.bank, 2) + " ";
    if (tail.has_address) text += "-w" + hex(tail.address, 4) + " ";
    return text + "-t" + tail.type + " " + tail.path;
}

}  // namespace cart
