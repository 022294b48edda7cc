#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>

// A fresh self-signed certificate for 127.0.0.1, for HTTPS test servers; clients trust it only
// when given its PEM file.
class TestCertificate {
  public:
    TestCertificate();
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    X509* certificate() const { return certificate_; }
    EVP_PKEY* key() const { return key_; }
    void writePem(const std::string& path) const;

  private:
    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
};
