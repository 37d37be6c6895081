// Processes of this machine: the list with each one's executable, ending one,
// starting a program, and where this program runs from.
#pragma once

#include <string>
#include <vector>

namespace vd::process {

struct ProcessInfo {
    int id = 0;
    std::string executable;  // full path, from /proc/<id>/exe; empty when it cannot be read
};

// The running processes, in ascending id order.
std::vector<ProcessInfo> list();
// The full path of a running process's executable; empty when there is none or it cannot be read.
std::string executableOf(int id);
bool exists(int id);
// Whether process `id` (any stored number; out of range is no process) runs the
// executable at `executable`: a stored id may since name another program.
bool runs(long long id, const std::string& executable);
// Ends a process at once (SIGKILL); false when it could not be signalled.
bool kill(int id);

int ownId();
// The full path of this program and the folder it lies in (no trailing "/").
std::string ownExecutable();
std::string ownFolder();

// Starts a program with arguments, detached from this process (no shell); returns
// its id, or 0 when it could not be started. `folder` is its working folder
// (empty: ours).
int startDetached(const std::string& program, const std::vector<std::string>& arguments = {},
                  const std::string& folder = {});

// The names of the files in `folder` that match a pattern with "*" and "?",
// case-insensitively like the old file search. Folders are not listed.
std::vector<std::string> findFiles(const std::string& folder, const std::string& pattern);

}  // namespace vd::process
