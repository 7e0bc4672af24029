// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaToolbarSupport: the few things the suite toolbar asks of the kit from QML: recording
// the product's visit in the shared reward profile when the toolbar comes on screen, and the
// product's display name for the reel sheet's title. Products are given by raw value.
//
//   KorvanaToolbarSupport.recordVisit("com.korvana.sonvarapro")
//   KorvanaToolbarSupport.displayName("com.korvana.sonvarapro")   // "Sonvara Pro"
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvana {

class KorvanaToolbarSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit KorvanaToolbarSupport(QObject* parent = nullptr);

    // Merges a visit of the product into the shared profile and evaluates it; false for a raw
    // value that names no product.
    Q_INVOKABLE bool recordVisit(const QString& appRawValue);
    Q_INVOKABLE QString displayName(const QString& appRawValue) const;
};

}  // namespace korvana
