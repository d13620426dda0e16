// Benchmark support: one Markdown table of figures, ours beside a reference
// peer's, "-" where a figure is missing (NaN).
//
//   PrintComparison("qvn_host", "x0vncserver", {{"latency median (ms)", 9.4, 8.4, 1}});
#pragma once

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qvn::bench {

// One line of the table: a name, our figure and the peer's, both printed with the same number of
// decimals.
struct ComparisonRow {
    const char* name;
    double ours;
    double theirs;
    int decimals;
};

// A NaN figure prints as "-"; otherwise 9.4 with 1 decimal gives "9.4", cut to 31 characters at
// most.
inline std::string FigureCell(double value, int decimals) {
    if (std::isnan(value)) {
        return "-";
    }
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline void PrintComparison(const std::string& ours, const std::string& theirs,
                            const std::vector<ComparisonRow>& rows) {
    // Every column is at least 3 wide so that its "---" separator fits; the name column widens to
    // the longest row name.
    int name_width = 3;
    for (const ComparisonRow& row : rows) {
        name_width = std::max(name_width, static_cast<int>(std::string(row.name).size()));
    }
    const int ours_width = std::max(3, static_cast<int>(ours.size()));
    const int theirs_width = std::max(3, static_cast<int>(theirs.size()));
    printf("| %-*s | %-*s | %-*s |\n", name_width, "", ours_width, ours.c_str(), theirs_width,
           theirs.c_str());
    printf("| %-*s | %-*s | %-*s |\n", name_width, "---", ours_width, "---", theirs_width, "---");
    for (const ComparisonRow& row : rows) {
        // Names are left-aligned and figures right-aligned, each padded to its column's width.
        printf("| %-*s | %*s | %*s |\n", name_width, row.name, ours_width,
               FigureCell(row.ours, row.decimals).c_str(), theirs_width,
               FigureCell(row.theirs, row.decimals).c_str());
    }
}

}  // namespace qvn::bench
