// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaKeyValueStore: the one small interface behind which the suite keeps its persisted
// records. Keys are text, values are opaque bytes (held in std::string). Two implementations
// exist: KorvanaLocalDefaultsStore (an SQLite file private to this device) and
// KorvanaCloudFolderStore (one file per key in a folder that a file-sync engine mirrors across
// the user's devices). Both are safe to call from any thread.
//
//   korvana::KorvanaKeyValueStore& local = korvana::KorvanaLocalDefaultsStore::shared();
//   local.setData("com.korvana.workspace_crdt.com.korvana.sonvarapro", jsonBytes);
//   if (std::optional<std::string> bytes = local.data("com.korvana.workspace_crdt.com.korvana.sonvarapro"))
//       use(*bytes);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

class KorvanaKeyValueStore {
public:
    // Given the stored bytes (nothing when there are none), the bytes to store instead, or
    // nothing to remove the key.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string>& stored)>;

    virtual ~KorvanaKeyValueStore() = default;

    // The bytes stored under key, or nothing when there are none or they cannot be read.
    virtual std::optional<std::string> data(std::string_view key) const = 0;

    // What dataAtMost() found under a key.
    struct BoundedData {
        enum class Found { nothing, bytes, tooLarge };
        Found found = Found::nothing;
        std::string bytes;       // when found is bytes
        std::uint64_t size = 0;  // the stored size, also when too large
    };
    // The bytes under key when they are at most maxBytes long; a longer value is reported by its
    // size, and a store that can tell the size first (see the implementations) never reads it.
    virtual BoundedData dataAtMost(std::string_view key, std::uint64_t maxBytes) const;
    // Moves the value under `from` to `to` (replacing what `to` held), without handing it
    // through this process where the store can; false when there is nothing to move or it
    // could not be moved.
    virtual bool moveData(std::string_view from, std::string_view to);
    // Stores bytes under key, replacing what was there. True once the value is durable; false
    // when it is not (a store may keep it and retry, see the implementation).
    virtual bool setData(std::string_view key, std::string_view bytes) = 0;
    // Forgets key. Removing a key that is not stored succeeds.
    virtual bool remove(std::string_view key) = 0;
    // Flushes whatever is not yet on disk. Every setData is already durable when it returns,
    // so this only settles the folder entries; the result may be ignored.
    virtual bool synchronize() = 0;
    // Reads key, applies change and stores the result, with no other writer of the key, in
    // this process or another, in between; the stores below override it to guarantee that.
    // This plain form only reads and then writes. True once the result is durable.
    virtual bool update(std::string_view key, const Change& change);
};

// The suite's own data folder: $XDG_DATA_HOME/korvana, or ~/.local/share/korvana when
// XDG_DATA_HOME is unset or not an absolute path. Not created here.
std::filesystem::path korvanaDataDirectory();

}  // namespace korvana
