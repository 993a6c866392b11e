#pragma once
// The one-line header of a collapsible card: activity icon, title, an
// optional summary, extra controls and a chevron; pressing the row (not its
// extras) toggles.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDaLinhaDeBloco {
  GtkWidget* icone = nullptr; // taken
  std::string titulo;
  std::string resumo;
  std::optional<std::uint32_t> corTitulo; // none: the muted text colour
  std::optional<std::uint32_t> corResumo; // none: the muted text colour
  std::vector<GtkWidget*> extras;         // taken
  bool aberto = false;
  std::function<void()> aoTocar;
  std::string nome = "cabecalho-do-cartao"; // of the pressable part
};

GtkWidget* LinhaDeBloco(EntradasDaLinhaDeBloco entradas);

} // namespace zerezi
