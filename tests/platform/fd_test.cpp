// The host descriptor's owner and the retry of an interrupted call.
#include "platform/fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <utility>

namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Fd, EachDescriptorIsClosedOnceByItsLastOwner) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    {
        platform::Fd read_end(p[0]);
        platform::Fd write_end(p[1]);
        platform::Fd moved(std::move(read_end));
        EXPECT_FALSE(read_end.valid());
        EXPECT_EQ(moved.get(), p[0]);
        // Taking another's descriptor closes the one held before.
        moved = std::move(write_end);
        EXPECT_FALSE(is_open(p[0]));
        EXPECT_TRUE(is_open(p[1]));
        EXPECT_FALSE(write_end.valid());
    }
    EXPECT_FALSE(is_open(p[1]));
}

TEST(Fd, ReleaseGivesTheDescriptorUpUnclosed) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    int kept = -1;
    {
        platform::Fd fd(p[0]);
        kept = fd.release();
    }
    EXPECT_TRUE(is_open(kept));
    ::close(kept);
    ::close(p[1]);
}

void on_alarm(int) {}

// A read that a signal interrupts before any data came is made again, and
// gets the data written after the signal.
TEST(RetryOnSignal, AnInterruptedReadIsMadeAgain) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    platform::Fd read_end(p[0]);
    platform::Fd write_end(p[1]);

    struct sigaction action {}, saved {};
    action.sa_handler = on_alarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the read fails with EINTR
    ASSERT_EQ(::sigaction(SIGALRM, &action, &saved), 0);

    int calls = 0;
    char got = 0;
    const ssize_t n = platform::retry_on_signal([&] {
        if (++calls == 1) {
            itimerval once{};
            once.it_value.tv_usec = 20'000;
            ::setitimer(ITIMER_REAL, &once, nullptr);
        } else {
            [[maybe_unused]] ssize_t w = ::write(write_end.get(), "x", 1);
        }
        return ::read(read_end.get(), &got, 1);
    });
    ::sigaction(SIGALRM, &saved, nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(got, 'x');
    EXPECT_EQ(calls, 2);
}

}  // namespace
