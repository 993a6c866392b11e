// The day's messages as the chat AI asks for them: a store of 50,000
// messages over 60 days in 500 conversations of two connected accounts and
// one that is no longer connected, signed in to the fake service. One round
// runs the tool (the gate allowed, the day's bounded read, a conversation
// read per group, the text built) and, in the same run, the bare store read
// of the same day and accounts alone. Prints the medians, the worst and the
// ratio (goal: 2× at most).
//
// Run: build/bench/mensagens_do_dia/mensagens_do_dia_bench [rounds, default 9]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/ferramentas_de_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kMensagens = 50000;
constexpr int kConversas = 500;
constexpr int kDias = 60;
const char* const kContas[] = {"whatsapp:1", "instagram:2", "telegram:antiga"};

double msDesde(Relogio::time_point t) { return std::chrono::duration<double, std::milli>(Relogio::now() - t).count(); }

base::Tarefa<void> encher(std::shared_ptr<zerezi::BancoMensagens> banco, std::int64_t inicioDeHoje) {
  for (int i = 0; i < kConversas; ++i) {
    zerezi::ConversaMsg c;
    c.contaId = kContas[i % 3];
    c.id = "5511" + std::to_string(900000000 + i);
    c.ultimoEm = inicioDeHoje + 86000 - i;
    c.ultimaEntradaEm = c.ultimoEm;
    c.nomePerfil = "Cliente " + std::to_string(i);
    c.previa = "Olá, o pedido " + std::to_string(i) + " já saiu?";
    auto t = banco->gravarConversa(c);
    co_await std::move(t);
  }
  // Spread evenly back from the end of today: about 830 a day.
  const std::int64_t passo = static_cast<std::int64_t>(kDias) * 86400 / kMensagens;
  for (int i = 0; i < kMensagens; ++i) {
    const int conversa = (i * 7) % kConversas;
    zerezi::MensagemMsg m;
    m.contaId = kContas[conversa % 3];
    m.conversaId = "5511" + std::to_string(900000000 + conversa);
    m.id = "wamid.dia" + std::to_string(i);
    m.ts = inicioDeHoje + 86399 - static_cast<std::int64_t>(i) * passo;
    m.minha = i % 3 == 0;
    m.origem = m.minha ? "app" : "webhook";
    m.texto = "Mensagem " + std::to_string(i) + ": o pedido já saiu para entrega? Qual é o prazo, por favor?";
    auto t = banco->gravarMensagem(std::move(m), "bench", {}, false);
    co_await std::move(t);
  }
}

} // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  char* r = g_dir_make_tmp("mensagens-do-dia-bench-XXXXXX", nullptr);
  const std::string raiz = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  g_setenv("HOME", raiz.c_str(), TRUE);
  // No secret service: the store key goes to its side file in the folder.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bench-bus", TRUE);
  const std::string pasta = raiz + "/zu.varnoque.varnoque_zu";
  fs::create_directories(pasta);
  int saida = 0;
  {
    zerezi::Store& store = zerezi::Store::instance();
    base::rodar(store.init(pasta + "/configuracoes.json"));
    zerezi::Db db;
    zerezi::AppState estado(store, db);

    fakes::ServicoDeConta servico;
    auto& caixa = servico.atenderMensagens();
    caixa.contas = json::array({{{"id", kContas[0]}, {"canal", "whatsapp"}, {"papel", "dono"}},
                                {{"id", kContas[1]}, {"canal", "instagram"}, {"papel", "dono"}}})
                       .dump();
    const std::string endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([endereco] {
      return zerezi::ContaEmUso{endereco, "bench", "conta-zerezi"};
    });
    zerezi::MensagensApi::usar([endereco]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      co_return zerezi::MensagensApi::Credencial{endereco, "chave-da-conta"};
    });
    auto& mensagens = zerezi::MensagensEstado::instance();
    base::rodar(mensagens.carregar());
    auto banco = base::rodar(mensagens.banco());
    if (mensagens.idsDasContas().size() != 2 || !banco) {
      std::fprintf(stderr, "the inbox did not load\n");
      return 1;
    }
    const std::int64_t agora = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t hoje = zerezi::FerramentasDeMensagens::_inicioDoDia(agora, 0);
    const auto t0 = Relogio::now();
    base::rodar(encher(banco, hoje));
    std::fprintf(stderr, "[mensagens_do_dia] %d mensagens em %d conversas guardadas em %.1f s\n", kMensagens,
                 kConversas, msDesde(t0) / 1000);

    auto& ferramentas = zerezi::FerramentasDeMensagens::instance();
    ferramentas.usar(mensagens);
    ferramentas.agora = [agora] { return agora; };
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::mensagens, zerezi::Permissao::permitir));

    bancada::Figura ferramenta, piso;
    std::size_t lidas = 0;
    std::string rotulo;
    for (int i = 0; i < rodadas; ++i) {
      auto a = Relogio::now();
      const auto dia = base::rodar(
          banco->entre(hoje, hoje + 86400, mensagens.idsDasContas(), zerezi::FerramentasDeMensagens::kMaximoDoDia + 1));
      piso.somar(msDesde(a));
      lidas = dia.size();
      a = Relogio::now();
      const auto resultado = base::rodar(ferramentas.executar("mensagens_do_dia", nlohmann::ordered_json::object()));
      ferramenta.somar(msDesde(a));
      rotulo = resultado.rotulo;
      if (!resultado.ok) {
        std::fprintf(stderr, "the tool failed: %s\n", resultado.saida.c_str());
        saida = 1;
        break;
      }
    }
    if (!saida) {
      const double razao = ferramenta.mediana() / std::max(piso.mediana(), 0.001);
      std::printf("mensagens_do_dia: %s (store read gave %zu rows)\n", rotulo.c_str(), lidas);
      std::printf("  tool        median %.1f ms, worst %.1f ms\n", ferramenta.mediana(), ferramenta.pior());
      std::printf("  store read  median %.1f ms, worst %.1f ms\n", piso.mediana(), piso.pior());
      std::printf("  ratio %.2f× (goal: 2× at most) %s\n", razao, razao <= 2.0 ? "ok" : "OVER");
    }
    ferramentas.soltar();
    ferramentas.agora = {};
    base::rodar(zerezi::BancoMensagens::fechar());
    zerezi::MensagensApi::usar({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }
  std::error_code ec;
  fs::remove_all(raiz, ec);
  return saida;
}
