/*
 * Serves one file over cpp-httplib. sendFile checks the path and derives the validators from the
 * file's size and change time. It then lets byteRangeOf choose between the whole file, one range
 * or a 416. Last, it hands the library a content provider that reads the file piece by piece as
 * the body is written. The open stream is shared with that provider, so it stays alive after
 * sendFile returns, until the library drops the provider. contentTypeOf maps a lowercased
 * extension to a MIME type.
 */
#include "devserver/web/file_response.h"

#include "devserver/web/byte_range.h"
#include "devserver/web/file_validators.h"

#include <httplib.h>

#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace vd::devserver {

void sendFile(const httplib::Request& request, httplib::Response& response, const std::filesystem::path& file,
              const std::string& contentType) {
    std::error_code failed;
    // Any failure here, such as a missing path or a directory, answers 404 with no body.
    if (!std::filesystem::is_regular_file(file, failed)) {
        response.status = 404;
        return;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed) {
        response.status = 404;
        return;
    }
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(file, failed);
    if (failed) {
        response.status = 404;
        return;
    }
    // The file is opened before any header is set, so a file that cannot be read leaves a bare 404
    // rather than headers for a body that never comes.
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    if (!*in) {
        response.status = 404;
        return;
    }
    const FileValidators validators = validatorsOf(size, changed);
    response.set_header("ETag", validators.etag);
    response.set_header("Last-Modified", validators.lastModified);
    response.set_header("Accept-Ranges", "bytes");
    // The validators are passed so If-Range can be compared with them; the kind returned picks the
    // 416, 206 or 200 path below.
    const ByteRange range = byteRangeOf(request.get_header_value("Range"), request.get_header_value("If-Range"),
                                        validators.etag, validators.lastModified, size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    if (range.kind == ByteRange::Kind::Part) {
        response.status = 206;
        // For first 100 and length 50 of a 1000-byte file this writes "bytes 100-149/1000".
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                 std::to_string(range.first + range.length - 1) + "/" +
                                                 std::to_string(size));
    }
    // The library asks for offsets within what is sent: the range, or the whole file.
    const std::uint64_t base = range.kind == ByteRange::Kind::Part ? range.first : 0;
    const std::uint64_t length = range.kind == ByteRange::Kind::Part ? range.length : size;
    response.set_content_provider(static_cast<std::size_t>(length), contentType,
                                  [in, base](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      // Each call sends at most 64 KiB; the library calls again
                                      // with a larger offset for the rest.
                                      std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
                                      // Clears an end-of-file or failure flag left by the previous
                                      // read, which would otherwise make this seek and read fail.
                                      in->clear();
                                      in->seekg(static_cast<std::streamoff>(base + offset));
                                      in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                      const std::streamsize got = in->gcount();
                                      // When nothing is read, as when the file has shrunk since
                                      // its size was taken, returning false makes the library stop
                                      // the body.
                                      if (got <= 0) return false;
                                      return sink.write(buffer.data(), static_cast<std::size_t>(got));
                                  });
}

std::string contentTypeOf(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> kTypes{
        {".mp3", "audio/mpeg"}, {".mp2", "audio/mpeg"},     {".mp1", "audio/mpeg"},  {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},  {".m4a", "audio/mp4"},      {".mp4", "audio/mp4"},   {".wma", "audio/x-ms-wma"},
        {".ac3", "audio/ac3"},  {".acc", "audio/aac"},      {".aiff", "audio/aiff"}, {".flv", "video/x-flv"},
        {".png", "image/png"},  {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".bmp", "image/bmp"},  {".zip", "application/zip"}};
    std::string ext = file.extension().string();
    // Lowercases ASCII letters only, so ".MP3" finds ".mp3".
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto it = kTypes.find(ext);
    // A missing or unknown extension gets application/octet-stream.
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

}  // namespace vd::devserver
