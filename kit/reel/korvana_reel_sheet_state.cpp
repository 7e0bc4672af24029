// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/korvana_reel_sheet_state.h"

#include "foley/korvana_sound_fab3_foley.h"
#include "reel/file_share.h"

#include <QFutureWatcher>
#include <QImage>

namespace korvana {

namespace {
// The reel's accent is always this teal, whatever the presenter's tint.
constexpr std::array<double, 3> kReelAccent{0.08, 0.88, 0.78};
}  // namespace

KorvanaReelSheetState::KorvanaReelSheetState(QObject* parent) : QObject(parent) {}

QString KorvanaReelSheetState::summary() const
{
    return m_receipt ? reelSummaryLine(*m_receipt) : QString();
}

QUrl KorvanaReelSheetState::fileUrl() const
{
    return m_receipt ? m_receipt->fileURL : QUrl();
}

void KorvanaReelSheetState::render(const QVariant& snapshot)
{
    if (m_isExporting || m_receipt)
        return;
    setExporting(true);
    setErrorText({});
    std::optional<QImage> image;
    if (snapshot.canConvert<QImage>() && !snapshot.value<QImage>().isNull())
        image = snapshot.value<QImage>();
    auto* watcher = new QFutureWatcher<ViralClipExportResult>(this);
    connect(watcher, &QFutureWatcher<ViralClipExportResult>::finished, this, [this, watcher] {
        finish(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(KorvanaViralClipExporter::exportVerticalReelAsync(
        QStringLiteral("Showcase"), QString(), kReelAccent, image, m_width, m_height, m_fps, m_frameCount, std::nullopt));
}

void KorvanaReelSheetState::finish(const ViralClipExportResult& result)
{
    if (const auto* receipt = std::get_if<ViralClipExportReceipt>(&result)) {
        m_receipt = *receipt;
        emit receiptChanged();
        setExporting(false);
        KorvanaSoundFab3Foley::shared().play(SoundFab3FoleyCue::uiGlassConfirm);
    } else {
        setErrorText(errorDescription(result));
        setExporting(false);
    }
}

void KorvanaReelSheetState::setExporting(bool exporting)
{
    if (m_isExporting == exporting)
        return;
    m_isExporting = exporting;
    emit isExportingChanged();
}

void KorvanaReelSheetState::setErrorText(const QString& text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void KorvanaReelSheetState::showInFolder() const
{
    if (m_receipt)
        showFileInFolder(m_receipt->fileURL);
}

void KorvanaReelSheetState::copyFile() const
{
    if (m_receipt)
        copyFileToClipboard(m_receipt->fileURL);
}

}  // namespace korvana
