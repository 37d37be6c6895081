// The online fixture with the album windows loaded, a picture cache of its own,
// and pictures made on the spot: one-colour PNGs, served each by a small HTTP
// server on 127.0.0.1, or named by a URL where nothing answers.
#pragma once

#include "tests/online/online_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <filesystem>
#include <memory>

namespace vd::test {

// A PNG of one colour.
inline std::string png(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline QColor colourOf(const ui::Picture& picture) {
    return picture.empty() ? QColor() : picture.image().pixelColor(0, 0);
}

inline bool samePicture(const ui::Picture& a, const ui::Picture& b) { return a.image() == b.image(); }

class AlbumFixture : public OnlineFixture {
protected:
    AlbumFixture() {
        pictureDir = center / "picture";
        std::filesystem::create_directories(pictureDir);
        player->state().pictureCacheDir = pictureDir.string() + "/";
        windows->albumWindow.load(&main());
        windows->randomAlbumChartWindow.load(&main());
    }

    // Serves a picture of one colour; the URL ends in `name`.
    std::string servePicture(QColor colour, const std::string& name = "/p.png") {
        servers.push_back(std::make_unique<HttpTestServer>(png(8, 6, colour)));
        return servers.back()->url(name);
    }
    // A URL on which nothing answers.
    static std::string deadUrl(const std::string& name = "/p.png") {
        return "http://127.0.0.1:" + std::to_string(HttpTestServer::deadPort()) + name;
    }
    // An album line of the "全专属" reply.
    static std::string albumLine(const std::string& key, const std::string& owner, const std::string& name,
                                 const std::string& rank, const std::string& cover = deadUrl(),
                                 const std::string& avatar = deadUrl()) {
        return key + "|" + owner + "|" + avatar + "|" + name + "|" + name + "的介绍|" + cover + "|" + rank;
    }
    static AlbumRecord album(const std::string& key, const std::string& owner, const std::string& name,
                             const std::string& cover = deadUrl(), const std::string& avatar = deadUrl()) {
        return AlbumRecord{{}, key, owner, avatar, name, name + "的介绍", cover, "1"};
    }
    std::string cacheFile(const std::string& name) { return (pictureDir / name).string(); }
    bool cached(const std::string& name) { return std::filesystem::exists(pictureDir / name); }

    std::filesystem::path pictureDir;
    std::vector<std::unique_ptr<HttpTestServer>> servers;
};

}  // namespace vd::test
