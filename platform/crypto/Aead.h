#pragma once

#include <QByteArray>

#include <optional>

// Authenticated encryption of small secrets (AES-256-GCM, OpenSSL's
// libcrypto): what is sealed with a key opens only with the same key, and
// any change to the sealed bytes is detected.
namespace vt::crypto {

constexpr int AeadKeyBytes = 32;

// A fresh key from the operating system's randomness; empty on failure.
QByteArray AeadNewKey();

// The sealed form of `plain`: a random 12-byte nonce, the ciphertext and the
// 16-byte tag, in that order. Empty when the key is not AeadKeyBytes long
// or the library fails.
QByteArray AeadSeal(const QByteArray& key, const QByteArray& plain);

// The plain bytes back; nothing when the key is wrong, the bytes were
// changed or cut, or the key is not AeadKeyBytes long.
std::optional<QByteArray> AeadOpen(const QByteArray& key, const QByteArray& sealed);

} // namespace vt::crypto
