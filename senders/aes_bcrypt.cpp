/*
 * Encrypts or decrypts whole blocks with AES in CBC mode through Windows' BCrypt. Each call opens
 * the provider, sets the mode, makes a key, runs once and releases both handles, so calls share no
 * state.
 */
#include <windows.h>
// bcrypt.h after windows.h
#include <bcrypt.h>

#include "senders/aes.h"

namespace lumitel::senders {

// One key object for one call; BCrypt changes the IV buffer it is given.
std::optional<std::vector<unsigned char>> PlatformAesCbc(bool encrypt, const AesKey& key,
                                                         const AesIv& iv,
                                                         const std::vector<unsigned char>& data) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0) != 0) {
        return std::nullopt;
    }
    // Stays empty unless the last step succeeds, so failures from here on fall through to the
    // close below.
    std::optional<std::vector<unsigned char>> result;
    BCRYPT_KEY_HANDLE keyHandle = nullptr;
    // An array, so that sizeof counts the whole string with its terminator.
    wchar_t mode[] = BCRYPT_CHAIN_MODE_CBC;
    // The mode is set first because the key takes it over from the provider.
    if (BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(mode),
                          sizeof mode, 0) == 0 &&
        BCryptGenerateSymmetricKey(algorithm, &keyHandle, nullptr, 0,
                                   const_cast<PUCHAR>(key.data()), static_cast<ULONG>(key.size()),
                                   0) == 0) {
        AesIv chain = iv;
        std::vector<unsigned char> in = data;
        std::vector<unsigned char> out(data.size());
        ULONG written = 0;
        // Flags of 0 mean no padding: the output is as long as the input, which must be whole
        // blocks.
        const NTSTATUS status =
            encrypt ? BCryptEncrypt(keyHandle, in.data(), static_cast<ULONG>(in.size()), nullptr,
                                    chain.data(), static_cast<ULONG>(chain.size()), out.data(),
                                    static_cast<ULONG>(out.size()), &written, 0)
                    : BCryptDecrypt(keyHandle, in.data(), static_cast<ULONG>(in.size()), nullptr,
                                    chain.data(), static_cast<ULONG>(chain.size()), out.data(),
                                    static_cast<ULONG>(out.size()), &written, 0);
        if (status == 0 && written == out.size()) result = std::move(out);
        // The key goes before the provider it was made from.
        BCryptDestroyKey(keyHandle);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return result;
}

}  // namespace lumitel::senders
