#!/usr/bin/env python3
"""probe.py http PORT PATH | game PORT: one request to a server on the loopback.

http: prints the status code and the body's length; game: prints "accept" once the server has sent
its first bytes (it speaks first). Exit 1 on no answer within the time-out."""
import socket
import sys


def main():
    kind, port = sys.argv[1], int(sys.argv[2])
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        if kind == "game":
            print("accept" if s.recv(64) else "closed")
            return 0
        s.sendall(f"GET {sys.argv[3]} HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n".encode())
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    head, _, body = reply.partition(b"\r\n\r\n")
    status = head.split(b" ")[1].decode() if head.startswith(b"HTTP/") else "none"
    print(status, len(body))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except OSError as error:
        print("no answer:", error)
        sys.exit(1)
