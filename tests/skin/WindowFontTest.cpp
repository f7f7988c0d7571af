/*
 * Tests LoadWindowFontFamily and WindowFont, which load a Tahoma font file and build window fonts
 * in pixel sizes. When the file is missing or is not a font, they fall back to kFallbackFontFamily
 * and write one stderr line.
 */
#include "skin/WindowFont.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/SkipMissing.h"

namespace ostrel {
namespace {

TEST(WindowFontTest, LoadsTahomaFromTheWineFonts) {
    // The test is skipped rather than failed where the font file is not installed.
    if (!QFile::exists(kTahomaFontFile)) {
        OSTREL_SKIP_MISSING(kTahomaFontFile
                            << " is not installed (scripts/setup installs fonts-wine)");
    }
    EXPECT_EQ(LoadWindowFontFamily(), "Tahoma");
    const QFont font = WindowFont();
    EXPECT_EQ(font.family(), "Tahoma");
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(QFontInfo(font).family(), "Tahoma");
    EXPECT_EQ(WindowFont(18).pixelSize(), 18);
    // A negative size such as -3 is clamped to a pixel size of 1.
    EXPECT_EQ(WindowFont(-3).pixelSize(), 1);
}

// The translate button is bold: it must get Tahoma's own bold face, not a synthetic one.
TEST(WindowFontTest, BoldComesFromTheFamilysBoldFile) {
    if (!QFile::exists(kTahomaBoldFontFile)) {
        GTEST_SKIP() << kTahomaBoldFontFile
                     << " is not installed (scripts/setup installs fonts-wine)";
    }
    QFont bold = WindowFont(13);
    bold.setBold(true);
    // QRawFont reports the face that was actually resolved, and both its style name and its weight
    // must be Bold.
    const QRawFont raw = QRawFont::fromFont(bold);
    EXPECT_EQ(raw.familyName(), "Tahoma");
    EXPECT_EQ(raw.styleName(), "Bold");
    EXPECT_EQ(raw.weight(), QFont::Bold);
}

TEST(WindowFontTest, MissingFileFallsBackOnceWithOneLine) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadWindowFontFamily("/nonexistent/tahoma.ttf"), kFallbackFontFamily);
    // The repeated call with the same path must not log again, so only one line is captured.
    EXPECT_EQ(LoadWindowFontFamily("/nonexistent/tahoma.ttf"), kFallbackFontFamily);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("/nonexistent/tahoma.ttf"), std::string::npos) << err;
}

TEST(WindowFontTest, AFileThatIsNoFontFallsBack) {
    testing::internal::CaptureStderr();
    // A file that exists but is not a font also falls back and logs.
    EXPECT_EQ(LoadWindowFontFamily(QString(OSTREL_SKIN_BUNDLE_DIR) + "/PopUpskin.qrc"),
              kFallbackFontFamily);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

}  // namespace
}  // namespace ostrel
