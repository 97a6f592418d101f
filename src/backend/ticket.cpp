/*
 * Produces random ids and digests, both returned as lowercase hex text built by one helper. A
 * failed OpenSSL draw or digest becomes a std::runtime_error, so a caller gets a complete text or
 * none. The functions share no state, so a ticket can be checked only by its form here.
 */
#include "backend/ticket.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace ev::backend {

namespace {

std::string Hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    // High four bits first: the byte 0xA7 becomes "a7", so n bytes give exactly 2n digits.
    out[2 * i] = digits[p[i] >> 4];
    out[2 * i + 1] = digits[p[i] & 15];
  }
  return out;
}

std::string RandomHex(size_t bytes) {
  unsigned char buf[64];
  // The size is tested first because RAND_bytes would write past buf for more than 64 bytes.
  if (bytes > sizeof buf || RAND_bytes(buf, static_cast<int>(bytes)) != 1)
    throw std::runtime_error("the random generator failed");
  return Hex(buf, bytes);
}

}  // namespace

std::string NewTicket() { return RandomHex(32); }
std::string NewPlayerId() { return RandomHex(8); }

// Tests the form only; uppercase digits are refused because Hex writes none.
bool LooksLikeTicket(const std::string& t) {
  if (t.size() != 64) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

namespace {
std::string DigestHex(const std::string& text, const EVP_MD* kind, const char* name) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), md, &len, kind, nullptr) != 1)
    throw std::runtime_error(std::string(name) + " failed");
  return Hex(md, len);
}
}  // namespace

std::string Sha256Hex(const std::string& text) { return DigestHex(text, EVP_sha256(), "SHA-256"); }
std::string Sha1Hex(const std::string& text) { return DigestHex(text, EVP_sha1(), "SHA-1"); }

bool SecretEquals(const std::string& a, const std::string& b) {
  // Digests have the same length whatever the inputs, so the comparison leaks nothing.
  const std::string da = Sha256Hex(a), db = Sha256Hex(b);
  return CRYPTO_memcmp(da.data(), db.data(), da.size()) == 0;
}

}  // namespace ev::backend
