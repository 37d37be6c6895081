/*
 * Checks parsing of the update page, which arrives GBK-encoded or, as a fallback copy, in UTF-8,
 * and checks the download progress position and speed texts.
 */
#include "common/update_page.h"
#include "common/gbk.h"
#include "common/progress_text.h"

#include <gtest/gtest.h>

namespace {

using namespace vd;

const char* const kPage =
    "<pre>updata地址【http://h/岚川VEdodor2.zip】\n更新说明【第一行\n第二行】\n最新版本【2.0.0.7】\n"
    "下载地址2【http://h/岚川VEdodor.zip】updata版本【2.0.0.3】</pre>";

TEST(UpdatePage, ValuesBetweenMarkersInAnyOrder) {
    // The page is converted to GBK first, so updatePageText with false must decode it back. Each
    // field comes from its own marker wherever it sits, and the notes keep their line break.
    const UpdatePage page = readUpdatePage(updatePageText(*gbk::fromUtf8(kPage), false));
    EXPECT_EQ(page.notes, "第一行\n第二行");
    EXPECT_EQ(page.playerVersion, "2.0.0.7");
    EXPECT_EQ(page.playerPackageUrl, "http://h/岚川VEdodor.zip");
    EXPECT_EQ(page.launcherVersion, "2.0.0.3");
    EXPECT_EQ(page.launcherPackageUrl, "http://h/岚川VEdodor2.zip");
    // The fallback copy is UTF-8 as it stands.
    EXPECT_EQ(readUpdatePage(updatePageText(kPage, true)).notes, "第一行\n第二行");
}

TEST(UpdatePage, MissingAndRepeatedMarkers) {
    struct Case {
        std::string page;
        std::string version;
    };
    const Case cases[] = {
        {"最新版本【1】最新版本【2】", "1"},                     // the first marker counts
        {"最新版本【1.0 updata版本【3】", "1.0 updata版本【3"},  // up to the first end after it
        {"最新版本【", ""},                                      // no end
        {"】最新版本", ""},                                      // no start
        {"版本【9】", ""},                                       // part of a marker is none
        {"最新版本【】", ""},
        {std::string("最新版本【1\0】", 20), ""},  // the page ends at a zero byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(readUpdatePage(updatePageText(*gbk::fromUtf8(c.page), false)).playerVersion, c.version) << c.page;
}

TEST(ProgressText, PositionAndSpeed) {
    struct Position {
        double done, total;
        int position;
    };
    // Positions are percentages of the total, and a zero total gives 0 rather than dividing by
    // zero.
    for (const Position& p : {Position{786432, 1572864, 50}, Position{9996, 10000, 100}, Position{4567, 10000, 45},
                              Position{0, 10000, 0}, Position{500, 0, 0}})
        EXPECT_EQ(progressPosition(p.done, p.total), p.position) << p.done << "/" << p.total;
    struct Speed {
        double bytesPerSecond;
        const char* text;
    };
    // Speeds are in units of 1024 bytes, rounded to one decimal with trailing zeros dropped: 1536
    // gives 1.5, and 1075 gives 1.0498, which prints as "1".
    for (const Speed& s : {Speed{153600, "150"}, Speed{1536, "1.5"}, Speed{0, "0"}, Speed{1000, "1"}, Speed{1075, "1"}})
        EXPECT_EQ(kilobytesText(s.bytesPerSecond), s.text) << s.bytesPerSecond;
    EXPECT_EQ(roundedText(2048000 / 1024000.0, 2), "2");
    EXPECT_EQ(roundedText(1536000 / 1024000.0, 2), "1.5");
    // roundedText keeps at most the given number of decimals: 1234567 / 1024000 ≈ 1.2056 becomes
    // 1.21, and 2.0 becomes "2".
    EXPECT_EQ(roundedText(1234567 / 1024000.0, 2), "1.21");
}

}  // namespace
