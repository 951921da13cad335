/* SPDX-License-Identifier: BSD-3-Clause */
// One image file through the leaf extraction: read the mask, extract its leaves with
// room for all of them, and keep the measures and the encoded overview image.
#pragma once

#include "leafhost/leafhost.h"

#include <string>

namespace leafkit {

using leafhost::ImageOutcome;
using leafhost::LeafRecord;

// Never throws: a failure is described in outcome.error as "<file>: <reason>".
ImageOutcome analyseImage(const std::string& input);

}  // namespace leafkit
