// The server program streams the files it serves: 100 clients that ask for a 6 MB file and read
// nothing keep it small, and it is back to its idle size when they have gone.
#include "test_server_harness.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testserver::ServerProcess;

size_t ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

void WriteFile(const std::string& path, size_t size, char fill) {
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

TEST(HttpMemory, ClientsThatReadNothingCostNoMemoryOfTheFileSize) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    const std::string dir = testserver::MakeTempDir();
    mkdir((dir + "/web").c_str(), 0755);
    WriteFile(dir + "/web/index.html", 100, 'h');
    WriteFile(dir + "/web/font.bin", 6u << 20, 'f');
    WriteFile(dir + "/web/font.bin.gz", 3u << 20, 'z');
    ServerProcess server({"--db", dir + "/game.db", "--http-listen", "127.0.0.1:0", "--content-dir", dir,
                          "--web-dir", dir + "/web", "--idle-timeout", "60", "--quiet"});
    ASSERT_GT(server.httpPort(), 0) << server.output();
    const auto measure = [&] { return ResidentBytes(server.pid()); };
    const size_t idle = measure();
    ASSERT_GT(idle, 0u);
    // The plain copy and the compressed one, each to half of the clients; each client reads nothing
    // but the first bytes, which say its request was answered.
    std::vector<int> clients;
    for (int i = 0; i < 100; ++i) {
        const int fd = Connect(server.httpPort());
        ASSERT_GE(fd, 0) << i;
        const std::string request = std::string("GET /font.bin HTTP/1.1\r\nHost: x\r\n") +
                                    (i % 2 ? "Accept-Encoding: gzip\r\n" : "") + "\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        clients.push_back(fd);
    }
    for (int fd : clients) {
        char start[12];
        ASSERT_EQ(recv(fd, start, sizeof start, MSG_WAITALL), 12);
        EXPECT_EQ(std::string(start, 12), "HTTP/1.1 200");
    }
    const size_t busy = measure();
    EXPECT_LT(busy, size_t(64) << 20) << "idle " << (idle >> 20) << " MiB";
    for (int fd : clients) close(fd);
    // Back to idle within a little, once the connections are gone.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t after = measure();
    while (after > idle + (size_t(4) << 20) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        after = measure();
    }
    EXPECT_LT(after, idle + (size_t(4) << 20)) << "idle " << (idle >> 20) << " MiB, busy " << (busy >> 20)
                                               << " MiB, after " << (after >> 20) << " MiB";
    std::filesystem::remove_all(dir);
}

} // namespace
