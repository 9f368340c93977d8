// Test support for the settings file: every stored setting at once, and files
// built field by field.
#pragma once

#include <cstring>
#include <ostream>
#include <string>

#include "app/app_support.h"
#include "app/settings.h"
#include "dialogs/selector.h"

namespace settings_test {

using app_test::Bytes;

const Bytes kDefaults = {0x01, 0x09, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x30, 0x30, 0x0D, 0x46,
                         0x30, 0x30, 0x30, 0x0D, 0x43, 0x3A, 0x5C, 0x2A, 0x2E, 0x2A, 0x0D, 0x00};

// Every stored setting, to compare a load with what was saved.
struct Stored {
    BYTE col, row, lpt, devos, dbl, fast, read, write;
    std::string bank, address, path;
    BYTE command_line;
    bool operator==(const Stored&) const = default;
};

inline Stored Now() {
    return {BankCol, BankRow, LPT, DevOS1, double_bank, fast_transfert, ReadMode, WriteMode,
            Bank,    Address, Path, CommandLine};
}

inline void Set(const Stored& s) {
    BankCol = s.col;
    BankRow = s.row;
    LPT = s.lpt;
    DevOS1 = s.devos;
    double_bank = s.dbl;
    fast_transfert = s.fast;
    ReadMode = s.read;
    WriteMode = s.write;
    std::strcpy(Bank, s.bank.c_str());
    std::strcpy(Address, s.address.c_str());
    std::strcpy(Path, s.path.c_str());
    CommandLine = s.command_line;
}

inline std::ostream& operator<<(std::ostream& os, const Stored& s) {
    return os << int(s.col) << "," << int(s.row) << " LPT" << int(s.lpt) << " devos " << int(s.devos) << " double "
              << int(s.dbl) << " fast " << int(s.fast) << " read " << int(s.read) << " write " << int(s.write)
              << " bank '" << s.bank << "' address '" << s.address << "' path '" << s.path << "' echo "
              << int(s.command_line);
}

const Stored kDefaultSettings = {1, 9, 1, 0, 0, 1, 0, 0, "00", "F000", "C:\\*.*", 0};

inline Bytes File_Of(std::initializer_list<uint8_t> bytes, const std::string& bank, const std::string& address,
              const std::string& path, std::initializer_list<uint8_t> tail) {
    Bytes b(bytes);
    for (const std::string* text : {&bank, &address, &path}) {
        b.insert(b.end(), text->begin(), text->end());
        b.push_back(0x0D);
    }
    b.insert(b.end(), tail);
    return b;
}

}  // namespace settings_test
