#pragma once
// The report assistant's own texts in Portuguese, English and Japanese. They
// never go through the interface's translation tables: a signed table of the
// maker, when one was accepted, overrides them through the override function.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

class VexoTextos {
public:
  using Substituicao = std::function<std::optional<std::string>(std::string_view chave)>;

  explicit VexoTextos(std::string idioma, Substituicao substituicao = {});

  // The override's text, else the built-in table of the language (cut at its
  // first "-" or "_"; English for a language without one), else Portuguese,
  // else the key itself.
  std::string t(std::string_view chave) const;

  const std::string& idioma() const { return idioma_; }

  // The built-in entry of one table, without fallback ("pt", "en", "ja").
  static std::optional<std::string_view> embutido(std::string_view idioma, std::string_view chave);
  // Every key of the built-in tables, in table order.
  static std::vector<std::string_view> chaves();

private:
  std::string idioma_;
  Substituicao substituicao_;
};

} // namespace zerezi
