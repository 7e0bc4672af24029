// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reverse lookup in the tables that name an enumeration's cases: each entry carries the case's
// text in `rawValue` and the case itself in some field.
//
//   struct Row { Preset preset; std::string_view rawValue; };
//   constexpr Row kRows[] = {{Preset::oak, "oak"}, {Preset::ash, "ash"}};
//   std::optional<Preset> p = korvana::caseForRawValue(kRows, "ash", &Row::preset);  // Preset::ash
#pragma once

#include <optional>
#include <string_view>

namespace korvana {

// The case whose raw value is `raw`, or nullopt when no entry has it.
template <typename Table, typename Entry, typename Case>
std::optional<Case> caseForRawValue(const Table& table, std::string_view raw, Case Entry::*field)
{
    for (const Entry& entry : table)
        if (entry.rawValue == raw)
            return entry.*field;
    return std::nullopt;
}

}  // namespace korvana
