#pragma once
// One news entry as the feed and the shipped history give it, the reading of
// both layouts, and the version order the whole news feature uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// The texts of one language.
struct TextoNovidade {
  std::string titulo;
  std::string frase;
  std::vector<std::string> itens;

  bool completo() const { return !titulo.empty() && !frase.empty() && !itens.empty(); }
  bool operator==(const TextoNovidade&) const = default;
};

// A version note or an announcement of the service; immutable once read.
struct Novidade {
  std::string versao; // empty for an announcement without one
  std::optional<std::string> tipo;
  std::optional<std::string> id;
  std::optional<std::string> noAr; // the version from which an announcement may show
  std::string imagem;              // empty, an "http…" address or an asset path
  std::optional<std::vector<std::string>> plataformas; // none: every platform
  std::optional<std::int64_t> publicadoEm;              // Unix milliseconds
  // Languages among "pt", "en" and "ja", in that order.
  std::vector<std::pair<std::string, TextoNovidade>> textos;

  bool doServidor() const { return tipo && *tipo == "servidor"; }
  // The identity across sources and in the seen announcements.
  std::string chave() const;
  // The language's text when complete, else Portuguese, else the first one.
  const TextoNovidade& texto(std::string_view lingua) const;
  // pt, en and ja all present and complete.
  bool completa() const;
  // Applies on Linux.
  bool valeEm() const;
};

// Below zero when `a` is older than `b`, zero when equal, above when newer.
// "+build" is ignored, "." and "-" both separate, a part that is no number is 0.
// In a namespace of its own: the coding-agent tools' comparison of the same
// name reads versions differently, and two exported twins bind by load order.
namespace novidades {
int compararVersoes(std::string_view a, std::string_view b);
} // namespace novidades

// One element of a feed's "versoes" and of a history; none when rejected.
// Both throw std::invalid_argument when a texts member is neither an object
// nor null: that fails the whole document.
std::optional<Novidade> novidadeDoFeed(const nlohmann::json& objeto);
std::optional<Novidade> novidadeDoHistory(const nlohmann::json& objeto);

// A document in either layout, entries in document order. Throws
// std::invalid_argument when the text is not JSON or a texts member has the
// wrong kind.
std::vector<Novidade> lerNovidades(std::string_view texto);

} // namespace zerezi
