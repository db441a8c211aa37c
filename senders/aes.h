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

// Nothing when the platform fails or the data is not whole blocks.
std::optional<std::vector<unsigned char>> AesCbcEncrypt(const AesKey& key, const AesIv& iv,
                                                        const std::vector<unsigned char>& data);
std::optional<std::vector<unsigned char>> AesCbcDecrypt(const AesKey& key, const AesIv& iv,
                                                        const std::vector<unsigned char>& data);

}  // namespace lumitel::senders
