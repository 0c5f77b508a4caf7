/*
 * Turns the OpenSSL shared libraries into a table of function pointers that the TLS session calls
 * through. The first call to Open runs Load, which opens the libraries, looks up the symbols and
 * yields either a complete table or a reason in words. Open keeps whichever came out in function
 * statics under a mutex, so threads that arrive together share one attempt and its outcome.
 */
#include "online/TlsLibrary.h"

#include "engine/core/SharedLibrary.h"
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace {

using eng::ResolveSymbol;

// The major version is part of the name because the pointer types come from the OpenSSL headers at
// compile time; a library with another ABI must not be called through them.
constexpr const char* kSsl = "libssl.so.3";
constexpr const char* kCrypto = "libcrypto.so.3";

std::unique_ptr<TlsLibrary> Load(std::string& failure) {
    // Never closed: OpenSSL keeps process-wide state until exit.
    void* crypto = dlopen(kCrypto, RTLD_NOW | RTLD_LOCAL);
    // libssl is tried only once libcrypto has opened, so the dlerror text below belongs to
    // whichever load failed. RTLD_NOW makes an unresolved symbol fail here and not in the middle
    // of a connection.
    void* ssl = crypto ? dlopen(kSsl, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!ssl) {
        failure = std::string("cannot load OpenSSL: ") + dlerror();
        return nullptr;
    }
    auto lib = std::make_unique<TlsLibrary>();
    TlsLibrary& t = *lib;
    const bool ok =
        ResolveSymbol(ssl, "TLS_client_method", t.tlsClientMethod) &&
        ResolveSymbol(ssl, "SSL_CTX_new", t.ctxNew) && ResolveSymbol(ssl, "SSL_CTX_free", t.ctxFree) &&
        ResolveSymbol(ssl, "SSL_CTX_ctrl", t.ctxCtrl) &&
        ResolveSymbol(ssl, "SSL_CTX_set_options", t.ctxSetOptions) &&
        ResolveSymbol(ssl, "SSL_CTX_set_verify", t.ctxSetVerify) &&
        ResolveSymbol(ssl, "SSL_CTX_set_default_verify_paths", t.ctxSetDefaultVerifyPaths) &&
        ResolveSymbol(ssl, "SSL_CTX_load_verify_locations", t.ctxLoadVerifyLocations) &&
        ResolveSymbol(ssl, "SSL_new", t.sslNew) && ResolveSymbol(ssl, "SSL_free", t.sslFree) &&
        ResolveSymbol(ssl, "SSL_ctrl", t.sslCtrl) && ResolveSymbol(ssl, "SSL_set_bio", t.setBio) &&
        ResolveSymbol(ssl, "SSL_get0_param", t.get0Param) &&
        ResolveSymbol(ssl, "SSL_set1_host", t.set1Host) &&
        ResolveSymbol(ssl, "SSL_set_connect_state", t.setConnectState) &&
        ResolveSymbol(ssl, "SSL_do_handshake", t.doHandshake) &&
        ResolveSymbol(ssl, "SSL_get_error", t.getError) &&
        ResolveSymbol(ssl, "SSL_get_verify_result", t.getVerifyResult) &&
        ResolveSymbol(ssl, "SSL_write", t.write) && ResolveSymbol(ssl, "SSL_read", t.read) &&
        ResolveSymbol(ssl, "SSL_shutdown", t.shutdown) &&
        ResolveSymbol(crypto, "BIO_get_data", t.bioGetData) &&
        ResolveSymbol(crypto, "BIO_set_data", t.bioSetData) &&
        ResolveSymbol(crypto, "BIO_set_init", t.bioSetInit) &&
        ResolveSymbol(crypto, "BIO_set_flags", t.bioSetFlags) &&
        ResolveSymbol(crypto, "BIO_clear_flags", t.bioClearFlags) &&
        ResolveSymbol(crypto, "BIO_get_new_index", t.bioGetNewIndex) &&
        ResolveSymbol(crypto, "BIO_meth_new", t.bioMethNew) &&
        ResolveSymbol(crypto, "BIO_meth_set_write", t.bioMethSetWrite) &&
        ResolveSymbol(crypto, "BIO_meth_set_read", t.bioMethSetRead) &&
        ResolveSymbol(crypto, "BIO_meth_set_ctrl", t.bioMethSetCtrl) &&
        ResolveSymbol(crypto, "BIO_new", t.bioNew) && ResolveSymbol(crypto, "BIO_free", t.bioFree) &&
        ResolveSymbol(crypto, "ERR_clear_error", t.errClearError) &&
        ResolveSymbol(crypto, "ERR_get_error", t.errGetError) &&
        ResolveSymbol(crypto, "ERR_error_string_n", t.errErrorStringN) &&
        ResolveSymbol(crypto, "X509_VERIFY_PARAM_set1_ip_asc", t.paramSet1IpAsc) &&
        ResolveSymbol(crypto, "X509_VERIFY_PARAM_set_hostflags", t.paramSetHostflags) &&
        ResolveSymbol(crypto, "X509_verify_cert_error_string", t.verifyCertErrorString);
    // The chain above stops at the first missing symbol and leaves the later pointers unset. The
    // half-filled table dies with lib here, so no caller gets it.
    if (!ok) {
        failure = "OpenSSL lacks a function the TLS connection needs";
        return nullptr;
    }
    return lib;
}

} // namespace

const TlsLibrary* TlsLibrary::Open(std::string& failure) {
    // Opened on the socket worker; never freed, like the libraries.
    static auto* mutex = new std::mutex;
    static TlsLibrary* opened = nullptr;
    static std::string* why = nullptr;
    std::lock_guard lock(*mutex);
    // Both pointers null means no attempt yet; afterwards one of them is set. A failure is final
    // for the process: installing OpenSSL later helps only after a restart.
    if (!opened && !why) {
        std::string reason;
        opened = Load(reason).release();
        if (!opened) why = new std::string(reason);
    }
    // On success the caller's string keeps its old content, so the returned pointer tells the
    // outcome.
    if (why) failure = *why;
    return opened;
}
