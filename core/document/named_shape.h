// Named shapes: a kernel shape with persistent names for its faces, edges and vertices, so a
// name stored in a later feature finds the same element again after any rebuild.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

namespace cad::geometry {

struct NameMemoryLink;

/// A name a builder attached to a face it made, with an optional tie-break key.
struct NameHint {
    TopoDS_Shape shape;
    std::string name;
    std::string origin;
    /// What makes this face the same face in the next build of the same step, for a NameMemory
    /// to recognise it: for an extruded face, its region's bounding curves ("Region(Line1+Line2+
    /// Line3)"). Empty: the base names of the neighbouring faces stand in.
    std::string identity;
};

/// Keeps face names with their faces across the builds of one naming step of a feature, so that a
/// rebuild takes the previous result's names as hints instead of handing a plain name to
/// whichever face now wins the tie-break.
///
/// Why: a face name is a base name ("Extrude1.end") plus, when several faces share it, a suffix
/// picked by tie-break ("Extrude1.end[2]"). When the faces sharing a base name change (a sketch
/// gains a region whose curve name sorts first), the tie-break alone moves the plain name to
/// other geometry, and a later feature built on it silently lands there.
///
/// How: `reset` with a memory names the faces of each base name together. A face is known by
/// its identity: NameHint::identity, or else the base names of its neighbours. Then:
/// - a face of the last build keeps the name it had there;
/// - a face known from an earlier build takes its name back, unless the last build gave that
///   name to another face;
/// - the one face of a base name that replaces the one face of the last build takes its name
///   (the end cap of a one-region extrusion stays "Extrude1.end" whatever the profile);
/// - every other face takes the next free suffix, never a name the base name had before; a base
///   name absent from the last build names its faces as without memory.
/// So a name whose face is gone, or was split into pieces none of which is known, no longer
/// resolves ("has no element with that name now.") instead of finding other geometry, and a
/// state built again right after itself gets the same names. An empty memory names exactly as
/// `reset` without one: a feature's first build, and a document opened without its memories,
/// follow the plain rules. Faces of one base name that share an identity too (two regions
/// bounded by the very same curves, faces whose neighbours bear the same names) take their
/// identity's names in tie-break order.
///
/// Builders take one memory per naming step from their feature (FeatureObject::nameMemory) and
/// pass it on: `names.reset(shape, &nameMemory("profile"))`, or
/// `combineWithBody(before, tool, code, &nameMemory("combine"))`; one call each, nothing else to
/// do. A memory keeps the identities of its last run and at most four times as many plus 1,024
/// from earlier runs, dropping those unseen longest. The document puts a feature's memories back
/// when its build fails, and the command stack keeps them with every undo step, so undo and redo
/// rebuild with the memories the state they return to was named with.
class NameMemory {
public:
    /// The names of one run's faces: `bases[i]` and `identities[i]` of face i; `order` lists
    /// every face index once, grouped by base name, each group in tie-break order (as `reset`
    /// ranks them). Records the run; answers the names by face index. `reset` calls it; builders
    /// do not.
    std::vector<std::string> assign(const std::vector<std::string>& bases,
                                    const std::vector<std::uint64_t>& identities,
                                    const std::vector<int>& order);

    /// The key of an identity text (64-bit FNV-1a: the same on every platform and in every run).
    static std::uint64_t identityKey(std::string_view identity);

    /// Identities remembered, one per base name and identity.
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// Runs recorded so far.
    std::uint64_t runs() const { return runs_; }

    /// One remembered identity, as storing a memory needs it.
    struct Remembered {
        std::string base;
        std::uint64_t identity = 0;
        /// The names its faces had in its last run, in tie-break order.
        std::vector<std::string> names;
        std::uint64_t lastRun = 0;

        bool operator==(const Remembered&) const = default;
    };
    /// Everything remembered, sorted by base name and identity.
    std::vector<Remembered> remembered() const;
    /// A memory that names as the one `remembered` was taken from, after `runs` runs. Entries
    /// without names, with an empty base name, with a run of 0 or after `runs`, or repeating a
    /// base name and identity are left out.
    static NameMemory fromRemembered(std::uint64_t runs, const std::vector<Remembered>& remembered);
    /// A memory that names as `link`'s table says (see NameMemoryLink), kept as the link until
    /// its first run: copies share the link, and `remembered` reads it without keeping anything.
    static NameMemory fromLink(std::shared_ptr<const NameMemoryLink> link);
    /// The link this memory was made from while no run has changed it; null otherwise.
    const std::shared_ptr<const NameMemoryLink>& link() const { return link_; }

private:
    /// The faces of one identity.
    struct Face {
        std::vector<std::string> names;  ///< when last named, in tie-break order
        std::uint64_t lastRun = 0;
    };
    struct Base {
        std::unordered_map<std::uint64_t, Face> faces;
        std::unordered_set<std::string> held;  ///< every name its remembered faces had
        std::uint64_t lastRun = 0;             ///< the last run that named a face of it
        std::int32_t lastCount = 0;            ///< how many faces that run named
    };
    void forgetOlderThan(std::size_t limit);
    /// Replaces the link by the tables it stands for.
    void makeWhole();

    std::unordered_map<std::string, Base> bases_;
    /// While set, bases_ is empty and the link says what is remembered.
    std::shared_ptr<const NameMemoryLink> link_;
    std::uint64_t runs_ = 0;
    std::size_t size_ = 0;
};

/// Hands a builder the memory of each of its naming steps by step name ("profile", "combine");
/// an empty source hands out none, and the builder names as on a first build (trial builds,
/// geometry called without a feature).
using NameMemorySource = std::function<NameMemory*(std::string_view step)>;

/// The memory `memories` keeps for `step`, or null when it keeps none.
inline NameMemory* memoryOf(const NameMemorySource& memories, std::string_view step)
{
    return memories ? memories(step) : nullptr;
}

/// One face, edge or vertex of a named shape and its name.
struct ElementName {
    TopoDS_Shape shape;
    std::string name;
};

/// The names part of a NamedShape.
struct ElementNames {
    /// Names builders attached since the last reset; emptied by reset.
    std::vector<NameHint> hints;
    /// All faces, then all edges, then all vertices, each in the kernel's map order.
    std::vector<ElementName> entries;

    /// Appends a hint; nothing is checked until reset.
    void addName(const TopoDS_Shape& shape, const std::string& name, const std::string& origin,
                 const std::string& identity = {});
    /// Recomputes `entries` for `shape` from the hints, and empties the hints. Names are unique
    /// within each kind; elements sharing a name text are ordered by key, centre rounded to
    /// 0.0001 mm, area (faces), then map order, so equal constructions and copies get equal names.
    /// With a memory, face names follow the faces' earlier names (see NameMemory), and the
    /// memory records this run; a null shape leaves the memory as it was. Kernel exceptions pass
    /// through to the caller.
    void reset(const TopoDS_Shape& shape, NameMemory* memory = nullptr);
    /// The element with that name (tried as given, then normalised), or a null shape.
    TopoDS_Shape element(const std::string& name) const;
    /// The name of the entry holding the same sub-shape, or an empty text.
    std::string nameOf(const TopoDS_Shape& shape) const;
    /// (name, sub-shape) pairs of one kind (TopAbs_FACE, TopAbs_EDGE or TopAbs_VERTEX), in entry order.
    std::vector<std::pair<std::string, TopoDS_Shape>> ofKind(TopAbs_ShapeEnum kind) const;
};

/// A kernel shape (possibly null: an empty body) with the names of its elements.
struct NamedShape {
    TopoDS_Shape shape;
    ElementNames names;
    /// The shape as it passed the validity check of a boolean result, whole, or null. While it is
    /// the same as `shape`, the next boolean on it need check only the faces it changed.
    TopoDS_Shape checked{};
    /// The shape as a boolean made it from solids found not to be inside out, so that it is not
    /// either, or null. While it is the same as `shape`, the next boolean need not test it again.
    TopoDS_Shape outward{};
};

/// The canonical form of an edge or vertex name ("Edge(B,A)" -> "Edge(A, B)"); other text unchanged.
std::string normalizeElementName(const std::string& name);

/// Names for a shape that no feature built: prefix + ".top", ".bottom", ".front", ".back",
/// ".left", ".right" for axis-aligned planar faces, prefix + ".face" for the others.
ElementNames nameFacesBySide(const std::string& prefix, const TopoDS_Shape& shape);

}  // namespace cad::geometry
