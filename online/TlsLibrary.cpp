#include "online/TlsLibrary.h"

#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kSsl = "libssl.so.3";
constexpr const char* kCrypto = "libcrypto.so.3";

template <typename Fn> bool Resolve(void* handle, const char* symbol, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return out != nullptr;
}

std::unique_ptr<TlsLibrary> Load(std::string& failure) {
    // Never closed: OpenSSL keeps process-wide state until exit.
    void* crypto = dlopen(kCrypto, RTLD_NOW | RTLD_LOCAL);
    void* ssl = crypto ? dlopen(kSsl, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!ssl) {
        failure = std::string("cannot load OpenSSL: ") + dlerror();
        return nullptr;
    }
    auto lib = std::make_unique<TlsLibrary>();
    TlsLibrary& t = *lib;
    const bool ok =
        Resolve(ssl, "TLS_client_method", t.tlsClientMethod) && Resolve(ssl, "SSL_CTX_new", t.ctxNew) &&
        Resolve(ssl, "SSL_CTX_free", t.ctxFree) && Resolve(ssl, "SSL_CTX_ctrl", t.ctxCtrl) &&
        Resolve(ssl, "SSL_CTX_set_options", t.ctxSetOptions) &&
        Resolve(ssl, "SSL_CTX_set_verify", t.ctxSetVerify) &&
        Resolve(ssl, "SSL_CTX_set_default_verify_paths", t.ctxSetDefaultVerifyPaths) &&
        Resolve(ssl, "SSL_CTX_load_verify_locations", t.ctxLoadVerifyLocations) &&
        Resolve(ssl, "SSL_new", t.sslNew) && Resolve(ssl, "SSL_free", t.sslFree) &&
        Resolve(ssl, "SSL_ctrl", t.sslCtrl) && Resolve(ssl, "SSL_set_bio", t.setBio) &&
        Resolve(ssl, "SSL_get0_param", t.get0Param) && Resolve(ssl, "SSL_set1_host", t.set1Host) &&
        Resolve(ssl, "SSL_set_connect_state", t.setConnectState) &&
        Resolve(ssl, "SSL_do_handshake", t.doHandshake) && Resolve(ssl, "SSL_get_error", t.getError) &&
        Resolve(ssl, "SSL_get_verify_result", t.getVerifyResult) && Resolve(ssl, "SSL_write", t.write) &&
        Resolve(ssl, "SSL_read", t.read) && Resolve(ssl, "SSL_shutdown", t.shutdown) &&
        Resolve(crypto, "BIO_get_data", t.bioGetData) && Resolve(crypto, "BIO_set_data", t.bioSetData) &&
        Resolve(crypto, "BIO_set_init", t.bioSetInit) && Resolve(crypto, "BIO_set_flags", t.bioSetFlags) &&
        Resolve(crypto, "BIO_clear_flags", t.bioClearFlags) &&
        Resolve(crypto, "BIO_get_new_index", t.bioGetNewIndex) &&
        Resolve(crypto, "BIO_meth_new", t.bioMethNew) &&
        Resolve(crypto, "BIO_meth_set_write", t.bioMethSetWrite) &&
        Resolve(crypto, "BIO_meth_set_read", t.bioMethSetRead) &&
        Resolve(crypto, "BIO_meth_set_ctrl", t.bioMethSetCtrl) && Resolve(crypto, "BIO_new", t.bioNew) &&
        Resolve(crypto, "BIO_free", t.bioFree) && Resolve(crypto, "ERR_clear_error", t.errClearError) &&
        Resolve(crypto, "ERR_get_error", t.errGetError) &&
        Resolve(crypto, "ERR_error_string_n", t.errErrorStringN) &&
        Resolve(crypto, "X509_VERIFY_PARAM_set1_ip_asc", t.paramSet1IpAsc) &&
        Resolve(crypto, "X509_VERIFY_PARAM_set_hostflags", t.paramSetHostflags) &&
        Resolve(crypto, "X509_verify_cert_error_string", t.verifyCertErrorString);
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
    if (!opened && !why) {
        std::string reason;
        opened = Load(reason).release();
        if (!opened) why = new std::string(reason);
    }
    if (why) failure = *why;
    return opened;
}
