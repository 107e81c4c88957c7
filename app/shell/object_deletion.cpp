// The deletion order of the window's Delete and its question about dependents.
#include "app/shell/object_deletion.h"

#include <QCoreApplication>
#include <QStringList>

#include "core/document/document.h"
#include "core/document/pattern_set_object.h"

namespace cad::ui {

std::vector<std::string> deletionNames(const Document& document, const std::vector<ObjectId>& ids)
{
    std::vector<std::string> names;
    for (ObjectId id : ids) {
        const DocumentObject* object = document.findById(id);
        if (object == nullptr) {
            continue;
        }
        if (const auto* set = dynamic_cast<const PatternSetObject*>(object)) {
            const Json& params = set->params();
            const auto copies = params.is_object() ? params.find("copies") : params.end();
            if (copies != params.end() && copies->is_array()) {
                for (const Json& copy : *copies) {
                    if (!copy.is_object()) {
                        continue;
                    }
                    for (const char* key : {"body", "feature", "instance"}) {
                        const auto made = copy.find(key);
                        if (made != copy.end() && made->is_string() &&
                            !made->get_ref<const std::string&>().empty()) {
                            names.push_back(made->get<std::string>());
                        }
                    }
                }
            }
        }
        names.push_back(object->name());
    }
    return names;
}

QString dependentsQuestion(const Document& document, const DocumentObject& object,
                           const std::vector<std::string>& dependents)
{
    QStringList users;
    for (const std::string& name : dependents) {
        const DocumentObject* user = document.objectNamed(name);
        users.append(QString::fromStdString(user != nullptr ? user->displayName() : name));
    }
    return QCoreApplication::translate("cad::ui::MainWindow", "%1 is used by %2.\n\nDelete those too?")
        .arg(QString::fromStdString(object.displayName()), users.join(QStringLiteral(", ")));
}

}  // namespace cad::ui
