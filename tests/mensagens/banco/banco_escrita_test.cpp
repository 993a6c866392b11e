// The store's writes: counters and preview of a stored message, statuses,
// drafts with their compare-and-set, pins, the service's conversation
// fields, learnings, the session check's rollback and the bridged sends'
// compare-and-set under a competing writer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/banco/sqlite.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/mensagens/banco/apoio_banco.hpp"

namespace escrita_mensagens_teste {

using nlohmann::json;
using zerezi::BancoMensagens;
using zerezi::ConversaMsg;
using zerezi::MensagemMsg;
namespace sqlite = zerezi::sqlite;

constexpr const char* kConta = "whatsapp:100";
constexpr const char* kSite = "site:abc";
constexpr const char* kPonte = "site:cw.2.6";
constexpr const char* kOp = "cw-op:1b4e28ba-2fa1-4d2b-9f3c-0123456789ab";

MensagemMsg msg(json e) { return MensagemMsg::deEvento(e); }

class EscritaNoBanco : public ::testing::Test {
protected:
  void SetUp() override {
    g_setenv("XDG_DATA_HOME", pasta_.caminho().c_str(), TRUE);
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/banco-mensagens-bus", TRUE);
    banco = base::rodar(BancoMensagens::de("dono-escrita"));
  }
  void TearDown() override { base::rodar(BancoMensagens::fechar()); }

  bool gravar(const MensagemMsg& m, bool contar = true, zerezi::ConferirSessao conferir = {}) {
    return base::rodar(banco->gravarMensagem(m, "eu", std::move(conferir), contar));
  }
  ConversaMsg conversa(const std::string& conta, const std::string& id) {
    auto c = base::rodar(banco->conversa(conta, id));
    EXPECT_TRUE(c.has_value()) << conta << "|" << id;
    return c.value_or(ConversaMsg{});
  }
  MensagemMsg mensagem(const std::string& conta, const std::string& id) {
    auto m = base::rodar(banco->mensagem(conta, id));
    EXPECT_TRUE(m.has_value()) << conta << "|" << id;
    return m.value_or(MensagemMsg{});
  }
  sqlite::Conexao cru() { return sqlite::Conexao(banco->caminho(), sqlite::Modo::leituraEEscrita); }

  teste_banco::Pasta pasta_;
  std::shared_ptr<BancoMensagens> banco;
};

TEST_F(EscritaNoBanco, ContadoresEPreviaDeCadaTipoDeMensagem) {
  struct Caso {
    const char* nome;
    json evento;
    bool contar;
    std::int64_t naoLidasAntes;
    std::int64_t naoLidas;
    bool entrada; // ultima_entrada_* move to this message
    bool previa;  // the preview comes from this message
  };
  const std::vector<Caso> casos = {
      {"cliente do webhook", {{"origem", "webhook"}, {"texto", "oi"}}, true, 2, 3, true, true},
      {"cliente sem contar", {{"origem", "webhook"}, {"texto", "oi"}}, false, 2, 2, true, true},
      {"cliente de outra origem", {{"origem", "outra"}, {"texto", "oi"}}, true, 2, 2, true, true},
      {"equipe: eu", {{"minha", true}, {"origem", "app"}, {"texto", "r"}, {"por", {{"id", "eu"}}}}, true, 4, 0, false,
       true},
      {"equipe: colega", {{"minha", true}, {"origem", "app"}, {"texto", "r"}, {"por", {{"id", "colega"}}}}, true, 4, 4,
       false, true},
      {"eco do aparelho", {{"minha", true}, {"origem", "eco"}, {"texto", "r"}}, true, 4, 0, false, true},
      {"nota da equipe", {{"t", "nota"}, {"minha", true}, {"texto", "n"}, {"por", {{"id", "eu"}}}}, true, 4, 0, false,
       false},
      {"nota de cliente", {{"t", "nota"}, {"texto", "n"}}, true, 4, 4, false, false},
  };
  int i = 0;
  for (const auto& c : casos) {
    const std::string conv = "c" + std::to_string(i++);
    // A conversation with earlier activity and some unread messages.
    ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", conv}, {"id", conv + "-0"}, {"ts", 100},
                            {"origem", "webhook"}, {"texto", "antes"}}),
                       false));
    {
      auto k = cru();
      k.preparar("UPDATE conversas SET nao_lidas = ? WHERE conversa_id = ?")
          .ligar(1, c.naoLidasAntes)
          .ligar(2, conv)
          .executar();
    }
    json e = c.evento;
    e["conta"] = kConta;
    e["conversa"] = conv;
    e["id"] = conv + "-1";
    e["ts"] = 200;
    auto m = msg(e);
    ASSERT_TRUE(gravar(m, c.contar)) << c.nome;
    auto lida = conversa(kConta, conv);
    EXPECT_EQ(lida.naoLidas, c.naoLidas) << c.nome;
    EXPECT_EQ(lida.ultimaEntradaId, c.entrada ? conv + "-1" : conv + "-0") << c.nome;
    EXPECT_EQ(lida.ultimaEntradaEm, c.entrada ? 200 : 100) << c.nome;
    EXPECT_EQ(lida.ultimoEm, c.previa ? 200 : 100) << c.nome;
    EXPECT_EQ(lida.previa, c.previa ? m.previa() : "antes") << c.nome;
    // The row's flag says who wrote it, whatever the record carried.
    EXPECT_EQ(mensagem(kConta, conv + "-1").minha, m.enviadaPelaEquipe()) << c.nome;
  }
}

TEST_F(EscritaNoBanco, ClienteOcultadoDoSiteDaPreviaSemContar) {
  ASSERT_TRUE(gravar(msg({{"conta", kSite}, {"conversa", "v"}, {"id", "1"}, {"ts", 10}, {"origem", "site"},
                          {"texto", "xx"}, {"ocultada", true}})));
  auto c = conversa(kSite, "v");
  EXPECT_EQ(c.naoLidas, 0);
  EXPECT_EQ(c.previa, zerezi::avisoDeConteudoOcultado());
  EXPECT_EQ(c.ultimaEntradaId, "1");
  ASSERT_TRUE(gravar(msg({{"conta", kSite}, {"conversa", "v"}, {"id", "2"}, {"ts", 11}, {"origem", "site"},
                          {"texto", "bom dia"}})));
  EXPECT_EQ(conversa(kSite, "v").naoLidas, 1);
}

TEST_F(EscritaNoBanco, NotaAntigaNaoMexeNaPreviaMasDaAtividadeAConversaVazia) {
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "1"}, {"ts", 100}, {"origem", "webhook"},
                          {"texto", "recente"}})));
  ASSERT_TRUE(gravar(msg({{"t", "nota"}, {"conta", kConta}, {"conversa", "c"}, {"id", "n"}, {"ts", 50}, {"texto", "x"}})));
  EXPECT_EQ(conversa(kConta, "c").previa, "recente");
  ASSERT_TRUE(gravar(msg({{"t", "nota"}, {"conta", kConta}, {"conversa", "z"}, {"id", "n2"}, {"ts", 70}, {"texto", "x"}})));
  auto z = conversa(kConta, "z");
  EXPECT_EQ(z.ultimoEm, 70);
  EXPECT_EQ(z.previa, "");
}

TEST_F(EscritaNoBanco, MensagemRepetidaSoAtualizaOStatus) {
  auto m = msg({{"conta", kConta}, {"conversa", "c"}, {"id", "w1"}, {"ts", 10}, {"minha", true}, {"origem", "app"},
                {"texto", "oi"}, {"status", "sent"}});
  EXPECT_TRUE(gravar(m));
  m.status = "delivered";
  m.texto = "mudado";
  EXPECT_FALSE(gravar(m));
  auto lida = mensagem(kConta, "w1");
  EXPECT_EQ(lida.status, "delivered");
  EXPECT_EQ(lida.texto, "oi");

  struct Passo {
    const char* status;
    const char* erro;
    const char* statusDepois;
    const char* erroDepois;
  };
  const std::vector<Passo> passos = {
      {"failed", "sem rede", "failed", "sem rede"},
      {"sent", "", "sent", "sem rede"}, // an empty error keeps the stored one
      {"read", "", "read", "sem rede"},
      {"delivered", "x", "read", "sem rede"}, // read stays read
      {"failed", "recusada", "failed", "recusada"},
  };
  for (const auto& p : passos) {
    base::rodar(banco->atualizarStatus(kConta, "w1", p.status, p.erro));
    auto l = mensagem(kConta, "w1");
    EXPECT_EQ(l.status, p.statusDepois) << p.status;
    EXPECT_EQ(l.erro, p.erroDepois) << p.status;
  }
  // A repeated message does not move a read status either.
  base::rodar(banco->atualizarStatus(kConta, "w1", "read", ""));
  m.status = "delivered";
  EXPECT_FALSE(gravar(m));
  EXPECT_EQ(mensagem(kConta, "w1").status, "read");
  // Unknown messages are left alone.
  EXPECT_NO_THROW(base::rodar(banco->atualizarStatus(kConta, "nao-existe", "read", "")));
  EXPECT_FALSE(base::rodar(banco->mensagem(kConta, "nao-existe")).has_value());
}

TEST_F(EscritaNoBanco, ReacoesProprioEDoCliente) {
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "r1"}, {"ts", 1}, {"texto", "oi"}})));
  base::rodar(banco->reagir(kConta, "r1", "👍", true));
  base::rodar(banco->reagir(kConta, "r1", "❤", false));
  auto m = mensagem(kConta, "r1");
  EXPECT_EQ(m.minhaReacao, "👍");
  EXPECT_EQ(m.reacao, "❤");
  base::rodar(banco->reagir(kConta, "r1", "", true));
  EXPECT_EQ(mensagem(kConta, "r1").minhaReacao, "");
}

TEST_F(EscritaNoBanco, RascunhoComComparacaoETroca) {
  // No row and an empty expectation: the row is created with the draft.
  base::rodar(banco->guardarRascunho(kConta, "c", "Olá", {}, std::string()));
  EXPECT_EQ(conversa(kConta, "c").rascunho, "Olá");
  EXPECT_EQ(conversa(kConta, "c").ultimoEm, 0);
  EXPECT_THROW(base::rodar(banco->guardarRascunho(kConta, "c", "Olá!!", {}, std::string("Olá!"))),
               zerezi::ConflitoRascunhoConversa);
  EXPECT_EQ(conversa(kConta, "c").rascunho, "Olá");
  base::rodar(banco->guardarRascunho(kConta, "c", "Olá, tudo bem?", {}, std::string("Olá")));
  EXPECT_EQ(conversa(kConta, "c").rascunho, "Olá, tudo bem?");

  // A message stored meanwhile keeps the draft.
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "1"}, {"ts", 5}, {"texto", "oi"}})));
  EXPECT_EQ(conversa(kConta, "c").rascunho, "Olá, tudo bem?");
}

TEST_F(EscritaNoBanco, FixarSoMensagemVisivelDaConversa) {
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "ok"}, {"ts", 1}, {"texto", "oi"}})));
  ASSERT_TRUE(gravar(msg({{"t", "nota"}, {"conta", kConta}, {"conversa", "c"}, {"id", "nota"}, {"ts", 2}, {"texto", "n"}})));
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "oculta"}, {"ts", 3}, {"ocultada", true}})));
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "outra"}, {"id", "alheia"}, {"ts", 4}, {"texto", "x"}})));
  auto guarda = [] {};
  base::rodar(banco->fixarLocal(kConta, "c", "", guarda));
  EXPECT_EQ(conversa(kConta, "c").fixadaLocal, "");
  for (const char* id : {"nota", "oculta", "alheia", "nenhuma"})
    EXPECT_THROW(base::rodar(banco->fixarLocal(kConta, "c", id, guarda)), zerezi::ErroDeEstadoMensagens) << id;
  base::rodar(banco->fixarLocal(kConta, "c", "ok", guarda));
  EXPECT_EQ(conversa(kConta, "c").fixadaLocal, "ok");
  base::rodar(banco->fixarLocal(kConta, "c", "", guarda));
  EXPECT_EQ(conversa(kConta, "c").fixadaLocal, "");
}

TEST_F(EscritaNoBanco, SugestaoDaIaSaiComRespostaDaEquipe) {
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "1"}, {"ts", 1}, {"origem", "webhook"}})));
  base::rodar(banco->guardarSugestaoIa(kConta, "c", json{{"texto", "Posso ajudar?"}}));
  auto c = conversa(kConta, "c");
  ASSERT_NE(c.sugestaoIa, nullptr);
  EXPECT_EQ((*c.sugestaoIa)["texto"], "Posso ajudar?");
  // A customer message keeps it; an answer of the team takes it away.
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "2"}, {"ts", 2}, {"origem", "webhook"}})));
  EXPECT_NE(conversa(kConta, "c").sugestaoIa, nullptr);
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "3"}, {"ts", 3}, {"minha", true}})));
  EXPECT_EQ(conversa(kConta, "c").sugestaoIa, nullptr);
  base::rodar(banco->guardarSugestaoIa(kConta, "c", json{{"texto", "x"}}));
  base::rodar(banco->guardarSugestaoIa(kConta, "c", nullptr));
  EXPECT_EQ(conversa(kConta, "c").sugestaoIa, nullptr);
}

TEST_F(EscritaNoBanco, CamposDoServicoSobreAConversa) {
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "1"}, {"ts", 1}, {"origem", "webhook"}})));
  auto evento = [](json campos) {
    campos["conta"] = kConta;
    campos["conversa"] = "c";
    return campos;
  };
  base::rodar(banco->atualizarEstado(evento({{"etiquetas", {"vip", 7}}, {"departamento", "vendas"}, {"nome", "Zé"},
                                             {"origem_site", "https://Loja.Exemplo/x"}})));
  auto c = conversa(kConta, "c");
  EXPECT_EQ(c.etiquetas, (std::vector<std::string>{"vip", "7"}));
  EXPECT_EQ(c.departamento, "vendas");
  EXPECT_EQ(c.nomePerfil, "Zé");
  EXPECT_EQ(c.origemSite, "loja.exemplo");
  EXPECT_EQ(c.naoLidas, 1);

  // A text where a list belongs and null values change nothing.
  base::rodar(banco->atualizarEstado(evento({{"etiquetas", "vip"}, {"departamento", nullptr}})));
  c = conversa(kConta, "c");
  EXPECT_EQ(c.etiquetas, (std::vector<std::string>{"vip", "7"}));
  EXPECT_EQ(c.departamento, "vendas");

  base::rodar(banco->atualizarEstado(evento({{"spam", true}})));
  EXPECT_TRUE(conversa(kConta, "c").spam);
  EXPECT_EQ(conversa(kConta, "c").naoLidas, 0);
  {
    auto k = cru();
    k.executar("UPDATE conversas SET nao_lidas = 5");
  }
  base::rodar(banco->atualizarEstado(evento({{"spam", false}})));
  EXPECT_FALSE(conversa(kConta, "c").spam);
  EXPECT_EQ(conversa(kConta, "c").naoLidas, 5);
  base::rodar(banco->atualizarEstado(evento({{"estado", "concluida"}})));
  EXPECT_EQ(conversa(kConta, "c").naoLidas, 0);
  // Without both ids nothing is created.
  base::rodar(banco->atualizarEstado(json{{"conta", kConta}, {"estado", "aberta"}}));
  EXPECT_EQ(base::rodar(banco->contasGuardadas()).size(), 1u);
}

TEST_F(EscritaNoBanco, MarcasDeLeituraJanelaEAbrirConversa) {
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "1"}, {"ts", 100}, {"origem", "webhook"}})));
  {
    auto k = cru();
    k.executar("UPDATE conversas SET nao_lidas = 3");
  }
  base::rodar(banco->marcarNaoLida(kConta, "c"));
  EXPECT_EQ(conversa(kConta, "c").naoLidas, 3);
  base::rodar(banco->zerarNaoLidas(kConta, "c"));
  EXPECT_EQ(conversa(kConta, "c").naoLidas, 0);
  base::rodar(banco->marcarNaoLida(kConta, "c"));
  EXPECT_EQ(conversa(kConta, "c").naoLidas, 1);

  base::rodar(banco->janelaDoServidor(kConta, "c", 90));
  EXPECT_EQ(conversa(kConta, "c").ultimaEntradaEm, 100);
  base::rodar(banco->janelaDoServidor(kConta, "c", 150));
  EXPECT_EQ(conversa(kConta, "c").ultimaEntradaEm, 150);
  base::rodar(banco->janelaDoServidor(kConta, "nenhuma", 150));
  EXPECT_FALSE(base::rodar(banco->conversa(kConta, "nenhuma")).has_value());

  const auto agora =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  auto nova = base::rodar(banco->abrirConversa("telegram:1", "t"));
  EXPECT_GE(nova.ultimoEm, agora);
  EXPECT_EQ(conversa("telegram:1", "t").ultimoEm, nova.ultimoEm);
  auto existente = base::rodar(banco->abrirConversa(kConta, "c"));
  EXPECT_EQ(existente.ultimoEm, 100);
}

TEST_F(EscritaNoBanco, AprendizadosFicamNaPrimeiraVersao) {
  base::rodar(banco->guardarAprendizadoProposto({{"conta", kConta}, {"ts", 1}, {"texto", "sem id"}}));
  base::rodar(banco->guardarAprendizadoProposto({{"id", "a"}, {"conta", kConta}, {"ts", 5.9}, {"texto", "primeira"}}));
  base::rodar(banco->guardarAprendizadoProposto({{"id", "a"}, {"conta", kConta}, {"ts", 9}, {"texto", "segunda"}}));
  base::rodar(banco->guardarAprendizadoProposto({{"id", "b"}, {"conta", kConta}, {"ts", 7}, {"texto", "outra"}}));
  base::rodar(banco->guardarAprendizadoProposto({{"id", "c"}, {"conta", kSite}, {"ts", 8}}));
  auto lidos = base::rodar(banco->aprendizadosPropostos({kConta}));
  ASSERT_EQ(lidos.size(), 2u);
  EXPECT_EQ(lidos[0]["id"], "b");
  EXPECT_EQ(lidos[1]["texto"], "primeira");
  EXPECT_EQ(cru().primeiroInteiro("SELECT ts FROM aprendizados_propostos WHERE id = 'a'"), 5);
  {
    auto k = cru();
    k.executar("UPDATE aprendizados_propostos SET dados_c = 'estragado' WHERE id = 'b'");
  }
  EXPECT_EQ(base::rodar(banco->aprendizadosPropostos({kConta})).size(), 1u);
  base::rodar(banco->apagarAprendizadoProposto("a"));
  EXPECT_TRUE(base::rodar(banco->aprendizadosPropostos({kConta})).empty());
}

// The session check fails at each of its points in turn: nothing of the
// message or its conversation is left, and the store goes on working.
TEST_F(EscritaNoBanco, SessaoQueAcabaNoMeioNaoDeixaMetade) {
  ASSERT_TRUE(gravar(msg({{"conta", kConta}, {"conversa", "c"}, {"id", "0"}, {"ts", 1}, {"origem", "webhook"}})));
  auto m = msg({{"conta", kConta}, {"conversa", "c"}, {"id", "1"}, {"ts", 2}, {"origem", "webhook"}, {"texto", "x"}});
  int pontos = 0;
  gravar(m, true, [&] { ++pontos; });
  ASSERT_GE(pontos, 4);
  {
    auto k = cru();
    k.executar("DELETE FROM mensagens WHERE id = '1'");
    k.executar("UPDATE conversas SET nao_lidas = 1, ultimo_em = 1");
  }
  for (int falhaEm = 1; falhaEm <= pontos; ++falhaEm) {
    int chamadas = 0;
    auto conferir = [&] {
      if (++chamadas == falhaEm) throw std::runtime_error("a conta mudou");
    };
    EXPECT_THROW(gravar(m, true, conferir), std::runtime_error) << falhaEm;
    EXPECT_FALSE(base::rodar(banco->mensagem(kConta, "1")).has_value()) << falhaEm;
    EXPECT_EQ(conversa(kConta, "c").naoLidas, 1) << falhaEm;
  }
  EXPECT_TRUE(gravar(m));
  EXPECT_EQ(conversa(kConta, "c").naoLidas, 2);
}

// ---- bridged site-chat sends ----

TEST_F(EscritaNoBanco, EnvioDaPonteReconhecido) {
  struct Caso {
    const char* conta;
    const char* id;
    bool sim;
  };
  const std::vector<Caso> casos = {
      {"site:cw.2.3", kOp, true},
      {"site:cw.2.7", kOp, true},
      {"site:cw.2.4", kOp, false},
      {"site:cw.2.6x", kOp, false},
      {kPonte, "cw-op:1b4e28ba-2fa1-3d2b-9f3c-0123456789ab", false}, // not version 4
      {kPonte, "cw-op:1b4e28ba-2fa1-4d2b-7f3c-0123456789ab", false}, // bad variant
      {kPonte, "cw-op:1B4E28BA-2fa1-4d2b-9f3c-0123456789ab", false}, // upper case
      {kPonte, "cw-op:1b4e28ba-2fa1-4d2b-9f3c-0123456789a", false},
      {kPonte, "1b4e28ba-2fa1-4d2b-9f3c-0123456789ab", false},
  };
  for (const auto& c : casos) EXPECT_EQ(BancoMensagens::ehEnvioChatwoot(c.conta, c.id), c.sim) << c.conta << " " << c.id;
}

TEST_F(EscritaNoBanco, StatusDaPonteSoAvanca) {
  auto m = msg({{"conta", kPonte}, {"conversa", "v"}, {"id", kOp}, {"ts", 1}, {"minha", true}, {"texto", "oi"},
                {"status", "sending"}});
  ASSERT_TRUE(gravar(m));
  struct Passo {
    const char* status;
    const char* erro;
    const char* depois;
    const char* erroDepois;
  };
  const std::vector<Passo> passos = {
      {"uncertain", "talvez", "uncertain", "talvez"},
      {"sending", "", "uncertain", "talvez"},
      {"failed", "caiu", "failed", "caiu"},
      {"uncertain", "x", "failed", "caiu"},
      {"delivered", "y", "delivered", ""},
      {"sent", "", "delivered", ""},
      {"read", "", "read", ""},
      {"failed", "tarde", "read", ""},
  };
  for (const auto& p : passos) {
    auto r = base::rodar(banco->atualizarEstadoEnvioChatwoot(kPonte, kOp, p.status, p.erro));
    ASSERT_TRUE(r.has_value()) << p.status;
    EXPECT_EQ(r->status, p.depois) << p.status;
    auto l = mensagem(kPonte, kOp);
    EXPECT_EQ(l.status, p.depois) << p.status;
    EXPECT_EQ(l.erro, p.erroDepois) << p.status;
  }
  // The ordinary status path of a bridged send goes the same way.
  base::rodar(banco->atualizarStatus(kPonte, kOp, "sending", ""));
  EXPECT_EQ(mensagem(kPonte, kOp).status, "read");
  EXPECT_THROW(base::rodar(banco->atualizarEstadoEnvioChatwoot(kPonte, kOp, "lido", "")),
               zerezi::ErroDeEstadoMensagens);
  EXPECT_THROW(base::rodar(banco->atualizarEstadoEnvioChatwoot(kSite, kOp, "sent", "")),
               zerezi::ErroDeEstadoMensagens);
  EXPECT_FALSE(base::rodar(banco->atualizarEstadoEnvioChatwoot(kPonte, "cw-op:2b4e28ba-2fa1-4d2b-9f3c-0123456789ab",
                                                               "sent", ""))
                   .has_value());
}

// Another writer changes the row between the read and the conditional
// update: the update notices and tries again on the fresh row.
TEST_F(EscritaNoBanco, CompararETrocarCedeAoOutroEscritor) {
  auto m = msg({{"conta", kPonte}, {"conversa", "v"}, {"id", kOp}, {"ts", 1}, {"minha", true}, {"texto", "oi"},
                {"status", "sending"}});
  ASSERT_TRUE(gravar(m));
  const std::string outroDados =
      zerezi::CriptoMensagens::selar(std::string(32, 'z'), "{}"); // any other sealed value
  auto k = cru();
  // The writer in between: on the third check of each attempt (after the
  // row was read and decoded), it moves the row to "delivered" the first
  // time.
  int chamadas = 0;
  int corridas = 0;
  auto conferir = [&] {
    ++chamadas;
    if (chamadas % 5 == 3 && corridas < 1) {
      ++corridas;
      auto q = k.preparar("UPDATE mensagens SET status = 'delivered' WHERE id = ?");
      q.ligar(1, kOp).executar();
    }
  };
  auto r = base::rodar(banco->atualizarEstadoEnvioChatwoot(kPonte, kOp, "sent", "", conferir));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(corridas, 1);
  // The second attempt read "delivered" and kept it over "sent".
  EXPECT_EQ(r->status, "delivered");
  EXPECT_EQ(mensagem(kPonte, kOp).status, "delivered");
  EXPECT_GT(chamadas, 5);

  // A writer that always comes first: eight attempts, then a clear failure.
  int sempre = 0;
  auto sempreAntes = [&] {
    ++sempre;
    if (sempre % 5 == 3) {
      auto q = k.preparar("UPDATE mensagens SET dados_c = ? WHERE id = ?");
      q.ligar(1, outroDados + std::to_string(sempre)).ligar(2, kOp).executar();
    }
  };
  try {
    base::rodar(banco->atualizarEstadoEnvioChatwoot(kPonte, kOp, "read", "", sempreAntes));
    ADD_FAILURE() << "gravou apesar do outro escritor";
  } catch (const zerezi::ErroDeEstadoMensagens& e) {
    EXPECT_STREQ(e.what(), "Não foi possível salvar");
  }
  EXPECT_EQ(sempre / 5, 8);
}

// Two updates of the same bridged send at once from this process: both land,
// the higher status wins whatever their order.
TEST_F(EscritaNoBanco, DuasAtualizacoesAoMesmoTempo) {
  auto m = msg({{"conta", kPonte}, {"conversa", "v"}, {"id", kOp}, {"ts", 1}, {"minha", true}, {"status", "sending"}});
  ASSERT_TRUE(gravar(m));
  auto juntas = [](std::shared_ptr<BancoMensagens> b) -> base::Tarefa<int> {
    int prontas = 0;
    for (const char* s : {"read", "sent", "delivered"})
      base::disparar([](std::shared_ptr<BancoMensagens> b, std::string s, int& prontas) -> base::Tarefa<void> {
        auto t = b->atualizarEstadoEnvioChatwoot(kPonte, kOp, s, "");
        co_await std::move(t);
        ++prontas;
      }(b, s, prontas),
                     "status de teste");
    while (prontas < 3) co_await base::esperar(std::chrono::milliseconds(1));
    co_return prontas;
  };
  EXPECT_EQ(base::rodar(juntas(banco)), 3);
  EXPECT_EQ(mensagem(kPonte, kOp).status, "read");
}

} // namespace escrita_mensagens_teste
