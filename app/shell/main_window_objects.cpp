// The main window's operations on objects and steps: a user action's records run as one undo
// step, and deleting objects with the question about what uses them.
#include <QAbstractButton>
#include <QMessageBox>

#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/object_deletion.h"
#include "core/modelling_commands/deletion.h"

namespace cad::ui {

bool MainWindow::runCommands(const std::vector<CommandRecord>& records)
{
    const CommandStack::GroupGuard group(stack_);
    for (const CommandRecord& record : records) {
        CommandResult result;
        runResponsive([&] { result = stack_.run(record); });
        if (!result.ok) {
            showToast(QString::fromStdString(result.message));
            return false;
        }
    }
    return true;
}

void MainWindow::deleteObjects(const std::vector<ObjectId>& ids)
{
    const std::vector<std::string> names = deletionNames(document_, ids);
    if (names.empty()) {
        return;
    }
    viewport_->clearSelection();
    const CommandStack::GroupGuard group(stack_);
    for (const std::string& name : names) {
        // Gone with an earlier one of the list.
        const DocumentObject* object = document_.objectNamed(name);
        if (object == nullptr) {
            continue;
        }
        CommandRecord record("delete_object");
        record.set("object", name);
        if (const std::vector<std::string> dependents = dependentsOf(document_, name); !dependents.empty()) {
            QMessageBox question(QMessageBox::Question, tr("Delete"),
                                 dependentsQuestion(document_, *object, dependents),
                                 QMessageBox::Yes | QMessageBox::Cancel, this);
            // Names are the user's own text: never read as markup.
            question.setTextFormat(Qt::PlainText);
            QAbstractButton* all = question.button(QMessageBox::Yes);
            all->setText(tr("Delete All"));
            all->setObjectName(QStringLiteral("deleteDependents"));
            if (question.exec() != QMessageBox::Yes) {
                continue;
            }
            record.set("with_dependents", true);
        }
        runResponsive([&] { stack_.run(record); });
    }
}

}  // namespace cad::ui
