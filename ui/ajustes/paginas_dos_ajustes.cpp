#include "ui/ajustes/paginas_dos_ajustes.hpp"

#include <map>

#include "app/janela/navegador.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

namespace zerezi {
namespace {

std::map<std::string, PaginasDosAjustes::Construtor>& registro() {
  static std::map<std::string, PaginasDosAjustes::Construtor> r;
  return r;
}

} // namespace

void PaginasDosAjustes::registrar(const std::string& id, Construtor construtor) {
  registro()[id] = std::move(construtor);
}

bool PaginasDosAjustes::tem(const std::string& id) { return registro().count(id) > 0; }

GtkWidget* PaginasDosAjustes::criar(const std::string& id, AppState& estado, bool embutida) {
  auto it = registro().find(id);
  return it == registro().end() ? nullptr : it->second(estado, embutida);
}

bool PaginasDosAjustes::abrir(const std::string& id, AppState& estado, GtkWidget* origem) {
  Navegador* n = navegadorDe(origem);
  if (!n) return false;
  GtkWidget* pagina = criar(id, estado, false);
  if (!pagina) return false;
  n->empilhar(pagina);
  return true;
}

} // namespace zerezi
