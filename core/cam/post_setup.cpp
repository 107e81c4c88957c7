// postSetup: the post found in the library, the setup's operations gathered, the program options
// taken from the setup's definition, the stock and the part for the rapids' check, and the writer
// run.
#include "core/cam/post_setup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/base/json_members.h"
#include "core/cam/cam_objects.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/setup_material.h"
#include "core/features/deadline.h"

namespace cad {

Result<cam::PostResult> postSetup(const Document& document, const CamSetup& setup)
{
    if (!setup.error.empty()) {
        return Error{setup.name() + ": " + setup.error};
    }
    const std::vector<cam::Post> posts = cam::postLibrary();
    const cam::Post* post = cam::findPost(posts, setup.output.post);
    if (post == nullptr) {
        return Error{"No post named '" + setup.output.post + "'."};
    }
    std::vector<cam::PostNote> failures;
    std::vector<cam::OperationOutput> outputs;
    for (const CamOperation* operation : operationsOfSetup(document, setup.name())) {
        if (!operation->error.empty()) {
            failures.push_back({0, operation->name(), operation->error});
        } else {
            outputs.push_back(operation->output);
        }
    }
    if (outputs.empty()) {
        if (failures.empty()) {
            return Error{setup.name() + " has no operations."};
        }
        return Error{failures.front().where + ": " + failures.front().text};
    }

    const Json& definition = setup.params();
    cam::PostOptions options;
    const Json* programName = findMember(definition, "program_name");
    options.programName = programName != nullptr && programName->is_string() ? programName->get<std::string>()
                                                                             : setup.displayName();
    // A work offset that isn't text is refused by the writer like any other word it doesn't know.
    const Json* workOffset = findMember(definition, "work_offset");
    options.workOffset = workOffset == nullptr     ? "G54"
                         : workOffset->is_string() ? workOffset->get<std::string>()
                                                   : "";
    const cam::Point3& zero = setup.output.workZero;
    const cam::Point3& low = setup.output.stockMin;
    const cam::Point3& high = setup.output.stockMax;
    options.stockBox = std::array<double, 6>{low.x - zero.x,  low.y - zero.y,  low.z - zero.z,
                                             high.x - zero.x, high.y - zero.y, high.z - zero.z};
    const double range = memberNumber(definition, "start_range", 0.0);
    const double limit = std::numeric_limits<std::int32_t>::max();
    options.startRange = std::isfinite(range)
                             ? static_cast<std::int32_t>(std::clamp(std::trunc(range), -limit, limit)) - 1
                             : -1;

    // The rapids are checked against the stock as the program's own cuts leave it and against
    // the part, within the time one kernel step may take.
    const cam::EvaluationTimeLimit checkTime(geometry::kKernelStepLimit);
    Result<cam::MaterialModel> material = setupMaterial(document, setup);
    if (!material.ok()) {
        return Error{material.error()};
    }
    options.material = std::make_shared<const cam::MaterialModel>(std::move(material).value());
    Result<cam::PostResult> program = cam::writeProgram(outputs, setup.output.machine, *post, options);
    if (!program.ok()) {
        return program;
    }
    program->notes.insert(program->notes.begin(), failures.begin(), failures.end());
    return program;
}

}  // namespace cad
