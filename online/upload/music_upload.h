// Uploading the picked music files into the own album chosen: each file is
// probed by the audio engine, sent by the file sender and marked in its row;
// afterwards the uploaded songs are asked for again. One upload runs at a time.
#pragma once

#include "online/upload/file_sender.h"
#include "online/upload/upload_names.h"

#include <atomic>
#include <string>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class Account;
class ServerSession;
class UploadQueue;

class MusicUpload {
public:
    MusicUpload(PlayerCore& player, ServerSession& session, Account& account, UploadQueue& queue);

    // The two buttons of the upload page. UI thread, before the main window loads.
    void bind();
    void pickUploadFiles();
    // Starts uploadSelectedFiles on a one-shot thread unless an upload runs.
    void startUpload();
    // Thread body.
    void uploadSelectedFiles();

    bool uploading() const { return uploading_.load(); }

private:
    // The length text of the file; one that ends in "-1" did not open.
    std::string probeLength(const std::string& path);

    PlayerCore& player_;
    Account& account_;
    UploadQueue& queue_;
    FileSender sender_;
    ServerFileNames names_;  // the upload thread's alone
    std::atomic<bool> uploading_{false};
};

}  // namespace vd::online
