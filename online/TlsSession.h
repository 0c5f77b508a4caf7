#pragma once
// TLS over a connected non-blocking socket, as the client of the game's connection. The peer must show a
// certificate that chains to the system's store (or the extra trust file tests give) and names the host
// asked for; there is no way to turn the check off. Every call returns at once: a step that needs the
// network again reports that it would block and is repeated on the worker's next tick.
#include <cstddef>
#include <cstdint>
#include <string>

struct ssl_ctx_st;
struct ssl_st;

class CTlsSession {
public:
    enum class Handshake { Pending, Ready, Failed };
    enum class Io { Done, WouldBlock, Closed, Broken };

    // The session for fd, which is connected (or connecting); the socket stays the caller's.
    CTlsSession(int fd, const std::string& host, const std::string& extraTrustFile);
    ~CTlsSession();
    CTlsSession(const CTlsSession&) = delete;
    CTlsSession& operator=(const CTlsSession&) = delete;

    // Moves the handshake on; Failed for good once the peer or its certificate is refused (Failure says why).
    Handshake Step();
    bool Ready() const { return state_ == Handshake::Ready; }
    const std::string& Failure() const { return failure_; }

    // After Ready. Done with count > 0, WouldBlock, Closed (the peer's close) or Broken.
    Io Write(const uint8_t* data, size_t length, size_t& count);
    Io Read(uint8_t* data, size_t length, size_t& count);
    // Sends our close, best effort, before the caller closes the socket.
    void Shutdown();

private:
    void Open(int fd, const std::string& extraTrustFile);
    Io Result(int returned, size_t& count);
    void Fail(const std::string& what);

    ssl_ctx_st* context_ = nullptr;
    ssl_st* ssl_ = nullptr;
    std::string host_;
    Handshake state_ = Handshake::Pending;
    std::string failure_;
};
