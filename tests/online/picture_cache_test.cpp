#include "online/albums/picture_cache.h"
#include "common/settings.h"
#include "tests/online/album_fixture.h"

namespace vd::test {
namespace {

using online::pictureFileName;
using online::PictureKind;

TEST(PictureFileName, NamesStayInTheFolderWhateverTheServerSends) {
    struct Case {
        const char* key;
        PictureKind kind;
        const char* url;
        const char* name;
    };
    const Case cases[] = {
        {"12", PictureKind::Cover, "http://h/p/c.jpg", "12fm.jpg"},
        {"12", PictureKind::Avatar, "http://h/p/a.PNG", "12tx.PNG"},
        {"7", PictureKind::Cover, "http://h/a.tar.gz", "7fm.gz"},
        {"7", PictureKind::Cover, "http://h/a.jpeg5", "7fm.jpeg5"},
        {"7", PictureKind::Cover, "http://h/a.jpeg12", "7fm.img"},
        {"7", PictureKind::Cover, "http://h/a.png?x=1", "7fm.img"},
        {"7", PictureKind::Cover, "http://h/x./../../etc/passwd", "7fm.img"},
        {"7", PictureKind::Cover, "http://h/a.p%2Fg", "7fm.img"},
        {"7", PictureKind::Cover, "http://h/nodot", "7fm.img"},
        {"7", PictureKind::Cover, "", "7fm.img"},
        {"../12", PictureKind::Cover, "http://h/c.jpg", ""},
        {"12/..", PictureKind::Cover, "http://h/c.jpg", ""},
        {"/12", PictureKind::Cover, "http://h/c.jpg", ""},
        {"", PictureKind::Cover, "http://h/c.jpg", ""},
        {"1a", PictureKind::Cover, "http://h/c.jpg", ""},
        {"-1", PictureKind::Cover, "http://h/c.jpg", ""},
        {"１２", PictureKind::Cover, "http://h/c.jpg", ""},
        {"123456789012345678901", PictureKind::Cover, "http://h/c.jpg", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pictureFileName(c.key, c.kind, c.url), c.name) << c.key << " " << c.url;
}

struct PictureCache : AlbumFixture {
    online::PictureCache& cache() { return online.pictureCache(); }
};

TEST_F(PictureCache, FetchesOnceStoresOnlyWhatCameAndNeverLeavesTheFolder) {
    std::string url = servePicture(Qt::red, "/c.jpg");
    AlbumRecord a = album("5", "甲", "一", url);
    EXPECT_EQ(cache().load(a, PictureKind::Cover, false), png(8, 6, Qt::red));
    EXPECT_FALSE(cached("5fm.jpg")) << "not asked to store";
    EXPECT_EQ(cache().load(a, PictureKind::Cover, true), png(8, 6, Qt::red));
    EXPECT_EQ(readAll(cacheFile("5fm.jpg")), png(8, 6, Qt::red));
    EXPECT_EQ(cache().load(a, PictureKind::Cover, true), png(8, 6, Qt::red));
    EXPECT_EQ(servers[0]->requests(), 2) << "the third load came from the file";

    AlbumRecord hostile = album("../../5", "甲", "一", url);
    EXPECT_EQ(cache().load(hostile, PictureKind::Cover, true), png(8, 6, Qt::red)) << "shown, but not cached";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictureDir), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(center.parent_path() / "5fm.jpg"));

    AlbumRecord dead = album("6", "甲", "一", deadUrl("/c.jpg"));
    EXPECT_EQ(cache().load(dead, PictureKind::Cover, true), "");
    EXPECT_FALSE(cached("6fm.jpg"));
}

TEST_F(PictureCache, OnlyHttpPicturesWithinTheSizeLimitAreFetched) {
    std::string local = dir.file("secret.jpg");
    writeAll(local, png(8, 6, Qt::red));
    EXPECT_EQ(cache().load(album("1", "甲", "一", "file://" + local), PictureKind::Cover, true), "");
    EXPECT_FALSE(cached("1fm.jpg"));

    std::string url = servePicture(Qt::red, "/c.png");
    std::size_t size = png(8, 6, Qt::red).size();
    settings::set("http.picture_max_bytes", std::to_string(size - 1));
    EXPECT_EQ(cache().load(album("2", "甲", "一", url), PictureKind::Cover, true), "");
    EXPECT_FALSE(cached("2fm.png"));
    settings::set("http.picture_max_bytes", std::to_string(size));
    EXPECT_EQ(cache().load(album("2", "甲", "一", url), PictureKind::Cover, true).size(), size);
    settings::resetToDefaults();
}

}  // namespace
}  // namespace vd::test
