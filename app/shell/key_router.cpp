// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/key_router.h"

#include <chrono>

namespace cinequill {

KeyRouter::KeyRouter(QObject* parent)
    : QObject(parent)
{
}

QString KeyRouter::handleKeyDown(const QString& text, bool isRepeat)
{
    using namespace std::chrono;
    return handleKeyDownAt(text, isRepeat, duration<double>(steady_clock::now().time_since_epoch()).count());
}

QString KeyRouter::handleKeyDownAt(const QString& text, bool isRepeat, double now)
{
    const std::optional<korvana::KorvanaShortcutAction> action =
        m_router.handleKeyDown(text.toStdString(), isRepeat, now);
    if (!action)
        return {};
    const std::string_view raw = korvana::rawValue(*action);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

}  // namespace cinequill
