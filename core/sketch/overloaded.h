// A visitor built from lambdas, for std::visit over entity geometry.
#pragma once

namespace cad::sketch {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace cad::sketch
