// Session tickets and secret comparison. Tickets are 256 random bits from the system's
// cryptographic generator; only their SHA-256 is ever stored.
#pragma once
#include <string>

namespace ev::backend {

// 64 lowercase hex digits.
std::string NewTicket();
// A shorter random id (16 hex digits) for player accounts; not a secret.
std::string NewPlayerId();
bool LooksLikeTicket(const std::string& text);
std::string Sha256Hex(const std::string& text);
// Not for secrets: names a script the way the Redis server does.
std::string Sha1Hex(const std::string& text);
// Compares in time independent of where the texts differ.
bool SecretEquals(const std::string& a, const std::string& b);

}  // namespace ev::backend
