// Test support for the DOS layer and the services over it: a fresh program
// whose drive C: is a new temporary directory, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "support/fresh_machine.h"

class DosTest : public ::testing::Test {
protected:
    // A suite above the DOS layer resets its own floors too.
    virtual void Fresh() { Fresh_Dos(); }

    void SetUp() override {
        Fresh();
        char pattern[] = "/tmp/tolvane-dos-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        Map("C=" + root_.string());
    }
    void TearDown() override {
        platform::dos::reset();
        platform::dos::configure_drives(nullptr);  // back to the default map
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    void Map(const std::string& map) {
        ASSERT_EQ(platform::dos::configure_drives(map.c_str()).words, "");
    }
    std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
    void Make_File(const std::string& relative, const std::string& content = "") {
        const std::filesystem::path p = Host(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    void Make_Dir(const std::string& relative) { std::filesystem::create_directories(Host(relative)); }
    std::string Read_Host(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path root_;
};
