// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sha256.h"

#include <openssl/evp.h>

#include <cstdlib>

namespace korvana {

Sha256Digest sha256(std::string_view bytes)
{
    // Fetched once: looking the algorithm up in the provider on every call costs more than
    // hashing a blueprint. Kept for the life of the process.
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    Sha256Digest digest{};
    unsigned int size = 0;
    // EVP_Digest only fails when OpenSSL cannot allocate its context; a wrong digest would be
    // worse than stopping.
    if (!md || EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, md, nullptr) != 1 ||
        size != digest.size())
        std::abort();
    return digest;
}

std::string hexLower(const std::uint8_t* bytes, std::size_t size)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 0xF]);
    }
    return out;
}

std::string sha256Hex(std::string_view bytes)
{
    const Sha256Digest digest = sha256(bytes);
    return hexLower(digest.data(), digest.size());
}

}  // namespace korvana
