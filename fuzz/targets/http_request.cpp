// The HTTP side's request-head parser: a complete head never claims more bytes than it was given.
#include "server/HttpRequest.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HttpRequest request;
    size_t consumed = 0;
    const HttpRequest::Parse result = HttpRequest::ParseHead(bytes, request, consumed);
    if (result == HttpRequest::Parse::Complete &&
        (consumed == 0 || consumed > bytes.size() || request.method.empty() || request.target.empty()))
        std::abort();
    return 0;
}
