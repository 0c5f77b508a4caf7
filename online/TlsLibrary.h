#pragma once
// libssl and libcrypto opened at run time, at the first TLS connection: the game starts without loading
// them. Only the functions the TLS session calls are resolved.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <string>

struct TlsLibrary {
    // Opens both libraries once; later calls return the same table. Null when either cannot be opened or
    // lacks a function; failure then says why (the same words on every call).
    static const TlsLibrary* Open(std::string& failure);

    decltype(&TLS_client_method) tlsClientMethod;
    decltype(&SSL_CTX_new) ctxNew;
    decltype(&SSL_CTX_free) ctxFree;
    decltype(&SSL_CTX_ctrl) ctxCtrl;
    decltype(&SSL_CTX_set_options) ctxSetOptions;
    decltype(&SSL_CTX_set_verify) ctxSetVerify;
    decltype(&SSL_CTX_set_default_verify_paths) ctxSetDefaultVerifyPaths;
    decltype(&SSL_CTX_load_verify_locations) ctxLoadVerifyLocations;
    decltype(&SSL_new) sslNew;
    decltype(&SSL_free) sslFree;
    decltype(&SSL_ctrl) sslCtrl;
    decltype(&SSL_set_bio) setBio;
    decltype(&SSL_get0_param) get0Param;
    decltype(&SSL_set1_host) set1Host;
    decltype(&SSL_set_connect_state) setConnectState;
    decltype(&SSL_do_handshake) doHandshake;
    decltype(&SSL_get_error) getError;
    decltype(&SSL_get_verify_result) getVerifyResult;
    decltype(&SSL_write) write;
    decltype(&SSL_read) read;
    decltype(&SSL_shutdown) shutdown;

    decltype(&BIO_get_data) bioGetData;
    decltype(&BIO_set_data) bioSetData;
    decltype(&BIO_set_init) bioSetInit;
    decltype(&BIO_set_flags) bioSetFlags;
    decltype(&BIO_clear_flags) bioClearFlags;
    decltype(&BIO_get_new_index) bioGetNewIndex;
    decltype(&BIO_meth_new) bioMethNew;
    decltype(&BIO_meth_set_write) bioMethSetWrite;
    decltype(&BIO_meth_set_read) bioMethSetRead;
    decltype(&BIO_meth_set_ctrl) bioMethSetCtrl;
    decltype(&BIO_new) bioNew;
    decltype(&BIO_free) bioFree;
    decltype(&ERR_clear_error) errClearError;
    decltype(&ERR_get_error) errGetError;
    decltype(&ERR_error_string_n) errErrorStringN;
    decltype(&X509_VERIFY_PARAM_set1_ip_asc) paramSet1IpAsc;
    decltype(&X509_VERIFY_PARAM_set_hostflags) paramSetHostflags;
    decltype(&X509_verify_cert_error_string) verifyCertErrorString;
};
