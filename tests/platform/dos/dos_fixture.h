// Test support for the DOS layer and the services over it: a fresh program
// whose drive C: is a new temporary directory, removed afterwards.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

    // Runs `body` as a user whom permission bits bind. Root reads every
    // directory, so under root it runs in a child that has become nobody,
    // the owner of everything under the drive; the child's failures are
    // shown as they happen and fail the test.
    template <typename Body>
    void As_Nobody(Body body) {
        if (::geteuid() != 0) {
            body();
            return;
        }
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(::chown(root_.c_str(), kNobody, kNobody), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        std::fflush(stdout);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(125);
            body();
            std::fflush(stdout);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as nobody: status " << status;
    }

    std::filesystem::path root_;
};
