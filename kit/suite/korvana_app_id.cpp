// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/korvana_app_id.h"

#include "core/raw_value_table.h"

namespace korvana {

namespace {

constexpr std::array<KorvanaAppID, 24> makeAllCases()
{
    std::array<KorvanaAppID, 24> all{};
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = kKorvanaApps[i].app;
    return all;
}

// The table must list the cases in declared order, since lookups index it by ordinal.
constexpr bool tableInDeclaredOrder()
{
    for (std::size_t i = 0; i < kKorvanaApps.size(); ++i)
        if (static_cast<std::size_t>(kKorvanaApps[i].app) != i)
            return false;
    return true;
}
static_assert(tableInDeclaredOrder());
static_assert(kKorvanaApps[18].app == KorvanaAppID::sonvaraPro);

}  // namespace

const KorvanaAppInfo& appInfo(KorvanaAppID app)
{
    return kKorvanaApps[static_cast<std::size_t>(app)];
}

std::string_view rawValue(KorvanaAppID app) { return appInfo(app).rawValue; }
std::string_view displayName(KorvanaAppID app) { return appInfo(app).displayName; }
std::string_view appleAppID(KorvanaAppID app) { return appInfo(app).appleAppID; }
std::string_view iconSymbol(KorvanaAppID app) { return appInfo(app).iconSymbol; }
std::string_view shortTagline(KorvanaAppID app) { return appInfo(app).shortTagline; }

std::string appStoreURL(KorvanaAppID app, std::string_view host)
{
    return "https://" + std::string(host) + "/app/id" + std::string(appleAppID(app));
}

std::optional<KorvanaAppID> appIDFromRawValue(std::string_view raw)
{
    return caseForRawValue(kKorvanaApps, raw, &KorvanaAppInfo::app);
}

const std::array<KorvanaAppID, 24>& allKorvanaAppIDs()
{
    static constexpr auto all = makeAllCases();
    return all;
}

}  // namespace korvana
