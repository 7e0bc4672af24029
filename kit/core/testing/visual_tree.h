// SPDX-License-Identifier: GPL-3.0-or-later
//
// Finding items of a Qt Quick window in tests. A sheet's items live under the window's
// overlay and repeated items are not QObject children of the window, so the search follows
// the visual tree rather than QObject::findChild.
//
//   QQuickItem* button = korvana::testing::findVisualItem(window->contentItem(), "closeButton");
#pragma once

#include <QQuickItem>
#include <QString>

namespace korvana::testing {

inline QQuickItem* findVisualItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findVisualItem(child, name))
            return found;
    return nullptr;
}

}  // namespace korvana::testing
