/*
 * Runs AES-128-CBC over a whole buffer in one call, in the direction the flag picks, and yields
 * nullopt when OpenSSL reports a failure; padding is off, so the data must be whole 16-byte
 * blocks.
 */
#include <openssl/evp.h>

#include <memory>

#include "senders/aes.h"

namespace lumitel::senders {

std::optional<std::vector<unsigned char>> PlatformAesCbc(bool encrypt, const AesKey& key,
                                                         const AesIv& iv,
                                                         const std::vector<unsigned char>& data) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data(),
                          encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return std::nullopt;
    }
    // One block of slack, since the cipher may be given room for a block beyond its input; the
    // resize at the end cuts it back.
    std::vector<unsigned char> out(data.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data.data(),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

}  // namespace lumitel::senders
