// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the ledger reader. Whatever reads must write back, read back equal,
// and merge with itself to itself.
#include "ledger/universal_workspace_ledger.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvana::UniversalWorkspaceLedger;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<UniversalWorkspaceLedger> ledger = UniversalWorkspaceLedger::fromJSON(bytes);
    if (!ledger)
        return 0;
    const std::optional<std::string> written = ledger->toJSON();
    if (!written || UniversalWorkspaceLedger::fromJSON(*written) != ledger)
        std::abort();
    if (UniversalWorkspaceLedger::mergeCRDT(*ledger, *ledger) != *ledger)
        std::abort();
    if (ledger->canonicalSHA256().size() != 64)
        std::abort();
    return 0;
}
