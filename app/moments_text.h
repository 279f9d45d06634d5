#pragma once
// The sums that fix a fit, as text: the JSON lines --emit-moments prints, and
// what --moments reads back, those lines or the CSV rows of the SQL query
// that --print-sql gives (regr_count, regr_avgx, regr_avgy, regr_sxx,
// regr_sxy, regr_syy, the group's value first when grouped). No Qt.
#include "kernel/moments_2.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The moments of one group of rows; has_group is false for the moments of
// every row, a text without groups.
struct Group_moments {
    std::string group;
    VELK::Moments_2 moments;
    bool has_group = false;
};

// The longest line read_moments takes, in bytes (without its line end).
constexpr std::size_t moments_max_line = 65536;

// One JSON object and its line end: {"n":..,"weight":..,"mean":[x,y],"sxx":..,
// "sxy":..,"syy":..,"x_range":[min,max],"y_range":[min,max]}, then where
// they are not 0 the parts of the mean and the sums below their last digits
// ("mean_low":[x,y], "sums_low":[xx,xy,yy]) and the sums' scales
// ("scale":[ex,ey]: the sums are sxx·4^ex, sxy·2^(ex+ey), syy·4^ey), and
// "group" when m has one. Numbers in shortest round-trip form, so that
// read_moments gives back the same moments to the bit; a range of no points
// is null, and so is a value that is not a finite number (which
// read_moments refuses).
std::string moments_json(const Group_moments& m);

// Reads moments from text, in one of two forms, chosen by its first line
// that is not blank:
// - JSON objects, one a line, as moments_json writes them, the keys in any
//   order; "weight" (n when absent), the ranges (no range), "mean_low",
//   "sums_low", "scale" (0) and "group" may be left out; with n 0 the other
//   values do not count;
// - CSV rows count,avgx,avgy,sxx,sxy,syy (population sums, not divided by the
//   count), or group,count,avgx,avgy,sxx,sxy,syy: comma- or tab-separated,
//   the group in double quotes or not (a group with commas in it is read up
//   to the last six fields), empty fields or NULL where SQL prints no value
//   (allowed only with a count of 0), a first line of the query's column
//   names skipped.
// Lines of the same group (all lines without a group are one) are merged
// into one entry, in the order groups first appear; groups has one entry per
// group, or one without a group; sums that leave the doubles when merged
// are refused. Blank lines are skipped, a CR before a line
// end is part of it. On a fault, false with error "LINE:COLUMN: message"
// (1-based, the column in bytes) and groups unchanged.
bool read_moments(std::string_view text, std::vector<Group_moments>& groups, std::string& error);
