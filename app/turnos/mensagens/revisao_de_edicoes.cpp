// Undo of a turn's edits and the review context it runs in.
#include "app/turnos/mensagens/revisao_de_edicoes.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/operacoes_do_checkpoint.hpp"
#include "core/git/git_paralelo.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kAguardeRevisao = "Aguarde a resposta terminar antes de revisar alterações.";
constexpr const char* kSemAlteracoesProtegidas = "Esta resposta não tem alterações protegidas.";

std::int64_t agoraMsDaRevisao() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const Conversation* naListaDeConversas(const AppState& s, const std::string& id) {
  for (const auto& c : s.conversations)
    if (c.id() == id) return &c;
  return nullptr;
}

base::Tarefa<std::optional<Conversation>> conversaDaRevisao(AppState& s, std::string id) {
  if (const auto* c = naListaDeConversas(s, id)) co_return *c;
  auto lida = s.db.getConversation(id);
  co_return co_await std::move(lida);
}

void exigirRevisaoLivre(const AppState& s, const std::string& conversaId) {
  if (s._conversaOcupada(conversaId)) throw ErroDeEstado(t(kAguardeRevisao));
}

// What an operation started with; `validar` raises when any of it changed.
struct ContextoDaRevisao {
  AppState* estado = nullptr;
  std::string conversaId;
  std::string chaveDoDono;
  std::string conta;
  std::optional<Conversation> conversa;
  bool exigirLivre = false;

  void validar() const {
    AppState& s = *estado;
    if (s.store.chaveDoDonoDasTarefas() != chaveDoDono || s.contaDasConversas() != conta)
      throw ErroDeFormato("account_changed");
    const Conversation* agora = naListaDeConversas(s, conversaId);
    if (!agora && conversa) agora = &*conversa;
    // An ownerless conversation is in every account's list, as the library shows it.
    const std::string dono = agora ? base::minusculasAscii(base::aparar(agora->conta)) : std::string();
    if (!agora || (!dono.empty() && dono != conta)) throw ErroDeFormato("account_changed");
    if (exigirLivre) exigirRevisaoLivre(s, conversaId);
  }
  Validador validador() const {
    auto eu = std::make_shared<ContextoDaRevisao>(*this);
    return [eu] { eu->validar(); };
  }
};

base::Tarefa<ContextoDaRevisao> abrirContextoDaRevisao(AppState& s, std::string conversaId, bool exigirLivre) {
  ContextoDaRevisao c;
  c.estado = &s;
  c.conversaId = conversaId;
  c.chaveDoDono = s.store.chaveDoDonoDasTarefas();
  c.conta = s.contaDasConversas();
  c.exigirLivre = exigirLivre;
  auto lida = conversaDaRevisao(s, conversaId);
  c.conversa = co_await std::move(lida);
  c.validar();
  co_return c;
}

// The open list's copy when the conversation is open and holds it, else the database's.
base::Tarefa<std::vector<Message>> mensagensDaRevisao(AppState& s, std::string conversaId) {
  if (s.current && s.current->id() == conversaId) co_return s.messages;
  auto lidas = s.db.listMessages(conversaId);
  co_return co_await std::move(lidas);
}

base::Tarefa<Message> respostaComCheckpoint(AppState& s, std::string conversaId, std::string mensagemId) {
  std::optional<Message> achada;
  if (s.current && s.current->id() == conversaId)
    for (const auto& m : s.messages)
      if (m.id() == mensagemId) achada = m;
  if (!achada) {
    auto lidas = s.db.listMessages(conversaId);
    for (auto& m : co_await std::move(lidas))
      if (m.id() == mensagemId) achada = std::move(m);
  }
  if (!achada || !achada->execucao) throw ErroDeEstado(kSemAlteracoesProtegidas);
  const Json j = achada->execucao->toJson();
  if (!j.contains("checkpoint") || !CheckpointDoTurno::fromJson(j["checkpoint"]))
    throw ErroDeEstado(kSemAlteracoesProtegidas);
  co_return *achada;
}

CheckpointDoTurno checkpointDaRevisao(const Message& m) { return *CheckpointDoTurno::fromJson(m.execucao->toJson()["checkpoint"]); }

// Undo names the project in its refusal; the review of one file does not.
std::optional<Projeto> projetoDaRevisao(const Conversation& c, bool comNome) {
  const std::string nome = base::aparar(c.projeto);
  if (nome.empty()) return std::nullopt;
  auto p = Projetos::instance().porNome(nome);
  if (!p) {
    if (comNome) throw ErroDeEstado("O projeto \"" + nome + "\" não está disponível neste aparelho.");
    throw ErroDeEstado(t("O projeto não está disponível neste aparelho."));
  }
  return p;
}

std::vector<std::string> textosDaRevisao(const Json& j, const char* chave) {
  std::vector<std::string> r;
  if (j.contains(chave) && j[chave].is_array())
    for (const auto& v : j[chave])
      if (v.is_string()) r.push_back(v.get<std::string>());
  return r;
}

struct MudancaDaExecucao {
  std::optional<std::string> etapa;
  std::optional<std::vector<std::string>> pendencias;     // replaces
  std::vector<std::string> maisPendencias;                // appended
  std::vector<std::string> maisEvidencias;                // appended
};

// Writes the checkpoint as the vault left it and the outcome into the
// answer's task run, stores it and tells the screens.
base::Tarefa<void> gravarResultadoDaRevisao(AppState& s, Message m, const CheckpointDoTurno& turno, MudancaDaExecucao mudanca) {
  Json j = m.execucao->toJson();
  const std::int64_t agora = agoraMsDaRevisao();
  j["checkpoint"] = turno.toJson();
  j["atualizada_em"] = agora;
  if (mudanca.etapa) j["etapa"] = *mudanca.etapa;
  // A proof of completion no longer holds once the turn is undone: left
  // valid, it would keep reading the task as done.
  if (mudanca.etapa == "desfeita" && j.contains("comprovante") && j["comprovante"].is_object())
    j["comprovante"]["estado"] = "desfeita";
  std::vector<std::string> pendencias = mudanca.pendencias ? *mudanca.pendencias : textosDaRevisao(j, "pendencias");
  pendencias.insert(pendencias.end(), mudanca.maisPendencias.begin(), mudanca.maisPendencias.end());
  j["pendencias"] = pendencias;
  std::vector<std::string> evidencias = textosDaRevisao(j, "evidencias");
  evidencias.insert(evidencias.end(), mudanca.maisEvidencias.begin(), mudanca.maisEvidencias.end());
  j["evidencias"] = evidencias;
  m.execucao = ExecucaoDaTarefa::fromJson(j.dump());
  m.updatedAt = agora;
  auto gravar = s.db.upsertMessage(m);
  co_await std::move(gravar);
  if (s.current && s.current->id() == m.conversationId)
    for (auto& x : s.messages)
      if (x.id() == m.id()) x = m;
  s.notifyListeners();
}

// The person's undo still obeys the files door and the allowed folders: a
// refused door or a path outside them stops it before any file is touched.
void conferirPastasDaRevisao(const CheckpointDoTurno& turno, const std::optional<Projeto>& projeto,
                             const std::optional<std::string>& somente) {
  auto& permissoes = Permissoes::instance();
  if (permissoes.de(Capacidade::arquivos) == Permissao::negar)
    throw ErroDeEstado(t("Arquivos estão bloqueados. Libere a porta em Ajustes → Permissões."));
  if (projeto && projeto->naRede()) return;
  for (const auto& a : turno.arquivos) {
    if (somente && a.caminho != *somente) continue;
    for (const auto* c : {&a.caminho, &a.caminhoDestino})
      if (!c->empty() && !permissoes.dentroDaCerca(*c)) throw ErroDeEstado("Fora das pastas permitidas: " + *c);
  }
}

// The answer is saved behind the turn, the vault's journal before each
// edit: after a turn killed mid-edit the journal knows files the answer
// does not, or their after state.
void completarPeloDiario(CheckpointDoTurno& turno, Checkpoints& cofre, const Validador& validar) {
  auto diario = cofre.recuperarTurno(turno.id, validar);
  if (!diario) return;
  for (auto& d : diario->arquivos) {
    auto it = std::find_if(turno.arquivos.begin(), turno.arquivos.end(),
                           [&](const ArquivoDoCheckpoint& a) { return a.caminho == d.caminho; });
    if (it == turno.arquivos.end())
      turno.arquivos.push_back(std::move(d));
    else if (it->hashDepois.empty() && !it->restaurado && !d.hashDepois.empty())
      *it = std::move(d);
  }
}

struct RestauracaoDaRevisao {
  ResultadoDeRestauracao resultado;
  CheckpointDoTurno turno;
  Message mensagem;
};

base::Tarefa<RestauracaoDaRevisao> restaurarNaRevisao(AppState& s, std::string conversaId, std::string mensagemId,
                                             std::optional<std::string> somente, OpcoesDaRevisao opcoes) {
  exigirRevisaoLivre(s, conversaId);
  auto abrir = abrirContextoDaRevisao(s, conversaId, true);
  const ContextoDaRevisao contexto = co_await std::move(abrir);
  const Validador validar = contexto.validador();
  if (!contexto.conversa) throw ErroDeEstado("Conversa não encontrada.");
  auto buscar = respostaComCheckpoint(s, conversaId, mensagemId);
  Message mensagem = co_await std::move(buscar);
  validar();
  auto projeto = projetoDaRevisao(*contexto.conversa, !somente);
  RestauracaoDaRevisao r{{}, checkpointDaRevisao(mensagem), std::move(mensagem)};
  Checkpoints& cofre = opcoes.cofre ? *opcoes.cofre : Checkpoints::instance();
  completarPeloDiario(r.turno, cofre, validar);
  if (somente && std::none_of(r.turno.arquivos.begin(), r.turno.arquivos.end(),
                              [&](const ArquivoDoCheckpoint& a) { return a.caminho == *somente; }))
    throw ErroDeEstado("Arquivo fora deste checkpoint.");
  conferirPastasDaRevisao(r.turno, projeto, somente);
  OpcoesDoCheckpoint o;
  o.contexto = validar;
  o.cofre = &cofre;
  o.escolhas = std::move(opcoes.escolhas);
  if (somente) o.somente = std::vector<std::string>{*somente};
  auto restaurar = Checkpoints::noContexto<ResultadoDeRestauracao>(validar, [&](const Validador&) {
    return Ferramentas::instance().desfazerCheckpoint(r.turno, conversaId, projeto, o);
  });
  r.resultado = co_await std::move(restaurar);
  co_return r;
}

// One file of an answer's checkpoint, looked up in the review context.
struct ArquivoDaRevisao {
  ContextoDaRevisao contexto;
  Validador validar;
  std::optional<Message> mensagem;
  CheckpointDoTurno turno;
  std::size_t indice = 0; // of the file in `turno.arquivos`
  std::optional<Projeto> projeto;
  Checkpoints* cofre = nullptr;

  ArquivoDoCheckpoint& arquivo() { return turno.arquivos[indice]; }
  OpcoesDoCheckpoint opcoes() const { return {.contexto = validar, .cofre = cofre}; }
};

base::Tarefa<ArquivoDaRevisao> abrirArquivoDaRevisao(AppState& s, std::string conversaId, std::string mensagemId,
                                                      std::optional<std::string> caminho, bool exigirLivre,
                                                      Checkpoints* cofre) {
  if (exigirLivre) exigirRevisaoLivre(s, conversaId);
  auto abrir = abrirContextoDaRevisao(s, conversaId, exigirLivre);
  ArquivoDaRevisao r;
  r.contexto = co_await std::move(abrir);
  r.validar = r.contexto.validador();
  if (!r.contexto.conversa) throw ErroDeEstado("Conversa não encontrada.");
  auto buscar = respostaComCheckpoint(s, conversaId, mensagemId);
  r.mensagem = co_await std::move(buscar);
  r.validar();
  r.turno = checkpointDaRevisao(*r.mensagem);
  r.cofre = cofre ? cofre : &Checkpoints::instance();
  completarPeloDiario(r.turno, *r.cofre, r.validar);
  if (caminho) {
    auto it = std::find_if(r.turno.arquivos.begin(), r.turno.arquivos.end(),
                           [&](const ArquivoDoCheckpoint& a) { return a.caminho == *caminho; });
    if (it == r.turno.arquivos.end()) throw ErroDeEstado("Arquivo fora deste checkpoint.");
    r.indice = static_cast<std::size_t>(it - r.turno.arquivos.begin());
  }
  r.projeto = projetoDaRevisao(*r.contexto.conversa, false);
  if (exigirLivre) conferirPastasDaRevisao(r.turno, r.projeto, caminho);
  co_return r;
}

} // namespace

base::Tarefa<ResultadoDeRestauracao> desfazerTurno(AppState& estado, std::string conversaId, std::string mensagemId,
                                                   OpcoesDaRevisao opcoes) {
  auto restaurar = restaurarNaRevisao(estado, conversaId, mensagemId, std::nullopt, std::move(opcoes));
  RestauracaoDaRevisao r = co_await std::move(restaurar);
  MudancaDaExecucao mudanca;
  const auto& res = r.resultado;
  if (res.concluiu()) {
    mudanca.etapa = "desfeita";
    mudanca.pendencias.emplace();
    mudanca.maisEvidencias.push_back(std::to_string(res.restaurados.size()) + " arquivo(s) restaurado(s) pela pessoa.");
    for (const auto& c : res.mantidos) mudanca.maisEvidencias.push_back("Mantido como a pessoa deixou: " + c);
  } else {
    mudanca.etapa = "bloqueada";
    mudanca.pendencias.emplace();
    if (!res.conflitos.empty())
      mudanca.pendencias->push_back("Não sobrescrevi " + std::to_string(res.conflitos.size()) +
                                    " arquivo(s) que mudaram depois do turno.");
    mudanca.pendencias->insert(mudanca.pendencias->end(), res.falhas.begin(), res.falhas.end());
  }
  auto gravar = gravarResultadoDaRevisao(estado, std::move(r.mensagem), r.turno, std::move(mudanca));
  co_await std::move(gravar);
  co_return res;
}

base::Tarefa<ResultadoDeRestauracao> desfazerArquivo(AppState& estado, std::string conversaId, std::string mensagemId,
                                                     std::string caminho, OpcoesDaRevisao opcoes) {
  auto restaurar = restaurarNaRevisao(estado, conversaId, mensagemId, caminho, std::move(opcoes));
  RestauracaoDaRevisao r = co_await std::move(restaurar);
  MudancaDaExecucao mudanca;
  const auto& res = r.resultado;
  if (res.concluiu()) {
    for (const auto& c : res.restaurados) mudanca.maisEvidencias.push_back("Alteração rejeitada pela pessoa: " + c);
    if (!r.turno.podeDesfazer()) mudanca.etapa = "desfeita";
  } else {
    mudanca.maisPendencias.push_back("Não restaurei " + caminho + " porque ele mudou depois do turno.");
  }
  auto gravar = gravarResultadoDaRevisao(estado, std::move(r.mensagem), r.turno, std::move(mudanca));
  co_await std::move(gravar);
  co_return res;
}

base::Tarefa<ArquivoParaRevisao> revisarArquivo(AppState& estado, std::string conversaId, std::string mensagemId,
                                                std::string caminho, OpcoesDaRevisao opcoes) {
  auto abrir = abrirArquivoDaRevisao(estado, conversaId, mensagemId, caminho, false, opcoes.cofre);
  ArquivoDaRevisao r = co_await std::move(abrir);
  auto revisar = Checkpoints::noContexto<ArquivoParaRevisao>(r.validar, [&](const Validador&) {
    return Ferramentas::instance().revisarArquivoDoCheckpoint(r.arquivo(), conversaId, r.projeto, r.opcoes());
  });
  co_return co_await std::move(revisar);
}

base::Tarefa<void> aceitarHunk(AppState& estado, std::string conversaId, std::string mensagemId, std::string caminho,
                               int hunkId, OpcoesDaRevisao opcoes) {
  auto abrir = abrirArquivoDaRevisao(estado, conversaId, mensagemId, caminho, true, opcoes.cofre);
  ArquivoDaRevisao r = co_await std::move(abrir);
  auto aceitar = Checkpoints::noContexto<void>(r.validar, [&](const Validador&) {
    return Ferramentas::instance().aceitarTrechoDoCheckpoint(r.arquivo(), hunkId, conversaId, r.projeto, r.opcoes());
  });
  co_await std::move(aceitar);
  auto gravar = gravarResultadoDaRevisao(estado, std::move(*r.mensagem), r.turno, {});
  co_await std::move(gravar);
}

base::Tarefa<ResultadoDeRestauracao> desfazerHunk(AppState& estado, std::string conversaId, std::string mensagemId,
                                                  std::string caminho, int hunkId, OpcoesDaRevisao opcoes) {
  auto abrir = abrirArquivoDaRevisao(estado, conversaId, mensagemId, caminho, true, opcoes.cofre);
  ArquivoDaRevisao r = co_await std::move(abrir);
  auto desfazer = Checkpoints::noContexto<ResultadoDeRestauracao>(r.validar, [&](const Validador&) {
    return Ferramentas::instance().desfazerHunkDoCheckpoint(r.turno, r.arquivo(), hunkId, conversaId, r.projeto,
                                                            r.opcoes());
  });
  const ResultadoDeRestauracao res = co_await std::move(desfazer);
  MudancaDaExecucao mudanca;
  if (res.concluiu()) {
    mudanca.maisEvidencias.push_back("Trecho rejeitado pela pessoa em " + caminho + ".");
    if (!r.turno.podeDesfazer()) mudanca.etapa = "desfeita";
  } else {
    for (const auto& c : res.conflitos)
      mudanca.maisPendencias.push_back("Não restaurei " + c + " porque ele mudou depois do turno.");
    mudanca.maisPendencias.insert(mudanca.maisPendencias.end(), res.falhas.begin(), res.falhas.end());
  }
  auto gravar = gravarResultadoDaRevisao(estado, std::move(*r.mensagem), r.turno, std::move(mudanca));
  co_await std::move(gravar);
  co_return res;
}

base::Tarefa<void> aceitarArquivo(AppState& estado, std::string conversaId, std::string mensagemId,
                                  std::string caminho, OpcoesDaRevisao opcoes) {
  auto abrir = abrirArquivoDaRevisao(estado, conversaId, mensagemId, caminho, true, opcoes.cofre);
  ArquivoDaRevisao r = co_await std::move(abrir);
  auto aceitar = Checkpoints::noContexto<std::string>(r.validar, [&](const Validador&) {
    return Ferramentas::instance().aceitarArquivoDoCheckpoint(r.arquivo(), conversaId, r.projeto, r.opcoes());
  });
  const std::string final = co_await std::move(aceitar);
  MudancaDaExecucao mudanca;
  mudanca.maisEvidencias.push_back("Alteração aceita e persistida pela pessoa: " + final);
  auto gravar = gravarResultadoDaRevisao(estado, std::move(*r.mensagem), r.turno, std::move(mudanca));
  co_await std::move(gravar);
}

base::Tarefa<void> aceitarTodasAsAlteracoes(AppState& estado, std::string conversaId, std::string mensagemId,
                                            OpcoesDaRevisao opcoes) {
  auto abrir = abrirArquivoDaRevisao(estado, conversaId, mensagemId, std::nullopt, true, opcoes.cofre);
  ArquivoDaRevisao r = co_await std::move(abrir);
  auto aceitar = Checkpoints::noContexto<void>(r.validar, [&](const Validador&) {
    return Ferramentas::instance().aceitarTodosDoCheckpoint(r.turno, conversaId, r.projeto, r.opcoes());
  });
  co_await std::move(aceitar);
  auto gravar = gravarResultadoDaRevisao(estado, std::move(*r.mensagem), r.turno, {});
  co_await std::move(gravar);
}

base::Tarefa<std::vector<Message>> checkpointsDaConversa(AppState& estado, std::string conversaId) {
  auto abrir = abrirContextoDaRevisao(estado, conversaId, false);
  const ContextoDaRevisao contexto = co_await std::move(abrir);
  auto lidas = mensagensDaRevisao(estado, conversaId);
  std::vector<Message> todas = co_await std::move(lidas);
  contexto.validar();
  std::vector<Message> r;
  for (auto it = todas.rbegin(); it != todas.rend(); ++it) {
    if (!it->execucao) continue;
    const Json j = it->execucao->toJson();
    if (!j.contains("checkpoint")) continue;
    const auto c = CheckpointDoTurno::fromJson(j["checkpoint"]);
    if (c && std::any_of(c->arquivos.begin(), c->arquivos.end(),
                         [](const ArquivoDoCheckpoint& a) { return !a.hashDepois.empty(); }))
      r.push_back(*it);
  }
  co_return r;
}

base::Tarefa<std::optional<std::string>> pastaGitDaRevisao(AppState& estado, std::string conversaId) {
  auto lida = conversaDaRevisao(estado, conversaId);
  const auto conversa = co_await std::move(lida);
  if (!conversa) co_return std::nullopt;
  const std::string nome = base::aparar(conversa->projeto);
  if (nome.empty()) co_return std::nullopt;
  const auto p = Projetos::instance().porNome(nome);
  if (!p || p->remoto() || p->naRede()) co_return std::nullopt;
  co_return p->caminho;
}

base::Tarefa<std::optional<std::string>> contextoGitDaRevisao(AppState& estado, std::string conversaId) {
  auto pasta = pastaGitDaRevisao(estado, conversaId);
  const auto folder = co_await std::move(pasta);
  if (!folder) co_return std::nullopt;
  std::optional<std::string> r;
  try {
    auto git = executarGitLocal("git", {"status", "--short", "--branch"}, *folder, {}, std::chrono::seconds(3));
    const auto saida = co_await std::move(git);
    const std::string texto = base::aparar(saida.saida);
    if (saida.codigoSaida == 0 && !texto.empty()) r = texto;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[revisao] git status falhou: %s", e.what());
  }
  co_return r;
}

} // namespace zerezi
