// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbar/korvana_toolbar_support.h"

#include "suite/korvana_app_id.h"
#include "suite/korvana_portfolio_graph.h"

namespace korvana {

KorvanaToolbarSupport::KorvanaToolbarSupport(QObject* parent)
    : QObject(parent)
{
}

bool KorvanaToolbarSupport::recordVisit(const QString& appRawValue)
{
    const auto app = appIDFromRawValue(appRawValue.toStdString());
    if (!app)
        return false;
    KorvanaPortfolioGraph::shared().recordVisit(*app);
    return true;
}

QString KorvanaToolbarSupport::displayName(const QString& appRawValue) const
{
    const auto app = appIDFromRawValue(appRawValue.toStdString());
    return app ? QString::fromUtf8(korvana::displayName(*app).data(), qsizetype(korvana::displayName(*app).size()))
               : QString();
}

}  // namespace korvana
