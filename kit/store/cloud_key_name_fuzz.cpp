// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a key and as a file name: a key's file name never leaves the folder and
// maps back to the key; a file name taken for a key is the one spelling of that key.
#include "store/cloud_folder_store.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvana::KorvanaCloudFolderStore;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const auto name = KorvanaCloudFolderStore::fileNameForKey(bytes)) {
        if (name->empty() || name->size() > 255 || name->front() == '.' || name->find('/') != std::string::npos
            || name->find('\0') != std::string::npos)
            std::abort();
        if (KorvanaCloudFolderStore::keyForFileName(*name) != bytes)
            std::abort();
    }
    if (const auto key = KorvanaCloudFolderStore::keyForFileName(bytes)) {
        if (KorvanaCloudFolderStore::fileNameForKey(*key) != bytes)
            std::abort();
    }
    return 0;
}
