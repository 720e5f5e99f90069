// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintwell::test {

// A small file made in memory for tests and as a fuzzing seed. Name carries the extension that
// selects the loader ("gray8_lzw.tif").
struct TFixtureFile {
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};

// Representative valid files of each loader (each list written by its loader's fixture builder).
std::vector<TFixtureFile> TiffFixtures();
std::vector<TFixtureFile> MetafileFixtures();
std::vector<TFixtureFile> JpegFixtures();
std::vector<TFixtureFile> BmpFixtures();
std::vector<TFixtureFile> IconFixtures();

// Files that still decode, though their decoder has to make up part of the picture, each spoiled
// in one known way (fixture builders' files, no Qt): "cut.jpg" (a JPEG cut inside its scan),
// "corrupt.jpg" (a marker where its scan's data should go on), "cut_progressive.jpg" (a progressive
// JPEG cut between two scans) and "bad_strip.tif" (a TIFF whose middle strip lies past the end
// of the file). "whole.jpg" and "whole.tif" are the files they were made from.
std::vector<TFixtureFile> DamagedFixtures();

// Writes bytes to path, replacing the file; raises std::runtime_error on failure.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace tintwell::test
