#include "app/estado/familias/modos.hpp"

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zu_registros.hpp"

namespace zerezi {

bool ModosDaConversa::zu() const {
  const auto& s = app();
  return nucleo(s).current ? nucleo(s).current->zu : nucleo(s).store.defaultZu();
}

bool ModosDaConversa::podeZu() const {
  const auto& s = app();
  return sincronizacaoDaConta(s).conta && sincronizacaoDaConta(s).conta->zuMode;
}

base::Tarefa<void> ModosDaConversa::setZu() {
  auto& s = app();
  if (!podeZu()) co_return;
  if (nucleo(s).current) {
    // Only a plain chat enters ZU mode, and only before its first message.
    if (!nucleo(s).current->zu && motorDeTurnos(s).contextoMcpDe(&*nucleo(s).current) != ContextoMcp::chat) co_return;
    if (!nucleo(s).messages.empty() && !nucleo(s).current->zu) co_return;
  }
  co_await motorDeTurnos(s).limparMcpsDaConversa();
  if (nucleo(s).current) {
    nucleo(s).current->zu = true;
    nucleo(s).notifyListeners();
    AjusteDaConversaAtual ajuste;
    ajuste.zu = true;
    co_await operacoesDaBiblioteca(s).updateCurrent(ajuste);
  } else {
    co_await nucleo(s).store.setDefaultZu(true);
    nucleo(s).notifyListeners();
  }
}

base::Tarefa<void> ModosDaConversa::escolherZu() {
  auto& s = app();
  if (!nucleo(s).current) {
    OpcoesDaNovaConversa opcoes;
    opcoes.reaproveitarVazia = true;
    co_await operacoesDaBiblioteca(s).newConversation(opcoes);
  }
  co_await setZu();
}

bool ModosDaConversa::web() const { return motorDeTurnos(app()).pesquisaLigadaEm(); }

base::Tarefa<void> ModosDaConversa::setWebMode(std::string modo) {
  auto& s = app();
  if (modo != "auto" && modo != "on" && modo != "off") modo = "auto";
  if (modo != "off" && !motorDeTurnos(s).webPermitidaEm()) co_return;
  // The choice made in a conversation becomes the default of the next ones.
  co_await nucleo(s).store.setDefaultWebMode(modo);
  if (!nucleo(s).current) {
    nucleo(s).notifyListeners();
    co_return;
  }
  AjusteDaConversaAtual ajuste;
  ajuste.webMode = modo;
  co_await operacoesDaBiblioteca(s).updateCurrent(ajuste);
}

base::Tarefa<void> ModosDaConversa::setWeb() { co_await setWebMode("off"); }

base::Tarefa<void> ModosDaConversa::setThinking(std::string nivel) {
  auto& s = app();
  co_await nucleo(s).store.setDefaultThinking(nivel);
  if (!nucleo(s).current) {
    nucleo(s).notifyListeners();
    co_return;
  }
  AjusteDaConversaAtual ajuste;
  ajuste.thinking = nivel;
  co_await operacoesDaBiblioteca(s).updateCurrent(ajuste);
}

bool ModosDaConversa::precisaEscolherModo() const {
  const auto& s = app();
  if (!nucleo(s).messages.empty()) return false;
  if (!nucleo(s).current) return !mcpsEscolhidos.count("");
  const Conversation& c = *nucleo(s).current;
  if (projetosDasConversas(s).modoCodigoDe(&c) || c.zu || !base::aparar(c.projeto).empty()) return false;
  if (c.origem == "dazudir") return false;
  return !mcpsEscolhidos.count(c.id());
}

base::Tarefa<void> ModosDaConversa::escolherCodar() {
  auto& s = app();
  if (!nucleo(s).current) {
    OpcoesDaNovaConversa opcoes;
    opcoes.reaproveitarVazia = true;
    auto nova = operacoesDaBiblioteca(s).newConversation(opcoes);
    Conversation c = co_await std::move(nova);
    if (!nucleo(s).current || nucleo(s).current->id() != c.id()) nucleo(s).current = c;
  }
  nucleo(s).current->codigo = true;
  nucleo(s).current->updatedAt = NucleoDoEstado::nowMs();
  Conversation copia = *nucleo(s).current;
  co_await nucleo(s).db.upsertConversation(copia);
  co_await listaDeConversas(s).refreshConversations();
  nucleo(s).notifyListeners();
}

void ModosDaConversa::escolherSoConversar() {
  auto& s = app();
  mcpsEscolhidos.insert(nucleo(s).current ? nucleo(s).current->id() : std::string());
  nucleo(s).notifyListeners();
}

base::Tarefa<std::optional<std::string>> ModosDaConversa::escolherMcp(std::string servidor) {
  auto& s = app();
  mcpsEscolhidos.insert(nucleo(s).current ? nucleo(s).current->id() : std::string());
  auto alternar = motorDeTurnos(s).alternarMcpNaConversa(servidor, true);
  std::optional<std::string> resposta = co_await std::move(alternar);
  nucleo(s).notifyListeners();
  co_return resposta;
}

base::Tarefa<void> ModosDaConversa::setTheme(ModoDoTema modo) {
  themeMode = modo;
  co_await nucleo(app()).store.setThemeMode(modo);
  nucleo(app()).notifyListeners();
}

} // namespace zerezi
