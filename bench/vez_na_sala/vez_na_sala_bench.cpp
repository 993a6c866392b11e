// A long answer (200 KB by default, streamed over about five seconds by the
// fake provider) made in a shared AI chat: the prompt goes to the room's
// queue, the turn comes, and the answer streams here while the 700 ms tick
// sends pulses with the growing text to the stand-in team service. Beside
// it, in the same run, the same answer in a plain local conversation (no
// room, no pulses). Reports the main loop's longest gap in each (goal for the
// shared one: 16 ms, one frame) and the pulses the room received. The fakes
// run on threads of their own, so their work is no gap of this loop.
//
// Run: build/bench/vez_na_sala/vez_na_sala_bench [kilobytes, default 200] [rounds, default 3]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/fio_de_servico.hpp"
#include "bench/comum/sonda.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using namespace zerezi;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;
using ojson = nlohmann::ordered_json;

std::string linhaSse(const ojson& chunk) { return "data: " + chunk.dump() + "\n\n"; }

// Deltas of about 40 bytes with multi-byte characters, in 2 KB chunks, the
// whole spread over `duracao`.
std::vector<fakes::PedacoDoFluxo> resposta(std::size_t tamanho, std::chrono::milliseconds duracao) {
  std::vector<std::string> pedacos;
  std::string atual;
  std::size_t texto = 0;
  const std::string base = "Olá, ação — 日本語 😀 texto ";
  for (int i = 0; texto < tamanho; ++i) {
    const std::string d = base + std::to_string(i) + "\n";
    atual += linhaSse({{"choices", {{{"index", 0}, {"delta", {{"content", d}}}}}}});
    texto += d.size();
    if (atual.size() >= 2048) pedacos.push_back(std::move(atual)), atual.clear();
  }
  atual += linhaSse({{"choices", {{{"index", 0}, {"delta", ojson::object()}, {"finish_reason", "stop"}}}}});
  atual += "data: [DONE]\n\n";
  pedacos.push_back(std::move(atual));
  std::vector<fakes::PedacoDoFluxo> r;
  const auto intervalo = duracao / static_cast<int>(pedacos.size());
  for (auto& p : pedacos) r.push_back({std::move(p), intervalo});
  return r;
}

template <typename F> bool esperar(F cond, std::chrono::seconds limite = 120s) {
  const auto fim = Relogio::now() + limite;
  auto proxima = Relogio::now();
  while (true) {
    if (Relogio::now() >= proxima) {
      if (cond()) return true;
      proxima = Relogio::now() + 5ms;
    }
    if (Relogio::now() > fim) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
}

struct Rodada {
  double lacunaLocal = 0;
  double lacunaSala = 0;
  int pulsos = 0;
  std::size_t textoNoFim = 0;
  bool ok = false;
};

Rodada rodada(std::size_t tamanho) {
  Rodada r;
  std::string sala;
  int pulsos = 0;
  std::size_t textoNoFim = 0;
  const auto pedacos = resposta(tamanho, 5000ms);
  bancada::FioDeServico provedorNoFio(
      [&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
        fakes::ProvedorDeIa provedor;
        fakes::RoteiroDaResposta roteiro;
        roteiro.pedacos = pedacos;
        provedor.responder("POST", "/v1/chat/completions", roteiro);
        pronto(provedor.endereco());
        rodar();
      });
  bancada::FioDeServico equipeNoFio(
      [&](const bancada::FioDeServico::Pronto& pronto, const bancada::FioDeServico::Rodar& rodar) {
        fakes::ServicoDeConta servico;
        fakes::EquipesNaConta equipes(servico);
        equipes.conta("chave-bench", "bench", "Quem Mede", "bench@exemplo.com");
        const std::string equipe = equipes.criarEquipe("bench", "Bancada");
        sala = equipes.criarSala(equipe, "ia", "Sala da IA", "bench");
        pronto(servico.endereco());
        rodar();
        for (const auto& item : equipes.filaDaSala(sala)) {
          pulsos += item.pulsos;
          if (item.fim.is_object()) textoNoFim = item.fim.value("texto", "").size();
        }
      });

  {
    bancada::Ambiente amb("vez-na-sala-bench");
    amb.usarProvedor(provedorNoFio.endereco() + "/v1");
    amb.entrarNaConta(equipeNoFio.endereco(), "bench", "bench@exemplo.com");
    AppState& estado = *amb.estado;
    ContextoDaContaApi::definirLeitor([&estado] {
      ContaEmUso agora;
      if (const ProviderProfile* p = estado.syncProvider()) {
        agora.baseUrl = p->baseUrl;
        agora.provedor = p->id();
      }
      if (estado.conta) agora.conta = estado.conta->id;
      return agora;
    });
    boot::darContaAEquipe(estado);
    EquipeApi::esquecer();
    ChatCompartilhado chat;
    filasDoEstado(estado).ligarChatCompartilhado(chat);

    auto abrir = [&] {
      Conversation c(NucleoDoEstado::newId(), "", "", "", "Nova conversa", NucleoDoEstado::nowMs(),
                     NucleoDoEstado::nowMs());
      base::rodar(amb.db->upsertConversation(c));
      base::rodar(operacoesDaBiblioteca(estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
      return c;
    };

    // The reference: the same answer, here only.
    abrir();
    {
      bancada::MaiorLacuna lacuna;
      base::rodar(motorDeTurnos(estado).send("Escreva bastante", {}));
      r.lacunaLocal = lacuna.ms - 1.0;
    }

    // The shared chat: queue, turn, pulses and the end report.
    const Conversation c = abrir();
    chat._vincular(c.id(), sala);
    {
      bancada::MaiorLacuna lacuna;
      base::rodar(motorDeTurnos(estado).send("Escreva bastante", {}));
      bool comecou = false;
      r.ok = esperar([&] {
        comecou = comecou || !chat.respondendo.empty();
        return comecou && chat.respondendo.empty() && chat.esperandoVez.empty();
      });
      r.lacunaSala = lacuna.ms - 1.0;
    }
    filasDoEstado(estado).desligarChatCompartilhado();
    EquipeApi::esquecer();
    ContextoDaContaApi::definirLeitor({});
  }
  provedorNoFio.parar();
  equipeNoFio.parar();
  r.pulsos = pulsos;
  r.textoNoFim = textoNoFim;
  return r;
}

} // namespace

int main(int argc, char** argv) {
  const std::size_t kb = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 200;
  const int rodadas = argc > 2 ? std::atoi(argv[2]) : 3;
  bancada::Figura local, naSala;
  int pulsos = 0;
  std::size_t textoNoFim = 0;
  bool ok = true;
  for (int i = 0; i < rodadas; ++i) {
    const Rodada r = rodada(kb * 1024);
    local.somar(r.lacunaLocal);
    naSala.somar(r.lacunaSala);
    pulsos = r.pulsos;
    textoNoFim = r.textoNoFim;
    ok = ok && r.ok;
  }
  std::printf("answer: %zu KB streamed over 5 s, %d rounds; the room got %d pulses and an end of %zu bytes "
              "in the last round%s\n",
              kb, rodadas, pulsos, textoNoFim, ok ? "" : " (a shared answer did NOT finish)");
  std::printf("longest main-loop gap, median (worst): answered in a shared room with pulses %.2f ms (%.2f), "
              "the same answer in a local conversation %.2f ms (%.2f); goal 16 ms\n",
              naSala.mediana(), naSala.pior(), local.mediana(), local.pior());
  return ok ? 0 : 1;
}
