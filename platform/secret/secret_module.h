// The keyring's libsecret side, built as a module of its own
// (libvedodor_secret.so beside the program) and loaded when the keyring is first
// asked, so that the program starts without libsecret and GLib's GIO mapped.
// Both sides include this file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vd::secret {

inline constexpr const char* kSecretModuleFile = "libvedodor_secret.so";
inline constexpr const char* kSecretModuleEntry = "vedodor_secret_module";
// Raised with every change to SecretModule, so that a module left by another
// build is refused instead of called with the wrong layout.
inline constexpr int kSecretModuleVersion = 1;

// The Secret Service's answers, each as Store's call of that name; `label` names
// the saved item in the keyring's own windows.
struct SecretModule {
    int version;
    std::size_t size;  // sizeof(SecretModule) as the module was built
    bool (*reachable)();
    std::optional<std::string> (*password)(const std::string& account);
    bool (*save)(const std::string& account, const std::string& label, const std::string& password);
    void (*forget)(const std::string& account);
};

// The program's side: the module beside this program, loaded at the first call
// and kept for the life of the process. Null when it is missing, cannot be loaded
// or comes from another build; every later call then gives null at once.
const SecretModule* secretModule();

}  // namespace vd::secret

// The one symbol the module exports.
extern "C" const vd::secret::SecretModule* vedodor_secret_module();
