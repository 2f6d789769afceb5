// Progress of a long read: the share in the window's title and on a terminal
// line, both taken away at the end; nothing when the line is not a terminal,
// for a read of unknown size, or before the quiet time has passed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/read_progress.h"
#include "support/fake_backend.h"
#include "support/headless_screen.h"

namespace {

using namespace std::chrono_literals;

class TitledBackend : public platform_test::FakeBackend {
public:
    std::vector<std::string> titles;
    void set_title(const char* title) override { titles.emplace_back(title); }
};

class Progress : public testing_support::HeadlessScreen {
protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        auto fake = std::make_unique<TitledBackend>();
        backend_ = fake.get();
        platform::set_backend(std::move(fake));
        line_ = std::tmpfile();
    }
    void TearDown() override {
        std::fclose(line_);
        HeadlessScreen::TearDown();
    }
    std::string line_text() const {
        std::fflush(line_);
        std::rewind(line_);
        std::string text;
        for (int c = std::fgetc(line_); c != EOF; c = std::fgetc(line_)) text += static_cast<char>(c);
        return text;
    }

    TitledBackend* backend_ = nullptr;
    std::FILE* line_ = nullptr;
};

TEST_F(Progress, ShowsTheShareAndTakesItAwayAtTheEnd) {
    platform::WindowIdentity identity;
    identity.title = "encontro \u2014 dados.txt";
    platform::set_window_identity(identity);
    {
        ReadProgress progress(1000, 0ms, line_, true);
        progress.update(450);
        progress.update(459);  // the same share: nothing new
        progress.update(1000);
        progress.end();
        progress.update(500);  // after the end: nothing
    }
    platform::set_window_identity({});
    const std::vector<std::string> titles = {"encontro \u2014 dados.txt \u2014 45 %",
                                             "encontro \u2014 dados.txt \u2014 100 %", "encontro \u2014 dados.txt"};
    EXPECT_EQ(backend_->titles, titles);
    EXPECT_EQ(line_text(), "\rencontro: reading the data file,  45 %\rencontro: reading the data file, 100 %\r\033[K");
}

TEST_F(Progress, NothingOnALineThatIsNotATerminal) {
    {
        ReadProgress progress(1000, 0ms, line_, false);
        progress.update(300);
    }
    EXPECT_EQ(line_text(), "");
    EXPECT_EQ(backend_->titles.size(), 2u);  // the title still shows it
}

TEST_F(Progress, NothingForAShortReadOrAnUnknownSize) {
    {
        ReadProgress quick(1000, 1h, line_, true);
        quick.update(500);
        ReadProgress unknown(0, 0ms, line_, true);
        unknown.update(500);
    }
    EXPECT_EQ(line_text(), "");
    EXPECT_TRUE(backend_->titles.empty());
}

}  // namespace
