// The command log's settings and the HTML of its entries.
#include "app/chrome/command_log.h"

#include <QFont>
#include <QTextDocument>

namespace cad::ui {
namespace {

constexpr double kFontPointSize = 8.5;
constexpr double kDocumentMargin = 10.0;

/// `text` escaped for Qt's rich text, its blanks kept and its line breaks made breaks inside the
/// one paragraph of the entry (a bare line feed would start another paragraph).
QString literal(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span style='white-space:pre-wrap'>%1</span>").arg(escaped);
}

}  // namespace

QString commandLogEntryHtml(const CommandEvent& event)
{
    const QString call = literal(QString::fromStdString(event.record.toText()));
    switch (event.kind) {
        case CommandEvent::Kind::Executed:
            return QStringLiteral("<span style='color:#05aa3d'>&gt;</span> %1").arg(call);
        case CommandEvent::Kind::Undone:
            return QStringLiteral("<span style='color:#8b97a5'>undo&nbsp;&nbsp;%1</span>").arg(call);
        case CommandEvent::Kind::Redone:
            return QStringLiteral("<span style='color:#8b97a5'>redo&nbsp;&nbsp;%1</span>").arg(call);
        case CommandEvent::Kind::Failed:
            return QStringLiteral("<span style='color:#e06a6a'>&#x2717; %1<br>&nbsp;&nbsp;%2</span>")
                .arg(call, literal(QString::fromStdString(event.message)));
    }
    return call;
}

QString commandLogCommentHtml(const QString& text)
{
    return QStringLiteral("<span style='color:#8b97a5'>#&nbsp;%1</span>").arg(literal(text));
}

CommandLog::CommandLog(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("commandLog"));
    setReadOnly(true);
    QFont font;
    // Where neither family is installed, the style hint picks the system's monospace face.
    font.setFamilies({QStringLiteral("Cascadia Code"), QStringLiteral("Consolas")});
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(kFontPointSize);
    setFont(font);
    setMaximumBlockCount(kMaximumEntries);
    setPlaceholderText(tr("Commands you run appear here as API calls."));
    document()->setDocumentMargin(kDocumentMargin);
}

void CommandLog::appendEntry(const CommandEvent& event)
{
    appendHtml(commandLogEntryHtml(event));
}

void CommandLog::appendComment(const QString& text)
{
    appendHtml(commandLogCommentHtml(text));
}

}  // namespace cad::ui
