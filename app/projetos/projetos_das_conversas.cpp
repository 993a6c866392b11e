#include "app/estado/familias/projetos_das_conversas.hpp"

#include "app/estado/app_state.hpp"
#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"

namespace zerezi {


bool codigoCanonico(bool zu, const std::string& projeto) {
  if (base::aparar(projeto).empty()) return false;
  return !zu;
}

bool ProjetosDasConversas::modoCodigoDe(const Conversation* conversa) const {
  const auto& s = app();
  const bool zu = conversa ? conversa->zu : s.zu();
  if (zu) return false;
  if (conversa && !conversa->projeto.empty()) return true;
  const bool aberta = !conversa || (s.current && s.current->id() == conversa->id());
  if (aberta && !(naCercaDaDazudir && naCercaDaDazudir()) && Projetos::instance().atual) return true;
  if (conversa) return conversa->codigo;
  return s.current ? s.current->codigo : false;
}

bool ProjetosDasConversas::modoCodigo() const {
  const auto& s = app();
  return modoCodigoDe(s.current ? &*s.current : nullptr);
}

bool ProjetosDasConversas::lugarTravado(const Conversation* conversa) const {
  if (!conversa) return false;
  if (conversa->projeto.empty() && !conversa->zu) return false;
  const auto& s = app();
  if (s.current && s.current->id() == conversa->id()) return !s.messages.empty();
  return true;
}

std::optional<std::string> ProjetosDasConversas::motorDaCasaCorrigido(const std::string& motor, bool codigo) {
  const auto m = base::minusculasAscii(base::aparar(motor));
  if (m != "zerezi" && m != "tovrin") return std::nullopt;
  const std::string esperado = codigo ? kMotorCodigo : kMotorConversa;
  if (m == base::minusculasAscii(esperado)) return std::nullopt;
  return esperado;
}

// The house engine follows the mode: conversation or code.
void ProjetosDasConversas::_acertarMotorDaCasa(Conversation& conversa) const {
  const auto& s = app();
  const ProviderProfile* p = s.provedorDaConversa(&conversa);
  if (!p || !s.ehDaCasa(*p)) return;
  if (auto motor = motorDaCasaCorrigido(conversa.model, conversa.codigo)) conversa.model = *motor;
}

base::Tarefa<void> ProjetosDasConversas::_salvarProjetoDaConversa(Conversation conversa) {
  auto& s = app();
  conversa.updatedAt = AppState::nowMs();
  _acertarMotorDaCasa(conversa);
  co_await s.db.upsertConversation(conversa);
  if (s.current && s.current->id() == conversa.id()) s.current = conversa;
  co_await s.refreshConversations();
  s.notifyListeners();
  s._tarefasDosProjetos.disparar(s.sincronizarEspaco(), "sincronizar o espaço");
}

base::Tarefa<void> ProjetosDasConversas::definirProjetoDaConversa(std::string nome) {
  auto& s = app();
  if (!s.current || s.current->projeto == nome) co_return;
  if (!nome.empty() && s.current->projeto.empty() && !s.current->zu) {
    const std::string id = s.current->id();
    auto leitura = s.db.listMessages(id);
    const auto lidas = co_await std::move(leitura);
    if (!s.current || s.current->id() != id) co_return;
    if (!s.messages.empty() || !lidas.empty() || app()._conversaOcupada(id)) {
      // A conversation that already talked keeps its place: the project gets
      // a new one.
      OpcoesDaNovaConversa o;
      o.projeto = nome;
      o.reaproveitarVazia = false;
      auto nova = s.newConversation(o);
      co_await std::move(nova);
      co_return;
    }
  }
  if (lugarTravado(&*s.current)) co_return;
  Conversation c = *s.current;
  c.projeto = nome;
  c.codigo = codigoCanonico(c.zu, nome);
  co_await _salvarProjetoDaConversa(std::move(c));
}

base::Tarefa<void> ProjetosDasConversas::moverParaProjeto(std::string conversaId, std::string nome) {
  auto& s = app();
  auto ler = s._abertaOuGuardada(conversaId);
  std::optional<Conversation> conversa = co_await std::move(ler);
  if (!conversa) co_return;
  if (conversa->projeto == nome || lugarTravado(&*conversa)) co_return;
  conversa->projeto = nome;
  conversa->codigo = codigoCanonico(conversa->zu, nome);
  conversa->updatedAt = AppState::nowMs();
  _acertarMotorDaCasa(*conversa);
  co_await s.db.upsertConversation(*conversa);
  if (s.current && s.current->id() == conversaId) {
    s.current = *conversa;
    co_await Projetos::instance().irPara(nome);
  }
  s._tarefasDosProjetos.disparar(s.conectarProjetoRemoto(conversaId, nome), "conectar o projeto remoto");
  co_await s.refreshConversations();
  s.notifyListeners();
  s._tarefasDosProjetos.disparar(s.sincronizarEspaco(), "sincronizar o espaço");
}

base::Tarefa<void> ProjetosDasConversas::adotarProjetoAberto(std::string nome) {
  auto& s = app();
  if (!s.current || base::aparar(nome).empty()) co_return;
  if (!s.current->projeto.empty() || s.current->zu) co_return;
  const std::string id = s.current->id();
  if (app()._conversaOcupada(id) || !s.messages.empty()) co_return;
  auto leitura = s.db.listMessages(id);
  const auto lidas = co_await std::move(leitura);
  if (!lidas.empty() || !s.current || s.current->id() != id) co_return;
  Conversation c = *s.current;
  c.projeto = nome;
  c.codigo = true;
  co_await _salvarProjetoDaConversa(std::move(c));
}

std::string ProjetosDasConversas::_projetoIdDaConversa(const Conversation& conversa) const {
  const auto nome = base::aparar(conversa.projeto);
  if (nome.empty()) return {};
  if (auto p = Projetos::instance().porNome(nome)) return p->identidadeEstavel();
  return "legado:" + nome;
}

bool ProjetosDasConversas::regrasDoProjetoAtivasEm(const std::string& conversaId) const {
  return regrasAtivas.count(conversaId) > 0;
}

bool ProjetosDasConversas::projetoEstaArquivado(const Projeto& projeto) const {
  const auto& s = app();
  if (s.contaDaLista != s.contaDasConversas()) return false;
  if (s.current && s.current->projeto == projeto.nome) return false;
  if (nomesDoEspaco.count(projeto.nome)) return false;
  if (!projeto.pastaEstado) return false;
  return projeto.pastaEstado->arquivarSemConversas(s.projetosComConversas.count(projeto.nome) > 0,
                                                   AppState::nowMs());
}

bool ProjetosDasConversas::projetoRemovidoDaLista(const std::string& nome) {
  const auto& s = app();
  auto retrato = s.store.retratoDoCatalogoDeProjetos();
  if (retrato != retratoDoCatalogo) {
    projetosRemovidos.clear();
    const auto em = s.store.projetosEm();
    for (const auto& [n, apagado] : s.store.projetosApagados()) {
      auto it = em.find(n);
      if (apagado >= (it == em.end() ? 0 : it->second)) projetosRemovidos.insert(n);
    }
    retratoDoCatalogo = std::move(retrato);
  }
  return projetosRemovidos.count(nome) > 0;
}

void ProjetosDasConversas::_esquecerPaginaDosProjetosNaLista() { listaDosProjetosNaLista = nullptr; }

void ProjetosDasConversas::_atualizarPaginaDosProjetosNaLista() {
  const auto& s = app();
  const void* lista = s.conversations.data();
  if (listaDosProjetosNaLista && lista == listaDosProjetosNaLista &&
      s.conversations.size() == tamanhoDosProjetosNaLista && s.geracaoDaLista == geracaoDosProjetosNaLista)
    return;
  projetosDaPagina.clear();
  for (const auto& c : s.conversations) projetosDaPagina[c.id()] = c.projeto;
  listaDosProjetosNaLista = lista;
  tamanhoDosProjetosNaLista = s.conversations.size();
  geracaoDosProjetosNaLista = s.geracaoDaLista;
}

std::string ProjetosDasConversas::_projetoDaConversaNaLista(const std::string& conversaId) {
  _atualizarPaginaDosProjetosNaLista();
  const auto& s = app();
  if (s.current && s.current->id() == conversaId) return s.current->projeto;
  if (auto it = projetosDaPagina.find(conversaId); it != projetosDaPagina.end()) return it->second;
  if (auto it = projetosDoEspaco.find(conversaId); it != projetosDoEspaco.end()) return it->second;
  return {};
}

std::map<std::string, TrabalhoNaLista> ProjetosDasConversas::trabalhoDosProjetosNaLista(
    const std::map<std::string, TrabalhoNaLista>& porConversa) {
  _atualizarPaginaDosProjetosNaLista();
  return trabalhoPorProjeto(porConversa, [this](const std::string& id) { return _projetoDaConversaNaLista(id); });
}

} // namespace zerezi
