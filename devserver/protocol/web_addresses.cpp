#include "devserver/protocol/web_addresses.h"

namespace vd::devserver {

WebAddresses::WebAddresses(std::string host, int port)
    : base_("http://" + std::move(host) + ":" + std::to_string(port)) {}

std::string WebAddresses::song(const SongRow& song) const {
    return base_ + "/songs/" + std::to_string(song.id) + song.extension;
}

std::string WebAddresses::picture(const std::string& fileName) const { return base_ + "/pictures/" + fileName; }

std::string WebAddresses::package(const std::string& fileName) const { return base_ + "/packages/" + fileName; }

}  // namespace vd::devserver
