#include "devserver/web/file_response.h"

#include <httplib.h>

#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace vd::devserver {

void sendFile(httplib::Response& response, const std::filesystem::path& file, const std::string& contentType) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(file, failed)) {
        response.status = 404;
        return;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed) {
        response.status = 404;
        return;
    }
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (!*in) {
        response.status = 404;
        return;
    }
    // The library cuts the requested range out of this: it asks for offsets within the file.
    response.set_content_provider(static_cast<std::size_t>(size), contentType,
                                  [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
                                      in->clear();
                                      in->seekg(static_cast<std::streamoff>(offset));
                                      in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                      const std::streamsize got = in->gcount();
                                      if (got <= 0) return false;
                                      return sink.write(buffer.data(), static_cast<std::size_t>(got));
                                  });
}

std::string contentTypeOf(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> kTypes{
        {".mp3", "audio/mpeg"},     {".mp2", "audio/mpeg"},     {".mp1", "audio/mpeg"},    {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},      {".m4a", "audio/mp4"},      {".mp4", "audio/mp4"},     {".wma", "audio/x-ms-wma"},
        {".ac3", "audio/ac3"},      {".acc", "audio/aac"},      {".aiff", "audio/aiff"},   {".flv", "video/x-flv"},
        {".png", "image/png"},      {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},   {".gif", "image/gif"},
        {".bmp", "image/bmp"},      {".zip", "application/zip"}};
    std::string ext = file.extension().string();
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto it = kTypes.find(ext);
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

}  // namespace vd::devserver
