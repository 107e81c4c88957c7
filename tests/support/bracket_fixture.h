// The bracket the CAM tests machine: a plate whose length is the parameter base_len, a pocket with
// rounded corners and two holes through its floor, two mounting holes, and a setup with a pocket
// operation stepping down 2 mm, all built through command records as a client builds them.
#pragma once

#include <string>

#include "core/cam/toolpath.h"
#include "core/commands/command_record.h"
#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/document/document.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace cad::test {

/// What the bracket's pocket toolpath measures.
struct PocketMeasures {
    double feedLength = 0.0;  ///< mm travelled at feed
    int entries = 0;          ///< descents into the work (entryCount)
    double seconds = 0.0;     ///< the estimated machining time, as get_operation reports it
};

/// The bracket in a document of its own, with a scratch data folder holding the Shop tool library
/// (tests/support/shop_tools.h). Box1 is the plate, base_len (120 mm) long in x, 60 mm wide, 12 mm
/// thick, its corner at the origin. Its pocket (Extrude1, floor "Box1/Extrude1.end") spans x 20 to
/// 80 and y 12 to 48, 8 mm deep, its four corners rounded to 6 mm (Fillet1); two 8 mm holes go
/// through the pocket's floor at (38, 30) and (62, 30) (Extrude2), two 6 mm mounting holes through
/// the plate at (8, 10) and (8, 50) (Extrude3). Setup1 machines Box1 on the LinuxCNC mill; Pocket1
/// clears the pocket with T5 (6 mm flat) at 2 mm steps down.
class BracketDocument {
public:
    BracketDocument();
    BracketDocument(const BracketDocument&) = delete;
    BracketDocument& operator=(const BracketDocument&) = delete;

    /// Runs a record that must succeed; an empty text when it did, else the record and its message.
    std::string run(const CommandRecord& record);
    /// The first command that failed while the bracket was built, with its message; empty when none.
    const std::string& problem() const { return problem_; }

    /// The measures of the operation's toolpath (Pocket1 unless named).
    PocketMeasures measures(const std::string& operation = "Pocket1") const;

    Document document;
    CommandRegistry registry;
    CommandStack stack;

private:
    TemporaryFolder data_{"kcad-bracket"};
    ScopedEnvironment environment_;
    std::string problem_;
};

/// The toolpath's descents into the work: each plunge, and each run of ramp or helix moves that
/// no plunge leads into.
int entryCount(const cam::Toolpath& toolpath);

/// The record of `name` with these arguments.
CommandRecord commandRecord(std::string name, std::vector<CommandRecord::Argument> arguments);

/// The pocket operation's arguments as the bracket's client sends them (tool T5, stepdown 2).
CommandRecord bracketPocketRecord();

}  // namespace cad::test
