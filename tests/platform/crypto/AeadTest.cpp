#include "platform/crypto/Aead.h"

#include <gtest/gtest.h>

using namespace vt::crypto;

TEST(Aead, WhatIsSealedOpensWithItsKeyOnlyAndUnchanged)
{
    const QByteArray key = AeadNewKey();
    ASSERT_EQ(key.size(), AeadKeyBytes);
    EXPECT_NE(AeadNewKey(), key);
    for (const QByteArray& plain : {QByteArray(), QByteArray("clave de correo ñ"), QByteArray(1000, 'x')}) {
        const QByteArray sealed = AeadSeal(key, plain);
        ASSERT_EQ(sealed.size(), plain.size() + 28);
        EXPECT_NE(AeadSeal(key, plain), sealed) << "a fresh nonce each time";
        EXPECT_EQ(AeadOpen(key, sealed), plain);
        QByteArray other = key;
        other[0] = char(other[0] ^ 1);
        EXPECT_FALSE(AeadOpen(other, sealed).has_value());
        for (qsizetype i : {qsizetype(0), sealed.size() / 2, sealed.size() - 1}) {
            QByteArray changed = sealed;
            changed[i] = char(changed[i] ^ 0x40);
            EXPECT_FALSE(AeadOpen(key, changed).has_value()) << i;
        }
        EXPECT_FALSE(AeadOpen(key, sealed.left(sealed.size() - 1)).has_value());
    }
    EXPECT_TRUE(AeadSeal(key.left(16), "x").isEmpty());
    EXPECT_FALSE(AeadOpen(key, QByteArray(27, 'a')).has_value());
}
