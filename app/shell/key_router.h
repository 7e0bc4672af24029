// SPDX-License-Identifier: GPL-3.0-or-later
//
// KeyRouter: the main window's keyboard shortcut router for QML. It hands each key-down and
// key-repeat press, with the current time, to the suite's KorvanaMacInputRouter and answers
// with the raw value of the shortcut action to carry out, or an empty text when the press is
// not a shortcut and belongs to the system.
//
//   KeyRouter { id: keys }
//   Keys.onPressed: (event) => { const action = keys.handleKeyDown(event.text, event.isAutoRepeat) ... }
#pragma once

#include "input/korvana_mac_input_router.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace cinequill {

class KeyRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KeyRouter(QObject* parent = nullptr);

    // The time is taken from a monotonic clock: the debounce compares presses with each other,
    // so a wall-clock change must not hold a key back.
    Q_INVOKABLE QString handleKeyDown(const QString& text, bool isRepeat);
    QString handleKeyDownAt(const QString& text, bool isRepeat, double now);

private:
    korvana::KorvanaMacInputRouter m_router;
};

}  // namespace cinequill
