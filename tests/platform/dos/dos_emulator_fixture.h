// Test support for DOS programs run under a DOS emulator (Debian's dosbox,
// headless, with DOS programs of our own): a launch directory that is drive
// C:, the run's private trees kept in a directory of the test's own and
// checked to be gone after each test, the tool run on the caller's streams.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/exec_fixture.h"
#include "support/dos_programs.h"
#include "support/temp_dir.h"

namespace dos_emulator_fixture {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// What the calls in `run` wrote to standard output.
inline std::string Standard_Output_Of(const std::function<void()>& run) {
    std::fflush(stdout);
    TempDir capture{"dos-out"};
    const fs::path file = capture.path / "out";
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    run();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    return Read(file);
}

// The names and contents of every file under `dir`, to see that nothing else changed.
inline std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        entries.push_back(fs::relative(e.path(), dir).string() + (e.is_regular_file() ? "=" + Read(e.path()) : "/"));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class DosEmulator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dos_programs::Dosbox_On_Path()) << "dosbox is a test dependency: make deps installs it";
        ASSERT_FALSE(runtime_.path.empty());
        platform::dos::set_dos_emulator("", "");
    }
    void TearDown() override {
        platform::dos::set_dos_emulator("", "");
        platform::dos::set_program_path("7800CTRL.EXE", "");
        // Each run's tree went with it.
        EXPECT_TRUE(fs::is_empty(runtime_.path)) << Tree(runtime_.path).size();
    }

    void Install(const char* program, const std::string& as = "7800CTRL.EXE") const {
        fs::copy_file(dos_programs::Program(program), fs::path(dir_.path()) / as, fs::copy_options::overwrite_existing);
        // Copied from DOS media, it has no execute bit.
        ::chmod((fs::path(dir_.path()) / as).c_str(), 0644);
    }
    fs::path At(const std::string& name) const { return fs::path(dir_.path()) / name; }

    // The tool run on the caller's streams; what it printed.
    std::string Run(const std::string& tail, const platform::dos::DosRun& dos = {}) {
        std::string out = Standard_Output_Of([&] { outcome_ = platform::dos::exec_attached("7800CTRL.EXE ", tail.c_str(), {}, dos); });
        return out;
    }

    TempDir runtime_{"dos-runtime"};
    exec_fixture::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path.string()};
    exec_fixture::LaunchDir dir_;
    platform::dos::Outcome outcome_;
};

// A stand-in emulator: a shell script under the name of a row.
inline fs::path Fake_Emulator(const fs::path& dir, const std::string& name, const std::string& script) {
    const fs::path file = dir / name;
    std::ofstream(file) << "#!/bin/sh\n" << script;
    ::chmod(file.c_str(), 0755);
    return file;
}

}  // namespace dos_emulator_fixture
