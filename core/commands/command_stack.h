// The command stack: runs commands on one document, keeps their undo history in steps (a group
// of commands can form one step), and tells its listeners of every execution, undo, redo and
// failure. Its sequence stamps let the owner tell unsaved changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/commands/command_registry.h"

namespace cad {

class Document;
struct NameMemoryState;

/// What the stack did with a command, sent to its listeners.
struct CommandEvent {
    enum class Kind : std::int32_t { Executed = 0, Undone = 1, Redone = 2, Failed = 3 };

    Kind kind = Kind::Executed;
    CommandRecord record;
    /// The command's message for Executed and Failed; empty for Undone and Redone.
    std::string message;
};

/// Runs commands on one document through one registry and keeps their undo history.
/// Used on the thread that owns the document; listeners are called synchronously after the
/// history has been updated.
class CommandStack {
public:
    /// One undo step: the commands in execution order and the record of each.
    struct Step {
        std::vector<std::unique_ptr<Command>> commands;
        std::vector<CommandRecord> records;
        /// Stamp taken when the step was made and again each time a command joined it.
        std::int64_t sequence = 0;
        /// The stamp the step was made with; it names the step and never changes.
        std::int64_t made = 0;
        /// The features' name memories before the step and after it: undo and redo put them
        /// back around the commands' own work, so the rebuilds they cause name every face as
        /// it was named in the state they return to.
        std::shared_ptr<const NameMemoryState> namesBefore;
        std::shared_ptr<const NameMemoryState> namesAfter;
    };

    using Listener = std::function<void(const CommandEvent&)>;
    /// Names a registered listener for removeListener; never 0.
    using ListenerId = std::uint64_t;

    /// Opens a group for its lifetime: everything run meanwhile is one undo step.
    class GroupGuard {
    public:
        explicit GroupGuard(CommandStack& stack) : stack_(stack) { stack_.beginGroup(); }
        ~GroupGuard() { stack_.endGroup(); }
        GroupGuard(const GroupGuard&) = delete;
        GroupGuard& operator=(const GroupGuard&) = delete;

    private:
        CommandStack& stack_;
    };

    /// Both must outlive the stack.
    CommandStack(Document& document, const CommandRegistry& registry);
    ~CommandStack();
    CommandStack(const CommandStack&) = delete;
    CommandStack& operator=(const CommandStack&) = delete;

    /// Canonicalises the record's object names, creates the command and executes and records
    /// it. A record the registry cannot turn into a command fails with the registry's message
    /// and changes nothing.
    CommandResult run(const CommandRecord& record);
    /// Executes a command already created and records it when it succeeds; a failed command is
    /// destroyed without undo and the history is left as it was.
    CommandResult executeAndRecord(std::unique_ptr<Command> command);
    /// Undoes the newest step, its commands last first; false when there is nothing to undo.
    bool undo();
    /// Re-executes the newest undone step; "Nothing to redo." when there is none. When one of
    /// its commands fails, those before it are undone again and the step stays undone.
    CommandResult redo();

    /// Opens one level of grouping; while any level is open, successful commands join one step.
    void beginGroup();
    /// Closes one level; harmless when none is open.
    void endGroup();
    /// Forgets all undo and redo steps and the saved stamp; keeps listeners and open groups.
    void clear();

    /// Joins the undo steps made with the stamps in `own` (Step::made) into one step, their
    /// commands in order. Steps made meanwhile by others go below it: they are undone and redone
    /// before the own steps for that. When one of them cannot be redone without the own steps, the
    /// history is redone in its old order, the own steps stay apart, and the answer is false.
    /// Stamps of steps not on the undo list are passed over.
    bool joinSteps(const std::vector<std::int64_t>& own);
    /// Undoes the steps made with the stamps in `own` and forgets them (also from the redo list);
    /// steps made meanwhile by others stay done: they are undone and redone without the own steps.
    /// When one of them cannot be redone without the own steps, the history is redone in its old
    /// order, nothing is taken back, and the answer is false.
    bool takeBackSteps(const std::vector<std::int64_t>& own);

    /// The first record of the newest undo step, or null.
    const CommandRecord* lastUndo() const;
    /// The first record of the newest redo step, or null.
    const CommandRecord* nextRedo() const;

    /// Appends a listener; it is called for every event until it is removed.
    ListenerId addListener(Listener listener);
    /// Removes a listener, also from inside a notification: it is not called again, not even
    /// for the rest of the event being sent. Unknown ids are ignored.
    void removeListener(ListenerId id);

    const std::vector<Step>& undoSteps() const { return undoSteps_; }
    const std::vector<Step>& redoSteps() const { return redoSteps_; }
    std::int32_t groupDepth() const { return groupDepth_; }
    /// The stamp the next step, or the next command joining a step, receives.
    std::int64_t nextSequence() const { return nextSequence_; }
    /// The newest undo step's stamp; 0 when there is nothing to undo.
    std::int64_t currentSequence() const;
    /// The stamp stored at the last save (0 when none; -1 to count as changed whatever happens).
    std::int64_t savedSequence() const { return savedSequence_; }
    void setSavedSequence(std::int64_t sequence) { savedSequence_ = sequence; }
    /// Records the current state as saved.
    void markSaved() { savedSequence_ = currentSequence(); }
    /// Whether the document differs from its last saved state.
    bool hasUnsavedChanges() const { return currentSequence() != savedSequence_; }

    Document& document() const { return document_; }
    const CommandRegistry& registry() const { return registry_; }

    /// How long one command may run, all its kernel and toolpath work together; a command that
    /// runs past it is taken back and fails with "<command> took too long (more than N s): nothing
    /// was changed.". Also the limit of each redone command.
    std::chrono::nanoseconds timeLimit() const { return timeLimit_; }
    void setTimeLimit(std::chrono::nanoseconds limit) { timeLimit_ = limit; }

private:
    struct ListenerSlot {
        ListenerId id = 0;
        std::shared_ptr<const Listener> listener;  // null once removed during a notification
    };

    void notify(CommandEvent::Kind kind, const CommandRecord& record, std::string message);
    /// Undone or Redone for each record of the step.
    void notifyStep(CommandEvent::Kind kind, const Step& step);
    void record(std::unique_ptr<Command> command, CommandRecord record,
                std::shared_ptr<const NameMemoryState> namesBefore);
    void restoreNames(const std::shared_ptr<const NameMemoryState>& names);
    /// The index of the oldest undo step made with a stamp in `own`; the size when there is none.
    std::size_t oldestOwnStep(const std::vector<std::int64_t>& own) const;
    /// Undoes the steps from index `first` on and takes them off the redo list, oldest first.
    std::vector<Step> unwindTo(std::size_t first);
    /// Redoes `steps` in their order onto the undo list, which holds `base` steps. When one fails,
    /// the redone ones are undone and `steps` and `held` are redone in the order they were made
    /// in, and the answer is false; on success `held` is dropped.
    bool replayOrRestore(std::size_t base, std::vector<Step> steps, std::vector<Step> held);
    /// Executes the command. One that throws, or in which the kernel raises a signal, is undone
    /// at once (its undo takes back whatever part of it ran; the name counters go back too) and
    /// fails with "<command> failed: " and the exception's text.
    CommandResult executeGuarded(Command& command);

    Document& document_;
    const CommandRegistry& registry_;
    std::vector<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    std::vector<ListenerSlot> listeners_;
    ListenerId nextListenerId_ = 1;
    std::int32_t notifyDepth_ = 0;
    std::int64_t nextSequence_ = 1;
    std::int64_t savedSequence_ = 0;
    std::int32_t groupDepth_ = 0;
    bool groupHasStep_ = false;
    std::chrono::nanoseconds timeLimit_;
};

}  // namespace cad
