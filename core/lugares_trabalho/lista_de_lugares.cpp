#include "core/lugares_trabalho/lista_de_lugares.hpp"

#include <algorithm>
#include <chrono>
#include <set>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/projetos/diario_de_conexoes.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::vector<const Projeto*> candidatosDaLista(const Projetos& projetos, const Store* store) {
  const auto apagados = store ? store->projetosApagados() : std::map<std::string, std::int64_t>{};
  const auto em = store ? store->projetosEm() : std::map<std::string, std::int64_t>{};
  std::vector<const Projeto*> todos;
  for (const auto& p : projetos.recentes) todos.push_back(&p);
  for (const auto& [nome, p] : projetos.conhecidos) todos.push_back(&p);
  std::vector<const Projeto*> r;
  std::set<std::string> vistos;
  for (const Projeto* p : todos) {
    auto a = apagados.find(p->nome);
    const std::int64_t apagadoEm = a == apagados.end() ? 0 : a->second;
    auto c = em.find(p->nome);
    const std::int64_t catalogadoEm = c == em.end() ? 0 : c->second;
    // Deleted and not put back since.
    if (apagadoEm > 0 && apagadoEm >= catalogadoEm) continue;
    if (!vistos.insert(p->identidadeNoCatalogo()).second) continue;
    r.push_back(p);
  }
  return r;
}

std::string textoDoErroDaSessao(const nlohmann::json& sessao) {
  auto e = sessao.find("erro");
  if (e == sessao.end() || e->is_null()) return {};
  return e->is_string() ? e->get<std::string>() : e->dump();
}

} // namespace

std::string ListaDeLugares::destino(const Projeto& projeto) {
  return destinoSsh(projeto.usuario, projeto.host, projeto.porta);
}

Terminal* ListaDeLugares::terminalDe(const Projeto& projeto) const {
  if (projeto.onde != OndeMora::ssh || !f_.terminais) return nullptr;
  return f_.terminais->terminalEm(projeto.host, projeto.usuario, projeto.porta);
}

std::vector<const Conversation*> ListaDeLugares::conversasComProjeto(const std::string& nome) const {
  std::vector<const Conversation*> r;
  if (!f_.conversas) return r;
  for (const auto& c : *f_.conversas)
    if (c.projeto == nome) r.push_back(&c);
  std::stable_sort(r.begin(), r.end(), [](const Conversation* a, const Conversation* b) { return a->updatedAt > b->updatedAt; });
  return r;
}

std::vector<const Conversation*> ListaDeLugares::chatsDe(const Projeto& projeto) const {
  // A name two projects share counts for neither.
  const auto unico = f_.projetos ? f_.projetos->porNomeUnico(projeto.nome) : std::nullopt;
  if (!unico || unico->identidadeNoCatalogo() != projeto.identidadeNoCatalogo()) return {};
  return conversasComProjeto(projeto.nome);
}

std::vector<const MissaoNoLugar*> ListaDeLugares::tarefasDe(const std::string& nome, const Projeto* projeto) const {
  if (projeto) {
    const auto unico = f_.projetos ? f_.projetos->porNomeUnico(nome) : std::nullopt;
    if (!unico || unico->identidadeNoCatalogo() != projeto->identidadeNoCatalogo()) return {};
  }
  std::set<std::string> conversasDoNome;
  if (f_.conversas)
    for (const auto& c : *f_.conversas)
      if (c.projeto == nome) conversasDoNome.insert(c.id());
  const auto estavel = projeto ? projeto->identidadeEstavel() : std::string();
  std::vector<const MissaoNoLugar*> r;
  for (const auto& m : f_.missoes) {
    if (!conversasDoNome.count(m.conversaId)) continue;
    const bool doProjeto = (projeto && m.projetoId == estavel) || m.projetoId == "legado:" + nome ||
                           m.projetoId == nome || m.projetoId.empty();
    if (doProjeto) r.push_back(&m);
  }
  return r;
}

const nlohmann::json* ListaDeLugares::sessaoSob(const std::string& chave) const {
  if (!f_.sessoes || !f_.sessoes->is_object()) return nullptr;
  auto it = f_.sessoes->find(chave);
  return it == f_.sessoes->end() || !it->is_object() ? nullptr : &*it;
}

bool ListaDeLugares::referenciaAmbigua(const Projeto& projeto) const {
  if (f_.projetos && f_.projetos->referenciaSshAmbigua(projeto)) return true;
  for (const auto& chave : {projeto.referenciaCofreSsh(), projeto.nome}) {
    const auto* s = sessaoSob(chave);
    if (s && !sessaoSshDoDestino(*s, projeto.host, projeto.porta, projeto.usuario)) return true;
  }
  return false;
}

const nlohmann::json* ListaDeLugares::sessaoDe(const Projeto& projeto) const {
  if (!projeto.hospedadoNaNuvem() || referenciaAmbigua(projeto)) return nullptr;
  const auto extremo = "endpoint:" + projeto.usuario + "@" + base::minusculas(base::aparar(projeto.host)) + ":" +
                       std::to_string(projeto.porta);
  for (const auto& chave : {projeto.referenciaCofreSsh(), projeto.nome, extremo}) {
    const auto* s = sessaoSob(chave);
    if (s && sessaoSshDoDestino(*s, projeto.host, projeto.porta, projeto.usuario)) return s;
  }
  return nullptr;
}

LugarDeTrabalho ListaDeLugares::lugarDoProjeto(const Projeto& projeto,
                                              const std::map<std::string, std::int64_t>& projetosEm) {
  LugarDeTrabalho l;
  l.id = idDeLugarDoProjeto(projeto.identidadeNoCatalogo());
  projetosDoLugar_[l.id] = projeto;
  const bool ssh = projeto.onde == OndeMora::ssh;
  Terminal* terminal = nullptr;
  std::optional<std::int64_t> noDiario;
  std::optional<std::int64_t> ultimaConexao;
  if (ssh) {
    terminal = terminalDe(projeto);
    if (f_.diario) {
      const auto registros = f_.diario->registros(destino(projeto));
      if (!registros.empty()) noDiario = registros.front().em;
    }
    if (f_.store) ultimaConexao = f_.store->readSshLastConnection(projeto.host, projeto.porta, projeto.usuario);
  }
  const auto* sessao = sessaoDe(projeto);
  const auto chats = chatsDe(projeto);

  std::optional<std::int64_t> atividade;
  auto considerar = [&](std::optional<std::int64_t> ms) {
    if (ms && (!atividade || *ms > *atividade)) atividade = ms;
  };
  if (!chats.empty()) considerar(chats.front()->updatedAt);
  if (auto e = projetosEm.find(projeto.nome); e != projetosEm.end() && e->second > 0) considerar(e->second * 1000);
  considerar(noDiario);
  considerar(ultimaConexao);
  l.ultimaAtividade = atividade;

  const auto estadoDaSessao = sessao ? base::campo::texto(*sessao, "estado") : std::string();
  if (!ssh) {
    l.estado = EstadoDoLugar::desconhecido;
  } else if (terminal && terminal->conectado()) {
    l.estado = EstadoDoLugar::conectado;
  } else if (sessao && estadoDaSessao == "ligada") {
    l.estado = EstadoDoLugar::conectado;
  } else if (terminal && terminal->conectando) {
    l.estado = EstadoDoLugar::conectando;
  } else if (sessao && estadoDaSessao == "conectando") {
    l.estado = EstadoDoLugar::conectando;
  } else if (terminal && terminal->erro && !terminal->erro->empty()) {
    l.estado = EstadoDoLugar::erro;
  } else if (sessao && !textoDoErroDaSessao(*sessao).empty()) {
    l.estado = EstadoDoLugar::erro;
  } else if (projeto.hospedadoNaNuvem() && !sessao) {
    l.estado = EstadoDoLugar::desconhecido;
  } else {
    l.estado = EstadoDoLugar::desconectado;
  }

  const auto apelido = base::aparar(projeto.apelido);
  l.titulo = apelido.empty() ? projeto.nome : apelido;
  if (ssh)
    l.detalhe = projeto.usuario + "@" + projeto.host + (projeto.porta != 22 ? ":" + std::to_string(projeto.porta) : "");
  else
    l.detalhe = projeto.caminho;
  if (ssh)
    l.tipo = TipoDeLugar::ssh;
  else if (projeto.onde == OndeMora::rede || !zerezi::daquiMesmo(projeto))
    l.tipo = TipoDeLugar::compartilhada;
  else
    l.tipo = TipoDeLugar::projeto;

  if (terminal && terminal->conectado() && terminal->conectadoDesde)
    l.desde = std::chrono::duration_cast<std::chrono::milliseconds>(terminal->conectadoDesde->time_since_epoch()).count();
  else if (!projeto.hospedadoNaNuvem())
    l.desde = noDiario;

  l.conversas = static_cast<int>(chats.size());
  l.tarefas = static_cast<int>(tarefasDe(projeto.nome, &projeto).size());
  if (projeto.hospedadoNaNuvem())
    l.dono = t("Nuvem do Zerezi");
  else if (!projeto.dono.empty())
    l.dono = projeto.dono == f_.nomeDoAparelho ? t("Este computador") : projeto.dono;
  else
    l.dono = t("Este aparelho");
  return l;
}

std::vector<LugarDeTrabalho> ListaDeLugares::lugares() {
  projetosDoLugar_.clear();
  pastasDoLugar_.clear();
  std::vector<LugarDeTrabalho> r;
  std::set<std::string> nomesDosProjetos;
  if (f_.projetos) {
    const auto projetosEm = f_.store ? f_.store->projetosEm() : std::map<std::string, std::int64_t>{};
    for (const Projeto* p : candidatosDaLista(*f_.projetos, f_.store)) {
      nomesDosProjetos.insert(p->nome);
      r.push_back(lugarDoProjeto(*p, projetosEm));
    }
  }

  for (const auto& nome : f_.store ? f_.store->pastas() : std::vector<std::string>{}) {
    if (nomesDosProjetos.count(nome)) continue;
    LugarDeTrabalho l;
    l.id = idDeLugarDaPasta(nome);
    pastasDoLugar_[l.id] = nome;
    const auto chats = conversasComProjeto(nome);
    l.titulo = nome;
    l.detalhe = t("Pasta de conversas");
    l.tipo = TipoDeLugar::pasta;
    l.estado = EstadoDoLugar::desconhecido;
    if (!chats.empty()) l.ultimaAtividade = chats.front()->updatedAt;
    l.conversas = static_cast<int>(chats.size());
    l.tarefas = static_cast<int>(tarefasDe(nome).size());
    r.push_back(std::move(l));
  }

  // One place per team and computer, in order of first appearance.
  std::vector<std::string> ordem;
  std::map<std::string, std::vector<const SalaNoPcCompartilhado*>> grupos;
  for (const auto& s : f_.salas) {
    auto& g = grupos[s.lugarId()];
    if (g.empty()) ordem.push_back(s.lugarId());
    g.push_back(&s);
  }
  for (const auto& id : ordem) {
    const auto& g = grupos[id];
    const auto& primeira = *g.front();
    LugarDeTrabalho l;
    l.id = id;
    std::string titulo = t("PC de {pessoa}");
    for (auto pos = titulo.find("{pessoa}"); pos != std::string::npos; pos = titulo.find("{pessoa}", pos + primeira.hostNome.size()))
      titulo.replace(pos, 8, primeira.hostNome);
    l.titulo = std::move(titulo);
    l.detalhe = t("IA compartilhada pela equipe");
    l.tipo = TipoDeLugar::compartilhada;
    auto e = f_.estadoDosPcs.find(id);
    l.estado = e == f_.estadoDosPcs.end() ? EstadoDoLugar::desconhecido : e->second;
    std::int64_t maior = 0;
    for (const auto* s : g) maior = std::max(maior, s->atividade);
    if (maior >= 1) l.ultimaAtividade = maior * 1000;
    l.conversas = static_cast<int>(g.size());
    l.dono = primeira.hostNome;
    r.push_back(std::move(l));
  }
  return r;
}

} // namespace zerezi
