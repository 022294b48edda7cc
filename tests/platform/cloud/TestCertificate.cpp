/*
 * Builds a self-signed P-256 certificate in memory with OpenSSL and writes it as PEM on request.
 * The constructor sets the fields and extensions first and signs last, because the signature
 * covers them. The object owns the key and the certificate until its destructor.
 */
#include "tests/platform/cloud/TestCertificate.h"

#include <cstdio>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

void addExtension(X509* certificate, int id, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is its own issuer, so it is passed as both issuer and subject.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (!extension) throw std::runtime_error("certificate extension failed");
    // This adds a copy at the end of the list, so the local extension must still be freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

} // namespace

TestCertificate::TestCertificate() : key_(EVP_EC_gen("P-256")), certificate_(X509_new()) {
    if (!key_ || !certificate_) throw std::runtime_error("certificate generation failed");
    // Versions count from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(certificate_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
    // Starting an hour back tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
    X509_set_pubkey(certificate_, key_);
    X509_NAME* name = X509_get_subject_name(certificate_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate_, name);
    addExtension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
    // Clients that connect by address match this entry.
    addExtension(certificate_, NID_subject_alt_name, "IP:127.0.0.1");
    if (X509_sign(certificate_, key_, EVP_sha256()) == 0)
        throw std::runtime_error("certificate signing failed");
}

TestCertificate::~TestCertificate() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

void TestCertificate::writePem(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file || PEM_write_X509(file, certificate_) != 1) throw std::runtime_error("cannot write " + path);
    std::fclose(file);
}
