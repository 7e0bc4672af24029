// SPDX-License-Identifier: GPL-3.0-or-later
//
// UniversalWorkspaceLedger: one product's workspace record (saved blueprints as share codes,
// high scores, string preferences) stamped with the time of its newest change, and the merge
// rule that lets two copies of it meet without losing anything: the newer stamp wins each
// shared key (ties go to the incoming copy), keys held by only one copy are kept, and high
// scores only ever rise. Its stored form is canonical JSON, so equal ledgers have equal bytes.
//
//   korvana::UniversalWorkspaceLedger held{"com.korvana.sonvarapro", 100.0, {{"x", "KV3D-..."}}, {}, {}};
//   korvana::UniversalWorkspaceLedger incoming{"com.korvana.sonvarapro", 101.0, {}, {{"best", 80}}, {}};
//   auto merged = korvana::UniversalWorkspaceLedger::mergeCRDT(held, incoming);  // keeps "x", adds "best"
//   std::optional<std::string> bytes = merged.toJSON();
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

struct UniversalWorkspaceLedger {
    std::string appID;               // raw value of the owning product
    double updatedEpochSec = 0.0;    // newest change merged in, seconds since 1970 UTC
    std::map<std::string, std::string> savedBlueprintsByID;  // id -> share code
    std::map<std::string, std::int64_t> highScores;
    std::map<std::string, std::string> preferences;

    // a is the ledger already held, b the incoming one.
    static UniversalWorkspaceLedger mergeCRDT(const UniversalWorkspaceLedger& a, const UniversalWorkspaceLedger& b);

    // The stored form: {"appID":..,"highScores":{..},"preferences":{..},"savedBlueprintsByID":{..},
    // "updatedEpochSec":..}, canonical bytes. Nothing when the stamp is not a finite number.
    std::optional<std::string> toJSON() const;
    // Reads the stored form (members in any order, unknown members ignored). Nothing unless
    // all five members are present with the right types: strings for the maps of text,
    // integers within 64 bits for the scores, a finite number for the stamp.
    static std::optional<UniversalWorkspaceLedger> fromJSON(std::string_view bytes);
    // SHA-256 of toJSON() as 64 lower-case hexadecimal digits; empty when toJSON() fails.
    std::string canonicalSHA256() const;

    bool operator==(const UniversalWorkspaceLedger&) const = default;
};

}  // namespace korvana
