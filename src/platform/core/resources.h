#pragma once
// Packaged resources by name: assets/resources/<name>.json holds {"type": ..., "fields": {...}}. A missing
// resource, or one of another type, yields none (and the reason is logged).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/reflect.h"

namespace gw {

class Resources {
public:
    // The assets folder of the run (RunConfig), else "assets" in the working folder.
    static std::filesystem::path AssetsFolder();

    // T is a registered record (REGISTER_RECORD) named as the file's "type".
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        auto out = std::make_shared<T>();
        if (!LoadInto(name, TypeOf<T>(), out.get())) return nullptr;
        return out;
    }
    static bool LoadInto(const std::string& name, const TypeDesc& type, void* dst);
    // The file's whole JSON text, for a reader of its own, when its "type" is type.
    static std::optional<std::string> LoadText(const std::string& name, const std::string& type);
};

}  // namespace gw
