/*
 * Tests that cover and avatar pictures get file names that can only lie inside the picture folder,
 * and that the cache fetches each picture over HTTP, stores it only when asked, and serves later
 * loads from the stored file. pictureFileName is checked directly against a table of keys and
 * URLs. The fixture tests drive PictureCache::load and cached through AlbumFixture, which serves
 * pictures from a local server that counts its requests. All loads in one test share that server,
 * so request counts add up across the whole test.
 */
#include "online/albums/picture_cache.h"
#include "common/settings.h"
#include "tests/online/album_fixture.h"

#include <sys/stat.h>

#include <functional>

namespace vd::test {
namespace {

using online::pictureFileName;
using online::PictureKind;

// The cases fix the naming rules. A key with anything but ASCII digits, and a twenty-one digit
// key, give an empty name, so nothing is stored. The kind adds "fm" or "tx". The extension is the
// URL's last dotted part, kept as written: "jpeg5" stays but "jpeg12" does not. An extension
// holding a query, a slash or a percent sign, or a URL with no dot at all, gives "img".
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
    // A false last argument fetches and returns the picture without writing it, so the server has
    // seen one request by now.
    EXPECT_EQ(cache().load(a, PictureKind::Cover, false), png(8, 6, Qt::red));
    EXPECT_FALSE(cached("5fm.jpg")) << "not asked to store";
    EXPECT_EQ(cache().load(a, PictureKind::Cover, true), png(8, 6, Qt::red));
    EXPECT_EQ(readAll(cacheFile("5fm.jpg")), png(8, 6, Qt::red));
    // This third load is served from the stored file, so the server count stays at the two fetches
    // made before it.
    EXPECT_EQ(cache().load(a, PictureKind::Cover, true), png(8, 6, Qt::red));
    EXPECT_EQ(servers[0]->requests(), 2) << "the third load came from the file";

    // A key that climbs out of the folder gets an empty name: the picture is still returned, but
    // nothing is written inside or beside the folder.
    AlbumRecord hostile = album("../../5", "甲", "一", url);
    EXPECT_EQ(cache().load(hostile, PictureKind::Cover, true), png(8, 6, Qt::red)) << "shown, but not cached";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictureDir), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(center.parent_path() / "5fm.jpg"));

    AlbumRecord dead = album("6", "甲", "一", deadUrl("/c.jpg"));
    // An unreachable URL yields an empty result and no file, so a failed fetch leaves no empty
    // picture behind.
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
    // A limit one byte below the picture's size refuses it, while a limit of exactly its size lets
    // it through, so the bound is inclusive.
    settings::set("http.picture_max_bytes", std::to_string(size - 1));
    EXPECT_EQ(cache().load(album("2", "甲", "一", url), PictureKind::Cover, true), "");
    EXPECT_FALSE(cached("2fm.png"));
    settings::set("http.picture_max_bytes", std::to_string(size));
    EXPECT_EQ(cache().load(album("2", "甲", "一", url), PictureKind::Cover, true).size(), size);
    // The setting is put back so later tests see the default limit.
    settings::resetToDefaults();
}

// What stands at a cover's name and is no picture the cache stored: it is read
// without waiting and without taking in more than a picture may be, counts as
// no cover, and the cover is fetched again; stored over what is no folder.
TEST_F(PictureCache, ANameThatHoldsNoPictureIsNoCoverAndTheCoverIsFetchedAgain) {
    namespace fs = std::filesystem;
    // Each case plants something at the cover's name before the first load, so every case costs
    // exactly one request; the closing check compares the count with the five cases.
    std::string url = servePicture(Qt::red, "/c.jpg");
    const std::string picture = png(8, 6, Qt::red);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool replaced;  // the fetched picture takes the name
    };
    // The last case writes 4194305 bytes, one more than 4 × 1024 × 1024.
    const Case cases[] = {
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, false},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, true},
        {"a link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, true},
        {"a sparse file of 3 GiB",
         [](const std::string& f) {
             writeAll(f, "x");
             // 3ull << 30 is 3221225472 bytes, a length that would be read in full if the cache
             // trusted the size.
             fs::resize_file(f, 3ull << 30);
         },
         true},
        {"a file one byte beyond the bound", [](const std::string& f) { writeAll(f, std::string(4194305, 'x')); },
         true},
    };
    // Keys start at 1 and advance once per case, so each case gets its own file name.
    int key = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::to_string(key) + "fm.jpg";
        c.make(cacheFile(name));
        AlbumRecord a = album(std::to_string(key++), "甲", "一", url);
        EXPECT_EQ(cache().cached(a, PictureKind::Cover), "");
        EXPECT_EQ(cache().load(a, PictureKind::Cover, true), picture);
        // A folder cannot be overwritten, so in that case only the returned picture counts and the
        // folder must still be there.
        if (c.replaced) EXPECT_TRUE(readAll(cacheFile(name)) == picture);
        else EXPECT_TRUE(fs::is_directory(cacheFile(name)));
    }
    EXPECT_EQ(servers[0]->requests(), static_cast<int>(std::size(cases)));
}

}  // namespace
}  // namespace vd::test
