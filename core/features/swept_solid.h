// Steps the revolve and the sweep share: the names of a profile's curves by underlying edge, the
// origin text of a profile face, the signed volume test, and the finishing of a swept compound
// into a checked, named result.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/profile_regions.h"

class TopoDS_TShape;

namespace cad::geometry {

/// Curve names by underlying edge, whatever the edge's location or orientation (a profile face
/// turned into place keeps its curve names); the first entry given for an edge wins.
class UnderlyingCurveNames {
public:
    explicit UnderlyingCurveNames(const std::vector<NamedEdge>& curves);
    /// The name of the edge, or null when no entry names it.
    const std::string* find(const TopoDS_Shape& edge) const;

private:
    std::unordered_map<const TopoDS_TShape*, const std::string*> names_;
};

/// The smallest curve name (byte-wise) among the face's edges; empty when none is named. Every
/// face record of a revolve or sweep carries it as its origin text.
std::string smallestCurveName(const UnderlyingCurveNames& curves, const TopoDS_Face& face);
std::string smallestCurveName(const std::vector<NamedEdge>& curves, const TopoDS_Face& face);

/// The volume of the shape (mm³), negative when it is inside out; open shells count too.
double signedVolume(const TopoDS_Shape& shape);

/// The result of a revolve or sweep: no solid fails with "The <word> made no solid."; one solid
/// is taken out of the compound, more stay together in it; a result the kernel's check rejects
/// fails with "The <word> doesn't make a valid solid (does the profile cross itself or the
/// axis?)."; otherwise `named`'s recorded names are completed on the result, following the
/// earlier builds' names when `memory` is given.
Result<NamedShape> finishSweptSolid(const TopoDS_Compound& compound, int solidCount, NamedShape named,
                                    const std::string& word, NameMemory* memory = nullptr);

}  // namespace cad::geometry
