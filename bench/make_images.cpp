// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the whole-command benchmark's images (bench_images.h), or one LZW TIFF of any size.
//   make_images FOLDER
//   make_images --tiff WIDTH HEIGHT FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_images.h"

// Five arguments starting with --tiff write one TIFF; exactly two write the fixed set into FOLDER;
// any other count is a usage error, status 2.
int main(int argc, char** argv) {
    using namespace tintwell::bench;
    if (argc == 5 && std::string(argv[1]) == "--tiff") {
        // std::atoi gives 0 for text that is no number, so such a size fails the positive check
        // and exits with status 1, like a failed write.
        const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
        if (width <= 0 || height <= 0 || !WriteTiff(argv[4], width, height)) {
            std::fprintf(stderr, "make_images: cannot write a %s x %s TIFF to %s\n", argv[2], argv[3],
                         argv[4]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images FOLDER | make_images --tiff WIDTH HEIGHT FILE\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The && chain stops at the first image that cannot be written, so the later ones are not
    // tried.
    const bool ok =
        WriteJpeg(folder + "/photo24.jpg", 6000, 4000) && WriteJpeg(folder + "/photo100.jpg", 12250, 8163) &&
        WriteTiff(folder + "/photo24.tif", 6000, 4000) && WriteBmp(folder + "/photo24.bmp", 6000, 4000);
    if (!ok) {
        std::fprintf(stderr, "make_images: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
