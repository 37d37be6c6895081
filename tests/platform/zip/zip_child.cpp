// Unpacks the package it is given over a folder as an install does, and says in
// one line whether libzip was mapped before, how the unpack ended, and whether
// libzip was mapped after: "<before> <result> <after>".
#include "platform/zip/extract.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool libzipMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libzip.so") != std::string::npos) return true;
    return false;
}

const char* said(vd::zip::ExtractResult result) {
    switch (result) {
    case vd::zip::ExtractResult::Extracted: return "extracted";
    case vd::zip::ExtractResult::Unreadable: return "unreadable";
    case vd::zip::ExtractResult::Refused: return "refused";
    case vd::zip::ExtractResult::NotPlaced: return "not-placed";
    case vd::zip::ExtractResult::NotRestored: return "not-restored";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const bool before = libzipMapped();
    const vd::zip::ExtractResult result = vd::zip::extractZip(argv[1], argv[2]);
    std::printf("%d %s %d\n", before, said(result), libzipMapped());
    return 0;
}
