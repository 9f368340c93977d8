// Test support for the front end: a temporary drive C:, cells of page 0, and
// running the whole program against a script.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "platform/dos/dos.h"
#include "platform/runtime.h"
#include "platform/keymap.h"
#include "support/fresh.h"
#include "support/screen_cells.h"

namespace app_test {

inline const uint8_t* Page0() { return platform::pc().video.page(0); }
// The front end always shows page 0, so the shared readers of the page shown serve.
using screen_cells::Attr;
using screen_cells::Ch;
using screen_cells::Text;

using Bytes = std::vector<uint8_t>;

// A fresh program whose drive C: is a new temporary directory, removed afterwards.
class Front : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvane-front-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Restart();
    }
    // A freshly started program again, on the same drive C: emptied, for one
    // case of a table.
    void Restart() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
        host_ = &Fresh_Program();
        ASSERT_EQ(platform::dos::configure_drives(("C=" + dir_.string()).c_str()).words, "");
        platform::dos::reset_drives();
    }
    void TearDown() override {
        platform::dos::reset();
        platform::dos::configure_drives(nullptr);  // back to the default map
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    platform::scripted::ScriptedHost& host() { return *host_; }
    std::filesystem::path cfg() const { return dir_ / "TOLVANE.CFG"; }

    void Write_File(const std::filesystem::path& p, const Bytes& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes Read_File(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Quits from the main screen with q and ends the closing screen's wait.
    // The mouse read of the pass that takes the q takes the idle step; the
    // space reaches the keyboard only when the closing screen waits for it,
    // after that screen has emptied the buffer.
    void Then_Quit() { host().type("q").idle(1).type(" "); }

    // Runs the whole program to its end against the script built so far.
    int Run() {
        const int status = Ctrl_Main();
        EXPECT_TRUE(host().script_done()) << host().events_left() << " script steps were not taken";
        return status;
    }

    platform::scripted::ScriptedHost* host_ = nullptr;
    std::filesystem::path dir_;
};

}  // namespace app_test
