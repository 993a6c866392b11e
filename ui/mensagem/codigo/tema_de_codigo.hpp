#pragma once
// The code themes: highlighter class names mapped to text styles, and the
// GtkSourceView style schemes written from them. Pure functions, so the
// colours can be checked without a display.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ui/vista/tema.hpp"

namespace zerezi {

// What a class sets; an unset field is inherited from around it.
// Colours are 0xRRGGBB (opaque).
struct EstiloDeCodigo {
  std::optional<std::uint32_t> cor;
  std::optional<std::uint32_t> fundo;
  std::optional<int> peso; // CSS weight: 400 normal, 600, 700 bold
  std::optional<bool> italico;

  bool vazio() const { return !cor && !fundo && !peso && !italico; }
  // This style with what `outro` sets laid over it.
  EstiloDeCodigo mesclado(const EstiloDeCodigo& outro) const;
  friend bool operator==(const EstiloDeCodigo&, const EstiloDeCodigo&) = default;
};

// Class name → style. The entry "root" carries the default foreground and
// the background.
using TemaDeCodigo = std::map<std::string, EstiloDeCodigo, std::less<>>;

// Built once per brightness: the same instance every time, since its
// address is part of the highlight cache's key.
const TemaDeCodigo& temaCodigoZerezi(Brilho brilho);

// The style of a node whose class attribute is `classes` (names separated by
// white space): the entries found, merged in order; empty when none is found.
EstiloDeCodigo estiloDasClasses(std::string_view classes, const TemaDeCodigo& tema);

// The GtkSourceView style ids the highlighter produces, each with the
// highlighter classes it stands for ("def:keyword" → "keyword").
const std::map<std::string, std::string>& classesDosEstilosDoRealce();

// A GtkSourceView style scheme with `id` and `nome` that draws every style
// id of classesDosEstilosDoRealce() in the theme's style for its classes.
std::string esquemaDoTema(const TemaDeCodigo& tema, const std::string& id, const std::string& nome);

// "#rrggbb".
std::string corHex(std::uint32_t rgb);

} // namespace zerezi
