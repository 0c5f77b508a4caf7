// The page has no TLS session of its own (TlsSession.web.cpp): no OpenSSL to open.
