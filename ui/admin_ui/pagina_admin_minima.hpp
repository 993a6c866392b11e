#pragma once
// The frame of a staff page that so far only loads its reply: a title and
// refresh, a spinner, the failure with a way to try again, and one line of
// what arrived. A reply for a closed page, an older load or another account
// is never drawn.
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ZiVidu;

struct PaginaAdminMinima {
  // Prefix of every widget's name: `nome`, `nome`-titulo, -atualizar,
  // -carregando, -erro, -tentar, -resumo.
  std::string nome;
  std::string titulo; // as shown
  int largura = 1080; // the column's widest
  std::string tarefa; // what a load is called in the log
  // Asks for the reply; a failure throws the text the page shows.
  std::function<base::Tarefa<nlohmann::json>()> carregar;
  std::function<std::string(const nlohmann::json&)> resumir;
};

GtkWidget* paginaAdminMinima(PaginaAdminMinima pagina);

// A staff page's top bar: the title, and the refresh button named
// `nomeDoAtualizar` at its end, given back in `atualizar`. An empty
// `nomeDoTitulo` leaves the title unnamed.
GtkWidget* barraDeTituloAdmin(const char* titulo, const std::string& nomeDoTitulo, const std::string& nomeDoAtualizar,
                              GtkWidget** atualizar);

// A load through a fresh client of the account signed in at that moment;
// signed out it fails with "Entre na sua conta Zerezi." without asking.
std::function<base::Tarefa<nlohmann::json>()>
pedirComClienteDaConta(AppState& estado, std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido);

// The map entries of the reply's list under `chave`.
std::size_t mapasDaLista(const nlohmann::json& r, const char* chave);

} // namespace zerezi
