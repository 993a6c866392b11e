#pragma once
// What every staff page is built from: the top bar with its refresh, the bar
// that pulses while a reply is on the way, the scrolling body, the page's
// state kept on its root, the ask through a fresh client of the account
// signed in, and the load that drops a reply it must not draw.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ZiVidu;

// A staff page's top bar: the title, and the refresh button named
// `nomeDoAtualizar` at its end, given back in `atualizar`. An empty
// `nomeDoTitulo` leaves the title unnamed.
GtkWidget* barraDeTituloAdmin(const char* titulo, const std::string& nomeDoTitulo, const std::string& nomeDoAtualizar,
                              GtkWidget** atualizar);

// An indeterminate bar named `nome`, read as "Carregando...", that pulses
// while it is shown and stops with its widget. `escondida`: left out of
// gtk_widget_show_all, for pages that show it only while they load.
GtkWidget* barraQuePulsa(const std::string& nome, bool escondida = false);

// A wrapping label aligned to the start, named `nome` and with its own CSS
// `estilo` when given.
GtkWidget* rotuloAdmin(const char* nome, const std::string& texto, const char* estilo = nullptr);

// The page's body: `coluna`, held to `largura` in the middle, in a vertical
// scroll named `nome` that fills the rest of `raiz`. Given back for the
// pages that listen to it.
GtkWidget* corpoRolavelAdmin(GtkWidget* raiz, const char* nome, GtkWidget* coluna, int largura);

// Keeps `estado` alive as long as `raiz`, under `chave` (where tests find it).
void guardarNaRaiz(GtkWidget* raiz, const char* chave, void* estado, void (*soltar)(void*));
template <typename P>
void guardarNaRaiz(GtkWidget* raiz, const char* chave, const std::shared_ptr<P>& estado) {
  guardarNaRaiz(raiz, chave, new std::shared_ptr<P>(estado),
                [](void* d) { delete static_cast<std::shared_ptr<P>*>(d); });
}

// A load through a fresh client of the account signed in at that moment;
// signed out it fails with "Entre na sua conta Zerezi." without asking.
std::function<base::Tarefa<nlohmann::json>()>
pedirComClienteDaConta(AppState& estado, std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido);

// How a staff page's load ended.
enum class FimDaCarga { resposta, falha, outraConta, descartada };

// One load of a staff page, numbered in the page's `carga` and tied to the
// account signed in when it is made: make it before the page shows that it
// is loading, then wait on it.
class CargaAdmin {
public:
  CargaAdmin(GtkWidget* raiz, int& carga);
  // Waits for `pedido`: the reply lands in `resposta`, a failure's text in
  // `falha`. A closed page or a later load makes it `descartada`; a change of
  // account meanwhile, `outraConta`: what came back is not to be drawn.
  base::Tarefa<FimDaCarga> esperar(std::function<base::Tarefa<nlohmann::json>()> pedido, nlohmann::json& resposta,
                                   std::string& falha);

private:
  WidgetVivo vivo_;
  int& carga_;
  int minha_;
  ContextoDaContaApi guarda_;
  InstantaneoDaConta antes_;
};

} // namespace zerezi
