// The validity check of kernel results, made face by face under a deadline: each face (a face
// with many holes in pieces of a few holes each) is checked on its own, and so are the shells and
// solids that join the faces, so that the check can stop between faces once time is up.
#pragma once

#include <vector>

#include <TopoDS_Shape.hxx>

#include "core/features/deadline.h"

namespace cad::geometry {

/// What the check found.
enum class Validity {
    Valid,
    Invalid,
    /// The deadline passed before the check was done.
    TooLong,
};

/// Whether the shape passes the kernel's full topological and geometric check (the verdict of
/// one whole-shape analysis), found face by face with `deadline` polled between faces. A face with
/// many holes is checked as its outer boundary with each hole, and with each pair of holes whose
/// parameter boxes overlap: holes whose boxes are apart can neither cross nor hold one another.
/// A null shape is Invalid. Kernel exceptions count as Invalid.
Validity checkValidity(const TopoDS_Shape& shape, const Deadline& deadline);

/// The faces of `shape` to check after a step that started from `checked`, a shape that passed
/// checkValidity whole: their numbers in the kernel's face map of `shape` (from 1), the faces that
/// are not faces of `checked` (the same face in the same place). Every face when `checked` is null.
std::vector<int> facesToCheck(const TopoDS_Shape& shape, const TopoDS_Shape& checked);

/// checkValidity with only the faces `faces` (numbers in the face map of `shape`) checked one by
/// one; the shells and solids that join all faces are checked whole as there.
Validity checkValidity(const TopoDS_Shape& shape, const Deadline& deadline, const std::vector<int>& faces);

/// A face to check and what of it passed the check before: when the face is a face of the checked
/// shape with wires added or taken away (the same surface in the same place, the same orientation
/// and tolerance), the positions (from 0, in the face's own order) of the wires it keeps from that
/// face, each made of the same edges in the same order.
struct FaceToCheck {
    int face = 0;
    std::vector<int> keptWires;
};

/// facesToCheck, with the wires each face keeps from a face of `checked`. A face that grows one
/// more hole at each step of a history then costs a check of that hole, not of all of them.
std::vector<FaceToCheck> changedFaces(const TopoDS_Shape& shape, const TopoDS_Shape& checked);

/// checkValidity with only the faces `faces` checked, and of a face that keeps wires of a face
/// that passed before only what a new wire touches: the outer wire with the new holes, and each
/// new hole with every hole whose parameter box overlaps its own. A face whose outer wire is new
/// is checked whole.
Validity checkValidity(const TopoDS_Shape& shape, const Deadline& deadline,
                       const std::vector<FaceToCheck>& faces);

}  // namespace cad::geometry
