#include "ui/habilidades/estado_habilidades.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/texto.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/habilidades/aba_habilidades.hpp"

namespace zerezi {

namespace estado_do_hub {

const char* semConta() { return t("Entre na sua conta para escolher as habilidades."); }

std::string textoDaFalha(std::exception_ptr falha) {
  try {
    std::rethrow_exception(falha);
  } catch (const std::exception& e) {
    return base::semPrefixoDeExcecao(e.what());
  } catch (...) {
    return t("Algo deu errado. Tente de novo.");
  }
}

} // namespace estado_do_hub

EstadoHabilidades::EstadoHabilidades(AppState& estado, OpcoesHabilidadesPage o) : app(estado), opcoes(std::move(o)) {
  opcoes.abaInicial = std::clamp(opcoes.abaInicial, 0, 2);
}

base::Tarefa<std::optional<ZiVidu>> EstadoHabilidades::cliente() {
  // The account's client already carries the service's 20-second limit.
  auto pedir = sincronizacaoDaConta(app).clienteDaConta();
  std::optional<ZiVidu> c = co_await std::move(pedir);
  co_return c;
}

base::Tarefa<void> EstadoHabilidades::carregar() {
  using namespace estado_do_hub;
  carregando = true;
  erro.reset();
  repintar();
  std::exception_ptr falha;
  try {
    if (opcoes.carregarCatalogo) {
      auto carga = opcoes.carregarCatalogo();
      const nlohmann::json resposta = co_await std::move(carga);
      if (montada()) guardar(resposta);
    } else {
      auto pedir = cliente();
      std::optional<ZiVidu> c = co_await std::move(pedir);
      if (!c) throw std::runtime_error(semConta());
      auto leitura = c->habilidades();
      const nlohmann::json resposta = co_await std::move(leitura);
      if (montada()) guardar(resposta);
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (!montada()) co_return;
  if (falha) erro = textoDaFalha(falha);
  carregando = false;
  repintar();
}

void EstadoHabilidades::guardar(const nlohmann::json& resposta) {
  // Read whole before anything changes: a bad answer leaves the catalogue shown.
  std::vector<ValorJson> novo = normalizarCatalogoHabilidades(entradasDaResposta(resposta));
  catalogo = std::move(novo);
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  for (const ValorJson& e : catalogo) lista.push_back(e.json());
  base::disparar(CasaZerezi::gravarRetrato("habilidades", "catalogo.json", lista.dump(2)), "retrato das habilidades");
  UltimoCatalogoHabilidades::instance().definir(catalogo);
  repintar();
}

base::Tarefa<void> EstadoHabilidades::alternar(ValorJson entrada, bool ligar) {
  using namespace estado_do_hub;
  const std::string id = textoDaHabilidade(entrada, "id");
  alternando = id;
  repintar();
  std::exception_ptr falha;
  try {
    auto pedir = cliente();
    std::optional<ZiVidu> c = co_await std::move(pedir);
    if (!c) throw std::runtime_error(semConta());
    auto envio = c->ligarHabilidade(id, ligar);
    const nlohmann::json resposta = co_await std::move(envio);
    if (montada()) guardar(resposta);
    // Runs on its own, so the tools follow the change even after the page is gone.
    projetosRemotos(app).recarregarFerramentasDaCasa();
  } catch (...) {
    falha = std::current_exception();
  }
  if (!montada()) co_return;
  if (falha) avisarNoTopo(raiz, AvisoNoTopo{.texto = textoDaFalha(falha)});
  alternando.reset();
  repintar();
}

std::string EstadoHabilidades::busca() const {
  if (opcoes.busca) {
    // The page's own watch of the embedding page's entry knows when it is gone.
    GtkWidget* campo = vista ? vista->buscaExterna : opcoes.busca;
    return campo ? gtk_entry_get_text(GTK_ENTRY(campo)) : std::string();
  }
  if (vista && vista->buffer) return gtk_entry_buffer_get_text(vista->buffer);
  return {};
}

bool EstadoHabilidades::corresponde(const std::string& texto) const {
  return contemBusca(emMinusculas(texto), emMinusculas(base::aparar(busca())));
}

void EstadoHabilidades::irParaAba(int indice) {
  if (!vista || !vista->pilha) return;
  const int i = std::clamp(indice, 0, 2);
  // After the current frame, so a flow that opened the page first sees it drawn.
  struct Pedido {
    GWeakRef pilha;
    int indice;
  };
  auto* p = new Pedido{{}, i};
  g_weak_ref_init(&p->pilha, vista->pilha);
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* p = static_cast<Pedido*>(d);
        if (auto* pilha = static_cast<GtkWidget*>(g_weak_ref_get(&p->pilha))) {
          gtk_stack_set_visible_child_name(GTK_STACK(pilha), kAbasDoHub[static_cast<std::size_t>(p->indice)]);
          g_object_unref(pilha);
        }
        return G_SOURCE_REMOVE;
      },
      p,
      +[](gpointer d) {
        auto* p = static_cast<Pedido*>(d);
        g_weak_ref_clear(&p->pilha);
        delete p;
      });
}

} // namespace zerezi
