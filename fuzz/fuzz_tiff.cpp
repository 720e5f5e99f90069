// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_loader.h"

TINTWELL_FUZZ_TARGET("tif")
