#pragma once

#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>

// A certificate authority made when a test starts, and the server certificates it issues. Clients
// trust it only when given its PEM file.
class TestCertificateAuthority {
  public:
    struct Issued {
        std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, X509_free};
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    };

    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // A server certificate for a subject alternative name ("IP:127.0.0.1", "DNS:other.invalid").
    Issued issue(const std::string& subjectAltName) const;
    void writePem(const std::string& path) const;

  private:
    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
};
