// Texts and checks shared by the main window's top bar, main menu and drops.
#include "app/shell/window_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>

#include "app/services/secure_url.h"
#include "app/shell/main_window.h"
#include "core/exchange/file_helpers.h"

namespace cad::ui {

QString wordmarkText(bool cam)
{
    const QString tag = cam ? QStringLiteral(
                                  "&nbsp;&nbsp;<span style='color:#d8a000;font-weight:700;font-size:7pt;"
                                  "letter-spacing:1px'>EXPERIMENTAL</span>")
                            : QString();
    return QStringLiteral(
               "<span style='color:#c9d1d9;font-weight:800;font-style:italic;font-size:11pt'>"
               "KESTRAVA</span><span style='color:#05aa3d;font-weight:800;font-style:italic;"
               "font-size:11pt'>%1</span>%2")
        .arg(cam ? QStringLiteral("CAM") : QStringLiteral("CAD"), tag);
}

QString wordmarkToolTip(bool cam)
{
    return cam ? MainWindow::tr(
                     "CAM is experimental and not fully tested: check programs in a simulator "
                     "before cutting")
               : QString();
}

QString unitButtonText(units::Length unit)
{
    return QString::fromLatin1(units::unitSuffix(unit).data(),
                               static_cast<qsizetype>(units::unitSuffix(unit).size())) +
           QStringLiteral("  \u25be");
}

QString recentEntryText(int number, const QString& path)
{
    const QFileInfo file(path);
    const QString prefix = number <= 9 ? QStringLiteral("&%1  ").arg(number) : QStringLiteral("    ");
    QString shown =
        file.completeBaseName() + QStringLiteral("   ") + QDir::toNativeSeparators(file.absolutePath());
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return prefix + shown;
}

std::optional<QUrl> releaseNotesUrl(const QString& base)
{
    const QUrl url(base + QStringLiteral("/releases"), QUrl::StrictMode);
    if (!isSecureServiceUrl(url)) {
        return std::nullopt;
    }
    return url;
}

bool isDrawingFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("svg") || suffix == QLatin1String("dxf") ||
           suffix == QLatin1String("ai") || suffix == QLatin1String("pdf");
}

DroppedFile droppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return {};
    }
    const QUrl url = data->urls().first();
    if (!url.isLocalFile()) {
        return {};
    }
    const QString path = url.toLocalFile();
    if (path.isEmpty()) {
        return {};
    }
    // A FIFO, a device or a folder is refused before anyone reads it.
    if (!isRegularFile(path.toStdString())) {
        return {};
    }
    if (path.endsWith(QStringLiteral(".ksd"), Qt::CaseInsensitive)) {
        return {DroppedFile::Kind::Project, path};
    }
    if (isModelFileExtension(path.toStdString())) {
        return {DroppedFile::Kind::Model, path};
    }
    if (isDrawingFile(path)) {
        return {DroppedFile::Kind::Drawing, path};
    }
    return {};
}

}  // namespace cad::ui
