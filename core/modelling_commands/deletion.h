// What deleting an object takes along: the objects that cannot live without it (a body's
// features, a setup's operations, a component's members and instances, the connections of
// deleted instances, bodies left without features) and, transitively, what uses any of them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

class Document;
class GeometryObject;

/// Names of objects to delete, in the order found, each once. It indexes how the document's
/// objects use one another when it is made, so it is valid only while that document does not
/// change; the functions below take the same document it was made for.
class DeletionList {
public:
    explicit DeletionList(const Document& document);
    ~DeletionList();
    DeletionList(const DeletionList&) = delete;
    DeletionList& operator=(const DeletionList&) = delete;

    const std::vector<std::string>& names() const { return names_; }
    bool contains(std::string_view name) const;
    const Document& document() const { return document_; }
    /// The first body in document order whose feature list holds `feature` exactly (the
    /// document's bodyOfFeature at the time the list was made), else null.
    const GeometryObject* bodyOf(std::string_view feature) const;

private:
    struct Index;
    friend void collectDeletion(const Document& document, std::string_view name, DeletionList& list);
    friend void addEmptiedBodies(DeletionList& list, const Document& document);
    friend std::vector<std::string> usersOutside(const Document& document, const DeletionList& list);

    /// Appends a name not yet listed and keeps the emptied-body bookkeeping; false when listed.
    bool append(const std::string& name);

    const Document& document_;
    std::unique_ptr<Index> index_;
    std::vector<std::string> names_;
    /// Names before this position have had their instances' connections added.
    std::size_t connectionsDone_ = 0;
    /// Names before this position have no user outside the list (that is not left out).
    mutable std::size_t usersDone_ = 0;
};

/// Adds the object named exactly `name` (nothing when there is none) and what goes with it: a
/// body's features, a setup's operations, a component's members (a member body with its
/// features) and instances; then the connections that hold or place any instance of the list.
void collectDeletion(const Document& document, std::string_view name, DeletionList& list);

/// Adds each body without a base shape whose every feature is now listed, when one of those
/// features is on the list; in the order the first such feature was listed.
void addEmptiedBodies(DeletionList& list, const Document& document);

/// The users (objects naming them among their inputs or dependencies) of the listed objects that
/// are not listed themselves, in list order and then document order, each once. An instance is
/// not a user of a connection that places it, nor a feature of the body that holds it.
std::vector<std::string> usersOutside(const Document& document, const DeletionList& list);

/// Everything a deletion of the object `name` designates (found as a client's text is) would
/// take along because it uses that object or what goes with it, transitively, in the order
/// found; not the object itself nor what merely goes with it or with its users (features,
/// operations, members, connections, emptied bodies). Empty when no object is found.
std::vector<std::string> dependentsOf(const Document& document, std::string_view name);

}  // namespace cad
