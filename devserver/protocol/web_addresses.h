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
    // signAlternatives false: alternative URLs go out without a token, so the
    // web port refuses them (to try the clients' fallback to the main URL).
    WebAddresses(std::string host, int port, bool signAlternatives = true);

    const std::string& base() const { return base_; }
    // A song's file: "/songs/<id><extension>"; the stream token is appended to it.
    std::string song(const SongRow& song) const;
    // The same file with a token made now: served like the main URL with a
    // client's token, until the token is stale.
    std::string alternativeSong(const SongRow& song) const;
    std::string picture(const std::string& fileName) const;
    std::string package(const std::string& fileName) const;

private:
    std::string base_;  // "http://host:port"
    bool signAlternatives_ = true;
};

}  // namespace vd::devserver
