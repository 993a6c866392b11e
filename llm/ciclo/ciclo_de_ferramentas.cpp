#include "llm/ciclo/ciclo_de_ferramentas.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "base/vigia_de_travamento.hpp"
#include "llm/ciclo/compactacao_de_ferramentas.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "llm/ciclo/limite_absoluto.hpp"
#include "llm/ciclo/orcamento_ciclo_ferramentas.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using ojson = nlohmann::ordered_json;

namespace campo = base::campo;
using namespace std::chrono_literals;

// For the person, so translated.
std::string naoConcluiu() {
  return t("Não consegui concluir mesmo depois de revisar as falhas automaticamente. O que deu certo foi preservado; confira abaixo o que ainda ficou pendente.");
}
std::string parouSemExecutar() { return t("O modelo parou sem executar. Toque em Continuar para tentar novamente."); }
std::string revendo() { return "\n🔄 " + std::string(Idioma::texto("Revendo o que falhou e continuando automaticamente…")) + "\n"; }
constexpr const char* kConferindoAntesDeEncerrar = "\n🔎 Conferindo o que foi concluído antes de encerrar…\n";
constexpr const char* kConferindoConclusao = "\n🔎 Conferindo se a tarefa realmente terminou…\n";
constexpr const char* kSemProgresso = "repetiu as mesmas ferramentas sem resultado novo";

constexpr const char* kBloqueioTemporario =
    "ERRO: a verificacao temporaria entrou em repeticao e foi interrompida. Nao altere nem execute outro script em "
    ".zerezi/tmp para contornar este bloqueio. Use validar_projeto, o runtime real do projeto ou a verificacao no "
    "navegador.";
constexpr const char* kRedirecionarValidacao =
    "A validacao temporaria ja consumiu duas rodadas sem alterar o arquivo pedido pela pessoa. Nao edite nem execute "
    "novamente esse validador. Use validar_projeto e o runtime declarado pelo projeto; para HTML, use a verificacao "
    "no navegador. Se o projeto nao tiver validador nativo, remova o temporario e relate objetivamente a verificacao "
    "que foi possivel fazer, sem fabricar novas rodadas.";
constexpr const char* kExecutarAnunciada =
    "A pessoa já pediu para proceder. Você apenas anunciou o plano e encerrou sem executar. Execute agora a ação "
    "autorizada com as ferramentas disponíveis, respeitando as permissões e os limites do projeto. Não apenas "
    "anuncie outro plano e não invente resultado.";

constexpr std::string_view kMarcasDeTruncamento[] = {
    "[conversation history truncated]",
    "[conversation context truncated]",
    "[context history truncated]",
};

constexpr std::string_view kEmbrulhosDeShell[] = {
    "cmd",    "cmd.exe", "/c",     "/d",  "/s",    "/k",   "powershell", "powershell.exe", "pwsh",
    "-noprofile", "-nologo", "-noninteractive", "-command", "-c", "chcp", "65001", ">nul", "&", "&&", ";",
    "|",      "npx",     "-y",     "--yes", "start", "/b", "/wait",      "call",           "sudo",
    "env",    "nohup",   "exec",   "bash", "sh",   "-lc",
};

constexpr std::string_view kFerramentasQueAlteram[] = {
    "escrever_arquivo", "editar_arquivo", "aplicar_patch", "rodar_comando", "rodar_em_segundo_plano",
};

template <std::size_t N>
bool umDe(std::string_view v, const std::string_view (&lista)[N]) {
  return std::find(std::begin(lista), std::end(lista), v) != std::end(lista);
}

const base::Regex& espacosDoComando() {
  static const base::Regex r(R"([\s\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+)");
  return r;
}

// Our \s is ASCII only; between the words any Unicode white space counts.
const base::Regex& anuncio() {
  static const base::Regex r(
      R"(\b(vou|vamos|irei|iremos)[\s\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+(continuar|corrigir|implementar|executar|fazer|criar|alterar|adicionar|proceder|aplicar|ajustar|começar|comecar)\b|\b(i will|i'll|let me)[\s\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+(continue|fix|implement|execute|create|change|add|proceed|apply|start)\b|これから|修正します|実装します|実行します)",
      {.ignorarCaixa = true});
  return r;
}

std::string formaNormal(std::string_view texto) {
  return espacosDoComando().substituir(base::minusculas(base::aparar(texto)), " ");
}

bool truncada(std::string_view texto) {
  const std::string n = formaNormal(texto);
  return std::find(std::begin(kMarcasDeTruncamento), std::end(kMarcasDeTruncamento), n) !=
         std::end(kMarcasDeTruncamento);
}

std::string json(const ojson& v) { return v.dump(-1, ' ', false, ojson::error_handler_t::replace); }

bool temporario(const ojson& v) {
  if (v.is_string()) {
    std::string s = base::minusculas(v.get<std::string>());
    std::replace(s.begin(), s.end(), '\\', '/');
    return s.find(".zerezi/tmp/") != std::string::npos || s.ends_with(".zerezi/tmp");
  }
  if (v.is_array() || v.is_object()) {
    for (const auto& item : v) {
      if (temporario(item)) return true;
    }
  }
  return false;
}

RespostaFerramenta falhaDoCiclo(const PedidoFerramenta& p, std::string texto, std::string rotulo) {
  RespostaFerramenta r;
  r.id = p.id;
  r.nome = p.nome;
  r.ok = false;
  r.texto = std::move(texto);
  r.rotulo = std::move(rotulo);
  return r;
}

// The usage of the final "done": the summed usage, the request count and,
// when asked, the recovery counters that are above zero.
struct Contadores {
  int pedidos = 0;
  int recuperacoesTruncamento = 0;
  std::size_t resultadosCompactados = 0;
  std::size_t caracteresCompactados = 0;
};

// What the report carries besides the usage and the request count: the
// recovery counters, or the mark of a turn that stopped waiting for an action.
enum class ExtraDoRelatorio { nenhum, recuperacoes, aguardandoAcao };

ValorJson relatorio(const std::optional<ValorJson>& uso, const Contadores& c, ExtraDoRelatorio extra) {
  ojson m = uso && uso->json().is_object() ? uso->json() : ojson::object();
  m["zerezi_rodadas"] = c.pedidos;
  if (extra == ExtraDoRelatorio::recuperacoes) {
    if (c.recuperacoesTruncamento > 0) m["zerezi_recuperacoes_truncamento"] = c.recuperacoesTruncamento;
    if (c.resultadosCompactados > 0) m["zerezi_resultados_compactados"] = c.resultadosCompactados;
    if (c.caracteresCompactados > 0) m["zerezi_caracteres_compactados"] = c.caracteresCompactados;
  }
  if (extra == ExtraDoRelatorio::aguardandoAcao) m["zerezi_aguardando_acao"] = true;
  return ValorJson(std::move(m));
}

std::string notaDeAuditoria(const std::vector<std::string>& pendencias) {
  std::string t = "A tarefa ainda não pode ser concluída. Resolva estas pendências usando as ferramentas disponíveis:";
  for (const auto& p : pendencias) t += "\n- " + p;
  t += "\nDepois confira novamente o resultado. Não diga que terminou antes disso.";
  return t;
}

OutMessage mensagemDoAssistente(std::string texto, std::vector<PedidoFerramenta> pedidos = {},
                                std::vector<ValorJson> blocos = {}) {
  OutMessage m("assistant", std::move(texto));
  m.pedidos = std::move(pedidos);
  m.blocos = std::move(blocos);
  return m;
}

bool ehTransporteDeFerramentas(const ArgumentosDoCiclo& a) {
  const auto* t = dynamic_cast<const TransporteDeFerramentas*>(a.transport.get());
  return t && !a.ferramentas.empty() && t->suportaFerramentas(a.perfil, a.modelo);
}

std::optional<std::string> sistemaDoPedido(const ArgumentosDoCiclo& a) {
  if (a.redigirTexto && a.system) {
    if (auto r = a.redigirTexto(*a.system)) return r;
  }
  return a.system;
}

bool turnoCancelado(const ArgumentosDoCiclo& a) { return a.opcoes.cancelamento && a.opcoes.cancelamento->cancelado(); }

// The request of one round; with a limit, it is cut after it and a per-round
// token (a child of the turn's) aborts it.
base::Fluxo<LlmEvent> pedirRodada(const ArgumentosDoCiclo& a, const std::vector<OutMessage>& historico,
                                  const OrcamentoCicloFerramentas& orcamento,
                                  std::optional<std::chrono::milliseconds> limite, bool comFerramentas) {
  ChatOptions opcoes = a.opcoes;
  std::optional<CancelamentoDaResposta> token;
  if (limite) {
    token = CancelamentoDaResposta::filhoDe(a.opcoes.cancelamento ? &*a.opcoes.cancelamento : nullptr);
    opcoes.cancelamento = *token;
  }
  PedidoDeChat pedido;
  pedido.system = sistemaDoPedido(a);
  pedido.temperature = a.temperature;
  if (comFerramentas) pedido.ferramentas = a.ferramentas;
  auto enviado = a.redigirMensagens ? a.redigirMensagens(historico) : historico;
  auto fonte = a.transport->chat(a.apiKey, std::move(enviado), a.modelo, std::move(opcoes), a.perfil,
                                 std::move(pedido));
  if (!limite) return fonte;
  auto interromper = [t = *token] { t.cancelar(); };
  auto erroDeTempo = [m = orcamento.mensagem()] { return std::make_exception_ptr(LlmException(m)); };
  return comLimiteAbsoluto(std::move(fonte), *limite, interromper, erroDeTempo);
}

LlmException semTempoParaRodada(const ArgumentosDoCiclo& a, const OrcamentoCicloFerramentas& orcamento) {
  LlmException::Extras extras;
  if (a.orcamentoDaMissao) extras.tipo = "checkpoint_tempo";
  return LlmException(orcamento.mensagem(true), std::move(extras));
}

// Puts the model's answer back in the history with, after it, an internal note for its next round.
void cutucar(std::vector<OutMessage>& historico, const std::string& buffer, std::string_view nota,
             std::string_view tipo) {
  historico.push_back(mensagemDoAssistente(buffer));
  historico.emplace_back("user", blocoDeContextoInterno(nota, tipo));
}

// A truncated answer is retried once over a history whose old tool results are compacted.
void compactarAposTruncamento(std::vector<OutMessage>& historico, Contadores& c) {
  auto compacto = _compactarResultadosAntigosDeFerramentas(historico);
  historico = std::move(compacto.mensagens);
  c.recuperacoesTruncamento += 1;
  c.resultadosCompactados += compacto.resultadosCompactados;
  c.caracteresCompactados += compacto.caracteresEconomizados;
}

// The answer of a call refused without running it: a change through a temporary artefact while
// those are blocked, or the same call with the same arguments after two failures.
std::optional<RespostaFerramenta> recusaDaChamada(const PedidoFerramenta& chamada, const std::string& assinatura,
                                                  bool travadaPeloTemporario,
                                                  const std::map<std::string, int>& falhasPorChamada) {
  auto falhas = falhasPorChamada.find(assinatura);
  if (travadaPeloTemporario) {
    return falhaDoCiclo(chamada, kBloqueioTemporario, "Validação temporária interrompida");
  } else if (falhas != falhasPorChamada.end() && falhas->second >= 2) {
    return falhaDoCiclo(chamada,
                        "ERRO: esta mesma chamada de " + chamada.nome +
                            " ja falhou duas vezes. Nao a repita com os mesmos argumentos. Releia o erro "
                            "anterior e corrija os argumentos ou use outra verificacao segura.",
                        "Repetição bloqueada: " + chamada.nome);
  }
  return std::nullopt;
}

// Runs one call; any failure but an incomplete checkpoint becomes the call's failed answer.
// `a` is the loop's own, which awaits this at once.
base::Tarefa<RespostaFerramenta> executarChamada(const ArgumentosDoCiclo& a, PedidoFerramenta chamada) {
  std::exception_ptr erro;
  try {
    auto tarefa = a.executor(chamada);
    auto resposta = co_await std::move(tarefa);
    co_return resposta;
  } catch (const CheckpointRuntimeIncompleto&) {
    throw;
  } catch (...) {
    erro = std::current_exception();
  }
  co_return falhaDoCiclo(chamada, "Erro ao executar " + chamada.nome + ": " + textoDaFalha(erro),
                         "Falhou: " + chamada.nome);
}

// Counts a failed call by its arguments and by its approach; a success clears both. From the second
// failure of one approach the answer carries a note telling the model to change course.
void contarFalhas(RespostaFerramenta& resposta, const PedidoFerramenta& chamada, const std::string& assinatura,
                  std::map<std::string, int>& falhasPorChamada, std::map<std::string, int>& falhasPorAbordagem) {
  if (resposta.ok) {
    falhasPorChamada.erase(assinatura);
    falhasPorAbordagem.clear();
  } else {
    falhasPorChamada[assinatura] += 1;
    const int vezes = ++falhasPorAbordagem[abordagemDoPedido(chamada)];
    if (vezes >= 2) {
      resposta = resposta.comNota("[ATENÇÃO: esta mesma abordagem já falhou " + std::to_string(vezes) +
                                  " vezes seguidas. NÃO tente de novo com outra variação do mesmo comando. "
                                  "Mude de estratégia (outra ferramenta, outro caminho) ou explique a "
                                  "limitação à pessoa e encerre a resposta.]");
    }
  }
}

// A round that only checked through temporary artefacts; from the second, the model is told once to
// validate for real and further changes through them are blocked. Returns whether they are blocked.
bool contarRodadaTemporaria(int& rodadasTemporarias, bool bloqueioTemporario, std::vector<OutMessage>& historico) {
  rodadasTemporarias += 1;
  if (rodadasTemporarias >= 2 && !bloqueioTemporario) {
    historico.emplace_back("user", blocoDeContextoInterno(kRedirecionarValidacao, "redirecionar_validacao_temporaria"));
    return true;
  }
  return bloqueioTemporario;
}

// The answers of one round of calls, and whether the round made new progress, had a success and
// went through a temporary artefact.
struct RodadaDeFerramentas {
  std::vector<RespostaFerramenta> respostas;
  bool progrediu = false;
  bool algumOk = false;
  bool algumTemporario = false;

  void anotar(const RespostaFerramenta& resposta, const PedidoFerramenta& chamada, bool temporaria,
              std::set<std::string>& progressos) {
    respostas.push_back(resposta);
    if (resposta.ok && progressos.insert(assinaturaDoProgresso(chamada, resposta)).second && !temporaria) {
      progrediu = true;
    }
    algumOk = algumOk || resposta.ok;
    algumTemporario = algumTemporario || temporaria;
  }

  OutMessage mensagem() {
    OutMessage ferramentas("tool", "");
    ferramentas.respostas = std::move(respostas);
    return ferramentas;
  }
};

// The usage of the requests that ended, shared with the stream that reports
// it when a later request fails.
using UsoAcumulado = std::shared_ptr<std::optional<ValorJson>>;

base::Fluxo<LlmEvent> caminhoSimples(ArgumentosDoCiclo a, UsoAcumulado acumulado) {
  const auto inicio = a.relogio();
  const OrcamentoCicloFerramentas orcamento(a.duracaoDoCiclo.count() > 0 ? a.duracaoDoCiclo : 480s,
                                            a.orcamentoDaMissao);
  std::vector<OutMessage> historico = a.mensagens;
  Contadores c;
  std::optional<ValorJson>& uso = *acumulado;
  std::optional<bool> cortadaDoUltimo; // set by the provider's last "done"
  bool acaoVista = false;
  bool cutucado = false;

  while (true) {
    VigiaDeTravamento::instance().marcar("laco");
    if (turnoCancelado(a)) throw base::TarefaCancelada();
    std::optional<std::chrono::milliseconds> limite;
    if (a.exigeAcao) {
      limite = orcamento.limiteDaVolta(a.relogio() - inicio, c.pedidos == 0);
      if (!limite) throw semTempoParaRodada(a, orcamento);
    }
    std::string buffer;
    auto fluxo = pedirRodada(a, historico, orcamento, limite, false);
    while (auto ev = co_await fluxo.proximo()) {
      if (ev->tipo == "delta") {
        buffer += ev->texto;
        co_yield std::move(*ev);
      } else if (ev->tipo == "acao") {
        acaoVista = true;
        co_yield std::move(*ev);
      } else if (ev->tipo == "done") {
        uso = _somarUso(uso, ev->usage);
        cortadaDoUltimo = ev->cortada;
      } else if (ev->tipo == "error") {
        co_yield std::move(*ev);
        co_return;
      } else {
        co_yield std::move(*ev);
      }
    }
    c.pedidos += 1;
    const auto n = static_cast<std::int64_t>(base::comprimentoUtf16(buffer));

    if (truncada(buffer)) {
      if (n > 0) co_yield LlmEvent::retirarTexto(n);
      if (c.recuperacoesTruncamento > 0) {
        co_yield LlmEvent::error("resposta vazia");
        co_return;
      }
      compactarAposTruncamento(historico, c);
      co_yield LlmEvent::raciocinio(revendo());
      continue;
    }

    const bool terminou = !a.exigeAcao || acaoVista || (!cutucado && !anuncio().testar(buffer));
    if (!terminou) {
      if (n > 0) co_yield LlmEvent::retirarTexto(n);
      if (!cutucado && c.pedidos < a.maxVoltas) {
        cutucar(historico, buffer, kExecutarAnunciada, "executar_acao_anunciada");
        cutucado = true;
        continue;
      }
      co_yield LlmEvent::delta(parouSemExecutar());
      co_yield LlmEvent::done(relatorio(uso, c, ExtraDoRelatorio::aguardandoAcao));
      co_return;
    }
    if (cortadaDoUltimo) co_yield LlmEvent::done(relatorio(uso, c, ExtraDoRelatorio::recuperacoes), *cortadaDoUltimo);
    co_return;
  }
}

base::Fluxo<LlmEvent> caminhoDeFerramentas(ArgumentosDoCiclo a, UsoAcumulado acumulado) {
  const auto inicio = a.relogio();
  const auto decorrido = [&a, inicio] { return a.relogio() - inicio; };
  const OrcamentoCicloFerramentas orcamento(a.duracaoDoCiclo.count() > 0 ? a.duracaoDoCiclo : 480s,
                                            a.orcamentoDaMissao);
  const std::vector<OutMessage> inicial = a.mensagens;
  std::vector<OutMessage> historico = a.mensagens;
  std::vector<RespostaFerramenta> todos;
  std::map<std::string, int> falhasPorChamada;
  std::map<std::string, int> falhasPorAbordagem;
  std::set<std::string> progressos;
  Contadores c;
  int voltasExecutadas = 0;
  int semProgresso = 0;
  bool auditoriaFinal = false;
  bool cutucadaDeAnuncio = false;
  int cutucadasDeConclusao = 0;
  int rodadasTemporarias = 0;
  bool bloqueioTemporario = false;
  std::optional<ValorJson>& uso = *acumulado;

  while (true) {
    VigiaDeTravamento::instance().marcar("laco");
    if (turnoCancelado(a)) throw base::TarefaCancelada();
    std::vector<PedidoFerramenta> chamadas;
    std::string buffer;
    std::vector<ValorJson> blocos;

    const auto limite = orcamento.limiteDaVolta(decorrido(), c.pedidos == 0);
    if (!limite) throw semTempoParaRodada(a, orcamento);
    auto fluxo = pedirRodada(a, historico, orcamento, limite, !auditoriaFinal);
    while (auto ev = co_await fluxo.proximo()) {
      if (ev->tipo == "ferramentas") {
        chamadas.insert(chamadas.end(), ev->pedidos.begin(), ev->pedidos.end());
        blocos = ev->blocos;
      } else if (ev->tipo == "delta") {
        buffer += ev->texto;
        co_yield std::move(*ev);
      } else if (ev->tipo == "done") {
        uso = _somarUso(uso, ev->usage);
      } else if (ev->tipo == "error") {
        co_yield std::move(*ev);
        co_return;
      } else {
        co_yield std::move(*ev);
      }
    }
    fluxo = base::Fluxo<LlmEvent>(); // the request is over: release its token now
    c.pedidos += 1;

    if (!chamadas.empty()) {
      // Ceilings: the calls of this request are dropped and the model sums up.
      if (a.maxSemProgresso >= 1 && semProgresso >= a.maxSemProgresso) {
        co_yield LlmEvent::raciocinio(kConferindoAntesDeEncerrar);
        historico = _historicoDeRecuperacao(inicial, todos, 0, kSemProgresso);
        auditoriaFinal = true;
        semProgresso = 0;
        continue;
      }
      if (voltasExecutadas >= a.maxVoltas) {
        if (auditoriaFinal) {
          co_yield LlmEvent::delta(naoConcluiu());
          co_yield LlmEvent::done(relatorio(uso, c, ExtraDoRelatorio::nenhum));
          co_return;
        }
        co_yield LlmEvent::raciocinio(kConferindoAntesDeEncerrar);
        historico = _historicoDeRecuperacao(inicial, todos, 0);
        auditoriaFinal = true;
        continue;
      }

      co_yield LlmEvent::ferramentas(chamadas, blocos);
      historico.push_back(mensagemDoAssistente(buffer, chamadas, blocos));

      RodadaDeFerramentas rodada;
      for (const auto& chamada : chamadas) {
        if (orcamento.restante(decorrido()).count() == 0) throw LlmException(orcamento.mensagem());
        if (turnoCancelado(a)) throw base::TarefaCancelada();
        const std::string assinatura = assinaturaDoPedido(chamada);
        const bool tmp = _usaArtefatoTemporario(chamada);
        RespostaFerramenta resposta;
        const bool travada = bloqueioTemporario && tmp && umDe(chamada.nome, kFerramentasQueAlteram);
        if (auto recusa = recusaDaChamada(chamada, assinatura, travada, falhasPorChamada)) {
          resposta = std::move(*recusa);
        } else {
          auto tarefa = executarChamada(a, chamada);
          resposta = co_await std::move(tarefa);
        }
        contarFalhas(resposta, chamada, assinatura, falhasPorChamada, falhasPorAbordagem);
        todos.push_back(resposta);
        rodada.anotar(resposta, chamada, tmp, progressos);
        co_yield LlmEvent::acao(std::move(resposta));
      }

      historico.push_back(rodada.mensagem());

      if (rodada.progrediu) {
        bloqueioTemporario = false;
        rodadasTemporarias = 0;
      } else if (rodada.algumOk && rodada.algumTemporario) {
        bloqueioTemporario = contarRodadaTemporaria(rodadasTemporarias, bloqueioTemporario, historico);
      }
      semProgresso = rodada.progrediu ? 0 : semProgresso + 1;
      voltasExecutadas += 1;
      continue;
    }

    // The model answered without calls.
    const auto n = static_cast<std::int64_t>(base::comprimentoUtf16(buffer));
    if (truncada(buffer)) {
      if (n > 0) co_yield LlmEvent::retirarTexto(n);
      if (c.recuperacoesTruncamento > 0) throw LlmException("resposta vazia");
      compactarAposTruncamento(historico, c);
      co_yield LlmEvent::raciocinio(revendo());
      continue;
    }

    if (a.exigeAcao && todos.empty()) {
      if (cutucadaDeAnuncio) {
        if (n > 0) co_yield LlmEvent::retirarTexto(n);
        co_yield LlmEvent::delta(parouSemExecutar());
        co_yield LlmEvent::done(relatorio(uso, c, ExtraDoRelatorio::aguardandoAcao));
        co_return;
      }
      if (!auditoriaFinal && anuncio().testar(buffer)) {
        if (n > 0) co_yield LlmEvent::retirarTexto(n);
        cutucar(historico, buffer, kExecutarAnunciada, "executar_acao_anunciada");
        cutucadaDeAnuncio = true;
        continue;
      }
    }

    std::vector<std::string> pendencias;
    if (!auditoriaFinal && a.auditarConclusao) {
      auto auditoria = a.auditarConclusao(todos);
      pendencias = co_await std::move(auditoria);
    }
    if (!pendencias.empty() && cutucadasDeConclusao < 2) {
      if (n > 0) co_yield LlmEvent::retirarTexto(n);
      co_yield LlmEvent::raciocinio(kConferindoConclusao);
      cutucar(historico, buffer, notaDeAuditoria(pendencias), "auditoria_conclusao");
      cutucadasDeConclusao += 1;
      continue;
    }

    if (auditoriaFinal && base::aparar(buffer).empty()) co_yield LlmEvent::delta(naoConcluiu());
    co_yield LlmEvent::done(relatorio(uso, c, ExtraDoRelatorio::recuperacoes));
    co_return;
  }
}

// The requests already answered were paid for even when a later one fails:
// their usage goes with the failure, as an "error" event's usage or as a
// "uso" event just before the exception.
base::Fluxo<LlmEvent> comUsoDaFalha(base::Fluxo<LlmEvent> fonte, UsoAcumulado acumulado) {
  for (;;) {
    std::optional<LlmEvent> ev;
    std::exception_ptr falha;
    try {
      ev = co_await fonte.proximo();
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha) {
      if (*acumulado) {
        LlmEvent uso;
        uso.tipo = "uso";
        uso.usage = *acumulado;
        co_yield std::move(uso);
      }
      std::rethrow_exception(falha);
    }
    if (!ev) co_return;
    if (ev->tipo == "error" && *acumulado) ev->usage = _somarUso(*acumulado, ev->usage);
    co_yield std::move(*ev);
  }
}

} // namespace

std::string assinaturaDoPedido(const PedidoFerramenta& pedido) {
  return pedido.nome + ":" + json(pedido.argumentos.json());
}

std::string assinaturaDoProgresso(const PedidoFerramenta& pedido, const RespostaFerramenta& resposta) {
  const std::string& amostra = resposta.diff.empty() ? resposta.texto : resposta.diff;
  const std::size_t tamanho = base::comprimentoUtf16(amostra);
  std::string hashado = amostra;
  if (tamanho > 512) {
    hashado = base::cortarUtf16(amostra, 256);
    hashado.push_back('\0');
    hashado += finalUtf16(amostra, 256);
  }
  return assinaturaDoPedido(pedido) + ":" + std::to_string(tamanho) + ":" +
         std::to_string(std::hash<std::string>{}(hashado));
}

std::string abordagemDoPedido(const PedidoFerramenta& pedido) {
  if (pedido.nome != "rodar_comando" && pedido.nome != "rodar_em_segundo_plano") return assinaturaDoPedido(pedido);
  const ojson& args = pedido.argumentos.json();
  std::string comando;
  if (args.is_object()) {
    if (auto it = args.find("comando"); it != args.end() && !it->is_null()) {
      comando = it->is_string() ? it->get<std::string>() : json(*it);
    }
  }
  comando = base::minusculas(comando);
  for (char& ch : comando) {
    if (ch == '"' || ch == '\'' || ch == '`') ch = ' ';
  }
  const std::string separado = espacosDoComando().substituir(comando, " ");
  std::size_t i = 0;
  while (i < separado.size()) {
    std::size_t fim = separado.find(' ', i);
    if (fim == std::string::npos) fim = separado.size();
    const std::string_view peca(separado.data() + i, fim - i);
    i = fim + 1;
    if (peca.empty() || umDe(peca, kEmbrulhosDeShell) || peca.find('=') != std::string_view::npos) continue;
    const std::size_t barra = peca.find_last_of("/\\");
    return "comando:" + std::string(barra == std::string_view::npos ? peca : peca.substr(barra + 1));
  }
  return assinaturaDoPedido(pedido);
}

bool _usaArtefatoTemporario(const PedidoFerramenta& pedido) { return temporario(pedido.argumentos.json()); }

std::optional<ValorJson> _somarUso(const std::optional<ValorJson>& acumulado, const std::optional<ValorJson>& usage) {
  if (!usage || !usage->json().is_object()) return acumulado;
  const ojson& u = usage->json();
  ojson m = acumulado && acumulado->json().is_object() ? acumulado->json() : ojson::object();
  for (const auto& [chave, valor] : u.items()) {
    if (chave == "zerezi_context_tokens") continue;
    auto it = m.find(chave);
    if (it != m.end() && it->is_number() && valor.is_number()) {
      if (it->is_number_float() || valor.is_number_float()) {
        *it = it->get<double>() + valor.get<double>();
      } else {
        *it = it->get<std::int64_t>() + valor.get<std::int64_t>();
      }
    } else {
      m[chave] = valor;
    }
  }
  const ojson* contexto = nullptr;
  for (const char* chave : {"zerezi_context_tokens", "prompt_tokens", "input_tokens", "promptTokenCount"}) {
    if (auto it = u.find(chave); it != u.end() && !it->is_null()) {
      contexto = &*it;
      break;
    }
  }
  if (!contexto || !contexto->is_number()) return ValorJson(std::move(m));
  double total = contexto->get<double>();
  if (total < 0) return ValorJson(std::move(m));
  if (campo::membro(u, "input_tokens") && !campo::membro(u, "zerezi_context_tokens")) {
    total += campo::numero(u, "cache_read_input_tokens").value_or(0.0) +
             campo::numero(u, "cache_creation_input_tokens").value_or(0.0);
  }
  m["zerezi_context_tokens"] = static_cast<std::int64_t>(total);
  return ValorJson(std::move(m));
}

base::Fluxo<LlmEvent> chatComFerramentas(ArgumentosDoCiclo argumentos) {
  if (!argumentos.relogio) {
    argumentos.relogio = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch());
    };
  }
  auto acumulado = std::make_shared<std::optional<ValorJson>>();
  if (ehTransporteDeFerramentas(argumentos))
    return comUsoDaFalha(caminhoDeFerramentas(std::move(argumentos), acumulado), acumulado);
  return comUsoDaFalha(caminhoSimples(std::move(argumentos), acumulado), acumulado);
}

} // namespace zerezi
