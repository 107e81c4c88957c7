// link_to_file, embed and update_links in the command catalogue.
#include "core/commands/link_catalogue.h"

#include "core/modelling_commands/link_command.h"

namespace cad {

void registerLinkToFile(CommandRegistry& registry)
{
    registry.add(
        "link_to_file",
        "Write a component's definition (its sketches, features, bodies) to its own .ksd and use it from "
        "there: other projects can link the same part, and changing that file updates them "
        "(update_links). Linked parts are read-only here.",
        makeLinkToFileCommand,
        {objectParam("component", true, "e.g. \"Component1\".", "object"),
         textParam("path", true, "The .ksd file to write.", {})});
}

void registerEmbed(CommandRegistry& registry)
{
    registry.add("embed",
                 "Bring a linked component's definition back into the project (it stops following the file).",
                 makeEmbedCommand, {objectParam("component", true, "e.g. \"Component1\".", "object")});
}

void registerUpdateLinks(CommandRegistry& registry)
{
    registry.add("update_links", "Read linked parts' files again, for changes made to them.",
                 makeUpdateLinksCommand,
                 {objectParam("component", false, "One component (default: every linked one).", "object")});
}

}  // namespace cad
