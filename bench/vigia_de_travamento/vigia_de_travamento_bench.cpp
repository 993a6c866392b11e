// The cost of the stall watchdog on the hottest path it watches: a coding
// turn of 50 tool rounds (ler_arquivo of a small file, the fake provider
// answering at once) through the real listener and tool loop, run in pairs
// with and without the watchdog's 250 ms tick and its diagnosis hooked, the
// order swapped every pair. Prints the median turn of each and their ratio;
// the goal is at most 1 % apart.
//
// Run: build/bench/vigia_de_travamento/vigia_de_travamento_bench [pares, default 6]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/desktop/diagnostico_de_travamento.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/turnos/turno_privado.hpp"
#include "base/tarefa.hpp"
#include "base/vigia_de_travamento.hpp"
#include "bench/comum/ambiente.hpp"
#include "bench/comum/figura.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

namespace {

using namespace zerezi;
using Relogio = std::chrono::steady_clock;
using json = nlohmann::json;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string rodadaDeLeitura(int i) {
  json calls = json::array({{{"index", 0},
                             {"id", "c" + std::to_string(i)},
                             {"type", "function"},
                             {"function",
                              {{"name", "ler_arquivo"},
                               {"arguments", json{{"caminho", "src/modulo.txt"},
                                                  {"linha_inicial", 1 + i % 40},
                                                  {"quantidade_linhas", 1}}
                                                 .dump()}}}}});
  std::string corpo;
  for (const auto& ev : fakes::formato::sseOpenAi(
           {json{{"choices", {{{"index", 0}, {"delta", {{"tool_calls", calls}}}}}}}.dump(),
            json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "tool_calls"}}}}}.dump()}))
    corpo += ev;
  return corpo;
}

std::string respostaFinal() {
  std::string corpo;
  for (const auto& ev : fakes::formato::sseOpenAi(
           {fakes::formato::deltaOpenAi("Pronto."),
            json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}}}}.dump()}))
    corpo += ev;
  return corpo;
}

// This machine's name when it resolves to 127.0.0.1; empty otherwise.
std::string nomeDoLaco() {
  const std::string nome = g_get_host_name();
  GResolver* r = g_resolver_get_default();
  GList* enderecos = g_resolver_lookup_by_name(r, nome.c_str(), nullptr, nullptr);
  bool laco = false;
  for (GList* l = enderecos; l; l = l->next) {
    gchar* texto = g_inet_address_to_string(G_INET_ADDRESS(l->data));
    laco = laco || std::string(texto) == "127.0.0.1";
    g_free(texto);
  }
  g_resolver_free_addresses(enderecos);
  g_object_unref(r);
  return laco ? nome : std::string();
}

constexpr int kRodadas = 50;

// One whole turn of kRodadas tool rounds on a fresh conversation; its time in ms.
double umTurno(bancada::Ambiente& amb, int& atendidas) {
  atendidas = 0;
  Conversation c(NucleoDoEstado::newId(), "", "", "", "Bancada", NucleoDoEstado::nowMs(), NucleoDoEstado::nowMs());
  c.projeto = "projeto";
  c.codigo = true;
  base::rodar(amb.db->upsertConversation(c));
  auto& motor = motorDeTurnos(*amb.estado);
  auto& s = motor._sessaoDe(c.id());
  s.gerando = true;
  Message m(NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("")}, NucleoDoEstado::nowMs(),
            NucleoDoEstado::nowMs());
  m.status = "streaming";
  m.model = "m1";
  base::rodar(amb.db->upsertMessage(m));
  s.mensagemId = m.id();
  s.viva = std::make_unique<Message>(std::move(m));
  EntradaDaEscuta e{c, "", "", amb.estado->providers.front(), {}, "m1", "k-p1", {}, false, ""};
  e.contexto.emplace_back("user", "leia o módulo");
  const auto* ler = ferramentaPor("ler_arquivo");
  e.ferramentas.push_back(FerramentaSpec{ler->nome, ler->descricao, ler->esquema});
  const auto inicio = Relogio::now();
  base::rodar(motor._escutar(s, std::move(e)));
  const double t = ms(Relogio::now() - inicio);
  s.gerando = false;
  return t;
}

} // namespace

int main(int argc, char** argv) {
  const int pares = argc > 1 ? std::atoi(argv[1]) : 6;
  bancada::Ambiente amb("vigia-de-travamento-bench");
  fakes::ProvedorDeIa provedor;
  std::string endereco = provedor.endereco();
  if (const std::string nome = nomeDoLaco(); !nome.empty()) endereco.replace(endereco.find("127.0.0.1"), 9, nome);
  amb.usarProvedor(endereco + "/v1");
  base::rodar(amb.store->writeKey("p1", "k-p1"));

  const std::string pasta = amb.raiz + "/projeto";
  std::filesystem::create_directories(pasta + "/src");
  {
    std::ofstream f(pasta + "/src/modulo.txt");
    for (int i = 0; i < 40; ++i) f << "linha " << i << " do módulo, com algum texto de código\n";
  }
  Projetos::instance().usar(*amb.store);
  Projeto projeto;
  projeto.nome = "projeto";
  projeto.caminho = pasta;
  base::rodar(Projetos::instance().abrir(projeto));
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
  registrarFerramentasDeArquivo();
  ligarVizinhosDasFerramentasDeArquivo();

  int atendidas = 0;
  provedor.responder("POST", "/v1/chat/completions", [&](const fakes::PedidoAoProvedor&) {
    const int i = atendidas++;
    return fakes::RoteiroDaResposta::emPedacos({i < kRodadas ? rodadaDeLeitura(i) : respostaFinal()});
  });

  umTurno(amb, atendidas); // warms the caches and the database
  bancada::Figura sem, com;
  bool completo = true;
  for (int p = 0; p < pares; ++p) {
    for (int lado = 0; lado < 2; ++lado) {
      const bool vigiando = (lado == 0) == (p % 2 == 0);
      std::unique_ptr<VigiaDeTravamento> vigia;
      if (vigiando) {
        vigia = std::make_unique<VigiaDeTravamento>();
        vigia->aoRelatar = [](const LacunaDoLaco& l) {
          DiagnosticoDeTravamento::relatar(DiagnosticoDeTravamento::diagnostico(l));
        };
        vigia->iniciar();
      }
      const double t = umTurno(amb, atendidas);
      completo = completo && atendidas == kRodadas + 1;
      (vigiando ? com : sem).somar(t);
    }
  }
  const double mSem = sem.mediana(), mCom = com.mediana();
  std::printf("turno de %d rodadas, %d pares: sem vigia mediana %.1f ms, com vigia mediana %.1f ms\n", kRodadas, pares,
              mSem, mCom);
  std::printf("razão com/sem: %.4f (meta: até 1.01)\n", mSem > 0 ? mCom / mSem : 0.0);
  return completo ? 0 : 1;
}
