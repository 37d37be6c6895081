/*
 * Tests the update unpacking path. safeEntryPath turns entry names into safe relative paths.
 * extractZip unpacks into a staging folder and places files over an existing folder. moveIntoPlace
 * swaps staged files in while setting replaced ones aside, and recoverInterruptedUnpacks finishes
 * or drops work folders left by a kill. Most tests build folders in a TempDir with put(), run one
 * call and compare tree() snapshots, which record file bytes, folders and links. Many cases run
 * twice, with hard links allowed and refused through RefusedLinks, so both the link-aside and
 * copy-aside routes are exercised. The size and count bounds come from settings that one test sets
 * and then resets.
 */
#include "platform/zip/extract.h"
#include "platform/zip/entry_path.h"
#include "platform/zip/staged_move.h"
#include "platform/zip/unpack_work.h"

#include "common/settings.h"

#include "tests/platform/zip/refuse_links.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared so posix_spawn can hand the test's own environment to the spawned cmake.
extern char** environ;

namespace {

using namespace vd;
using test::ZipItem;
using zip::ExtractResult;
namespace fs = std::filesystem;

// The program entry each package must hold; it is passed to extractZip as the list of names the
// package needs.
const std::string kPlayer = "岚川VEdodor";

// Every file below `folder` with its bytes, folders as "<dir>", links as "-> target".
std::map<std::string, std::string> tree(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = it->path().lexically_relative(folder).string();
        if (it->is_symlink()) files[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory()) files[relative] = "<dir>";
        else files[relative] = test::readAll(it->path().string());
    }
    return files;
}

bool executable(const std::string& file) {
    struct stat info {};
    // Only the owner's execute bit is checked.
    return ::stat(file.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
}

// safeEntryPath gives the cleaned relative path, or nullopt to refuse. Backslashes count as
// separators, and "." and empty segments are dropped, so "./a//b/./c" becomes "a/b/c". A ".."
// segment is refused even where it would stay inside, as in "a\\..\\b", while "..x" is an ordinary
// name. Absolute, UNC and drive names, an empty name and names holding NUL or a newline are
// refused. "./" maps to "", the folder itself.
TEST(ZipEntryPath, StaysInsideItsFolder) {
    struct Case {
        std::string name;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"a.txt", "a.txt"},
        {"sub/b.txt", "sub/b.txt"},
        {"sub\\b.txt", "sub/b.txt"},
        {"./a//b/./c", "a/b/c"},
        {"./", ""},
        {"dir/", "dir"},
        {"..x/y..", "..x/y.."},
        {"../a", std::nullopt},
        {"a/../../b", std::nullopt},
        {"a\\..\\b", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\\\host\\x", std::nullopt},
        {"C:\\x", std::nullopt},
        {"c:", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"a\nb", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(zip::safeEntryPath(c.name), c.path) << c.name;
}

TEST(ZipExtract, NamesInBothEncodingsModesAndFolders) {
    test::TempDir dir;
    // The folder is filled first so the checks show an overlay: readme.txt is replaced and
    // keep.txt, absent from the package, survives.
    const std::string folder = dir.file("center");
    fs::create_directory(folder);
    test::writeAll(folder + "/readme.txt", "old readme");
    test::writeAll(folder + "/keep.txt", "untouched");
    // A ZipItem holds name, bytes, whether the UTF-8 flag is set, and a Unix mode, where nullopt
    // marks a DOS entry.
    test::writeZip(dir.file("p.zip"),
                   {
                       test::zipFolder("./"),
                       test::zipProgram(kPlayer, "new player"),
                       {"\xcb\xb5\xc3\xf7.txt", "GBK name", false, std::nullopt},  // 说明.txt, no UTF-8 flag, DOS entry
                       {"皮肤/按钮.png", "flagged", true, 0100644},
                       {"readme.txt", "new readme", false, 0100600},
                       {"docs\\guide.txt", "guide", true, 0104777},  // set-id and world-write bits are dropped
                   });

    EXPECT_EQ(zip::extractZip(dir.file("p.zip"), folder, {kPlayer}), ExtractResult::Extracted);
    const std::map<std::string, std::string> expected{
        {kPlayer, "new player"},      {"说明.txt", "GBK name"},  {"皮肤", "<dir>"}, {"皮肤/按钮.png", "flagged"},
        {"readme.txt", "new readme"}, {"keep.txt", "untouched"}, {"docs", "<dir>"}, {"docs/guide.txt", "guide"},
    };
    // The whole tree is compared. The "./" entry adds nothing, and "docs\\guide.txt" lands as
    // docs/guide.txt.
    EXPECT_EQ(tree(folder), expected) << "no staging folder is left behind";
    EXPECT_TRUE(executable(folder + "/" + kPlayer));
    struct stat info {};
    ASSERT_EQ(::stat((folder + "/docs/guide.txt").c_str(), &info), 0);
    // The stored mode 0104777 comes out as 0755: the set-id bit and the group and world write bits
    // are gone.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// The packages the build makes (libarchive through cmake): deflated entries with
// data descriptors and extra fields, names flagged UTF-8, Unix modes.
TEST(ZipExtract, APackageAsTheBuildZipsIt) {
    test::TempDir dir;
    fs::create_directories(dir.file("from/皮肤"));
    // The player is made owner-executable so the round trip can show the execute bit surviving.
    test::writeAll(dir.file("from/" + kPlayer), std::string(300000, 'p'));
    fs::permissions(dir.file("from/" + kPlayer), fs::perms::owner_all);
    test::writeAll(dir.file("from/皮肤/说明.txt"), "说明");
    const std::string zipFile = dir.file("p.zip");
    std::string cmake = VEDODOR_CMAKE_COMMAND;
    // cmake -E tar with --format=zip builds the package; the entry names are given relative to the
    // child's working folder.
    std::vector<std::string> args{cmake, "-E", "tar", "cf", zipFile, "--format=zip", kPlayer, "皮肤"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sets the child's working folder so the archived names carry no path above "from".
    posix_spawn_file_actions_addchdir_np(&actions, dir.file("from").c_str());
    pid_t pid = 0;
    // posix_spawn does no PATH search, so VEDODOR_CMAKE_COMMAND has to name the cmake program by
    // path.
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A package that failed to build would make the unpacking checks meaningless, so this stops
    // the test.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    fs::create_directory(dir.file("to"));
    EXPECT_EQ(zip::extractZip(zipFile, dir.file("to"), {kPlayer}), ExtractResult::Extracted);
    // The unpacked tree must equal the source tree, including the non-ASCII folder and file names.
    EXPECT_EQ(tree(dir.file("to")), tree(dir.file("from")));
    EXPECT_TRUE(executable(dir.file("to/" + kPlayer)));
}

// Each package holds a good player first, so a partly unpacked staging folder exists
// when the bad part is met; none of it may reach the folder.
TEST(ZipExtract, ARefusedOrDamagedPackageKeepsTheOldFiles) {
    const ZipItem good = test::zipProgram(kPlayer, "new player");
    const std::string whole = test::zipBytes({good, {"data.bin", std::string(4000, 'd')}});
    std::string damaged = whole;
    // XOR with 0x55 changes one byte of stored data without touching the archive's structure.
    damaged[200] ^= 0x55;  // inside data.bin: its checksum no longer fits
    struct Case {
        const char* what;
        std::string bytes;
        ExtractResult result;
    };
    const Case cases[] = {
        {"zip-slip", test::zipBytes({good, {"../evil.txt", "x"}}), ExtractResult::Refused},
        {"zip-slip inside", test::zipBytes({good, {"sub/../../evil.txt", "x"}}), ExtractResult::Refused},
        {"absolute", test::zipBytes({good, {"/tmp/vedodor-evil.txt", "x"}}), ExtractResult::Refused},
        {"drive", test::zipBytes({good, {"C:\\evil.txt", "x"}}), ExtractResult::Refused},
        {"link", test::zipBytes({good, test::zipLink("lib", "/etc")}), ExtractResult::Refused},
        {"fifo", test::zipBytes({good, {"pipe", "", true, 010644}}), ExtractResult::Refused},
        {"bad GBK name", test::zipBytes({good, {"\xff\xfe.txt", "x", false}}), ExtractResult::Refused},
        {"repeated name", test::zipBytes({good, {kPlayer, "again"}}), ExtractResult::Refused},
        // libzip refuses this archive as a whole.
        {"bad UTF-8 name", test::zipBytes({good, {"\xc3\x28.txt", "x", true}}), ExtractResult::Unreadable},
        {"no player", test::zipBytes({{"other.txt", "x"}}), ExtractResult::Refused},
        {"player is a folder", test::zipBytes({test::zipFolder(kPlayer + "/"), {kPlayer + "/x", "x"}}),
         ExtractResult::Refused},
        {"player in a folder", test::zipBytes({test::zipProgram("bin/" + kPlayer, "x")}), ExtractResult::Refused},
        {"truncated", whole.substr(0, whole.size() / 2), ExtractResult::Unreadable},
        {"damaged", damaged, ExtractResult::Unreadable},
        {"not a zip", "PK but not a zip at all", ExtractResult::Unreadable},
        {"an entry over its bound", test::zipBytes({good, {"big.bin", std::string(5001, 'b')}}),
         ExtractResult::Refused},
        {"over the total bound",
         test::zipBytes({good, {"a.bin", std::string(4000, 'a')}, {"b.bin", std::string(4000, 'b')}}),
         ExtractResult::Refused},
        {"too many entries", test::zipBytes(std::vector<ZipItem>(21, good)), ExtractResult::Refused},
    };
    // With these bounds, "big.bin" at 5001 bytes is one over the 5000-byte entry limit. The "good"
    // player plus two 4000-byte entries exceeds the 8000-byte total. 21 entries exceed the limit
    // of 20.
    settings::set("update.entry_max_bytes", "5000");
    settings::set("update.unpacked_max_bytes", "8000");
    settings::set("update.max_entries", "20");
    for (const bool refused : {false, true})
        for (const Case& c : cases) {
            // The outer loop runs every case once with hard links allowed and once with them
            // refused.
            test::RefusedLinks links(refused);
            test::TempDir dir;
            const std::string folder = dir.file("center");
            fs::create_directory(folder);
            test::writeAll(folder + "/" + kPlayer, "old player");
            test::writeAll(dir.file("p.zip"), c.bytes);
            EXPECT_EQ(zip::extractZip(dir.file("p.zip"), folder, {kPlayer}), c.result) << c.what;
            // Whatever the result, the folder must hold only the old player: nothing new and no
            // staging folder.
            EXPECT_EQ(tree(folder), (std::map<std::string, std::string>{{kPlayer, "old player"}})) << c.what;
            // A slipped "../evil.txt" would land in the TempDir, one level above the target
            // folder.
            EXPECT_FALSE(fs::exists(dir.file("evil.txt"))) << c.what;
        }
    // Puts the bounds back so later tests unpack with the default limits.
    settings::resetToDefaults();
    EXPECT_FALSE(fs::exists("/tmp/vedodor-evil.txt"));
    test::TempDir dir;
    // A missing archive reads as Unreadable; this call passes no required names.
    EXPECT_EQ(zip::extractZip(dir.file("missing.zip"), dir.path()), ExtractResult::Unreadable);
}

// Writes each entry under `folder`, making parent folders as needed; the value "<dir>" makes a
// folder instead of a file.
void put(const std::string& folder, const std::map<std::string, std::string>& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        const fs::path path = fs::path(folder) / name;
        fs::create_directories(path.parent_path());
        if (bytes == "<dir>") fs::create_directories(path);
        else test::writeAll(path.string(), bytes);
    }
}

// A file that cannot take its place puts back every file placed before it,
// whether the replaced files were linked aside or copied.
TEST(ZipExtract, APlacementThatFailsPutsTheOldFilesBack) {
    for (const bool refused : {false, true}) {
        test::RefusedLinks links(refused);
        test::TempDir dir, outside;
        const std::string folder = dir.file("soft");
        fs::create_directories(folder + "/center");
        // A link inside the folder that leads to a separate TempDir, used to catch writes that
        // escape through it.
        fs::create_directory_symlink(outside.path(), folder + "/linked");
        test::writeAll(folder + "/a.txt", "old a");
        const std::map<std::string, std::string> before = tree(folder);

        // "center" is a folder here and a file in the package; "linked" leads out of the folder.
        for (const ZipItem& bad :
             {ZipItem{"center", "file over a folder"}, ZipItem{"linked/x.txt", "through a link"}}) {
            // The bad item comes last, so a.txt and new/b.txt are placed before the failure and
            // must be undone.
            test::writeZip(dir.file("p.zip"), {{"a.txt", "new a"}, {"new/b.txt", "b"}, bad});
            int error = 0;
            // The fourth argument receives an error code; a failed placement reports NotPlaced
            // with a non-zero code.
            EXPECT_EQ(zip::extractZip(dir.file("p.zip"), folder, {}, &error), ExtractResult::NotPlaced) << bad.name;
            EXPECT_NE(error, 0) << bad.name;
            // The tree must match its state before the call: old a.txt back, no "new" folder, the
            // link unchanged.
            EXPECT_EQ(tree(folder), before) << bad.name << refused;
            EXPECT_TRUE(fs::is_empty(outside.path())) << bad.name;
        }
    }
}

// Where the filesystem makes no hard link (FAT, exFAT, many network mounts),
// each replaced file is copied aside, mode and all, and the package goes in.
TEST(ZipExtract, WhereHardLinksAreRefusedTheReplacedFilesAreCopiedAside) {
    test::RefusedLinks links;
    test::TempDir dir;
    test::writeAll(dir.file("x"), "x");
    // Confirms that RefusedLinks really makes link() fail with EPERM here, so the copy route is
    // the one tested.
    ASSERT_NE(::link(dir.file("x").c_str(), dir.file("y").c_str()), 0) << "links are refused";
    ASSERT_EQ(errno, EPERM);

    // Work folders live inside the target folder, and the shared suffix pairs the staging folder
    // with its aside folder.
    const std::string folder = dir.file("center"), staging = dir.file("center/.unpack-Ab12Cd"),
                      aside = dir.file("center/.replaced-Ab12Cd");
    put(folder, {{kPlayer, "old player"}, {"skin/b.png", "old b"}, {"keep.txt", "keep"}});
    // An unusual mode, so the check further down can show the copy aside keeps it.
    fs::permissions(folder + "/" + kPlayer, fs::perms::owner_all | fs::perms::group_read);
    put(staging, {{kPlayer, "new player"}, {"skin/b.png", "new b"}, {"new.txt", "new"}});
    fs::create_directory(aside);
    int error = -1;
    // The error code starts at -1 so the check below shows moveIntoPlace sets it to 0 on success.
    ASSERT_EQ(zip::moveIntoPlace(staging, folder, aside, &error), zip::MoveResult::Moved);
    EXPECT_EQ(error, 0);
    fs::remove_all(staging);
    // Only files that had an old version are set aside; keep.txt and new.txt have none there.
    EXPECT_EQ(tree(aside), (std::map<std::string, std::string>{
                               {kPlayer, "old player"}, {"skin", "<dir>"}, {"skin/b.png", "old b"}}));
    EXPECT_EQ(fs::status(aside + "/" + kPlayer).permissions(), fs::perms::owner_all | fs::perms::group_read);
    fs::remove_all(aside);
    EXPECT_EQ(tree(folder), (std::map<std::string, std::string>{{kPlayer, "new player"},
                                                                {"keep.txt", "keep"},
                                                                {"new.txt", "new"},
                                                                {"skin", "<dir>"},
                                                                {"skin/b.png", "new b"}}));

    // The whole unpack, over those files again.
    test::writeZip(dir.file("p.zip"), {test::zipProgram(kPlayer, "newer player"), {"skin/b.png", "newer b"}});
    EXPECT_EQ(zip::extractZip(dir.file("p.zip"), folder, {kPlayer}), ExtractResult::Extracted);
    EXPECT_EQ(test::readAll(folder + "/" + kPlayer), "newer player");
    EXPECT_EQ(test::readAll(folder + "/skin/b.png"), "newer b");
    // Five entries are expected (player, keep.txt, new.txt, skin, skin/b.png), so no work folder
    // may remain.
    EXPECT_EQ(tree(folder).size(), 5u) << "no work folder stays";
}

// What an unpack leaves when it is killed at each of its steps: ".unpack-<id>"
// holds the package (whole once ".replaced-<id>" exists), ".replaced-<id>" the
// replaced files (second names of them; an older version moved them there).
// The next start leaves the old files or the new ones, whole, and no work folder.
TEST(ZipExtract, AnInterruptedUnpackIsFinishedOrDroppedAtTheNextStart) {
    using Files = std::map<std::string, std::string>;
    const Files oldFiles{{kPlayer, "old player"}, {"a.txt", "old a"}, {"keep.txt", "keep"}};
    const Files newFiles{
        {kPlayer, "new player"}, {"a.txt", "new a"}, {"keep.txt", "keep"}, {"skin", "<dir>"}, {"skin/b.png", "new b"}};
    struct Case {
        const char* when;
        Files folder;
        // Together with `folder`, these describe the disk as a kill at that step would leave it.
        std::optional<Files> staging, aside;  // none: not made yet, or removed already
        Files expected;
    };
    // When no aside folder exists, the staging folder may be partial, so it is dropped and the old
    // files stay. When an aside folder exists, the package is whole and the move is finished. A
    // partial copy named like the work folder inside the aside folder is discarded. When the rest
    // cannot go in, every replaced file is restored.
    const Case cases[] = {
        {"unpacking", oldFiles, Files{{kPlayer, "new player"}, {"skin/b.png", "new"}}, std::nullopt, oldFiles},
        {"unpacked, nothing moved", oldFiles,
         Files{{kPlayer, "new player"}, {"a.txt", "new a"}, {"skin/b.png", "new b"}}, Files{}, newFiles},
        {"the player between its two renames",
         {{"a.txt", "new a"}, {"keep.txt", "keep"}, {"skin/b.png", "new b"}},
         Files{{kPlayer, "new player"}, {"skin", "<dir>"}},
         Files{{kPlayer, "old player"}, {"a.txt", "old a"}},
         newFiles},
        // The old player has its second name aside and still stands at its own.
        {"the player linked aside, the new one not yet renamed over it",
         {{kPlayer, "old player"}, {"a.txt", "new a"}, {"keep.txt", "keep"}, {"skin/b.png", "new b"}},
         Files{{kPlayer, "new player"}, {"skin", "<dir>"}},
         Files{{kPlayer, "old player"}, {"a.txt", "old a"}},
         newFiles},
        // Where links are refused: a copy of the old player being written, not yet at its name aside.
        {"the player being copied aside",
         {{kPlayer, "old player"}, {"a.txt", "new a"}, {"keep.txt", "keep"}, {"skin/b.png", "new b"}},
         Files{{kPlayer, "new player"}, {"skin", "<dir>"}},
         Files{{".replaced-Ab12Cd", "old pl"}, {"a.txt", "old a"}},
         newFiles},
        {"moved, the staging folder half removed", newFiles, Files{{"skin", "<dir>"}},
         Files{{kPlayer, "old player"}, {"a.txt", "old a"}}, newFiles},
        {"moved, the replaced files being removed", newFiles, std::nullopt, Files{{"a.txt", "old a"}}, newFiles},
        {"a replaced file alone, its new one gone",
         {{"a.txt", "new a"}, {"keep.txt", "keep"}},
         std::nullopt,
         Files{{kPlayer, "old player"}},
         {{kPlayer, "old player"}, {"a.txt", "new a"}, {"keep.txt", "keep"}}},
        // The rest cannot go in ("keep.txt" is a folder here now): every replaced file goes back.
        {"a move that cannot be finished",
         {{kPlayer, "new player"}, {"a.txt", "old a"}, {"keep.txt/x", "x"}},
         Files{{"a.txt", "new a"}, {"keep.txt", "new keep"}},
         Files{{kPlayer, "old player"}},
         {{kPlayer, "old player"}, {"a.txt", "old a"}, {"keep.txt", "<dir>"}, {"keep.txt/x", "x"}}},
        {"a move that cannot be finished, a copy cut short",
         {{kPlayer, "new player"}, {"a.txt", "old a"}, {"keep.txt/x", "x"}},
         Files{{"a.txt", "new a"}, {"keep.txt", "new keep"}},
         Files{{kPlayer, "old player"}, {".replaced-Ab12Cd", "old"}},
         {{kPlayer, "old player"}, {"a.txt", "old a"}, {"keep.txt", "<dir>"}, {"keep.txt/x", "x"}}},
    };
    // Recovery must give the same results whether hard links are allowed or refused.
    for (const bool refused : {false, true})
        for (const Case& c : cases) {
            test::RefusedLinks links(refused);
            test::TempDir dir;
            const std::string folder = dir.file("center");
            put(folder, c.folder);
            // The staging and aside folders are made only where the case has them, under the same
            // suffix so they pair up.
            if (c.staging) put(folder + "/.unpack-Ab12Cd", *c.staging);
            if (c.aside) put(folder + "/.replaced-Ab12Cd", *c.aside);
            zip::recoverInterruptedUnpacks(folder);
            EXPECT_EQ(tree(folder), c.expected) << c.when << (refused ? ", links refused" : "");
        }

    // Ten kills leave ten pairs; a file of that name that is no work folder stays.
    test::TempDir dir;
    const std::string folder = dir.file("center");
    put(folder, oldFiles);
    // Ten staging folders with no aside partner are dropped, while ".unpack-notes" stays because
    // it is a plain file, not a work folder.
    for (int i = 0; i < 10; ++i) put(folder + "/.unpack-k" + std::to_string(i), {{"big.bin", std::string(1000, 'x')}});
    put(folder, {{".unpack-notes", "a file"}});
    zip::recoverInterruptedUnpacks(folder);
    Files expected = oldFiles;
    expected[".unpack-notes"] = "a file";
    EXPECT_EQ(tree(folder), expected);

    // A whole unpack leaves its two folders behind only when cut short.
    test::writeZip(dir.file("p.zip"), {test::zipProgram(kPlayer, "new player")});
    // A complete unpack after the recovery leaves no work folders, so only the player's bytes
    // change in the tree.
    EXPECT_EQ(zip::extractZip(dir.file("p.zip"), folder, {kPlayer}), ExtractResult::Extracted);
    expected[kPlayer] = "new player";
    EXPECT_EQ(tree(folder), expected);
}

}  // namespace
