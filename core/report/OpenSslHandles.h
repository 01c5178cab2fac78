/*
 * unique_ptr aliases for BIO, EVP_PKEY, X509, CMS_ContentInfo and X509 stacks. Each deleter calls
 * the free function that matches its type.
 */
#pragma once

#include <memory>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

/// Owners of OpenSSL's objects, so that every road out of a function frees them.
namespace openssl {

struct BioFree
{
    // BIO_free_all frees the whole chain this BIO heads, so a filter BIO that other BIOs were
    // pushed onto is released along with them.
    void operator()(BIO* p) const { BIO_free_all(p); }
};
struct KeyFree
{
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree
{
    void operator()(X509* p) const { X509_free(p); }
};
struct CmsFree
{
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
struct CertStackFree
{
    // pop_free frees each certificate and then the stack, so a CertStack owns the certificates
    // pushed into it.
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};

using Bio = std::unique_ptr<BIO, BioFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Cms = std::unique_ptr<CMS_ContentInfo, CmsFree>;
using CertStack = std::unique_ptr<STACK_OF(X509), CertStackFree>;

} // namespace openssl
