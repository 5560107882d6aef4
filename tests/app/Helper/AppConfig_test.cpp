/*
 * These tests check how the "answer_bytes" and "picture_bytes" keys of the "[limits]" section are
 * read. A value counts only as a positive byte count, and loading a file passes the bounds on to
 * the HTTP client and the picture cache. The fixture copies the shared config when it is built.
 * TearDown restores that copy and both platform limits, so a test that calls AppConfig::load
 * leaves no changed bound for later tests.
 */
#include "Helper/Common/AppConfig.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/PictureCache.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class AppConfigLimitsTest : public testing::Test {
protected:
    // Both platform limits are reset here as well as the shared config, because load sets them in
    // the platform apart from the shared object.
    void TearDown() override {
        AppConfig::shared() = m_saved;
        platform::setHttpDefaultBodyLimit(m_saved.answerBodyLimit);
        platform::setPictureBodyLimit(m_saved.pictureBodyLimit);
    }
    AppConfig m_saved = AppConfig::shared();
};

} // namespace

TEST_F(AppConfigLimitsTest, SizeBoundsAreReadAsPositiveByteCountsOnly) {
    const AppConfig defaults;
    const size_t answer = defaults.answerBodyLimit;
    const size_t picture = defaults.pictureBodyLimit;
    struct Case {
        const char* value;
        size_t answer; // the default stays for anything but a positive count
        size_t picture;
    };
    // Zero, a negative number, a unit suffix, an empty value and a number too large for size_t all
    // keep the default. Spaces around the digits are accepted.
    const Case cases[] = {
        {"1000", 1000, 1000},
        {"  2097152 ", 2097152, 2097152},
        {"0", answer, picture},
        {"-1", answer, picture},
        {"4MB", answer, picture},
        {"", answer, picture},
        {"99999999999999999999999", answer, picture},
    };
    for (auto& c : cases) {
        AppConfig config;
        // Each case gives both keys the same string, so one row checks both readers.
        config.readIni(std::string("[limits]\nanswer_bytes = ") + c.value + "\npicture_bytes = " + c.value +
                       "\n");
        EXPECT_EQ(config.answerBodyLimit, c.answer) << c.value;
        EXPECT_EQ(config.pictureBodyLimit, c.picture) << c.value;
    }
    // The keys belong to their section.
    AppConfig other;
    // The same key under "[server]" is ignored, so the default stays.
    other.readIni("[server]\nanswer_bytes = 1000\n");
    EXPECT_EQ(other.answerBodyLimit, defaults.answerBodyLimit);
}

TEST_F(AppConfigLimitsTest, LoadingHandsTheBoundsToTheHttpClientAndThePictureCache) {
    const std::string file = platform::dataRoot() + "/limits-test.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // load reads it.
    std::ofstream(file) << "[limits]\nanswer_bytes = 123456\npicture_bytes = 654321\n";
    AppConfig::load(file, {});
    EXPECT_EQ(platform::httpDefaultBodyLimit(), 123456u);
    EXPECT_EQ(platform::pictureBodyLimit(), 654321u);
    std::remove(file.c_str());
}
