// SPDX-License-Identifier: GPL-3.0-or-later
//
// RoomChoice: which room the live view shows, the showcase (the default on a first start) or the
// user's own room built from the plan, kept in the local defaults store so the next start shows
// the same one. It is read when the object is made, before the room is built.
//
//   RoomChoice { id: choice }          // the stored choice, else the showcase
//   choice.myRoom = true;              // stored at once
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvana {
class KorvanaKeyValueStore;
}

namespace cinequill {

class RoomChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool myRoom READ myRoom WRITE setMyRoom NOTIFY myRoomChanged FINAL)

public:
    static constexpr const char* kDefaultsKey = "com.korvana.cinequill.room";

    // Kept in the process's shared local defaults store.
    explicit RoomChoice(QObject* parent = nullptr);
    // Kept in `defaults` (tests), which must outlive the object.
    explicit RoomChoice(korvana::KorvanaKeyValueStore& defaults, QObject* parent = nullptr);

    bool myRoom() const { return m_myRoom; }
    void setMyRoom(bool myRoom);

signals:
    void myRoomChanged();

private:
    korvana::KorvanaKeyValueStore* m_defaults;
    bool m_myRoom = false;
};

}  // namespace cinequill
