// The inbox store at the size it meets: a store of 50,000 messages in 500
// conversations takes 500 events as the queue delivers them (an envelope
// sealed for this device: opened with CriptoMensagens, built into a message
// and written with its conversation, the session checked at every step).
// Beside it, in the same run, the bare floor of the same work: one AES-GCM
// open of the same message data and one SQLite insert into a table of the
// same shape and size. Prints the medians of the rounds, the ratio (goal:
// 3× at most) and the main loop's longest gap while the events are stored
// (goal: 16 ms, one frame).
//
// Run: build/bench/mensagens_banco/mensagens_banco_bench [events] [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "bench/comum/sonda.hpp"
#include "data/banco/sqlite.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "sync/primitivas_cripto.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using nlohmann::json;
using zerezi::BancoMensagens;
using zerezi::CriptoMensagens;
using zerezi::MensagemMsg;
namespace p = zerezi::primitivas;
namespace sqlite = zerezi::sqlite;

constexpr int kFundo = 50000;
constexpr int kConversas = 500;
constexpr const char* kAparelho = "aparelho-bench";

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

json evento(int i, const std::string& prefixo) {
  return {{"t", "mensagem"},
          {"conta", "whatsapp:5511"},
          {"conversa", "55119" + std::to_string(i % kConversas)},
          {"id", "wamid." + prefixo + std::to_string(i)},
          {"ts", 1700000000 + i},
          {"origem", "webhook"},
          {"tipo", "text"},
          {"texto", "Olá! Queria saber se o pedido " + std::to_string(i) +
                        " já saiu para entrega e qual é o prazo, por favor."}};
}

base::Tarefa<void> encher(std::shared_ptr<BancoMensagens> banco, int n) {
  auto conferir = [] {};
  for (int i = 0; i < n; ++i) {
    auto t = banco->gravarMensagem(MensagemMsg::deEvento(evento(i, "fundo")), "eu", conferir);
    co_await std::move(t);
  }
}

base::Tarefa<void> aplicar(std::shared_ptr<BancoMensagens> banco, std::vector<std::string> envelopes,
                           std::string semente) {
  // What the queue does per event: open, build, store under the session check.
  auto conferir = [] {};
  for (auto& e : envelopes) {
    auto aberto = CriptoMensagens::abrirEnvelope(kAparelho, e, semente);
    json ev = co_await std::move(aberto);
    auto t = banco->gravarMensagem(MensagemMsg::deEvento(ev), "eu", conferir);
    co_await std::move(t);
  }
}

} // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  gchar* raiz = g_dir_make_tmp("mensagens-banco-bench-XXXXXX", nullptr);
  g_setenv("XDG_DATA_HOME", raiz, TRUE);
  // No secret service: the store key goes to its side file in the folder.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bench-bus", TRUE);

  auto banco = base::rodar(BancoMensagens::de("bench"));
  const auto t0 = Relogio::now();
  base::rodar(encher(banco, kFundo));
  std::fprintf(stderr, "[mensagens_banco] %d mensagens guardadas em %.1f s\n", kFundo,
               std::chrono::duration<double>(Relogio::now() - t0).count());

  // The floor: the same schema and size in a file of its own.
  const std::string caminhoCru = std::string(raiz) + "/cru.db";
  sqlite::Conexao cru(caminhoCru, sqlite::Modo::criar);
  cru.executar("PRAGMA journal_mode = WAL");
  cru.executar("PRAGMA synchronous = NORMAL");
  cru.executar("CREATE TABLE mensagens (conta_id TEXT NOT NULL, conversa_id TEXT NOT NULL, id TEXT NOT NULL, "
               "ts INTEGER NOT NULL, minha INTEGER NOT NULL DEFAULT 0, interna INTEGER NOT NULL DEFAULT 0, "
               "status TEXT NOT NULL DEFAULT '', dados_c TEXT NOT NULL DEFAULT '', PRIMARY KEY (conta_id, id))");
  cru.executar("CREATE INDEX mensagens_conversa ON mensagens(conta_id, conversa_id, ts)");
  const std::string chaveCrua = p::aleatorios(32);
  {
    sqlite::Transacao t(cru);
    auto q = cru.preparar("INSERT INTO mensagens (conta_id, conversa_id, id, ts, dados_c) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < kFundo; ++i) {
      auto e = evento(i, "fundo");
      q.ligar(1, "whatsapp:5511").ligar(2, e["conversa"].get<std::string>()).ligar(3, e["id"].get<std::string>());
      q.ligar(4, e["ts"].get<std::int64_t>()).ligar(5, CriptoMensagens::selar(chaveCrua, e.dump()));
      q.executar();
      q.reiniciar();
    }
    t.confirmar();
  }

  const std::string semente = p::aleatorios(32);
  const std::string publica = p::publicaX25519(semente);
  bancada::Figura nosso, piso, lacuna, soEnvelope;
  std::size_t conferidos = 0;
  for (int r = 0; r < rodadas; ++r) {
    std::vector<std::string> envelopes;
    std::vector<std::string> crus, noncesCrus;
    for (int i = 0; i < n; ++i) {
      auto e = evento(i, "r" + std::to_string(r) + "-");
      envelopes.push_back(CriptoMensagens::selarEnvelope(kAparelho, publica, e.dump()));
      const std::string nonce = p::aleatorios(12);
      noncesCrus.push_back(nonce);
      crus.push_back(p::selarGcm(chaveCrua, nonce, {}, MensagemMsg::deEvento(e).dadosJson().dump()));
    }

    // The floor, on the calling thread: open, then one committed insert.
    {
      auto q = cru.preparar("INSERT INTO mensagens (conta_id, conversa_id, id, ts, status, dados_c) "
                            "VALUES (?, ?, ?, ?, '', ?)");
      const auto a = Relogio::now();
      for (int i = 0; i < n; ++i) {
        const std::string& c = crus[i];
        std::string claro = p::abrirGcm(chaveCrua, noncesCrus[i], {}, std::string_view(c).substr(0, c.size() - 16),
                                        std::string_view(c).substr(c.size() - 16));
        q.ligar(1, "whatsapp:5511").ligar(2, "55119" + std::to_string(i % kConversas));
        q.ligar(3, "wamid.cru" + std::to_string(r) + "-" + std::to_string(i)).ligar(4, std::int64_t(1700000000 + i));
        q.ligar(5, claro);
        q.executar();
        q.reiniciar();
        conferidos += claro.size();
      }
      piso.somar(ms(Relogio::now() - a) / n);
    }

    // The envelope's share: X25519, HKDF and AES-GCM alone.
    {
      const auto a = Relogio::now();
      for (const auto& e : envelopes) conferidos += CriptoMensagens::abrirEnvelopeAgora(kAparelho, e, semente).size();
      soEnvelope.somar(ms(Relogio::now() - a) / n);
    }

    {
      bancada::MaiorLacuna gap;
      const auto a = Relogio::now();
      base::rodar(aplicar(banco, std::move(envelopes), semente));
      nosso.somar(ms(Relogio::now() - a) / n);
      lacuna.somar(gap.ms);
    }
  }
  const auto total = base::rodar(banco->naoLidas({"whatsapp:5511"}));
  base::rodar(BancoMensagens::fechar());
  const double razao = nosso.mediana() / piso.mediana();
  std::printf("mensagens_banco: %d eventos selados numa caixa de %d mensagens, %d rodadas\n", n, kFundo, rodadas);
  std::printf("  por evento: guardado %.3f ms, piso (AES-GCM + um INSERT) %.3f ms, razão %.2f× (meta ≤ 3×)\n",
              nosso.mediana(), piso.mediana(), razao);
  std::printf("  dos quais abrir o envelope: %.3f ms\n", soEnvelope.mediana());
  std::printf("  maior lacuna do laço principal: %.2f ms mediana, %.2f ms pior (meta ≤ 16 ms)\n", lacuna.mediana(),
              lacuna.pior());
  std::printf("  (não lidas ao fim: %lld, bytes conferidos %zu)\n", static_cast<long long>(total), conferidos);
  const std::string rm = std::string("rm -rf '") + raiz + "'";
  (void)!std::system(rm.c_str());
  g_free(raiz);
  return 0;
}
