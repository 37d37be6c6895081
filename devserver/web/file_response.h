// Files on the web port, read in pieces as they are sent, with byte ranges
// and a strong validator (the download manager resumes only with one).
#pragma once

#include <filesystem>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vd::devserver {

// Answers with the file, or the one range the request asks for (404 when it is
// not a regular file, 416 when the range starts past its end).
void sendFile(const httplib::Request& request, httplib::Response& response, const std::filesystem::path& file,
              const std::string& contentType);

// The content type the web port gives a file, by its extension.
std::string contentTypeOf(const std::filesystem::path& file);

}  // namespace vd::devserver
