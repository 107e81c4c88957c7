// The base of a body's feature history steps: each feature builds the body state after it from
// the state before it.
#pragma once

#include <string>
#include <vector>

#include "core/document/document_object.h"
#include "core/document/result.h"

namespace cad {

namespace geometry {
struct NamedShape;
}

/// One step of a body's history. The document records its last build failure in `error`.
class FeatureObject : public DocumentObject {
public:
    explicit FeatureObject(std::string name) : DocumentObject(std::move(name)) {}

    /// Names of the objects the feature reads (sketches, tool bodies...); its own body may be among them.
    virtual std::vector<std::string> inputs() const = 0;
    /// The body state after this feature, built from `before`, or the failure text.
    virtual Result<geometry::NamedShape> build(const Document& document,
                                               const geometry::NamedShape& before) const = 0;

    /// The last build's failure text; empty after a success or when the feature was skipped.
    const std::string& error() const { return error_; }
    void setError(std::string error) { error_ = std::move(error); }
    /// A suppressed feature is left out of its body's rebuild.
    bool suppressed() const { return suppressed_; }
    void setSuppressed(bool suppressed) { suppressed_ = suppressed; }

private:
    std::string error_;
    bool suppressed_ = false;
};

}  // namespace cad
