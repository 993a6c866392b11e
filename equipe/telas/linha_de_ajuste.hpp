#pragma once
// One setting row (label, value, description; a button when it can be
// tapped) and the drop-down that chooses a setting's value.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct CamposDaLinhaDeAjuste {
  std::string chave; // the row's widget name
  std::string rotulo;
  std::string valor;
  std::string descricao; // none when empty
  // Given the row itself (the drop-down's anchor); none: not tappable.
  std::function<void(GtkWidget* linha)> aoTocar;
};

// At least 360 wide: label (3/5) and value (2/5, right-aligned) on one line,
// with a chevron when tappable; narrower: the value under the label, no
// chevron. The label is named "ajuste-rotulo", the value "ajuste-valor" and
// the description "ajuste-descricao".
GtkWidget* LinhaDeAjuste(CamposDaLinhaDeAjuste campos);

namespace linha_de_ajuste {

struct OpcaoDoAjuste {
  std::string chave; // the entry is named "ajuste-opcao-" + chave
  std::string rotulo;
};

// The drop-down under `contexto`, 360 wide: the title, the options with a
// check on `atual`, then "Cancelar". The chosen index, only while `contexto`
// is still shown and the same account is signed in.
base::Tarefa<std::optional<std::size_t>> escolherIndice(GtkWidget* contexto, std::vector<OpcaoDoAjuste> opcoes,
                                                        std::optional<std::size_t> atual, std::string titulo);

inline std::string chaveDe(const std::string& v) { return v; }
template <typename T>
requires std::is_integral_v<T> std::string chaveDe(T v) { return std::to_string(v); }

} // namespace linha_de_ajuste

// The value chosen among `opcoes` (value and label, in order), or none when
// cancelled, dismissed, the context gone or the account changed. Choosing
// the current value answers it too.
template <typename T>
base::Tarefa<std::optional<T>> escolherAjuste(GtkWidget* contexto, T atual,
                                              std::vector<std::pair<T, std::string>> opcoes, std::string titulo) {
  std::vector<linha_de_ajuste::OpcaoDoAjuste> entradas;
  std::optional<std::size_t> marcado;
  for (std::size_t i = 0; i < opcoes.size(); ++i) {
    entradas.push_back({linha_de_ajuste::chaveDe(opcoes[i].first), opcoes[i].second});
    if (!marcado && opcoes[i].first == atual) marcado = i;
  }
  auto escolha = linha_de_ajuste::escolherIndice(contexto, std::move(entradas), marcado, std::move(titulo));
  const std::optional<std::size_t> i = co_await std::move(escolha);
  if (!i || *i >= opcoes.size()) co_return std::nullopt;
  co_return std::move(opcoes[*i].first);
}

} // namespace zerezi
