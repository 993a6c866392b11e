#include "core/ferramentas/trabalho/trabalho_ferramentas.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/recorte_para_o_modelo.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

RespostaFerramenta trabResultado(const PedidoFerramenta& pedido, bool ok, std::string rotulo, std::string texto,
                                 std::string detalhe = {}) {
  Acao a;
  a.nome = pedido.nome;
  a.ok = ok;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a.paraOModelo(pedido.id);
}

std::string trabArg(const ordered_json& args, const char* chave) {
  return base::aparar(ferramentas::textoDoArgumento(args, chave));
}


// A token budget: absent is 0, a number is truncated, anything else fails.
std::int64_t trabOrcamento(const ordered_json& objeto) {
  if (!objeto.is_object()) return 0;
  auto it = objeto.find("orcamento_tokens");
  if (it == objeto.end() || it->is_null()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float() && std::isfinite(it->get<double>()))
    return static_cast<std::int64_t>(std::clamp(std::trunc(it->get<double>()), -9e18, 9e18));
  throw std::invalid_argument("orcamento_tokens precisa ser um número.");
}

// The last `n` characters, cut at a character boundary.
std::string trabUltimos(const std::string& texto, std::size_t n) {
  std::size_t i = texto.size();
  std::size_t vistos = 0;
  while (i > 0 && vistos < n) {
    --i;
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) ++vistos;
  }
  return texto.substr(i);
}

const Tarefa* trabTrabalhadorDe(const std::string& conversaId) {
  return Tarefas::instance().porConversaFilha(conversaId);
}

// A worker of this conversation, or none.
const Tarefa* trabTrabalhadorNesta(const std::string& id, const std::string& conversaId) {
  const Tarefa* t = Tarefas::instance().porId(id);
  return t && t->agente && !conversaId.empty() && t->conversaId == conversaId ? t : nullptr;
}

base::Tarefa<RespostaFerramenta> delegar(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const std::string conversaId = base::aparar(chamada.conversaId);
  const std::string instrucao = trabArg(args, "instrucao");
  if (conversaId.empty() || instrucao.empty())
    co_return trabResultado(pedido, false, "Não delegou o trabalho",
                            "É preciso uma conversa ativa e uma instrução completa para delegar.");
  if (trabTrabalhadorDe(conversaId))
    co_return trabResultado(pedido, false, "Não abriu outro trabalhador",
                            "Um trabalhador delegado não pode criar novos trabalhadores. Oriente a conversa principal "
                            "a dividir outra frente.");
  const std::int64_t orcamento = trabOrcamento(args);
  auto iniciar = Tarefas::instance().iniciarTrabalhador(conversaId, instrucao, ferramentas::textoDoArgumento(args, "titulo"),
                                                        ferramentas::textoDoArgumento(args, "escopo"), orcamento,
                                                        Permissoes::instance().fotografia(),
                                                        ferramentas::textoDoArgumento(args, "perfil"));
  const Tarefa t = co_await std::move(iniciar);
  co_return trabResultado(pedido, true, "Delegou " + t.titulo,
                          "Trabalhador iniciado. id=" + t.id +
                              ". Continue sua própria frente agora; use ver_trabalhos_em_segundo_plano para conferir "
                              "o resultado, orientar_trabalho_em_segundo_plano para mudar o rumo ou "
                              "cancelar_trabalho_em_segundo_plano para interromper.",
                          instrucao);
}

base::Tarefa<RespostaFerramenta> criarEquipe(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const std::string conversaId = base::aparar(chamada.conversaId);
  if (conversaId.empty() || trabTrabalhadorDe(conversaId))
    co_return trabResultado(pedido, false, "Não criou a equipe",
                            "A equipe só pode ser criada pela conversa principal ativa.");
  const auto it = args.is_object() ? args.find("frentes") : args.end();
  if (!args.is_object() || it == args.end() || !it->is_array() || it->size() < 2 || it->size() > 4)
    throw std::invalid_argument("Informe de 2 a 4 frentes.");
  std::vector<FrenteAgente> frentes;
  std::string titulos;
  for (const auto& e : *it) {
    if (!e.is_object()) throw std::invalid_argument("Frente inválida.");
    FrenteAgente f;
    f.id = trabArg(e, "id");
    f.titulo = trabArg(e, "titulo");
    f.perfilId = trabArg(e, "perfil");
    f.dependencias = conjuntoDeTextosEquipe(e, "dependencias");
    f.ownership = conjuntoDeTextosEquipe(e, "ownership");
    f.orcamentoTokens = trabOrcamento(e);
    titulos += (titulos.empty() ? "" : ", ") + f.titulo;
    frentes.push_back(std::move(f));
  }
  const std::string id = "e" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count());
  PlanoEquipeAgentes plano(conversaId, std::move(frentes), id);
  // Fronts started once this turn is over still run within its settings.
  plano.permissoesHerdadas = Permissoes::instance().fotografia();
  auto& coordenador = CoordenadorEquipes::instance();
  auto adicionar = coordenador.adicionar(std::move(plano));
  co_await std::move(adicionar);
  auto prontas = coordenador.iniciarProntas(id);
  const std::vector<Tarefa> iniciadas = co_await std::move(prontas);
  ordered_json ids = ordered_json::array();
  for (const auto& t : iniciadas) ids.push_back(t.id);
  ordered_json json = ordered_json::array();
  std::size_t n = 0;
  if (const PlanoEquipeAgentes* p = coordenador.porConversa(conversaId); p && p->id == id) {
    for (const auto& f : p->frentes) json.push_back(f.toJson());
    n = p->frentes.size();
  }
  co_return trabResultado(pedido, true, "Criou equipe com " + std::to_string(n) + " frentes",
                          ordered_json{{"equipe", id}, {"iniciadas", ids}, {"frentes", json}}.dump(), titulos);
}

base::Tarefa<RespostaFerramenta> verEquipe(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string conversaId = base::aparar(chamada.conversaId);
  const Tarefa* trabalhador = trabTrabalhadorDe(conversaId);
  const PlanoEquipeAgentes* plano =
      CoordenadorEquipes::instance().porConversa(trabalhador ? trabalhador->conversaId : conversaId);
  if (!plano)
    co_return trabResultado(pedido, false, "Nenhuma equipe ativa", "Esta conversa não possui equipe de agentes.");
  // The settings the fronts inherit are the application's business, not the model's.
  ordered_json visto = plano->toJson();
  visto.erase("permissoes_herdadas");
  co_return trabResultado(pedido, true, "Consultou a equipe", visto.dump());
}

base::Tarefa<RespostaFerramenta> enviarMensagemEquipe(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const Tarefa* trabalhador = trabTrabalhadorDe(base::aparar(chamada.conversaId));
  if (!trabalhador)
    co_return trabResultado(pedido, false, "Mensagem de equipe recusada",
                            "Somente um trabalhador da equipe pode enviar esta mensagem.");
  const PlanoEquipeAgentes* plano = CoordenadorEquipes::instance().porConversa(trabalhador->conversaId);
  const FrenteAgente* remetente = nullptr;
  if (plano) {
    for (const auto& f : plano->frentes)
      if (f.tarefaId == trabalhador->id) remetente = &f;
  }
  if (!remetente)
    co_return trabResultado(pedido, false, "Equipe não encontrada", "Este trabalhador não pertence a uma equipe ativa.");
  const auto tipo = tipoMensagemEquipeDeNome(ferramentas::textoDoArgumento(args, "tipo"));
  if (!tipo) throw std::invalid_argument("Tipo inválido.");
  const std::string para = trabArg(args, "para");
  MensagemEquipeAgentes m(remetente->id, para, *tipo, trabArg(args, "resumo"));
  auto registrar = CoordenadorEquipes::instance().registrarMensagem(plano->id, std::move(m));
  co_await std::move(registrar);
  co_return trabResultado(pedido, true, "Mensagem enviada para " + para, "Mensagem registrada no diário da equipe.");
}

std::string trabLinhas(const std::vector<Tarefa>& tarefas) {
  std::string r;
  for (const auto& t : tarefas) r += (r.empty() ? "" : "\n") + resumoDaTarefa(t).dump();
  return r;
}

base::Tarefa<RespostaFerramenta> verTrabalhos(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string conversaId = base::aparar(chamada.conversaId);
  const std::string id = trabArg(pedido.argumentos.json(), "id");
  if (!id.empty()) {
    const Tarefa* t = trabTrabalhadorNesta(id, conversaId);
    if (!t)
      co_return trabResultado(pedido, false, "Trabalhador " + id + " não encontrado",
                              "Não há um trabalhador com id " + id + " nesta conversa.");
    co_return trabResultado(pedido, true, rotuloDaConsultaDeTarefa(*t),
                            resumoDaTarefa(*t).dump() + "\n--- resultado ---\n" + trabUltimos(t->saida, 8000),
                            t->comando);
  }
  std::vector<Tarefa> trabalhadores;
  for (auto& t : Tarefas::instance().daConversa(conversaId))
    if (t.agente) trabalhadores.push_back(std::move(t));
  co_return trabResultado(pedido, true, std::to_string(trabalhadores.size()) + " trabalhador(es)",
                          trabalhadores.empty() ? "Nenhum trabalhador em segundo plano nesta conversa."
                                                : trabLinhas(trabalhadores));
}

base::Tarefa<RespostaFerramenta> orientarTrabalho(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const std::string id = trabArg(args, "id");
  const std::string orientacao = trabArg(args, "orientacao");
  const Tarefa* t = trabTrabalhadorNesta(id, base::aparar(chamada.conversaId));
  const std::string titulo = t ? t->titulo : "";
  bool ok = false;
  if (t) {
    auto orientar = Tarefas::instance().orientar(id, orientacao);
    ok = co_await std::move(orientar);
  }
  co_return trabResultado(pedido, ok, ok ? "Orientou " + titulo : "Não orientou " + id,
                          ok ? "Orientação entregue ao trabalhador " + id + "."
                             : "Esse trabalhador não existe nesta conversa, foi cancelado ou não pode receber "
                               "orientação.",
                          orientacao);
}

base::Tarefa<RespostaFerramenta> cancelarTrabalho(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string id = trabArg(pedido.argumentos.json(), "id");
  const Tarefa* t = trabTrabalhadorNesta(id, base::aparar(chamada.conversaId));
  const std::string titulo = t ? t->titulo : "";
  bool ok = false;
  if (t) {
    auto parar = Tarefas::instance().parar(id);
    ok = co_await std::move(parar);
  }
  co_return trabResultado(pedido, ok, ok ? "Cancelou " + titulo : "Não cancelou " + id,
                          ok ? "Trabalhador " + id + " cancelado."
                             : "Esse trabalhador não existe nesta conversa ou já terminou.");
}

base::Tarefa<RespostaFerramenta> rodarEmSegundoPlano(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const std::string comando = trabArg(args, "comando");
  if (comando.empty()) throw std::invalid_argument("Informe o comando.");
  const auto& projeto = chamada.projeto;
  const std::optional<std::string> pasta =
      projeto && !projeto->naRede() ? std::optional<std::string>(projeto->caminho) : std::nullopt;
  const std::string conversa = Ferramentas::_conversaDeExecucao(base::aparar(chamada.conversaId));
  // Tarefas::iniciar passes the command through the permission gate first.
  auto iniciar = Tarefas::instance().iniciar(
      comando, conversa, ferramentas::textoDoArgumento(args, "titulo"),
      {.pasta = pasta, .escopo = chamada.mensagemId, .remoto = projeto && projeto->remoto()});
  const Tarefa t = co_await std::move(iniciar);
  auto vincular = Ferramentas::_vincularTarefaDaMissao(conversa, t);
  co_await std::move(vincular);
  co_return trabResultado(pedido, true, "Rodando atrás: " + t.titulo,
                          "Comecei em segundo plano. id=" + t.id +
                              ". Use ver_tarefas para acompanhar; a pessoa também vê e pode parar.",
                          comando);
}

base::Tarefa<RespostaFerramenta> verTarefas(PedidoFerramenta pedido, ChamadaDeFerramenta) {
  const std::string id = trabArg(pedido.argumentos.json(), "id");
  auto portao = ferramentas::autorizar(Capacidade::terminalLocal, id.empty() ? "ver as tarefas" : "ver a tarefa " + id);
  co_await std::move(portao);
  if (!id.empty()) {
    Tarefas::instance().atualizarSaida(id);
    const Tarefa* t = Tarefas::instance().porId(id);
    if (!t) co_return trabResultado(pedido, false, "Tarefa " + id + " não existe", "Não há tarefa com id " + id + ".");
    co_return trabResultado(pedido, true, rotuloDaConsultaDeTarefa(*t),
                            resumoDaTarefa(*t).dump() + "\n--- saída ---\n" + trabUltimos(t->saida, 4000), t->comando);
  }
  const auto todas = Tarefas::instance().tudo();
  co_return trabResultado(pedido, true, std::to_string(todas.size()) + " tarefa(s)",
                          todas.empty() ? "Nenhuma tarefa em segundo plano." : trabLinhas(todas));
}

base::Tarefa<RespostaFerramenta> pararTarefa(PedidoFerramenta pedido, ChamadaDeFerramenta) {
  const std::string id = trabArg(pedido.argumentos.json(), "id");
  auto portao = ferramentas::autorizar(Capacidade::terminalLocal, "parar a tarefa " + id);
  co_await std::move(portao);
  auto parar = Tarefas::instance().parar(id);
  const bool ok = co_await std::move(parar);
  co_return trabResultado(pedido, ok, ok ? "Parou " + id : "Nada a parar em " + id,
                          ok ? "Tarefa " + id + " parada." : "A tarefa " + id + " não existe ou já tinha terminado.");
}

// One word of six or more characters with an upper-case letter and a digit.
bool trabPareceSegredo(const std::string& texto) {
  if (texto.size() < 6) return false;
  bool maiuscula = false, digito = false;
  for (unsigned char c : texto) {
    if (g_ascii_isspace(c)) return false;
    maiuscula = maiuscula || g_ascii_isupper(c);
    digito = digito || g_ascii_isdigit(c);
  }
  return maiuscula && digito && g_utf8_strlen(texto.c_str(), -1) >= 6;
}

base::Tarefa<RespostaFerramenta> responderNoTerminal(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto& args = pedido.argumentos.json();
  const std::string texto = ferramentas::textoDoArgumento(args, "texto");
  const auto it = args.is_object() ? args.find("enter") : args.end();
  const bool enter = !(args.is_object() && it != args.end() && it->is_boolean() && !it->get<bool>());
  // The reply itself is never logged: the gate is asked about the act only.
  auto portao = ferramentas::autorizar(Capacidade::terminalLocal, "responder no terminal");
  co_await std::move(portao);
  if (trabPareceSegredo(texto)) g_message("[terminal] resposta com cara de segredo — não registrada");
  const std::string conversa = Ferramentas::_conversaDeExecucao(base::aparar(chamada.conversaId));
  auto responder = Terminais::instance().de(conversa).responder(texto, enter);
  const std::string saida = co_await std::move(responder);
  if (chamada.conferir) chamada.conferir();
  std::string detalhe = texto;
  if (g_utf8_strlen(texto.c_str(), -1) > 60) {
    const char* fim = g_utf8_offset_to_pointer(texto.c_str(), 60);
    detalhe = std::string(texto.c_str(), fim) + "…";
  }
  co_return trabResultado(pedido, true, "Respondeu no terminal",
                          base::aparar(saida).empty()
                              ? "Respondi e a tela não mudou. Talvez o comando já tenha terminado."
                              : recorteParaOModelo(saida),
                          detalhe);
}


} // namespace

ordered_json resumoDaTarefa(const Tarefa& t) {
  ordered_json r = {{"id", t.id}, {"titulo", t.titulo}, {"estado", nomeDoEstado(t.estado)},
                    {"tipo", t.agente ? "agente" : "comando"}};
  if (t.ativa() && t.criadaEm > 0) {
    const auto agora = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    r["segundos"] = std::max<std::int64_t>(0, (agora - t.criadaEm) / 1000);
  }
  r["codigo_saida"] = t.codigoSaida ? ordered_json(*t.codigoSaida) : ordered_json(nullptr);
  return r;
}

void registrarFerramentasDeTrabalho() {
  registrarCorpoDoCatalogo("delegar_em_segundo_plano", delegar);
  registrarCorpoDoCatalogo("criar_equipe_de_agentes", criarEquipe);
  registrarCorpoDoCatalogo("ver_equipe_de_agentes", verEquipe);
  registrarCorpoDoCatalogo("enviar_mensagem_equipe", enviarMensagemEquipe);
  registrarCorpoDoCatalogo("ver_trabalhos_em_segundo_plano", verTrabalhos);
  registrarCorpoDoCatalogo("orientar_trabalho_em_segundo_plano", orientarTrabalho);
  registrarCorpoDoCatalogo("cancelar_trabalho_em_segundo_plano", cancelarTrabalho);
  registrarCorpoDoCatalogo("rodar_em_segundo_plano", rodarEmSegundoPlano);
  registrarCorpoDoCatalogo("ver_tarefas", verTarefas);
  registrarCorpoDoCatalogo("parar_tarefa", pararTarefa);
  registrarCorpoDoCatalogo("responder_no_terminal", responderNoTerminal);
}

} // namespace zerezi
