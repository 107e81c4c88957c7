// Keeps the OpenGL drivers loaded now mapped until the process ends. Mesa unloads its DRI driver
// when Qt closes the X display; LeakSanitizer then reports the driver's kept allocations from an
// unknown module, which no suppression can name. Pinned, the driver stays mapped and attributable.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace cad::rendering::test {

inline void pinOpenGlDrivers()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos) {
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            }
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace cad::rendering::test
