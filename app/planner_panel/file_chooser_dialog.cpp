// SPDX-License-Identifier: GPL-3.0-or-later
//
// Qt's file dialog: the platform theme's own where it has one, Qt's widget dialog elsewhere,
// with the application's ordinary (light) palette, whatever the window's own colours.
#include "planner_panel/file_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

namespace cinequill {

bool CinequillFileChooser::askDialog()
{
    // Qt's dialogs are widgets: they need the widget application (the program's; not tests').
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    auto* dialog = new QFileDialog(nullptr, m_request.title, m_request.folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("planFileChooser"));
    dialog->setAcceptMode(m_request.saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(m_request.saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(m_request.nameFilters);
    if (!m_request.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, m_request.acceptLabel);
    // A name typed without its ending gets the first filter's: "den" saves "den.cinequill-plan.json".
    static const QRegularExpression firstPattern(QStringLiteral("\\*\\.([^ )]+)"));
    if (const auto m = firstPattern.match(m_request.nameFilters.value(0)); m.hasMatch())
        dialog->setDefaultSuffix(m.captured(1));
    if (!m_request.name.isEmpty())
        dialog->selectFile(m_request.name);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (m_window) {
        dialog->winId();  // makes its window, which can then belong to ours
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(m_window);
    }
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& file) { finish(QStringLiteral("dialog"), QUrl::fromLocalFile(file)); });
    connect(dialog, &QDialog::rejected, this, [this] { finish(QStringLiteral("dialog"), {}); });
    dialog->open();
    return true;
}

}  // namespace cinequill
