#pragma once
// One byte range of a file a GET asks for ("Range: bytes=N-", "bytes=N-M", "bytes=-K"). Only a single
// range is served: a list of several, or a header we cannot read, is answered with the whole file, which
// HTTP allows a server to do with any Range it does not want to honour.
#include <cstdint>
#include <string>

struct ByteRange {
    enum class Kind {
        Whole,         // no usable range: send the whole file
        Part,          // first..last (inclusive) of the file
        Unsatisfiable, // well-formed but outside the file: 416
    };
    Kind kind = Kind::Whole;
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t Length() const { return last - first + 1; }

    // The range a Range header's value asks of a file of size bytes.
    static ByteRange Parse(const std::string& header, uint64_t size);
};
