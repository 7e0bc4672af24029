// SPDX-License-Identifier: GPL-3.0-or-later
//
// ReelSheetState: the transient state of one reel sheet (KorvanaViralReelSheet.qml) and its
// render action. render() starts the export on the background pool and applies the result on
// the user-interface thread: the receipt and its summary line, or the error text. The state
// lives as long as its sheet; a render still running when the sheet goes away finishes
// unseen.
//
//   ReelSheetState { id: state }
//   Button { enabled: !state.isExporting; onClicked: state.render(null) }
//   Label { text: state.summary; visible: state.hasReceipt }
#pragma once

#include "reel/korvana_viral_clip_exporter.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace korvana {

class KorvanaReelSheetState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReelSheetState)

    Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged FINAL)
    Q_PROPERTY(bool hasReceipt READ hasReceipt NOTIFY receiptChanged FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY receiptChanged FINAL)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY receiptChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)
    // The request the render button sends: the showcase reel, 1080x1920 at 60 fps, 90 frames.
    Q_PROPERTY(int requestWidth MEMBER m_width NOTIFY requestChanged FINAL)
    Q_PROPERTY(int requestHeight MEMBER m_height NOTIFY requestChanged FINAL)
    Q_PROPERTY(int requestFps MEMBER m_fps NOTIFY requestChanged FINAL)
    Q_PROPERTY(int requestFrameCount MEMBER m_frameCount NOTIFY requestChanged FINAL)

public:
    explicit KorvanaReelSheetState(QObject* parent = nullptr);

    bool isExporting() const { return m_isExporting; }
    bool hasReceipt() const { return m_receipt.has_value(); }
    QString summary() const;
    QUrl fileUrl() const;
    QString errorText() const { return m_errorText; }
    const std::optional<ViralClipExportReceipt>& receipt() const { return m_receipt; }

    // Starts a render unless one is running; snapshot may hold a QImage of the 3D view, anything
    // else selects the glow design. On success the confirmation cue plays.
    Q_INVOKABLE void render(const QVariant& snapshot = {});
    Q_INVOKABLE void showInFolder() const;
    Q_INVOKABLE void copyFile() const;

signals:
    void isExportingChanged();
    void receiptChanged();
    void errorTextChanged();
    void requestChanged();

private:
    void finish(const ViralClipExportResult& result);
    void setExporting(bool exporting);
    void setErrorText(const QString& text);

    bool m_isExporting = false;
    std::optional<ViralClipExportReceipt> m_receipt;
    QString m_errorText;
    int m_width = 1080;
    int m_height = 1920;
    int m_fps = 60;
    int m_frameCount = 90;
};

}  // namespace korvana
