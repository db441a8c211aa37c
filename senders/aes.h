#pragma once

// AES-128-CBC without padding, through the platform's cryptography (BCrypt
// on Windows, OpenSSL's libcrypto elsewhere): Broadlink's payloads are
// padded with zeros to whole blocks before they are encrypted.

#include <array>
#include <optional>
#include <vector>

namespace lumitel::senders {

using AesKey = std::array<unsigned char, 16>;
using AesIv = std::array<unsigned char, 16>;

// The platform's half (aes_openssl.cpp, aes_bcrypt.cpp), given whole
// blocks; nothing when the platform fails.
std::optional<std::vector<unsigned char>> PlatformAesCbc(bool encrypt, const AesKey& key,
                                                         const AesIv& iv,
                                                         const std::vector<unsigned char>& data);

// Nothing when the platform fails or the data is not whole blocks.
inline std::optional<std::vector<unsigned char>> AesCbcEncrypt(
    const AesKey& key, const AesIv& iv, const std::vector<unsigned char>& data) {
    if (data.size() % 16 != 0) return std::nullopt;
    return PlatformAesCbc(true, key, iv, data);
}
inline std::optional<std::vector<unsigned char>> AesCbcDecrypt(
    const AesKey& key, const AesIv& iv, const std::vector<unsigned char>& data) {
    if (data.size() % 16 != 0) return std::nullopt;
    return PlatformAesCbc(false, key, iv, data);
}

}  // namespace lumitel::senders
