/*
 * Checks the MD5 digest against fixed vectors, against itself when data comes in pieces, and
 * against Python's hashlib for random data. The hashlib test writes each buffer to a temporary
 * file, asks a python3 process for the digest, then compares it with the digest of the buffer in
 * memory and with the one the app service computes from the file. Our digests are in upper-case
 * hex and Python's in lower case, so ours are lowered before that comparison. The hashlib test
 * needs python3 on the path.
 */
#include "save/CGetMD5.h"

#include "app/GameAppBase.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace {

std::string Md5Hex(const std::string& data) {
    return CGetMD5::HexOf(data);
}

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for a negative char.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The digest Python's hashlib gives for the file.
std::string PythonMd5(const std::string& path) {
    // The path is handed over as an argument inside single quotes, so spaces in it survive the
    // shell. It must contain no single quote of its own.
    std::string cmd =
        "python3 -c \"import hashlib,sys;print(hashlib.md5(open(sys.argv[1],'rb').read()).hexdigest())\" '" +
        path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    // 64 bytes leave room for the 32 digits, the line end and the closing zero.
    char buf[64] = {};
    // With no output the result is an empty string, which the caller's length check reports as
    // Python not answering.
    std::string out = fgets(buf, sizeof buf, p) ? buf : "";
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

} // namespace

TEST(CGetMD5, Rfc1321TestSuiteInUpperCaseHex) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [input, digest] : cases) EXPECT_EQ(Md5Hex(input), digest) << '"' << input << '"';
}

TEST(CGetMD5, GetBinRestartsAndPiecesMatchOneUpdate) {
    std::string data(200, '\0');
    // Because 7 is odd, the 200 byte values are all different, so a byte skipped, repeated or
    // swapped changes the digest.
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + 3);
    auto bytes = [&](size_t at) { return reinterpret_cast<const unsigned char*>(data.data() + at); };

    CGetMD5 md5;
    unsigned char first[16], second[16], fresh[16];
    md5.Update(bytes(0), 10);
    // Taking the digest also resets the object. The next Update therefore starts a new message,
    // and the second digest must equal that of an object fed just bytes 10 to 59.
    md5.GetBin(first);
    md5.Update(bytes(10), 50);
    md5.GetBin(second);
    CGetMD5 only;
    only.Update(bytes(10), 50);
    only.GetBin(fresh);
    EXPECT_EQ(0, std::memcmp(second, fresh, 16)) << "the second digest covers only the new bytes";

    const std::string whole = Md5Hex(data);
    // Splits that end exactly on the 64-byte block boundary, just before and just after it.
    for (size_t split : {1u, 55u, 56u, 63u, 64u, 65u, 128u, 199u}) {
        CGetMD5 pieces;
        pieces.Update(bytes(0), long(split));
        pieces.Update(bytes(split), long(data.size() - split));
        // 32 hex digits and the closing zero.
        char out[33];
        pieces.GetStr(out);
        EXPECT_EQ(whole, out) << "split at " << split;
    }
}

TEST(CGetMD5, AgreesWithPythonHashlibOnRandomFiles) {
    // The process id in the name keeps parallel runs out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("mg_md5_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 rng(1321);
    GameAppBase services;
    // The sizes surround the padding limit: 55 bytes plus the 0x80 byte and the 8-byte length fill
    // one 64-byte block exactly, while 56 bytes need a second block.
    for (size_t size : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 1000u, 4096u, 100003u}) {
        std::string data(size, '\0');
        for (char& c : data) c = char(rng());
        std::string path = (dir / ("data" + std::to_string(size))).string();
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before Python opens it.
        std::ofstream(path, std::ios::binary) << data;

        std::string expected = PythonMd5(path);
        ASSERT_EQ(expected.size(), 32u) << "python3 did not answer";
        EXPECT_EQ(Lower(Md5Hex(data)), expected) << size << " bytes";
        std::string ofFile;
        services.GetMD5String(path.c_str(), ofFile);
        EXPECT_EQ(Lower(ofFile), expected) << "file of " << size << " bytes";
    }
    std::string untouched = "keep";
    // A file that can't be read leaves the caller's string as it was, rather than clearing it.
    services.GetMD5String((dir / "missing").c_str(), untouched);
    EXPECT_EQ(untouched, "keep");
    std::filesystem::remove_all(dir);
}
