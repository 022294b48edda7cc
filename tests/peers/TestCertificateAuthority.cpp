/*
 * Builds a self-signed P-256 authority with OpenSSL and signs server certificates with its key.
 * Both kinds get their common fields first, then issuer and extensions, and the signature last,
 * because it covers all that was set before. The authority's key stays in memory; only its
 * certificate is written out for clients.
 */
#include "tests/peers/TestCertificateAuthority.h"

#include <cstdio>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

void addExtension(X509* certificate, X509* issuer, int id, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context tells OpenSSL whose certificate is extended and who issues it; for the authority
    // itself both are the same.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (!extension) throw std::runtime_error("certificate extension failed");
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(extension);
}

void setCommonFields(X509* certificate, EVP_PKEY* key, long serial, const char* commonName) {
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Valid from an hour ago until a day from now, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority() : key_(EVP_EC_gen("P-256")), certificate_(X509_new()) {
    if (!key_ || !certificate_) throw std::runtime_error("authority generation failed");
    setCommonFields(certificate_, key_, 1, "Trellune Test Authority");
    // Issuer equals subject, which makes this a root; the subject must already be set.
    X509_set_issuer_name(certificate_, X509_get_subject_name(certificate_));
    addExtension(certificate_, certificate_, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate_, certificate_, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (X509_sign(certificate_, key_, EVP_sha256()) == 0)
        throw std::runtime_error("authority signing failed");
}

TestCertificateAuthority::~TestCertificateAuthority() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

TestCertificateAuthority::Issued TestCertificateAuthority::issue(const std::string& subjectAltName) const {
    // Starts at 2 because the authority's own certificate has serial 1.
    static long serial = 2;
    Issued issued;
    issued.key.reset(EVP_EC_gen("P-256"));
    issued.certificate.reset(X509_new());
    X509* certificate = issued.certificate.get();
    setCommonFields(certificate, issued.key.get(), serial++, "Trellune test server");
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate_));
    addExtension(certificate, certificate_, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, certificate_, NID_ext_key_usage, "serverAuth");
    addExtension(certificate, certificate_, NID_subject_alt_name, subjectAltName.c_str());
    // Signed with the authority's key, not the new one, so that it chains to the written PEM.
    if (X509_sign(certificate, key_, EVP_sha256()) == 0)
        throw std::runtime_error("certificate signing failed");
    return issued;
}

void TestCertificateAuthority::writePem(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file || PEM_write_X509(file, certificate_) != 1) throw std::runtime_error("cannot write " + path);
    std::fclose(file);
}
