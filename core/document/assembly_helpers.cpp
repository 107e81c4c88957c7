// Helpers around components and instances: the two parts of a reference into an instance, the
// name an instance is shown with, a component's instances, placements as 12 numbers, and
// settling the assembly after a change.
#include <cmath>

#include <gp_Mat.hxx>

#include "core/base/kernel_error.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/references.h"

namespace cad {
namespace {

/// How far a placement read from numbers may be from a rigid motion.
constexpr double kRigidTolerance = 1e-9;

}  // namespace

std::string instancePart(std::string_view reference)
{
    return std::string(trimReference(reference.substr(0, reference.find('/'))));
}

std::string elementPart(std::string_view reference)
{
    const std::size_t slash = reference.find('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return std::string(trimReference(reference.substr(slash + 1)));
}

std::string instanceDisplayName(const Document& document, const InstanceObject& instance)
{
    if (!instance.label().empty()) {
        return instance.label();
    }
    const auto* component = dynamic_cast<const ComponentObject*>(document.objectNamed(instance.componentId));
    const std::size_t colon = instance.name().find(':');
    if (component != nullptr && colon != std::string::npos) {
        return component->displayName() + instance.name().substr(colon);
    }
    return instance.name();
}

std::vector<InstanceObject*> componentInstances(const std::vector<std::unique_ptr<DocumentObject>>& objects,
                                                std::string_view component)
{
    std::vector<InstanceObject*> instances;
    for (const auto& object : objects) {
        auto* instance = dynamic_cast<InstanceObject*>(object.get());
        if (instance != nullptr && instance->componentId == component) {
            instances.push_back(instance);
        }
    }
    return instances;
}

std::vector<double> placementToJson(const gp_Trsf& placement)
{
    std::vector<double> numbers;
    numbers.reserve(12);
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 4; ++column) {
            numbers.push_back(placement.Value(row, column));
        }
    }
    return numbers;
}

Result<gp_Trsf> placementFromArray(const std::vector<double>& numbers)
{
    if (numbers.size() != 12) {
        return gp_Trsf();
    }
    for (const double value : numbers) {
        if (!std::isfinite(value)) {
            return Error{"The placement holds a value that isn't a finite number."};
        }
    }
    const auto at = [&numbers](int row, int column) {
        return numbers[static_cast<std::size_t>(row * 4 + column)];
    };
    gp_Mat turn;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            turn.SetValue(row + 1, column + 1, at(row, column));
        }
    }
    const double determinant = turn.Determinant();
    if (std::abs(determinant) <= 1e-12) {
        return Error{"The placement's matrix is singular."};
    }
    // Rigid: the columns are unit length and at right angles, and the turn keeps handedness.
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            double dot = 0.0;
            for (int k = 1; k <= 3; ++k) {
                dot += turn.Value(k, i) * turn.Value(k, j);
            }
            if (std::abs(dot - (i == j ? 1.0 : 0.0)) > kRigidTolerance) {
                return Error{"The placement isn't a rigid motion: it scales, mirrors or shears."};
            }
        }
    }
    if (determinant < 0.0) {
        return Error{"The placement isn't a rigid motion: it scales, mirrors or shears."};
    }
    return geometry::guardKernel<gp_Trsf>("The placement can't be read: ", [&] {
        gp_Trsf placement;
        placement.SetValues(at(0, 0), at(0, 1), at(0, 2), at(0, 3), at(1, 0), at(1, 1), at(1, 2), at(1, 3),
                            at(2, 0), at(2, 1), at(2, 2), at(2, 3));
        return placement;
    });
}

bool samePlacement(const gp_Trsf& a, const gp_Trsf& b)
{
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 4; ++column) {
            if (!(std::abs(a.Value(row, column) - b.Value(row, column)) <= 1e-10)) {
                return false;
            }
        }
    }
    return true;
}

void settleAssembly(Document& document)
{
    std::vector<DocumentObject*> connections;
    std::vector<DocumentObject*> instances;
    for (const auto& object : document.objects()) {
        if (dynamic_cast<ConnectionObject*>(object.get()) != nullptr) {
            connections.push_back(object.get());
        } else if (dynamic_cast<InstanceObject*>(object.get()) != nullptr) {
            instances.push_back(object.get());
        }
    }
    for (const std::vector<DocumentObject*>* group : {&connections, &instances}) {
        for (DocumentObject* object : *group) {
            if (object->update(document)) {
                document.notifyChanged(*object);
            }
        }
    }
}

}  // namespace cad
