// Parameter specifications: what each argument of a command is, for the tool schema offered to
// MCP clients and for the registry's lookup of arguments that name document objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cad {

/// What an argument holds.
enum class ParamKind : std::int32_t {
    Length = 0,           ///< millimetres as a number, or a text with units and parameter names
    Number = 1,           ///< a plain number
    Angle = 2,            ///< degrees
    Integer = 3,          ///< a whole number
    Text = 4,             ///< a text, possibly one of `allowed` or the name of a document object
    Boolean = 5,          ///< true or false
    SketchReference = 6,  ///< a sketch entity or point, such as "Line1.end"
    Points = 7,           ///< sketch points as "x,y" pairs separated by ";"
};

/// One parameter of a command. It holds no default value: defaults are stated in the
/// description and applied by the command.
struct ParamSpec {
    ParamSpec() = default;
    ParamSpec(std::string name, ParamKind kind, bool required, std::string description = {},
              std::vector<std::string> allowed = {}, std::string objectType = {});

    std::string name;
    ParamKind kind = ParamKind::Text;
    bool required = false;
    std::string description;
    /// The values a text may take, in the order offered; empty means any.
    std::vector<std::string> allowed;
    /// For a text naming a document object: "sketch", "body", "feature", or another word for an
    /// object of any type. Empty for every other parameter.
    std::string objectType;
    /// For a reference: it names model geometry (a plane, an axis, a face, edge or point of a body
    /// or of a placed component) rather than a sketch entity, and the tool schema says so.
    bool modelReference = false;

    bool operator==(const ParamSpec&) const = default;
};

ParamSpec lengthParam(std::string name, bool required, std::string description);
ParamSpec numberParam(std::string name, bool required, std::string description);
ParamSpec angleParam(std::string name, bool required, std::string description);
ParamSpec boolParam(std::string name, bool required, std::string description);
ParamSpec sketchRefParam(std::string name, bool required, std::string description);
/// A reference argument that names model geometry rather than a sketch entity.
ParamSpec modelRefParam(std::string name, bool required, std::string description);
/// A text argument, limited to `allowed` when that is not empty.
ParamSpec textParam(std::string name, bool required, std::string description,
                    std::vector<std::string> allowed);
/// A text argument naming a document object of `objectType`.
ParamSpec objectParam(std::string name, bool required, std::string description, std::string objectType);

}  // namespace cad
