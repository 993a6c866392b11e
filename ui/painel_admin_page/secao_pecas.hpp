#pragma once
// What the rules, MCP, runtime, usage and tasks sections draw with beside
// the panel's own pieces: the lenient number reader, the thousands format,
// the "Ações" menu, the small busy ring, a compact view choice and the
// dialogs they ask and edit with.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::painel_admin {

// A number as it came; anything else is read from its text form (whole or
// with decimals), 0 when that fails.
double num(const nlohmann::json& v);
// Rounded half away from zero, "." before every group of three digits.
std::string milhar(const nlohmann::json& v);
// A runtime value as a short status: "Ativo"/"Inativo", a number or text as
// it is, a map's "status"/"state"/"ok" or its size, a list's size; "—" for
// none.
std::string valorRuntime(const nlohmann::json* v);
// `v` with `casas` decimals and a "." point, whatever the locale says.
std::string comCasas(double v, int casas);

struct EntradaDoMenu {
  std::string nome; // the item's widget name
  std::string rotulo;
  std::function<void()> escolher;
};
// The "Ações" button: its entries are asked for each time it opens, and a
// menu without entries does not open. The choice runs once the menu is gone.
GtkWidget* menuDeAcoes(const std::string& nome, std::function<std::vector<EntradaDoMenu>()> entradas, bool sensivel);
// The small ring a row shows while its action runs.
GtkWidget* anelDeOcupado(const std::string& nome);
// A row of linked toggles, one per (value, label), the current one pressed;
// choosing another calls `escolher` with its value.
GtkWidget* seletorDeVistas(const std::string& nome, const std::vector<std::pair<std::string, std::string>>& opcoes,
                           const std::string& atual, std::function<void(std::string)> escolher);

// A question with "Cancelar" and the tonal `botao`; true only for `botao`.
base::Tarefa<bool> perguntar(GtkWidget* origem, std::string nome, std::string titulo, std::string texto,
                             std::string botao);

// An editing dialog: a titled, scrolling column of labelled fields with
// "Cancelar" and "Salvar".
class Editor {
public:
  Editor(GtkWidget* origem, const char* nome, const std::string& titulo);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  GtkWidget* campo(const char* nome, const char* rotulo, const std::string& inicial, bool editavel = true,
                   bool digitos = false);
  GtkWidget* area(const char* nome, const char* rotulo, const std::string& inicial, int linhasMin, int linhasMax);
  void nota(const char* texto);
  // Shows the dialog until it answers and closes it: the fields' texts as
  // typed, in the order they were made, for "Salvar"; none otherwise (also
  // when the dialog went away with its window).
  base::Tarefa<std::optional<std::vector<std::string>>> mostrar(GtkWidget* foco);

private:
  GtkWidget* dialogo_ = nullptr;
  GtkWidget* coluna_ = nullptr;
  std::vector<GtkWidget*> campos_;
};

} // namespace zerezi::painel_admin
