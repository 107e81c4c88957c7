// The analysis forms' GUI test fixture.
#include "tests/scan_workspace/scan_analysis_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "app/chrome/command_log.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

const Json* findNamed(const Json& value, const std::string& name)
{
    if (value.is_object()) {
        const auto found = value.find("name");
        if (found != value.end() && found->is_string() && found->get<std::string>() == name) return &value;
    }
    if (value.is_object() || value.is_array()) {
        for (const Json& item : value) {
            if (const Json* inner = findNamed(item, name)) return inner;
        }
    }
    return nullptr;
}

}  // namespace

void ScanAnalysisTest::SetUp()
{
    ScanFormTest::SetUp();
    hideToast();
}

std::string ScanAnalysisTest::lastLoggedCall()
{
    const QStringList lines = window().commandLog()->toPlainText().split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(QStringLiteral("> "))) return line->mid(2).toStdString();
    }
    return {};
}

Json ScanAnalysisTest::savedObject(const std::string& name)
{
    static int saves = 0;
    const std::filesystem::path project = folder() / ("saved" + std::to_string(++saves) + ".ksd");
    call("save_project", {{"path", project.string()}});
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), QString::fromStdString(project.string()),
                                          QStringLiteral("document.json")});
    EXPECT_TRUE(unzip.waitForFinished(cad::test::kStateWaitMs));
    const Json document = Json::parse(unzip.readAllStandardOutput().toStdString(), nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << "document.json of " << project;
    const Json* found = findNamed(document, name);
    return found != nullptr ? *found : Json();
}

void ScanAnalysisTest::freshDocument()
{
    call("save_project", {{"path", (folder() / "before-fresh.ksd").string()}});
    call("new_project");
    ASSERT_TRUE(document().objects().empty());
}

void ScanAnalysisTest::openOptions()
{
    for (QPushButton* header : form().findChildren<QPushButton*>(QStringLiteral("formSection"))) {
        if (header->accessibleName() == "Options") QTest::mouseClick(header, Qt::LeftButton);
    }
    QApplication::processEvents();
}

void ScanAnalysisTest::hideToast()
{
    if (auto* label = view().findChild<QLabel*>(QStringLiteral("toast"))) label->hide();
}

}  // namespace cad::ui::test
