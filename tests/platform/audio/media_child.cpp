// Opens the file it is given through the audio decoder and says, in one line,
// whether FFmpeg was mapped before the open, whether the open gave a decoder,
// and whether FFmpeg was mapped after: "<before> <opened> <after>".
#include "platform/audio/decoder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool ffmpegMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libavcodec") != std::string::npos) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const bool before = ffmpegMapped();
    auto decoder = vd::audio::Decoder::open(vd::audio::ByteSource::file(argv[1], 0), argv[1], 44100);
    const bool opened = decoder && decoder->lengthFrames() > 0;
    std::printf("%d %d %d\n", before, opened, ffmpegMapped());
    return 0;
}
