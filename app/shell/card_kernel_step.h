// The kernel work of the window's cards' previews: under the command's time limit, with the
// window painting, the kernel's exceptions and signals turned into the step's error.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "app/shell/main_window.h"
#include "core/base/kernel_error.h"
#include "core/base/result.h"
#include "core/features/deadline.h"

namespace cad::ui {

template <class T, class Work>
Result<T> MainWindow::cardKernelStep(Work&& work)
{
    std::optional<Result<T>> value;
    runResponsive([&] {
        const geometry::CommandDeadline limit(geometry::kCommandKernelLimit);
        value.emplace(geometry::withKernelGuard(
            work, [](const std::string& text) -> Result<T> { return Error{text}; }));
    });
    if (!value) {
        return Error{tr("The preview's work was abandoned.").toStdString()};
    }
    return std::move(*value);
}

}  // namespace cad::ui
