// Reading a Range header against a file's size: what is served, what is refused, what is ignored.
#include "server/HttpRange.h"

#include <gtest/gtest.h>

namespace {

using Kind = ByteRange::Kind;

TEST(HttpRange, ParsesOneRangeOfAFile) {
    const struct {
        const char* header;
        uint64_t size;
        Kind kind;
        uint64_t first, last;
    } cases[] = {
        // The three forms.
        {"bytes=0-", 100, Kind::Part, 0, 99},
        {"bytes=40-", 100, Kind::Part, 40, 99},
        {"bytes=10-19", 100, Kind::Part, 10, 19},
        {"bytes=-30", 100, Kind::Part, 70, 99},
        // Edges: the last byte alone, an end past the file, a suffix longer than the file.
        {"bytes=99-99", 100, Kind::Part, 99, 99},
        {"bytes=99-", 100, Kind::Part, 99, 99},
        {"bytes=50-1000", 100, Kind::Part, 50, 99},
        {"bytes=-1000", 100, Kind::Part, 0, 99},
        {"bytes=0-99999999999999999999999", 100, Kind::Part, 0, 99},
        // Unit case and spaces around the value do not matter.
        {"  Bytes=5-6 ", 100, Kind::Part, 5, 6},
        // Outside the file: 416.
        {"bytes=100-", 100, Kind::Unsatisfiable, 0, 0},
        {"bytes=100-200", 100, Kind::Unsatisfiable, 0, 0},
        {"bytes=99999999999999999999999-", 100, Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", 100, Kind::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
        {"bytes=-5", 0, Kind::Unsatisfiable, 0, 0},
        // Several ranges, or nothing we can read: the whole file.
        {"bytes=0-9,20-29", 100, Kind::Whole, 0, 0},
        {"bytes=0-9,", 100, Kind::Whole, 0, 0},
        {"bytes=9-5", 100, Kind::Whole, 0, 0},
        {"bytes=-", 100, Kind::Whole, 0, 0},
        {"bytes=", 100, Kind::Whole, 0, 0},
        {"bytes=a-5", 100, Kind::Whole, 0, 0},
        {"bytes=1-x", 100, Kind::Whole, 0, 0},
        {"bytes=+1-5", 100, Kind::Whole, 0, 0},
        {"bytes=1 -5", 100, Kind::Whole, 0, 0},
        {"bytes=--5", 100, Kind::Whole, 0, 0},
        {"items=0-5", 100, Kind::Whole, 0, 0},
        {"bytes 0-5", 100, Kind::Whole, 0, 0},
        {"", 100, Kind::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        const ByteRange range = ByteRange::Parse(c.header, c.size);
        EXPECT_EQ(range.kind, c.kind) << '"' << c.header << "\" of " << c.size;
        if (range.kind != Kind::Part || c.kind != Kind::Part) continue;
        EXPECT_EQ(range.first, c.first) << c.header;
        EXPECT_EQ(range.last, c.last) << c.header;
        EXPECT_EQ(range.Length(), c.last - c.first + 1) << c.header;
    }
}

} // namespace
