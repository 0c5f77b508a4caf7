#pragma once
// Certificates for TLS tests, made with the openssl program in a folder of the caller's: a CA the test
// trusts and server certificates it signs (for chosen names, or expired), and a second CA nobody trusts.
// ok() is false when openssl is missing or a step failed; failure() says which.
#include <cstdlib>
#include <fstream>
#include <string>

namespace tlstest {

class TestCa {
public:
    // dir exists and belongs to the caller; name: the CA's file stem in it.
    TestCa(std::string dir, std::string name) : dir_(std::move(dir)), name_(std::move(name)) {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
            failure_ = "openssl not found";
            return;
        }
        Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" +
            name_ + "' -keyout " + Path(name_ + ".key") + " -out " + certificate());
        // What `openssl ca` needs to sign with chosen dates (the expired certificate).
        std::ofstream(Path(name_ + ".index")).flush();
        std::ofstream(Path(name_ + ".serial")) << "1000\n";
        std::ofstream(Path(name_ + ".cnf"))
            << "[ca]\ndefault_ca = test\n[test]\ndatabase = " << Path(name_ + ".index")
            << "\nnew_certs_dir = " << dir_ << "\nserial = " << Path(name_ + ".serial")
            << "\ndefault_md = sha256\npolicy = anything\nunique_subject = no\n"
            << "[anything]\ncommonName = supplied\n";
    }

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // The CA's certificate (PEM): the file a client trusts.
    std::string certificate() const { return Path(name_ + ".pem"); }

    // A server certificate and key (stem.pem, stem.key) for the subject alternative names (e.g.
    // "DNS:localhost,IP:127.0.0.1"); expired: valid only in a day of 2020. Returns the stem's path.
    std::string Issue(const std::string& stem, const std::string& names, bool expired = false) {
        const std::string ext = Path(stem + ".ext");
        std::ofstream(ext) << "subjectAltName = " << names << "\nbasicConstraints = CA:FALSE\n";
        Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" + stem +
            "' -keyout " + Path(stem + ".key") + " -out " + Path(stem + ".csr"));
        if (expired)
            Run("openssl ca -batch -notext -config " + Path(name_ + ".cnf") + " -cert " + certificate() +
                " -keyfile " + Path(name_ + ".key") + " -startdate 20200101000000Z -enddate 20200102000000Z" +
                " -extfile " + ext + " -in " + Path(stem + ".csr") + " -out " + Path(stem + ".pem"));
        else
            Run("openssl x509 -req -days 2 -CA " + certificate() + " -CAkey " + Path(name_ + ".key") +
                " -CAcreateserial -CAserial " + Path(name_ + ".srl") + " -extfile " + ext + " -in " +
                Path(stem + ".csr") + " -out " + Path(stem + ".pem"));
        return Path(stem);
    }

private:
    std::string Path(const std::string& file) const { return dir_ + "/" + file; }
    void Run(const std::string& command) {
        if (!ok()) return;
        if (std::system((command + " >>" + Path(name_ + ".log") + " 2>&1").c_str()) != 0)
            failure_ = "failed: " + command + " (see " + Path(name_ + ".log") + ")";
    }

    std::string dir_;
    std::string name_;
    std::string failure_;
};

} // namespace tlstest
