/*
 * Answers each DOS call with a fixed result, keeping no state and touching no host file; file
 * calls fail with DOS error numbers.
 */
#include "platform/dos.h"

// Placeholder until the DOS file system lands.
namespace platform::dos {
bool configure_drives(const char*, std::string&) { return true; }
void reset_drives() {}
std::string drive_root(char) { return {}; }
// Counted from 0, so 2 is C:.
uint8_t current_drive() { return 2; }
std::string current_host_directory() { return "."; }
uint16_t resolve(const char*, std::string&) { return 3; }
uint16_t create(const char*, Handle&) { return 5; }
uint16_t open(const char*, uint8_t, Handle&) { return 2; }
uint16_t close(Handle) { return 6; }
// The count is cleared even on failure, so the caller never reads an unset value.
uint16_t read(Handle, void*, uint16_t, uint16_t& done) { done = 0; return 6; }
uint16_t write(Handle, const void*, uint16_t, uint16_t& done) { done = 0; return 6; }
uint16_t get_attributes(const char*, uint8_t&) { return 2; }
bool is_cdrom_root(const char*) { return false; }
// Error 18 is no more files: a search ends before its first entry.
uint16_t find_first(const char*, uint8_t, FindData&) { return 18; }
uint16_t find_next(FindData&) { return 18; }
uint8_t drive_kind(uint8_t) { return 0; }
uint16_t free_space(uint8_t, uint64_t& bytes) { bytes = 0; return 15; }
CriticalHandler critical_handler() { return nullptr; }
void set_critical_handler(CriticalHandler) {}
void reset() {}
}  // namespace platform::dos
