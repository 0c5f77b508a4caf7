#pragma once
// MD5 message digest (RFC 1321). The settings store names its keys with it and the app-info download
// compares files by it.
#include <cstdint>
#include <string>

struct MD5Context {
    uint32_t state[4];
    uint32_t count[2]; // bit count, low word first
    unsigned char buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const unsigned char* input, unsigned int length);
// Pads, writes the 16 digest bytes and zeroes the context.
void MD5Final(unsigned char digest[16], MD5Context* context);

class CGetMD5 {
public:
    CGetMD5() { Init(); }
    virtual ~CGetMD5() = default;

    void Init() { MD5Init(&context_); }
    void Update(const unsigned char* data, long length);
    // The 16 raw bytes; the object is ready for a new digest afterwards.
    void GetBin(unsigned char* out);
    // 32 upper-case hex digits and a terminating zero (out holds 33 bytes). Leaves the context zeroed.
    void GetStr(char* out);

    // Convenience for callers that hold std::string data.
    static std::string HexOf(const std::string& data);

private:
    MD5Context context_;
};
