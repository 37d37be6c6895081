// The URLs replies carry: every file lives on the web port.
#pragma once

#include "devserver/store/rows.h"

#include <string>

namespace vd::devserver {

// Player and launcher packages, as the update page names them.
inline constexpr const char* kPlayerPackage = "岚川VEdodor.zip";
inline constexpr const char* kLauncherPackage = "岚川VEdodor2.zip";

class WebAddresses {
public:
    WebAddresses(std::string host, int port);

    const std::string& base() const { return base_; }
    // A song's file: "/songs/<id><extension>"; the stream token is appended to it.
    std::string song(const SongRow& song) const;
    std::string picture(const std::string& fileName) const;
    std::string package(const std::string& fileName) const;

private:
    std::string base_;  // "http://host:port"
};

}  // namespace vd::devserver
