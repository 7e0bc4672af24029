// SPDX-License-Identifier: GPL-3.0-or-later
//
// DecimalText: the kit's locale-free number formatting for QML, so the window's labels are
// written and rounded exactly like the store's banner (JavaScript's toFixed and Qt's
// toLocaleString round ties away from zero: 12.25 would read "12.3" beside a banner's "12.2").
//
//   text: "Sit " + DecimalText.fixed(store.seatingDistanceFt, 1) + "'"
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace cinequill {

class DecimalText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString fixed(double value, int decimals);
};

}  // namespace cinequill
