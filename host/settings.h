// The setup block the host keeps for each module between runs: the 5-byte record that the
// module's setup function returned, stored as it is in $XDG_CONFIG_HOME/orvu/NAME.setup
// (~/.config/orvu/ when XDG_CONFIG_HOME is unset or empty).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orvu {

using SetupRecord = std::array<std::uint8_t, 5>;  // Force byte, then Method (little endian)

// The method's name (lintavor::kMethodNames) for 0 to 4; "method N" otherwise.
std::string MethodName(std::int32_t method);
// The index of a method name (any case), or -1.
std::int32_t MethodIndex(const std::string& name);

SetupRecord MakeRecord(bool force, std::int32_t method);
bool RecordForce(const SetupRecord& r);
std::int32_t RecordMethod(const SetupRecord& r);

// Where the block of the module named name is kept.
std::string SetupFilePath(const std::string& module_name);

// The kept record, or none when nothing is stored. Throws Error for a damaged file.
std::optional<SetupRecord> LoadKeptSetup(const std::string& module_name);

// Stores the record, creating the folder when needed. Throws Error.
void StoreKeptSetup(const std::string& module_name, const SetupRecord& record);

}  // namespace orvu
