#pragma once
// Replacing a file so that power loss leaves the old file or the new one, never an empty one: the new
// bytes are synced to disk before the rename, and the folder after it, so the rename itself lasts.
#include <filesystem>
#include <functional>
#include <string>

namespace gw::durable {

// Syncs the written temp file, renames it over file and syncs the folder. False with error set (the temp
// file removed, any old file kept) when a step fails.
bool ReplaceWith(const std::filesystem::path& temp, const std::filesystem::path& file, std::string& error);

// Tests watch the order of syncs and renames through this hook ("sync PATH", "rename PATH").
void SetStepHook(std::function<void(const std::string& step)> hook);

}  // namespace gw::durable
