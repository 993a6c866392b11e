// rodar_comando: a shell command the AI asks for is refused, confirmed, run
// in the conversation's terminal, or handed to a durable background task,
// and the model is told what came of it.
#include "core/ferramentas/comando/rodar_comando.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/seguranca_coding/classificador_de_comando.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/recorte_para_o_modelo.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {
namespace {

std::int64_t comandoAgoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

RespostaFerramenta comandoResposta(std::string nome, bool ok, std::string rotulo, std::string saida,
                                   std::string detalhe) {
  RespostaFerramenta r;
  r.nome = std::move(nome);
  r.ok = ok;
  r.rotulo = std::move(rotulo);
  r.texto = std::move(saida);
  r.detalhe = std::move(detalhe);
  return r;
}

std::optional<long long> comandoDuracao(const nlohmann::ordered_json& args) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find("duracao_estimada_segundos");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_float()) {
    const double d = it->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<long long>(std::clamp(d, -1e15, 1e15));
  }
  if (it->is_string()) {
    // Read with a full stop whatever the desktop's locale.
    const std::string t = base::aparar(it->get<std::string>());
    gchar* fim = nullptr;
    const double d = g_ascii_strtod(t.c_str(), &fim);
    if (!t.empty() && fim == t.c_str() + t.size() && std::isfinite(d))
      return static_cast<long long>(std::clamp(d, -1e15, 1e15));
  }
  return std::nullopt;
}

struct EsperaLimitada {
  std::optional<std::string> motivo;
  bool pararPedido = false;
  bool pararFeito = false;
};

// The one-second check of a limited wait; it lives in the wait's scope, so
// leaving the wait cancels it.
base::Tarefa<void> comandoConferirLimites(std::shared_ptr<EsperaLimitada> e, std::string id,
                                          std::chrono::microseconds teto) {
  const auto& limites = Ferramentas::limitesDoComando();
  while (!e->motivo) {
    co_await base::esperar(limites.conferencia);
    const Tarefa* t = Tarefas::instance().porId(id);
    // A paused task is never stopped by the limits.
    if (!t || t->estado != EstadoTarefa::rodando) continue;
    const std::int64_t agora = g_get_monotonic_time();
    const std::int64_t ultima = t->ultimaSaida.value_or(t->inicio);
    if (agora - ultima >= limites.semSaida.count())
      e->motivo = "sem nenhuma saída por " + Ferramentas::_duracaoLegivel(limites.semSaida);
    else if (agora - t->inicio >= teto.count())
      e->motivo = "passou do limite de " + Ferramentas::_duracaoLegivel(teto);
  }
  e->pararPedido = true;
  try {
    // The answer says why it stopped; the output keeps only what it printed.
    auto parar = Tarefas::instance().parar(id, "");
    co_await std::move(parar);
  } catch (const std::exception& x) {
    g_warning("[rodar_comando] a tarefa %s não parou: %s", id.c_str(), x.what());
  }
  e->pararFeito = true;
}

} // namespace

Ferramentas::LimitesDoComando& Ferramentas::limitesDoComando() {
  static LimitesDoComando l;
  return l;
}

std::string Ferramentas::_duracaoLegivel(std::chrono::microseconds duracao) {
  const long long minutos = duracao.count() / 60000000;
  if (minutos >= 1) return std::to_string(minutos) + " min";
  return std::to_string(duracao.count() / 1000000) + " s";
}

std::chrono::microseconds Ferramentas::_tetoDoComando(std::optional<long long> duracaoEstimadaSegundos) {
  const auto& limites = limitesDoComando();
  if (!duracaoEstimadaSegundos || *duracaoEstimadaSegundos <= 0) return limites.tetoPadrao;
  const long long segundos = std::min(*duracaoEstimadaSegundos, 1LL << 40) * 2;
  return std::clamp(std::chrono::microseconds(std::chrono::seconds(segundos)), limites.tetoPadrao,
                    limites.tetoMaximo);
}

std::string Ferramentas::_conversaDeExecucao(const std::string& conversaId) {
  const Tarefa* t = Tarefas::instance().porId(conversaId);
  if (t && t->agente && !t->conversaId.empty()) return t->conversaId;
  return conversaId;
}

base::Tarefa<std::optional<std::string>> Ferramentas::_aguardarComandoComLimites(
    Tarefa tarefa, std::function<base::Tarefa<void>(Tarefa)> aguardar, std::optional<long long> duracao) {
  const std::chrono::microseconds teto = _tetoDoComando(duracao);
  auto estado = std::make_shared<EsperaLimitada>();
  std::exception_ptr falha;
  {
    base::EscopoDeTarefas relogio;
    relogio.disparar(comandoConferirLimites(estado, tarefa.id, teto), "limites do comando " + tarefa.id);
    try {
      auto espera = aguardar(tarefa);
      co_await std::move(espera);
    } catch (...) {
      falha = std::current_exception();
    }
    // A stop already asked for is seen through, so its kill is never cut short.
    while (estado->pararPedido && !estado->pararFeito) co_await base::esperar(std::chrono::milliseconds(20));
  }
  if (falha && !estado->motivo) {
    const Tarefa* t = Tarefas::instance().porId(tarefa.id);
    if (t && (t->estado == EstadoTarefa::rodando || t->estado == EstadoTarefa::pausada)) {
      try {
        auto parar = Tarefas::instance().parar(tarefa.id);
        co_await std::move(parar);
      } catch (...) {
        // The waiter's failure is what the caller must see.
      }
    }
    std::rethrow_exception(falha);
  }
  co_return estado->motivo;
}

base::Tarefa<void> Ferramentas::_vincularTarefaDaMissao(std::string conversa, Tarefa tarefa) {
  auto registrar = MissoesLongas::instance().registrarTarefa(comandoAgoraMs(), conversa, tarefa.id);
  co_await std::move(registrar);
  const Tarefa* agora = Tarefas::instance().porId(tarefa.id);
  if (!agora || agora->estado == EstadoTarefa::rodando) co_return;
  const Tarefa copia = *agora;
  const bool ok = copia.estado == EstadoTarefa::terminou && copia.codigoSaida == 0;
  auto concluir = MissoesLongas::instance().concluirTarefa(comandoAgoraMs(), conversa, copia.saida, ok, copia.id);
  co_await std::move(concluir);
  if (auto& f = Tarefas::aoConcluir()) f(copia);
}

base::Tarefa<RespostaFerramenta> Ferramentas::_rodarComando(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const nlohmann::ordered_json args = pedido.argumentos.json();
  const std::string comando = ferramentas::textoDoArgumento(args, "comando");
  const std::optional<Projeto>& projeto = chamada.projeto;
  const Capacidade capacidade = projeto && projeto->remoto() ? Capacidade::terminalSsh : Capacidade::terminalLocal;

  const std::optional<std::string> aviso = varreduraDoDiscoInteiro(comando);
  if (aviso) {
    auto confirmar = Permissoes::instance().exigirConfirmacao(capacidade, "varrer o disco inteiro: " + comando, *aviso);
    co_await std::move(confirmar);
  }
  if (ClassificadorDeComando::tentaAbrirPreviaGrafica(comando)) {
    co_return comandoResposta("rodar_comando", false, "Prévia não aberta automaticamente",
                              "Não abra HTML/SVG pela associação do sistema. Verifique o arquivo sem interface; a "
                              "pessoa escolhe depois Testar no Zerezi ou Testar no navegador.",
                              comando);
  }
  const std::optional<long long> duracao = comandoDuracao(args);
  const std::optional<std::string> pasta =
      projeto && !projeto->naRede() ? std::optional<std::string>(projeto->caminho) : std::nullopt;
  const std::string conversa = _conversaDeExecucao(chamada.conversaId);
  const std::string escopo = chamada.mensagemId;
  const std::string resumo = ferramentas::_resumirComando(comando);
  const bool duravel = static_cast<bool>(chamada.aguardarComandoDuravel);

  if (duravel && ClassificadorDeComando::ehServidorLocal(comando)) {
    auto iniciar = Tarefas::instance().iniciar(comando, conversa, resumo,
                                               {.pasta = pasta, .escopo = escopo, .remoto = projeto && projeto->remoto()});
    const Tarefa t = co_await std::move(iniciar);
    co_return comandoResposta(
        "rodar_em_segundo_plano", true, "Servidor local atrás: " + t.titulo,
        "Servidor iniciado em segundo plano (id=" + t.id +
            "); ele é encerrado sozinho quando esta resposta terminar. Não espere por ele nem rode de novo. Para só "
            "ver um HTML do projeto, prefira capturar_pagina_local com file:// (sem servidor).",
        comando);
  }

  const bool paraTras = ClassificadorDeComando::deveIrParaSegundoPlano(comando, duracao);
  if (!duravel && !aviso && !paraTras) {
    // The conversation's own terminal runs it, where the person sees it; the
    // permission gate is applied there.
    auto rodar = Terminais::instance().de(conversa).rodar(comando, pasta, escopo);
    const std::optional<SaidaDoComando> resultado = co_await std::move(rodar);
    if (chamada.validarFimDoComando) chamada.validarFimDoComando(resultado);
    if (!resultado)
      co_return comandoResposta("rodar_comando", false, "Não rodou " + resumo,
                                "O comando não rodou: o terminal não abriu.", comando);
    const bool certo = resultado->deuCerto();
    const std::string limpo = resultado->textoLimpo();
    std::optional<std::string> ausente;
    if (!certo && vizinhos.ferramentaAusente) ausente = vizinhos.ferramentaAusente(comando, limpo);
    std::string notas;
    if (projeto && SnapshotsProjeto::instance().semDesfazerDeComando(projeto->caminho))
      notas += "[este projeto não está sob Git: o que ESTE comando mudar por fora das ferramentas não terá desfazer]\n";
    if (auto aviso = projeto ? SnapshotsProjeto::instance().avisoDeComando(projeto->caminho) : std::nullopt) notas += *aviso;
    if (resultado->esperandoResposta)
      notas += "[o comando está esperando uma resposta e continua rodando. Use responder_no_terminal para digitar o "
               "que ele pediu]\n";
    else if (resultado->terminalCaiu)
      notas += "[o terminal caiu no meio deste comando]\n";
    else if (resultado->expirou)
      notas += "[passou do tempo sem terminar; se ele espera alguém digitar, rode de outro jeito — para trabalho "
               "longo use rodar_em_segundo_plano]\n";
    else if (resultado->codigo && *resultado->codigo != 0)
      notas += "[saiu com código " + std::to_string(*resultado->codigo) + "]\n";
    if (ausente)
      notas += "[" + *ausente +
               " não está instalado nesta máquina. Não adianta repetir o comando: avise a pessoa e ofereça o link de "
               "instalação.]\n";
    co_return comandoResposta("rodar_comando", certo, (certo ? "Executou " : "Falhou ") + resumo,
                              base::aparar(notas + recorteParaOModelo(limpo)), comando);
  }

  InicioDeComando inicio{.pasta = pasta,
                         .escopo = escopo,
                         .protegerConclusao = duravel,
                         .execucaoBasicaDeRevisao = duravel && !aviso && !paraTras,
                         .duracaoEstimadaSegundos = duracao,
                         .remoto = projeto && projeto->remoto()};
  auto iniciar = Tarefas::instance().iniciar(comando, conversa, resumo, inicio);
  const Tarefa tarefa = co_await std::move(iniciar);
  if (!duravel) {
    auto vincular = _vincularTarefaDaMissao(conversa, tarefa);
    co_await std::move(vincular);
    co_return comandoResposta(
        "rodar_em_segundo_plano", true, "Rodando atrás: " + tarefa.titulo,
        aviso ? "Varredura do disco inteiro autorizada e posta para rodar ATRÁS, para não prender a conversa. id=" +
                    tarefa.id +
                    ". Ela lê muito arquivo e pode levar minutos; o Zerezi confere o código de saída e traz o "
                    "resultado. NÃO diga um número antes de a tarefa terminar."
              : "Comando longo promovido automaticamente para uma tarefa durável. id=" + tarefa.id +
                    ". O Zerezi vai conferir o código de saída antes de continuar a missão.",
        comando);
  }

  // The command is awaited even when the mission did not take it; only then
  // does the call fail. A short command the turn waits for is the turn's own
  // step, not work the mission waits for after the turn: it is not linked.
  std::optional<std::string> falhaDoVinculo;
  if (aviso || paraTras) {
    try {
      auto vincular = _vincularTarefaDaMissao(conversa, tarefa);
      co_await std::move(vincular);
    } catch (const std::exception& e) {
      falhaDoVinculo = e.what();
    }
  }
  auto esperar = _aguardarComandoComLimites(tarefa, chamada.aguardarComandoDuravel, duracao);
  const std::optional<std::string> motivo = co_await std::move(esperar);
  if (falhaDoVinculo) throw CheckpointRuntimeIncompleto(*falhaDoVinculo);
  const Tarefa* fim = Tarefas::instance().porId(tarefa.id);
  const Tarefa final = fim ? *fim : tarefa;
  if (!motivo)
    co_return comandoResposta("rodar_comando", final.estado == EstadoTarefa::terminou && final.codigoSaida == 0,
                              rotuloDaConsultaDeTarefa(final), recorteParaOModelo(final.saida), comando);
  co_return comandoResposta(
      "rodar_comando", false, "Tempo esgotado: " + resumo,
      base::aparar("[tempo esgotado: " + *motivo +
                   ". O processo e todos os filhos foram encerrados. Se ele esperava entrada, um servidor ou uma "
                   "tecla, rode de outro jeito: comando que termina sozinho e não fica escutando]\n" +
                   recorteParaOModelo(final.saida)),
      comando);
}

bool comandoVaiParaTarefa(const nlohmann::ordered_json& argumentos) {
  const std::string comando = ferramentas::textoDoArgumento(argumentos, "comando");
  return varreduraDoDiscoInteiro(comando).has_value() ||
         ClassificadorDeComando::deveIrParaSegundoPlano(comando, comandoDuracao(argumentos));
}

void registrarFerramentaDeComando() {
  registrarCorpoDoCatalogo("rodar_comando", [](PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
    return Ferramentas::instance()._rodarComando(std::move(pedido), std::move(chamada));
  });
}

} // namespace zerezi
