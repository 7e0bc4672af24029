// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/room_choice.h"

#include "store/local_defaults_store.h"

namespace cinequill {

namespace {
constexpr const char* kMyRoom = "myRoom";
constexpr const char* kShowcase = "showcase";
}  // namespace

RoomChoice::RoomChoice(QObject* parent)
    : RoomChoice(korvana::KorvanaLocalDefaultsStore::shared(), parent)
{
}

RoomChoice::RoomChoice(korvana::KorvanaKeyValueStore& defaults, QObject* parent)
    : QObject(parent), m_defaults(&defaults)
{
    // Anything but the one word for the user's room (nothing stored, an older or a damaged
    // value) shows the showcase.
    m_myRoom = m_defaults->data(kDefaultsKey) == std::optional<std::string>(kMyRoom);
}

void RoomChoice::setMyRoom(bool myRoom)
{
    if (myRoom == m_myRoom)
        return;
    m_myRoom = myRoom;
    m_defaults->setData(kDefaultsKey, myRoom ? kMyRoom : kShowcase);
    emit myRoomChanged();
}

}  // namespace cinequill
