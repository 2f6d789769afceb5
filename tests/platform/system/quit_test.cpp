// The quit state: SIGINT and SIGTERM noted while caught and answered by
// ending the program with 128 + the signal; a second signal's default action;
// the previous handling given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/display/backend.h"
#include "platform/system/quit.h"

namespace {

int status_of_check() {
    try {
        platform::check_quit();
    } catch (const platform::EndProgram& end) {
        return end.status;
    }
    return -1;
}

class QuitSignals : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignals, CaughtSignalEndsTheProgramAtTheNextCheck) {
    platform::catch_quit_signals();
    EXPECT_EQ(platform::caught_quit_signal(), 0);
    EXPECT_EQ(status_of_check(), -1) << "a check without a signal ended the program";
    ASSERT_EQ(raise(GetParam()), 0);
    EXPECT_EQ(platform::caught_quit_signal(), GetParam());
    EXPECT_EQ(status_of_check(), 128 + GetParam());
    EXPECT_THROW(platform::end_if_quit_signal(), platform::EndProgram);
    platform::release_quit_signals();
}

INSTANTIATE_TEST_SUITE_P(Platform, QuitSignals, ::testing::Values(SIGINT, SIGTERM));

extern "C" void previous_handler(int) {}

TEST(QuitSignalsRelease, GivesThePreviousHandlingBack) {
    struct sigaction mine = {};
    mine.sa_handler = previous_handler;
    struct sigaction before_int, before_term;
    ASSERT_EQ(sigaction(SIGINT, &mine, &before_int), 0);
    ASSERT_EQ(sigaction(SIGTERM, &mine, &before_term), 0);
    platform::catch_quit_signals();
    struct sigaction now;
    sigaction(SIGINT, nullptr, &now);
    EXPECT_NE(now.sa_handler, previous_handler);
    platform::release_quit_signals();
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, previous_handler);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, previous_handler);
    sigaction(SIGINT, &before_int, nullptr);
    sigaction(SIGTERM, &before_term, nullptr);
}

// A program that did not end after the first signal is ended by the second,
// as if nothing caught it.
TEST(QuitSignalsSecond, EndsTheProcessByTheDefaultAction) {
    const pid_t child = fork();
    if (child == 0) {
        platform::catch_quit_signals();
        raise(SIGTERM);
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
}

}  // namespace
