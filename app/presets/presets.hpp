#pragma once
// The providers a person can add with one choice, and the profile made from
// one of them.
#include "data/registros/provider_profile.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zerezi {

struct Preset {
  std::string_view id; // kept in the profile as `presetId`
  std::string_view nome;
  ProviderKind kind;
  std::string_view baseUrl;
  std::string_view model;               // empty: the person picks one
  std::optional<std::string_view> keyUrl; // none for local and account presets
  std::string_view dica;                // Portuguese; goes through t() when shown
  bool destaque;                        // the maker's preset: the editor shows its card
  ProviderAccess access;
  std::string_view runtimeId; // the coding-agent tool behind an account preset
  std::span<const std::string_view> models;

  // A new profile called `id` with this preset's connection and defaults.
  ProviderProfile toProfile(std::string id) const;
};

namespace presets {

// All of them, in the order the editor lists them.
std::span<const Preset> todos();
// Exact id; nullptr when no preset has it.
const Preset* presetById(std::string_view id);

} // namespace presets

} // namespace zerezi
