// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/file_chooser.h"

#include <QDir>

namespace cinequill {

CinequillFileChooser::CinequillFileChooser(QObject* parent) : QObject(parent) {}

CinequillFileChooser::~CinequillFileChooser()
{
    // Disconnects any portal Response listener, so that no answer arrives after the object is
    // gone.
    stopListening();
}

void CinequillFileChooser::setWindow(QWindow* window)
{
    if (m_window == window)
        return;
    m_window = window;
    emit windowChanged();
}

bool CinequillFileChooser::choose(const QString& title, const QString& acceptLabel, bool saving, const QUrl& folder,
                                  const QString& name, const QStringList& nameFilters)
{
    // A second request while one is open is refused; this is the only false return.
    if (m_busy)
        return false;
    // A folder URL that is not a local file falls back to the home directory.
    m_request = {title, acceptLabel, saving, folder.isLocalFile() ? folder.toLocalFile() : QDir::homePath(), name, nameFilters};
    m_busy = true;
    emit busyChanged();
    // The portal answers asynchronously; a portal that is not there falls back to the dialog.
    if (!askPortal() && !askDialog())
        finish({}, {});
    return true;
}

void CinequillFileChooser::finish(const QString& dialog, const QUrl& file)
{
    m_busy = false;
    // With no dialog named, lastDialog keeps its previous value.
    if (!dialog.isEmpty())
        m_lastDialog = dialog;
    emit busyChanged();
    // An empty file means the person cancelled.
    if (file.isEmpty())
        emit cancelled();
    else
        emit chosen(file);
}

}  // namespace cinequill
