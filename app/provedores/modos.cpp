#include "app/provedores/modos.hpp"

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"

namespace zerezi {

bool ModosDaConversa::zu() const {
  const auto& s = app();
  return s.current ? s.current->zu : s.store.defaultZu();
}

bool ModosDaConversa::podeZu() const {
  const auto& s = app();
  return s.conta && s.conta->zuMode;
}

base::Tarefa<void> ModosDaConversa::setZu() {
  auto& s = app();
  if (!podeZu()) co_return;
  if (s.current) {
    // Only a plain chat enters ZU mode, and only before its first message.
    if (!s.current->zu && s.contextoMcpDe(&*s.current) != ContextoMcp::chat) co_return;
    if (!s.messages.empty() && !s.current->zu) co_return;
  }
  co_await s.limparMcpsDaConversa();
  if (s.current) {
    s.current->zu = true;
    s.notifyListeners();
    AjusteDaConversaAtual ajuste;
    ajuste.zu = true;
    co_await s.updateCurrent(ajuste);
  } else {
    co_await s.store.setDefaultZu(true);
    s.notifyListeners();
  }
}

base::Tarefa<void> ModosDaConversa::escolherZu() {
  auto& s = app();
  if (!s.current) {
    OpcoesDaNovaConversa opcoes;
    opcoes.reaproveitarVazia = true;
    co_await s.newConversation(opcoes);
  }
  co_await setZu();
}

bool ModosDaConversa::web() const { return app().pesquisaLigadaEm(); }

base::Tarefa<void> ModosDaConversa::setWebMode(std::string modo) {
  auto& s = app();
  if (modo != "auto" && modo != "on" && modo != "off") modo = "auto";
  if (modo != "off" && !s.webPermitidaEm()) co_return;
  // The choice made in a conversation becomes the default of the next ones.
  co_await s.store.setDefaultWebMode(modo);
  if (!s.current) {
    s.notifyListeners();
    co_return;
  }
  AjusteDaConversaAtual ajuste;
  ajuste.webMode = modo;
  co_await s.updateCurrent(ajuste);
}

base::Tarefa<void> ModosDaConversa::setWeb() { co_await setWebMode("off"); }

base::Tarefa<void> ModosDaConversa::setThinking(std::string nivel) {
  auto& s = app();
  co_await s.store.setDefaultThinking(nivel);
  if (!s.current) {
    s.notifyListeners();
    co_return;
  }
  AjusteDaConversaAtual ajuste;
  ajuste.thinking = nivel;
  co_await s.updateCurrent(ajuste);
}

bool ModosDaConversa::precisaEscolherModo() const {
  const auto& s = app();
  if (!s.messages.empty()) return false;
  if (!s.current) return !mcpsEscolhidos.count("");
  const Conversation& c = *s.current;
  if (s.modoCodigoDe(&c) || c.zu || !base::aparar(c.projeto).empty()) return false;
  if (c.origem == "dazudir") return false;
  return !mcpsEscolhidos.count(c.id());
}

base::Tarefa<void> ModosDaConversa::escolherCodar() {
  auto& s = app();
  if (!s.current) {
    OpcoesDaNovaConversa opcoes;
    opcoes.reaproveitarVazia = true;
    auto nova = s.newConversation(opcoes);
    Conversation c = co_await std::move(nova);
    if (!s.current || s.current->id() != c.id()) s.current = c;
  }
  s.current->codigo = true;
  s.current->updatedAt = AppState::nowMs();
  Conversation copia = *s.current;
  co_await s.db.upsertConversation(copia);
  co_await s.refreshConversations();
  s.notifyListeners();
}

void ModosDaConversa::escolherSoConversar() {
  auto& s = app();
  mcpsEscolhidos.insert(s.current ? s.current->id() : std::string());
  s.notifyListeners();
}

base::Tarefa<std::optional<std::string>> ModosDaConversa::escolherMcp(std::string servidor) {
  auto& s = app();
  mcpsEscolhidos.insert(s.current ? s.current->id() : std::string());
  auto alternar = s.alternarMcpNaConversa(servidor, true);
  std::optional<std::string> resposta = co_await std::move(alternar);
  s.notifyListeners();
  co_return resposta;
}

base::Tarefa<void> ModosDaConversa::setTheme(ModoDoTema modo) {
  themeMode = modo;
  co_await app().store.setThemeMode(modo);
  app().notifyListeners();
}

} // namespace zerezi
