// Running, recording, undoing and redoing commands, undo groups, and listener notification.
#include "core/commands/command_stack.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/update_journal.h"
#include "core/features/deadline.h"

namespace cad {
namespace {

// While a command is created, executed, undone or redone, parameter names in argument texts are
// evaluated against the document, and bare numbers in texts naming parameters are read in the
// unit the document shows.
units::ScopedLookup expressionContext(const Document& document)
{
    return {document.parameterLookup(), document.lengthUnit()};
}

}  // namespace

CommandStack::CommandStack(Document& document, const CommandRegistry& registry)
    : document_(document), registry_(registry), timeLimit_(geometry::kCommandKernelLimit)
{
}

CommandStack::~CommandStack() = default;

CommandResult CommandStack::run(const CommandRecord& record)
{
    const units::ScopedLookup context = expressionContext(document_);
    Result<std::unique_ptr<Command>> created = registry_.create(registry_.canonicalize(record, document_));
    if (!created.ok()) {
        notify(CommandEvent::Kind::Failed, record, created.error());
        return CommandResult::failure(created.error());
    }
    return executeAndRecord(std::move(created).value());
}

CommandResult CommandStack::executeAndRecord(std::unique_ptr<Command> command)
{
    CAD_ASSERT(command != nullptr);
    const units::ScopedLookup context = expressionContext(document_);
    auto namesBefore = std::make_shared<const NameMemoryState>(nameMemoryState(document_));
    CommandResult result = executeGuarded(*command);
    if (!result.ok) {
        restoreNames(namesBefore);
        notify(CommandEvent::Kind::Failed, command->record(), result.message);
        return result;
    }
    CommandRecord done = command->record();
    redoSteps_.clear();
    record(std::move(command), done, std::move(namesBefore));
    notify(CommandEvent::Kind::Executed, done, result.message);
    return result;
}

CommandResult CommandStack::executeGuarded(Command& command)
{
    const std::map<std::string, std::int32_t> counters = document_.nameCounters();
    std::optional<std::string> thrown;
    // What the objects computed before the command updated them, for taking it back quickly.
    UpdateJournal journal;
    bool timeIsUp = false;
    std::optional<std::string> refused;
    CommandResult result = [&] {
        // All the kernel work of one command shares one deadline. It is set outside the kernel
        // guard: a fault of the kernel jumps to the guard past every frame within it, and a
        // deadline set there would stay in force on the thread for every later command.
        const geometry::CommandDeadline limit(timeLimit_);
        CommandResult done = geometry::withKernelGuard([&] { return command.execute(document_); },
                                                       [&thrown](const std::string& text) {
                                                           thrown = text;
                                                           return CommandResult::failure(text);
                                                       });
        timeIsUp = geometry::CommandDeadline::timeIsUp();
        refused = limit.refusal();
        return done;
    }();
    if (!thrown && !(result.ok && (timeIsUp || refused))) {
        return result;
    }
    // The command stopped part-way, finished with work its time limit cut off (objects left
    // uncomputed), or what its change set off (such as drawing its bodies) did not fit its limits:
    // its own undo takes back what it did, the objects get back what they had computed, and the
    // names it used are free again.
    journal.startReplay();
    geometry::withKernelGuard([&] { command.undo(document_); }, [](const std::string&) {});
    document_.setNameCounters(counters);
    const std::string name = text::excerpt(command.record().name);
    if (thrown) {
        return CommandResult::failure(name + " failed: " + *thrown);
    }
    if (refused) {
        return CommandResult::failure(name + " failed: " + *refused);
    }
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeLimit_).count();
    return CommandResult::failure(name + " took too long (more than " + std::to_string(seconds) +
                                  " s): nothing was changed.");
}

void CommandStack::record(std::unique_ptr<Command> command, CommandRecord done,
                          std::shared_ptr<const NameMemoryState> namesBefore)
{
    auto namesAfter = std::make_shared<const NameMemoryState>(nameMemoryState(document_));
    if (groupDepth_ > 0 && groupHasStep_ && !undoSteps_.empty()) {
        Step& step = undoSteps_.back();
        step.commands.push_back(std::move(command));
        step.records.push_back(std::move(done));
        step.sequence = nextSequence_++;
        step.namesAfter = std::move(namesAfter);
        return;
    }
    Step step;
    step.commands.push_back(std::move(command));
    step.records.push_back(std::move(done));
    step.sequence = nextSequence_++;
    step.made = step.sequence;
    step.namesBefore = std::move(namesBefore);
    step.namesAfter = std::move(namesAfter);
    undoSteps_.push_back(std::move(step));
    groupHasStep_ = groupDepth_ > 0;
}

void CommandStack::restoreNames(const std::shared_ptr<const NameMemoryState>& names)
{
    if (names != nullptr) {
        restoreNameMemoryState(document_, *names);
    }
}

bool CommandStack::undo()
{
    if (undoSteps_.empty()) {
        return false;
    }
    Step step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    {
        const units::ScopedLookup context = expressionContext(document_);
        restoreNames(step.namesBefore);
        for (auto it = step.commands.rbegin(); it != step.commands.rend(); ++it) {
            geometry::withKernelGuard([&] { (*it)->undo(document_); }, [](const std::string&) {});
        }
        restoreNames(step.namesBefore);
    }
    redoSteps_.push_back(std::move(step));
    groupHasStep_ = false;
    notifyStep(CommandEvent::Kind::Undone, redoSteps_.back());
    return true;
}

CommandResult CommandStack::redo()
{
    if (redoSteps_.empty()) {
        return CommandResult::failure("Nothing to redo.");
    }
    {
        const units::ScopedLookup context = expressionContext(document_);
        Step& step = redoSteps_.back();
        restoreNames(step.namesAfter);
        for (std::size_t i = 0; i < step.commands.size(); ++i) {
            CommandResult result = executeGuarded(*step.commands[i]);
            if (result.ok) {
                continue;
            }
            restoreNames(step.namesBefore);
            for (std::size_t j = i; j-- > 0;) {
                geometry::withKernelGuard([&] { step.commands[j]->undo(document_); },
                                          [](const std::string&) {});
            }
            restoreNames(step.namesBefore);
            const CommandRecord failed = step.records[i];
            notify(CommandEvent::Kind::Failed, failed, result.message);
            return result;
        }
    }
    restoreNames(undoSteps_.emplace_back(std::move(redoSteps_.back())).namesAfter);
    redoSteps_.pop_back();
    groupHasStep_ = false;
    notifyStep(CommandEvent::Kind::Redone, undoSteps_.back());
    return CommandResult::success();
}

void CommandStack::beginGroup()
{
    if (groupDepth_++ == 0) {
        groupHasStep_ = false;
    }
}

void CommandStack::endGroup()
{
    if (groupDepth_ > 0 && --groupDepth_ == 0) {
        groupHasStep_ = false;
    }
}

void CommandStack::clear()
{
    undoSteps_.clear();
    redoSteps_.clear();
    groupHasStep_ = false;
    savedSequence_ = 0;
}

std::size_t CommandStack::oldestOwnStep(const std::vector<std::int64_t>& own) const
{
    for (std::size_t i = 0; i < undoSteps_.size(); ++i) {
        if (std::find(own.begin(), own.end(), undoSteps_[i].made) != own.end()) {
            return i;
        }
    }
    return undoSteps_.size();
}

std::vector<CommandStack::Step> CommandStack::unwindTo(std::size_t first)
{
    const std::size_t count = undoSteps_.size() - first;
    for (std::size_t i = 0; i < count; ++i) {
        undo();
    }
    // The newest step went onto the redo list first: its last `count` entries run newest to oldest.
    std::vector<Step> steps(std::make_move_iterator(redoSteps_.end() - static_cast<std::ptrdiff_t>(count)),
                            std::make_move_iterator(redoSteps_.end()));
    redoSteps_.erase(redoSteps_.end() - static_cast<std::ptrdiff_t>(count), redoSteps_.end());
    std::reverse(steps.begin(), steps.end());
    return steps;
}

bool CommandStack::replayOrRestore(std::size_t base, std::vector<Step> steps, std::vector<Step> held)
{
    // Puts the steps on the redo list to be redone in their order, and redoes them up to the first
    // that fails; how many were redone.
    const auto redoInOrder = [this](std::vector<Step> ordered) {
        const std::size_t count = ordered.size();
        for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
            redoSteps_.push_back(std::move(*it));
        }
        std::size_t redone = 0;
        while (redone < count && redo().ok) {
            ++redone;
        }
        return redone;
    };
    const std::size_t count = steps.size();
    const std::size_t redone = redoInOrder(std::move(steps));
    if (redone == count) {
        return true;
    }
    // A step needed what was left out or moved after it: back to the order the steps were made in.
    std::vector<Step> all = unwindTo(base);
    const auto waiting = redoSteps_.end() - static_cast<std::ptrdiff_t>(count - redone);
    all.insert(all.end(), std::make_move_iterator(waiting), std::make_move_iterator(redoSteps_.end()));
    redoSteps_.erase(waiting, redoSteps_.end());
    all.insert(all.end(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
    std::sort(all.begin(), all.end(), [](const Step& a, const Step& b) { return a.made < b.made; });
    redoInOrder(std::move(all));
    return false;
}

bool CommandStack::joinSteps(const std::vector<std::int64_t>& own)
{
    const std::size_t first = oldestOwnStep(own);
    const auto isOwn = [&own](const Step& step) {
        return std::find(own.begin(), own.end(), step.made) != own.end();
    };
    bool apart = false;
    for (std::size_t i = first; i < undoSteps_.size(); ++i) {
        apart = apart || !isOwn(undoSteps_[i]);
    }
    std::size_t base = first;
    if (apart) {
        std::vector<Step> steps = unwindTo(first);
        std::stable_partition(steps.begin(), steps.end(), [&](const Step& step) { return !isOwn(step); });
        base += static_cast<std::size_t>(
            std::count_if(steps.begin(), steps.end(), [&](const Step& step) { return !isOwn(step); }));
        if (!replayOrRestore(first, std::move(steps), {})) {
            return false;
        }
    }
    if (undoSteps_.size() - base < 2) {
        return true;
    }
    Step joined = std::move(undoSteps_[base]);
    for (std::size_t i = base + 1; i < undoSteps_.size(); ++i) {
        Step& next = undoSteps_[i];
        for (std::size_t c = 0; c < next.commands.size(); ++c) {
            joined.commands.push_back(std::move(next.commands[c]));
            joined.records.push_back(std::move(next.records[c]));
        }
        joined.sequence = next.sequence;
        joined.namesAfter = next.namesAfter;
    }
    // Moved above others' steps, the joined step starts from the names they left.
    if (apart && base > 0) {
        joined.namesBefore = undoSteps_[base - 1].namesAfter;
    }
    undoSteps_.erase(undoSteps_.begin() + static_cast<std::ptrdiff_t>(base), undoSteps_.end());
    undoSteps_.push_back(std::move(joined));
    groupHasStep_ = false;
    return true;
}

bool CommandStack::takeBackSteps(const std::vector<std::int64_t>& own)
{
    const auto isOwn = [&own](const Step& step) {
        return std::find(own.begin(), own.end(), step.made) != own.end();
    };
    const std::size_t first = oldestOwnStep(own);
    if (first < undoSteps_.size()) {
        std::vector<Step> steps = unwindTo(first);
        std::vector<Step> others;
        std::vector<Step> mine;
        for (Step& step : steps) {
            (isOwn(step) ? mine : others).push_back(std::move(step));
        }
        if (!replayOrRestore(first, std::move(others), std::move(mine))) {
            return false;
        }
    }
    std::erase_if(redoSteps_, isOwn);
    groupHasStep_ = false;
    return true;
}

const CommandRecord* CommandStack::lastUndo() const
{
    return undoSteps_.empty() ? nullptr : &undoSteps_.back().records.front();
}

const CommandRecord* CommandStack::nextRedo() const
{
    return redoSteps_.empty() ? nullptr : &redoSteps_.back().records.front();
}

std::int64_t CommandStack::currentSequence() const
{
    return undoSteps_.empty() ? 0 : undoSteps_.back().sequence;
}

CommandStack::ListenerId CommandStack::addListener(Listener listener)
{
    CAD_ASSERT(listener != nullptr);
    const ListenerId id = nextListenerId_++;
    listeners_.push_back({id, std::make_shared<const Listener>(std::move(listener))});
    return id;
}

void CommandStack::removeListener(ListenerId id)
{
    for (ListenerSlot& slot : listeners_) {
        if (slot.id == id) {
            slot.listener.reset();
        }
    }
    if (notifyDepth_ == 0) {
        std::erase_if(listeners_, [](const ListenerSlot& slot) { return !slot.listener; });
    }
}

void CommandStack::notifyStep(CommandEvent::Kind kind, const Step& step)
{
    if (listeners_.empty()) {
        return;
    }
    // A listener may change the history while it runs; walk a copy of the records. Undone steps
    // are announced last command first.
    std::vector<CommandRecord> records = step.records;
    if (kind == CommandEvent::Kind::Undone) {
        std::reverse(records.begin(), records.end());
    }
    for (const CommandRecord& each : records) {
        notify(kind, each, {});
    }
}

void CommandStack::notify(CommandEvent::Kind kind, const CommandRecord& record, std::string message)
{
    if (listeners_.empty()) {
        return;
    }
    const CommandEvent event{kind, record, std::move(message)};
    // Listeners added during the round wait for the next event; removed ones are skipped. The
    // slot vector may grow while a listener runs, so each listener is held by its own pointer.
    const std::size_t count = listeners_.size();
    ++notifyDepth_;
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<const Listener> listener = listeners_[i].listener;
        if (listener) {
            (*listener)(event);
        }
    }
    if (--notifyDepth_ == 0) {
        std::erase_if(listeners_, [](const ListenerSlot& slot) { return !slot.listener; });
    }
}

}  // namespace cad
