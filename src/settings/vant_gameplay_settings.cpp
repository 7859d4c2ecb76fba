#include "settings/vant_gameplay_settings.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/storage/data_folders.h"

namespace gw {

namespace {

using nlohmann::json;

std::unique_ptr<VANTGameplaySettings>& Shared() {
    static std::unique_ptr<VANTGameplaySettings> shared;
    return shared;
}

// A refusal names the field the way the scene files' errors do.
struct BadField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Fill(const TypeDesc& type, void* target, const json& value, const std::string& where);

void FillRecord(const TypeDesc& type, void* target, const json& value, const std::string& where) {
    if (!value.is_object()) throw BadField(where + ": expected an object, got " + value.dump());
    for (auto& [key, v] : value.items()) {
        const FieldDesc* field = nullptr;
        for (const FieldDesc& f : type.fields)
            if (f.name == key) field = &f;
        if (!field) throw BadField(where + "." + key + ": unknown field");
        Fill(*field->type, field->access(target), v, where + "." + key);
    }
}

void Fill(const TypeDesc& type, void* target, const json& value, const std::string& where) {
    auto expected = [&](const std::string& what) { return BadField(where + ": expected " + what + ", got " + value.dump()); };
    switch (type.kind) {
    case FieldKind::Bool:
        if (!value.is_boolean()) throw expected("true or false");
        *static_cast<bool*>(target) = value.get<bool>();
        return;
    case FieldKind::Int:
        if (!value.is_number_integer()) throw expected("an integer");
        if (value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX) throw expected("a 32-bit integer");
        *static_cast<int*>(target) = value.get<int>();
        return;
    case FieldKind::Float:
        if (!value.is_number()) throw expected("a number");
        *static_cast<float*>(target) = value.get<float>();
        return;
    case FieldKind::Double:
        if (!value.is_number()) throw expected("a number");
        *static_cast<double*>(target) = value.get<double>();
        return;
    case FieldKind::String:
        if (!value.is_string()) throw expected("a string");
        *static_cast<std::string*>(target) = value.get<std::string>();
        return;
    case FieldKind::Enum: {
        if (!value.is_string()) throw expected("the name of a " + type.name);
        for (auto& [n, v] : type.enumerators)
            if (n == value.get<std::string>()) {
                type.setEnum(target, v);
                return;
            }
        throw BadField(where + ": " + value.dump() + " is not a " + type.name);
    }
    case FieldKind::Array: {
        if (!value.is_array()) throw expected("an array");
        type.resize(target, value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            Fill(*type.element, type.at(target, i), value[i], where + "[" + std::to_string(i) + "]");
        return;
    }
    case FieldKind::Record:
        FillRecord(type, target, value, where);
        return;
    case FieldKind::ObjectLink:
    case FieldKind::ComponentLink:
        // Resources live outside any scene, so they can link to nothing.
        if (!value.is_null()) throw BadField(where + ": links are not allowed in a resource");
        return;
    default:
        throw BadField(where + ": this kind of field cannot be read from a resource");
    }
}

std::string AssetsFolder() {
    const RunConfig& config = RunConfig::Current();
    if (!config.assets.empty()) return config.assets.string();
    if (DataFolders::HasCurrent()) return DataFolders::Current().assets.string();
    return DataFolders::DefaultAssets().string();
}

}  // namespace

std::unique_ptr<VANTGameplaySettings> VANTGameplaySettings::LoadResource(const std::string& assetsFolder) {
    const std::string relative = std::string("resources/") + GameplaySettingsResourceName + ".json";
    const std::filesystem::path file = std::filesystem::path(assetsFolder) / relative;
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    try {
        const json doc = json::parse(in);
        if (!doc.is_object() || !doc.contains("type") || doc["type"] != "VANTGameplaySettings") {
            log::Error("Resource file {}: is not a VANTGameplaySettings", relative);
            return nullptr;
        }
        auto settings = std::make_unique<VANTGameplaySettings>();
        if (doc.contains("fields"))
            FillRecord(TypeOf<VANTGameplaySettings>(), settings.get(), doc["fields"], "VANTGameplaySettings");
        return settings;
    } catch (const json::exception& e) {
        log::Error("Resource file {}: {}", relative, e.what());
    } catch (const BadField& e) {
        log::Error("Resource file {}: {}", relative, e.what());
    }
    return nullptr;
}

VANTGameplaySettings& VANTGameplaySettings::Instance() {
    auto& shared = Shared();
    if (!shared) shared = LoadResource(AssetsFolder());
    if (!shared) shared = std::make_unique<VANTGameplaySettings>();
    return *shared;
}

void VANTGameplaySettings::SetShared(std::unique_ptr<VANTGameplaySettings> settings) {
    Shared() = std::move(settings);
}

bool VANTGameplaySettings::loaded() { return Shared() != nullptr; }

}  // namespace gw
