/*
 * Checks the path helpers: joining a folder and a name with a single slash between them, splitting
 * a path at its last slash, and recognising network paths by their scheme.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, JoinNameAndFolder) {
    struct Join {
        const char* folder;
        const char* name;
        const char* path;
    };
    // A slash on both sides collapses to one, an empty folder yields the bare name, and an empty
    // name leaves the folder unchanged.
    const Join joins[] = {
        {"/opt/app", "配置.ini", "/opt/app/配置.ini"},
        {"/opt/app/picture/", "a.jpg", "/opt/app/picture/a.jpg"},
        {"/opt/app/picture/", "/a.jpg", "/opt/app/picture/a.jpg"},
        {"/", "x", "/x"},
        {"", "x", "x"},
        {"./Data", "", "./Data"},
    };
    for (const Join& j : joins) EXPECT_EQ(vd::paths::join(j.folder, j.name), j.path) << j.folder << " " << j.name;

    struct Split {
        const char* path;
        const char* folder;
        const char* name;
    };
    // The root keeps its slash as the folder, and a trailing slash gives an empty name and a
    // folder without that slash.
    const Split splits[] = {
        {"/opt/app/center/岚川VEdodor", "/opt/app/center", "岚川VEdodor"},
        {"/x", "/", "x"},
        {"x", "", "x"},
        {"/opt/", "/opt", ""},
    };
    for (const Split& s : splits) {
        EXPECT_EQ(vd::paths::folder(s.path), s.folder) << s.path;
        EXPECT_EQ(vd::paths::fileName(s.path), s.name) << s.path;
    }
}

TEST(Paths, NetworkPathsStartWithHttpOrHttps) {
    // Only an http or https scheme at the very start counts, in any letter case.
    EXPECT_TRUE(vd::paths::isNetworkPath("http://127.0.0.1:6875/a.mp3"));
    EXPECT_TRUE(vd::paths::isNetworkPath("HTTPS://host/a.mp3"));
    EXPECT_FALSE(vd::paths::isNetworkPath("a.mp3"));  // no "/" but still local
    EXPECT_FALSE(vd::paths::isNetworkPath("/music/http://x.mp3"));
    EXPECT_FALSE(vd::paths::isNetworkPath("file:///etc/passwd"));
    EXPECT_FALSE(vd::paths::isNetworkPath("ftp://host/a.mp3"));
}

}  // namespace
