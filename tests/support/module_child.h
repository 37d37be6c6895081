// A test's small program run as the player runs beside its modules: copied into
// a folder of its own with the module beside it, nothing beside it, or a file of
// the module's name that is no library.
#pragma once

#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vd::test {

enum class Beside { Module, Nothing, NotALibrary };

// Copies the built program `child` into dir and puts `module` (a built module)
// beside it as `beside` says; the copy's path.
inline std::string placeBesideModule(const TempDir& dir, const std::string& child, const std::string& module,
                                     Beside beside) {
    namespace fs = std::filesystem;
    const fs::path program = fs::path(dir.path()) / fs::path(child).filename();
    fs::copy_file(child, program);
    const fs::path placed = fs::path(dir.path()) / fs::path(module).filename();
    if (beside == Beside::Module && !fs::exists(placed)) fs::copy_file(module, placed);
    if (beside == Beside::NotALibrary) writeAll(placed.string(), "not a shared library");
    return program.string();
}

// Copies the built modules (every library beside the built program `built`)
// into `folder`, as the player ships with them.
inline void copyModulesBeside(const std::string& built, const std::string& folder) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::path(built).parent_path()))
        if (entry.path().extension() == ".so")
            fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
}

// Runs a program in dir to its end, for at most `bound`: what it said, or "the
// child failed: " and what it said when it did not end with status 0.
inline std::string runToEnd(const std::vector<std::string>& argv, const TempDir& dir,
                            const std::vector<std::string>& env = {},
                            std::chrono::milliseconds bound = std::chrono::minutes(3)) {
    ChildProgram child(argv, dir.path(), env, dir.file("child.log"));
    if (child.id() <= 0 || !child.waitEnd(bound) || !child.endedWithStatusZero())
        return "the child failed (" + child.howItEnded() + "): " + child.said();
    return child.said();
}

}  // namespace vd::test
