// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The streaming road against the bitmap road, on one file: every plane's histogram, the warnings,
// or the error; and the warnings against those the window's own calls leave for its box.

#include <string>
#include <vector>

#include "stream/plane_counter.h"

namespace tintwell::test {

struct TRoadComparison {
    bool Streamed = false;  // the streaming road read the file (else it left it to the bitmap road)
    std::string Difference; // empty when both roads gave the same counts and warnings, or the same error
    std::vector<std::string> Warnings; // the warnings' sentences the roads agree on
};

TRoadComparison CompareRoads(const std::string& file, const TCountingOptions& options);

} // namespace tintwell::test
