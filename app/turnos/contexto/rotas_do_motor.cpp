// Where a route's commands run, and the record of an engine switch.
#include <chrono>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/ambiente/ambiente.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/rotas_do_motor.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "llm/entorno/fallback_de_motor.hpp"

namespace zerezi {

namespace {

constexpr std::chrono::milliseconds kLimiteDaSondagem{3000};

// Ends `pronta` when the probe of the place is over, whoever still waits:
// also when it fails or is dropped, so a failing probe never holds the turn
// for the whole limit.
base::Tarefa<void> sondarEAvisar(std::string onde, base::Cancelamento pronta) {
  struct AoSair {
    base::Cancelamento& pronta;
    ~AoSair() { pronta.cancelar(); }
  } aoSair{pronta};
  auto sondar = Ambiente::instance().sondar({.cliente = {}, .onde = std::move(onde)});
  co_await std::move(sondar);
}

} // namespace

base::Tarefa<std::string> RotasDoMotor::_ondeRoda(std::string conversaId, bool modoCodigo,
                                                  std::optional<Projeto> projeto) {
  try {
    std::string host;
    std::string onde = "local";
    if (const Terminal* t = Terminais::instance().existente(conversaId); t && t->conectado() && t->servidor) {
      host = t->servidor->host;
      onde = t->servidor->usuario + "@" + host + ":" + std::to_string(t->servidor->porta);
    }
    // A server's tools are only known when something else already probed
    // them: the open SSH client is not lent out here.
    if (host.empty()) {
      base::Cancelamento pronta;
      base::disparar(sondarEAvisar(onde, pronta), "[ambiente] sondagem");
      try {
        co_await base::esperar(kLimiteDaSondagem, pronta);
      } catch (const base::TarefaCancelada&) {
      }
    }
    std::string nota = Ambiente::instance().paraOModelo(host, onde);
    if (modoCodigo && projeto && projeto->onde != OndeMora::rede) {
      nota += "\nPara procurar texto no projeto prefira buscar_arquivos e ler_arquivo em vez de rg/grep no "
              "terminal. Pedido de opinião, análise ou sugestão se responde em texto: não edite nada e termine "
              "oferecendo \"Quer que eu aplique?\".";
      nota += "\nComandos não têm entrada (stdin fechado) e não podem ficar esperando tecla ou watch: sem saída por "
              "3 min eles são encerrados com tempo esgotado. Para ver/printar um HTML do projeto use "
              "capturar_pagina_local com file:// — não suba servidor HTTP para isso. Se o projeto precisar mesmo "
              "de servidor, rode-o uma vez: ele fica atrás e é encerrado no fim da resposta.";
    }
    if (projeto && projeto->onde == OndeMora::rede) {
      nota += "\nATENÇÃO: os ARQUIVOS deste projeto estão em OUTRO aparelho (" +
              (projeto->dono.empty() ? projeto->host : projeto->dono) +
              "), alcançado pela rede local. Ler e escrever arquivo acontece lá; comando de terminal roda AQUI. Não "
              "conte com um comando daqui para ver ou mudar aqueles arquivos.";
    }
    co_return nota;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[ambiente] nao descrevi a maquina: %s", e.what());
  }
  co_return std::string();
}

base::Tarefa<void> RotasDoMotor::_registrarTrocaDeMotor(const RotaDeMotor& deixada, Message& mensagem,
                                                        std::string motivo, const RotaDeMotor& tomada,
                                                        SessaoDeConversa& sessao) {
  if (!mensagem.execucao) co_return;
  auto& a = app();
  const std::int64_t agora = NucleoDoEstado::nowMs();
  ExecucaoDaTarefa execucao = *mensagem.execucao;
  auto trocas = execucao.trocasDeMotor;
  trocas.emplace_back(deixada.perfil.id(), deixada.modelo, tomada.perfil.id(), tomada.modelo, std::move(motivo),
                      agora);
  execucao.trocasDeMotor = std::move(trocas);
  execucao.etapa = "recuperando";
  // The pending items and the time stamp live among the record's other keys.
  auto j = execucao.toJson();
  j["pendencias"] = nlohmann::ordered_json::array();
  j["atualizada_em"] = agora;
  mensagem.execucao = ExecucaoDaTarefa::fromJson(j.dump());
  mensagem.model = tomada.modelo;
  auto gravar = motorDeTurnos(a)._persistirMensagemAgora(sessao, mensagem);
  co_await std::move(gravar);
  motorDeTurnos(a)._schedulePaint(sessao);
}

} // namespace zerezi
