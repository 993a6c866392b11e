// The companion engine reaches the application through these hooks: the
// signed-in account, the window's return to the front, the settings store,
// the local conversations and the automations.
#include <functional>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/ciclo_da_janela.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "core/automacoes/automacoes.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "inicio/arranque_privado.hpp"

namespace zerezi::arranque {

void darGanchosAsDazudirs(AppState& s) {
  DazudirsEstado::Ganchos g;
  g.contaAtual = [&s]() -> std::string { return s.conta ? s.conta->id : std::string(); };
  g.ouvirConta = [&s](std::function<void()> f) { nucleo(s).adicionarOuvinte(std::move(f)); };
  g.ouvirRetomada = [](std::function<void()> f) {
    GerenciadorDeJanelas::instance().adicionarOuvinte([f = std::move(f)](EventoDaJanela e) {
      if (cicloDoEvento(e) == CicloDaJanela::retomada) f();
    });
  };
  // Before the store is open nothing is cached, and nothing is read.
  g.lerPreferencia = [&s](std::string chave) -> base::Tarefa<std::optional<std::string>> {
    if (!s.store.pronto()) co_return std::nullopt;
    co_return s.store.preferencias().texto(chave);
  };
  g.gravarPreferencia = [&s](std::string chave, std::string valor) -> base::Tarefa<void> {
    if (!s.store.pronto()) co_return;
    auto gravar = s.store.preferencias().gravar(chave, std::move(valor));
    co_await std::move(gravar);
  };
  g.temConversaLocal = [&s](std::string id) -> base::Tarefa<bool> {
    auto ler = nucleo(s).db.getConversation(std::move(id));
    const auto c = co_await std::move(ler);
    co_return c.has_value();
  };
  g.apagarConversaLocal = [&s](std::string id) -> base::Tarefa<void> {
    auto apagar = operacoesDaBiblioteca(s).deleteConversation(std::move(id));
    co_await std::move(apagar);
  };
  g.verificarAutomacoes = []() -> base::Tarefa<void> { co_await Automacoes::instance().verificarVencidas(); };
  g.desligarAutomacao = [](std::string id) -> base::Tarefa<void> {
    for (const auto& a : Automacoes::instance().itens())
      if (a.id == id) co_await Automacoes::instance().definirAtiva(a.id, false);
  };
  DazudirsEstado::instance().usar(std::move(g));
}

} // namespace zerezi::arranque
