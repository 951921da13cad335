/* SPDX-License-Identifier: BSD-3-Clause */
// Charts as inline SVG text: no script, no fonts to fetch, readable at any zoom.
#pragma once

#include <string>
#include <vector>

namespace plantreport {

struct Bar {
    std::string label;  // shown on hover and, for few bars, under the axis
    double value = 0;
};

// One bar per entry, in order.
std::string svgBarChart(const std::string& title, const std::string& axisLabel, const std::vector<Bar>& bars);

// Counts of values in equal bins between their least and greatest; integerBins puts
// every whole number in a bin of its own (for counts).
std::string svgHistogram(const std::string& title, const std::string& axisLabel, const std::vector<double>& values,
                         bool integerBins = false);

// Text made safe for HTML and SVG content and attribute values.
std::string escapeHtml(const std::string& text);

}  // namespace plantreport
