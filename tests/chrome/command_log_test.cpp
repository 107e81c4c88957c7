// Tests of the command log on a real display: its settings and font, what each kind of event and a
// comment look like (text and colour read back from the shown document), markup and blanks shown
// literally, the 5,000-entry limit, and following the newest line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "app/chrome/command_log.h"
#include "app/shell/theme.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

const QColor kGreen("#05aa3d");
const QColor kGrey("#8b97a5");
const QColor kRed("#e06a6a");

CommandEvent event(CommandEvent::Kind kind, CommandRecord record, std::string message = {})
{
    return {kind, std::move(record), std::move(message)};
}

/// One run of a paragraph's text in one colour.
struct ShownRun {
    QString text;
    QColor colour;  ///< invalid for the log's own text colour
};

/// The paragraph's runs as they are shown, line separators as '\n' and blanks made plain.
std::vector<ShownRun> runsOf(const QTextBlock& block)
{
    std::vector<ShownRun> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QString text = fragment.text();
        text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::Nbsp, QLatin1Char(' '));
        const QTextCharFormat format = fragment.charFormat();
        const QColor colour =
            format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
        if (!runs.empty() && runs.back().colour == colour) {
            runs.back().text += text;
        } else {
            runs.push_back({text, colour});
        }
    }
    return runs;
}

class CommandLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }

    void SetUp() override
    {
        log_ = std::make_unique<CommandLog>();
        log_->resize(620, 200);
        log_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(log_.get(), cad::test::kStateWaitMs));
    }

    QTextBlock lastBlock() const { return log_->document()->lastBlock(); }

    void screenshot(const char* name)
    {
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            log_->grab().save(folder + "/" + name + ".png");
        }
    }

    std::unique_ptr<CommandLog> log_;
};

TEST_F(CommandLogTest, StartsEmptyReadOnlyInAMonospaceFace)
{
    EXPECT_EQ(log_->objectName(), "commandLog");
    EXPECT_TRUE(log_->isReadOnly());
    EXPECT_EQ(log_->maximumBlockCount(), 5000);
    EXPECT_EQ(log_->placeholderText(), "Commands you run appear here as API calls.");
    EXPECT_DOUBLE_EQ(log_->document()->documentMargin(), 10.0);
    EXPECT_TRUE(log_->toPlainText().isEmpty());
    EXPECT_EQ(log_->font().families(), QStringList({"Cascadia Code", "Consolas"}));
    EXPECT_DOUBLE_EQ(log_->font().pointSizeF(), 8.5);
    // Neither family is installed here: the style hint picks the system's monospace face.
    const QFontInfo shown(log_->font());
    EXPECT_TRUE(shown.fixedPitch()) << shown.family().toStdString();
    EXPECT_EQ(shown.family(), "DejaVu Sans Mono");
    screenshot("command_log_empty");
}

TEST_F(CommandLogTest, EachKindOfEventIsOneParagraphInItsColours)
{
    CommandRecord box("create_box");
    box.set("width", 10.0).set("depth", 20.5).set("height", std::int64_t{3});
    CommandRecord rename("rename_object");
    rename.set("object", std::string("Box1")).set("name", std::string("Base"));
    CommandRecord suppress("suppress_feature");
    suppress.set("feature", std::string("Fillet1")).set("suppressed", true);
    struct Case {
        CommandEvent event;
        std::vector<ShownRun> runs;
    };
    const std::vector<Case> cases{
        {event(CommandEvent::Kind::Executed, CommandRecord("finish_sketch"), "Done."),
         {{">", kGreen}, {" finish_sketch()", QColor()}}},
        {event(CommandEvent::Kind::Executed, box, "Created Box1."),
         {{">", kGreen}, {" create_box(width=10, depth=20.5, height=3)", QColor()}}},
        {event(CommandEvent::Kind::Undone, rename),
         {{"undo  rename_object(object=\"Box1\", name=\"Base\")", kGrey}}},
        {event(CommandEvent::Kind::Redone, suppress),
         {{"redo  suppress_feature(feature=\"Fillet1\", suppressed=true)", kGrey}}},
        {event(CommandEvent::Kind::Failed, box, "The box width must be greater than zero."),
         {{"\u2717 create_box(width=10, depth=20.5, height=3)\n  The box width must be greater than zero.",
           kRed}}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.event.record.toText());
        log_->appendEntry(entry.event);
        const std::vector<ShownRun> runs = runsOf(lastBlock());
        ASSERT_EQ(runs.size(), entry.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, entry.runs[i].text);
            EXPECT_EQ(runs[i].colour, entry.runs[i].colour) << runs[i].text.toStdString();
        }
    }
    EXPECT_EQ(log_->blockCount(), 5) << "one paragraph an entry";
    log_->appendComment("Saved /home/user/Bracket.ksd");
    const std::vector<ShownRun> comment = runsOf(lastBlock());
    ASSERT_EQ(comment.size(), 1u);
    EXPECT_EQ(comment[0].text, "# Saved /home/user/Bracket.ksd");
    EXPECT_EQ(comment[0].colour, kGrey);
    screenshot("command_log_entries");
}

TEST_F(CommandLogTest, MarkupAndBlanksInTextsShowLiterally)
{
    CommandRecord rename("rename_object");
    rename.set("object", std::string("Box1")).set("name", std::string("a\"b<c"));
    log_->appendEntry(event(CommandEvent::Kind::Executed, rename));
    EXPECT_EQ(lastBlock().text(), "> rename_object(object=\"Box1\", name=\"a\\\"b<c\")");

    CommandRecord spaced("rename_object");
    spaced.set("object", std::string("Box1")).set("name", std::string("two  blanks & <b>tags</b>"));
    log_->appendEntry(event(CommandEvent::Kind::Failed, spaced, "Bad <i>name</i>:\nline two"));
    const QTextBlock failed = lastBlock();
    EXPECT_EQ(failed.text().replace(QChar::LineSeparator, '\n').replace(QChar::Nbsp, ' '),
              "\u2717 rename_object(object=\"Box1\", name=\"two  blanks & <b>tags</b>\")\n"
              "  Bad <i>name</i>:\nline two")
        << "still one paragraph";
    for (auto it = failed.begin(); !it.atEnd(); ++it) {
        EXPECT_FALSE(it.fragment().charFormat().font().bold()) << "no markup was read";
        EXPECT_FALSE(it.fragment().charFormat().font().italic());
    }
    log_->appendComment("Opened <C:\\x> & more");
    EXPECT_EQ(lastBlock().text().replace(QChar::Nbsp, ' '), "# Opened <C:\\x> & more");
    EXPECT_EQ(log_->blockCount(), 3);
}

TEST_F(CommandLogTest, KeepsTheNewest5000EntriesAndFollowsTheEnd)
{
    for (int i = 1; i <= 5001; ++i) {
        log_->appendComment(QStringLiteral("entry %1").arg(i));
    }
    EXPECT_EQ(log_->blockCount(), 5000);
    EXPECT_EQ(log_->document()->firstBlock().text().replace(QChar::Nbsp, ' '), "# entry 2")
        << "the first is gone";
    EXPECT_EQ(log_->document()->lastBlock().text().replace(QChar::Nbsp, ' '), "# entry 5001");
    QApplication::processEvents();
    QScrollBar* bar = log_->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest line shows";

    bar->setValue(0);
    log_->appendComment("while reading the top");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0) << "a reader scrolled up is left where they are";
}

}  // namespace
}  // namespace cad::ui
