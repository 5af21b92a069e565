#include "platform/crypto/Aead.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace vt::crypto {

namespace {

constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

unsigned char* bytes(QByteArray& b)
{
    return reinterpret_cast<unsigned char*>(b.data());
}

} // namespace

QByteArray AeadNewKey()
{
    QByteArray key(AeadKeyBytes, '\0');
    if (RAND_bytes(bytes(key), AeadKeyBytes) != 1)
        return {};
    return key;
}

QByteArray AeadSeal(const QByteArray& key, const QByteArray& plain)
{
    if (key.size() != AeadKeyBytes)
        return {};
    QByteArray out(NonceBytes + plain.size() + TagBytes, '\0');
    unsigned char* nonce = bytes(out);
    if (RAND_bytes(nonce, NonceBytes) != 1)
        return {};
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1)
        return {};
    unsigned char* body = nonce + NonceBytes;
    if (!plain.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), body, &len, bytes(plain), int(plain.size())) != 1)
            return {};
        total = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), body + total, &len) != 1)
        return {};
    total += len;
    if (total != plain.size()
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, body + plain.size()) != 1)
        return {};
    return out;
}

std::optional<QByteArray> AeadOpen(const QByteArray& key, const QByteArray& sealed)
{
    if (key.size() != AeadKeyBytes || sealed.size() < NonceBytes + TagBytes)
        return std::nullopt;
    const qsizetype n = sealed.size() - NonceBytes - TagBytes;
    const unsigned char* nonce = bytes(sealed);
    const unsigned char* body = nonce + NonceBytes;
    // The tag is given to the library through a non-const pointer.
    QByteArray tag = sealed.right(TagBytes);
    QByteArray plain(n, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1)
        return std::nullopt;
    if (n > 0) {
        if (EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, body, int(n)) != 1)
            return std::nullopt;
        total = len;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &len) != 1)
        return std::nullopt;
    return plain;
}

} // namespace vt::crypto
