#include "devserver/protocol/web_addresses.h"

#include "common/byte_cipher.h"

namespace vd::devserver {

WebAddresses::WebAddresses(std::string host, int port, bool signAlternatives)
    : base_("http://" + std::move(host) + ":" + std::to_string(port)), signAlternatives_(signAlternatives) {}

std::string WebAddresses::song(const SongRow& song) const {
    return base_ + "/songs/" + std::to_string(song.id) + song.extension;
}

std::string WebAddresses::alternativeSong(const SongRow& song) const {
    // With signing on, this appends a freshly made stream token to the song URL; otherwise it
    // returns the plain URL. The this-> is needed because the parameter named song hides the
    // member function.
    return signAlternatives_ ? this->song(song) + makeStreamToken() : this->song(song);
}

std::string WebAddresses::picture(const std::string& fileName) const { return base_ + "/pictures/" + fileName; }

std::string WebAddresses::package(const std::string& fileName) const { return base_ + "/packages/" + fileName; }

}  // namespace vd::devserver
