// Asks the system keyring as the player does, and says in one line whether
// libsecret was mapped before, whether the keyring answered as reachable, found
// a password, kept one, and whether libsecret was mapped after:
// "<before> <reachable> <found> <saved> <after>".
#include "platform/secret/secret_store.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool libsecretMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libsecret") != std::string::npos) return true;
    return false;
}

}  // namespace

int main() {
    const bool before = libsecretMapped();
    vd::secret::Store& keyring = vd::secret::store();
    const bool reachable = keyring.reachable();
    const bool found = keyring.password("user").has_value();
    const bool saved = keyring.save("user", "secret");
    keyring.forget("user");
    std::printf("%d %d %d %d %d\n", before, reachable, found, saved, libsecretMapped());
    return 0;
}
