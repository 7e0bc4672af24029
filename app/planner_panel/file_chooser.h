// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillFileChooser: asks the person for a file to save to or to open, with the desktop's
// own file dialog where the desktop offers one, else with Qt's. The desktop's dialog is asked
// for through the XDG desktop portal (GNOME, KDE and most desktops run one); without a portal,
// or when it fails, Qt's file dialog opens instead, which is itself the desktop's where Qt has a
// platform theme for it (the GTK theme, KDE's) and Qt's own readable dialog everywhere else.
// Either way a save dialog takes a new name, and the answer comes back through the event loop.
//
//   CinequillFileChooser { id: chooser; window: Window.window; onChosen: (file) => ... }
//   chooser.choose("Save Plan", "Save", true, folder, "room.cinequill-plan.json",
//                  ["Cinequill plans (*.cinequill-plan.json)"])
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QDBusPendingCallWatcher;

namespace cinequill {

class CinequillFileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window the dialog belongs to (it stays above it and blocks it meanwhile).
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    // A dialog is open.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    // Which dialog answered last: "portal" or "dialog" (empty before the first).
    Q_PROPERTY(QString lastDialog READ lastDialog NOTIFY busyChanged FINAL)

public:
    explicit CinequillFileChooser(QObject* parent = nullptr);
    ~CinequillFileChooser() override;

    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    bool busy() const { return m_busy; }
    QString lastDialog() const { return m_lastDialog; }

    // Opens the dialog: a save dialog (any new name taken, an existing file confirmed) or an
    // open dialog (an existing file), in `folder`, offering `name` and the filters, each
    // "Description (*.ext *.other)". False when a dialog is open already.
    Q_INVOKABLE bool choose(const QString& title, const QString& acceptLabel, bool saving, const QUrl& folder,
                            const QString& name, const QStringList& nameFilters);

    // The portal's D-Bus service; tests put a portal of their own on a bus under another name.
    void setPortalService(const QString& service) { m_portalService = service; }

signals:
    void windowChanged();
    void busyChanged();
    void chosen(const QUrl& file);
    void cancelled();

private slots:
    void portalResponse(uint response, const QVariantMap& results);

private:
    struct Request {
        QString title;
        QString acceptLabel;
        bool saving = true;
        QString folder;
        QString name;
        QStringList nameFilters;
    };
    // Each returns false when its dialog cannot be shown at all.
    bool askPortal();
    void portalCallFinished(QDBusPendingCallWatcher* call);
    void stopListening();
    bool askDialog();
    void finish(const QString& dialog, const QUrl& file);

    QPointer<QWindow> m_window;
    QString m_portalService = QStringLiteral("org.freedesktop.portal.Desktop");
    Request m_request;
    bool m_busy = false;
    QString m_lastDialog;
    QString m_requestPath;  // the portal's request object being listened to
};

}  // namespace cinequill
