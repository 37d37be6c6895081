// Files on the web port, read in pieces as they are sent, with byte ranges
// (the download manager resumes with them).
#pragma once

#include <filesystem>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vd::devserver {

// Answers with the file (404 when it is not a regular file).
void sendFile(httplib::Response& response, const std::filesystem::path& file, const std::string& contentType);

// The content type the web port gives a file, by its extension.
std::string contentTypeOf(const std::filesystem::path& file);

}  // namespace vd::devserver
