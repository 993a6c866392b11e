// What the main process does with the links it receives.
#include <utility>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "inicio/manipuladores.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"

namespace zerezi {
namespace {

void avisar(std::string texto) {
  AvisoNoTopo aviso;
  aviso.texto = std::move(texto);
  avisarNoTopo(std::move(aviso));
}

base::Tarefa<bool> abrirPorLink(AppState& estado, std::string id) {
  auto t = estado.abrirConversaPorLink(id);
  bool aberta = co_await std::move(t);
  if (aberta) {
    if (auto* navegador = Navegador::raiz()) navegador->voltarAoPrimeiro();
  }
  co_return aberta;
}

} // namespace

ManipuladoresDeDeepLinks manipuladoresDoProcessoPrincipal(AppState& estado) {
  ManipuladoresDeDeepLinks m;
  m.abrirConversa = [&estado](std::string id) { return abrirPorLink(estado, std::move(id)); };
  m.parear = [&estado](PareamentoExecutorDoLink p) {
    return estado.aceitarPareamentoExecutor(p.conversation, p.pareamento, p.secret);
  };
  m.depoisDeAbrir = [](bool aberta) {
    avisar(aberta ? t("Conversa aberta no Zerezi.") : t("Entre na conta que recebeu este link para abrir a conversa."));
  };
  m.depoisDeParear = [](bool aceito) {
    avisar(aceito ? t("Este computador foi autorizado para a conversa.")
                  : t("Não foi possível autorizar. Confirme a conta e o computador escolhidos."));
  };
  m.pareamentoIndisponivel = [] { avisar(t("O pareamento deste computador ainda não está disponível.")); };
  return m;
}

base::Tarefa<void> iniciarDeepLinks(AppState& estado, std::vector<std::string> argumentos) {
  auto m = manipuladoresDoProcessoPrincipal(estado);
  auto& d = DeepLinks::instance();
  d.estado = &estado;
  d.pareamentoIndisponivel = std::move(m.pareamentoIndisponivel);
  auto t = d.iniciar(std::move(m.abrirConversa), std::move(m.parear), std::move(argumentos),
                     std::move(m.depoisDeAbrir), std::move(m.depoisDeParear));
  co_await std::move(t);
}

} // namespace zerezi
