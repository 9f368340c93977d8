// Test support for launches: a temporary directory that is drive C: and the
// current directory, the fixture transfer tool copied into it, its record read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "support/scoped_env.h"

namespace exec_fixture {

// What the fixture tool recorded about its start (see tools/fixture_tool.cpp).
struct Record {
    bool exists = false;
    int argc = -1;
    std::vector<std::string> argv;
    std::map<std::string, std::string> values;  // cwd, term, tolvane_file..., tty, session, sigint
    std::vector<std::string> inputs;
    bool input_eof = false;
    bool ended = false;
};

// Reads LENGTH:BYTES at `pos`, leaving pos after the line end.
inline std::string take_field(const std::string& text, size_t& pos) {
    const size_t colon = text.find(':', pos);
    const long length = std::stol(text.substr(pos, colon - pos));
    if (length < 0) {
        pos = colon + 2;
        return "(unset)";
    }
    std::string value = text.substr(colon + 1, static_cast<size_t>(length));
    pos = colon + 1 + static_cast<size_t>(length) + 1;
    return value;
}

inline Record read_record(const std::string& path) {
    Record r;
    std::ifstream in(path, std::ios::binary);
    if (!in) return r;
    r.exists = true;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find('=', pos);
        const size_t nl = text.find('\n', pos);
        if (eq == std::string::npos || (nl != std::string::npos && nl < eq)) {
            if (text.compare(pos, nl - pos, "end") == 0) r.ended = true;
            pos = nl == std::string::npos ? text.size() : nl + 1;
            continue;
        }
        const std::string key = text.substr(pos, eq - pos);
        pos = eq + 1;
        if (key == "argc") {
            r.argc = std::stoi(text.substr(pos, nl - pos));
            pos = nl + 1;
        } else if (key.rfind("argv[", 0) == 0) {
            r.argv.push_back(take_field(text, pos));
        } else if (key == "input") {
            if (text.compare(pos, 3, "eof") == 0) {
                r.input_eof = true;
                pos = nl + 1;
            } else {
                r.inputs.push_back(take_field(text, pos));
            }
        } else if (key == "cwd" || key == "term" || key.rfind("tolvane_", 0) == 0) {
            r.values[key] = take_field(text, pos);
        } else {
            // "tty=1 size=80x25" and the like: the rest of the line.
            r.values[key] = text.substr(pos, nl - pos);
            pos = nl + 1;
        }
    }
    return r;
}

using ::ScopedEnv;

// A fresh temporary directory as drive C: and the current directory; the
// record of the fixture tool goes to "record.txt" in it.
class LaunchDir {
public:
    LaunchDir() {
        char pattern[] = "/tmp/tolvane-exec-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        dir_ = made ? made : "/tmp";
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        EXPECT_EQ(platform::dos::configure_drives(("C=" + dir_).c_str()).words, "");
        ::setenv("FIXTURE_TOOL_LOG", record_path().c_str(), 1);
    }
    ~LaunchDir() {
        ::unsetenv("FIXTURE_TOOL_LOG");
        std::filesystem::current_path(old_cwd_);
        platform::dos::configure_drives(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    LaunchDir(const LaunchDir&) = delete;
    LaunchDir& operator=(const LaunchDir&) = delete;

    const std::string& path() const { return dir_; }
    std::string record_path() const { return dir_ + "/record.txt"; }
    Record record() const { return read_record(record_path()); }

    // The fixture tool under `name`, runnable.
    void install_tool(const std::string& name) const {
        const std::string target = dir_ + "/" + name;
        std::filesystem::copy_file(TOLVANE_TOOLS_DIR "/fixture_tool", target,
                                   std::filesystem::copy_options::overwrite_existing);
        ::chmod(target.c_str(), 0755);
    }
    void write_file(const std::string& name, const std::string& content, mode_t mode) const {
        const std::string target = dir_ + "/" + name;
        std::ofstream(target, std::ios::binary) << content;
        ::chmod(target.c_str(), mode);
    }
    void make_dir(const std::string& name) const { std::filesystem::create_directory(dir_ + "/" + name); }

private:
    std::string dir_;
    std::filesystem::path old_cwd_;
};

}  // namespace exec_fixture
