// The conversation view's display-free rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/avisos_de_mensagens.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/telas/conversa_mensagens_regras.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"

namespace vista_conversa_regras_teste {
namespace {

namespace cm = zerezi::conversa_mensagens;
using nlohmann::ordered_json;
using zerezi::t;

class RegrasDaConversa : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

TEST_F(RegrasDaConversa, ReadsAPageFirstThenWhatIsLoadedAndAFewMore) {
  struct Caso {
    bool primeira;
    std::size_t carregadas;
    int limite;
  } casos[] = {{true, 0, 80}, {true, 300, 80}, {false, 0, 80}, {false, 79, 80}, {false, 80, 85}, {false, 100, 105}};
  for (const auto& c : casos)
    EXPECT_EQ(cm::limiteDaLeitura(c.primeira, c.carregadas), c.limite) << c.primeira << " " << c.carregadas;
}

zerezi::MensagemMsg mensagem(const std::string& id, bool doCliente) {
  zerezi::MensagemMsg m;
  m.contaId = "whatsapp:1";
  m.conversaId = "c1";
  m.id = id;
  m.minha = !doCliente;
  m.origem = doCliente ? "webhook" : "app";
  return m;
}

TEST_F(RegrasDaConversa, TheUnreadMarkerCountsBackFromTheNewestCustomerMessage) {
  // Five customer messages among the team's answers.
  std::vector<zerezi::MensagemMsg> ms = {mensagem("v1", true), mensagem("e1", false), mensagem("v2", true),
                                         mensagem("v3", true), mensagem("e2", false), mensagem("v4", true),
                                         mensagem("v5", true), mensagem("e3", false)};
  struct Caso {
    std::int64_t naoLidas;
    std::optional<std::string> primeira;
  } casos[] = {{0, std::nullopt}, {-2, std::nullopt}, {1, "v5"}, {3, "v3"}, {5, "v1"}, {9, "v1"}};
  for (const auto& c : casos) EXPECT_EQ(cm::primeiraNaoLida(ms, c.naoLidas), c.primeira) << c.naoLidas;
  // Only the team wrote: nothing to mark.
  EXPECT_EQ(cm::primeiraNaoLida({mensagem("e1", false)}, 2), std::nullopt);
}

TEST_F(RegrasDaConversa, ThreadItemsSideWithTheCustomerByTheConversation) {
  zerezi::MensagemMsg cliente = mensagem("v1", true);
  cliente.porId = "ignorado";
  zerezi::MensagemMsg equipe = mensagem("e1", false);
  equipe.porId = "p7";
  equipe.ts = 1700000000;
  zerezi::MensagemMsg nota = mensagem("n1", false);
  nota.interna = true;
  nota.porId = "p7";
  const auto a = cm::itemDaMensagem(cliente, "c1");
  EXPECT_EQ(a.autor, "visitante:c1");
  EXPECT_FALSE(a.minha);
  const auto b = cm::itemDaMensagem(equipe, "c1");
  EXPECT_EQ(b.autor, "humano:p7");
  EXPECT_TRUE(b.minha);
  EXPECT_EQ(b.quando, 1700000000);
  EXPECT_FALSE(b.sistema);
  EXPECT_TRUE(cm::itemDaMensagem(nota, "c1").sistema);
}

TEST_F(RegrasDaConversa, TheLiveActivityLineByWhoIsAnswering) {
  const std::int64_t agora = 1'000'000;
  struct Caso {
    const char* quem; // JSON, or null for none
    std::string texto;
    bool ia;
  } casos[] = {
      {nullptr, "", false},
      {R"({})", std::string(" ") + t("digitando…"), false},
      {R"({"nome":"Ana"})", std::string("Ana ") + t("digitando…"), false},
      {R"({"nome":"Ana","estado":"gravando"})", std::string("Ana ") + t("gravando áudio…"), false},
      {R"({"nome":"Ana","estado":"pensando"})", t("IA pensando…"), true},
      {R"({"estado":"conferindo"})", t("Conferindo informações…"), true},
      {R"({"estado":"escrevendo","ate":1000100})", t("IA escrevendo…"), true},
      {R"({"estado":"escrevendo","ate":999999})", "", false},
      {R"({"nome":"Bia","ate":0})", std::string("Bia ") + t("digitando…"), false},
      {R"({"nome":"Bia","estado":7})", std::string("Bia ") + t("digitando…"), false},
  };
  for (const auto& c : casos) {
    std::optional<ordered_json> j;
    if (c.quem) j = ordered_json::parse(c.quem);
    const cm::AtividadeAoVivo a = cm::atividadeAoVivo(j ? &*j : nullptr, agora);
    EXPECT_EQ(a.texto, c.texto) << (c.quem ? c.quem : "none");
    EXPECT_EQ(a.ia, c.ia) << (c.quem ? c.quem : "none");
  }
}

std::vector<std::string> chaves(const std::vector<cm::FaixaDaConversa>& fs) {
  std::vector<std::string> r;
  for (const auto& f : fs) r.push_back(f.chave.empty() ? "janela" : f.chave);
  return r;
}

TEST_F(RegrasDaConversa, BannersTellWhoAnswersTheChannelsRulesAndTheClosingWindow) {
  const std::int64_t agora = 2'000'000'000;
  zerezi::EstadoOperacionalConversa op;
  EXPECT_TRUE(cm::faixasDaConversa(op, "whatsapp:1", std::nullopt, true, agora).empty());

  // A person is needed; the hand-back button only when allowed.
  op.precisa = zerezi::ValorJson(ordered_json{{"motivo", "pediu_humano"}});
  auto fs = cm::faixasDaConversa(op, "whatsapp:1", std::nullopt, true, agora);
  ASSERT_EQ(chaves(fs), std::vector<std::string>{"mensagens-faixa-precisa"});
  EXPECT_EQ(fs[0].texto, zerezi::rotuloDoMotivo("pediu_humano") + " · " +
                             t("A IA não responde esta conversa até você devolver."));
  EXPECT_TRUE(fs[0].devolver);
  EXPECT_FALSE(cm::faixasDaConversa(op, "whatsapp:1", std::nullopt, false, agora)[0].devolver);
  op.precisa = zerezi::ValorJson(ordered_json::object());
  EXPECT_EQ(cm::faixasDaConversa(op, "whatsapp:1", std::nullopt, true, agora)[0].texto,
            zerezi::rotuloDoMotivo("") + " · " + t("A IA não responde esta conversa até você devolver."));
  op.precisa.reset();

  // Someone answering shows even once their time has passed.
  op.quemResponde = zerezi::ValorJson(ordered_json{{"nome", "Ana"}, {"ate", agora - 60}});
  fs = cm::faixasDaConversa(op, "line:1", std::nullopt, true, agora);
  ASSERT_EQ(chaves(fs), (std::vector<std::string>{"mensagens-faixa-respondendo", "mensagens-faixa-line-push"}));
  EXPECT_EQ(fs[0].texto, std::string("Ana ") + t("está respondendo esta conversa agora."));
  op.quemResponde.reset();

  // The 24-hour countdown, rounded up to hours, in its last three hours only.
  const auto conversa = [&](std::int64_t restam) {
    zerezi::ConversaMsg c;
    c.ultimaEntradaEm = agora - 86400 + restam;
    return std::optional<zerezi::ConversaMsg>(c);
  };
  std::vector<std::string> comJanela, semJanela;
  for (const auto& [canal, m] : zerezi::Mensageiros::registro())
    (m->temJanela24h() ? comJanela : semJanela).push_back(canal);
  ASSERT_FALSE(comJanela.empty());
  for (const auto& canal : comJanela) {
    const auto m = zerezi::Mensageiros::de(canal);
    const std::string depois = m->humanoAte7Dias()
                                   ? t("Depois disso, só uma pessoa responde, como atendimento humano, por até 7 dias.")
                                   : t("Depois disso, só modelos aprovados.");
    struct Caso {
      std::int64_t restam;
      std::optional<std::string> horas;
    } casos[] = {{10800, "3"}, {7201, "3"}, {3600, "1"}, {1, "1"}, {10801, std::nullopt}};
    for (const auto& c : casos) {
      fs = cm::faixasDaConversa(op, canal + ":1", conversa(c.restam), true, agora);
      if (!c.horas) {
        EXPECT_TRUE(fs.empty()) << canal << " " << c.restam;
        continue;
      }
      ASSERT_EQ(chaves(fs), std::vector<std::string>{"janela"}) << canal << " " << c.restam;
      EXPECT_EQ(fs[0].texto, std::string(t("A janela de 24 horas fecha em")) + " " + *c.horas + "h. " + depois);
    }
    // Past the 24 hours: the human-agent period where the kind has one.
    fs = cm::faixasDaConversa(op, canal + ":1", conversa(-3600), true, agora);
    EXPECT_EQ(chaves(fs), m->humanoAte7Dias() ? std::vector<std::string>{"mensagens-faixa-atendimento-humano"}
                                              : std::vector<std::string>{})
        << canal;
    // Past the 7 days too: nothing left to tell.
    EXPECT_TRUE(cm::faixasDaConversa(op, canal + ":1", conversa(-8 * 86400), true, agora).empty()) << canal;
  }
  for (const auto& canal : semJanela) {
    fs = cm::faixasDaConversa(op, canal + ":1", conversa(60), true, agora);
    EXPECT_EQ(chaves(fs), canal == "line" ? std::vector<std::string>{"mensagens-faixa-line-push"}
                                          : std::vector<std::string>{})
        << canal;
  }
}

TEST_F(RegrasDaConversa, TypedLabelsAreTrimmedWithoutEmptyPiecesKeepingOrderAndRepeats) {
  struct Caso {
    const char* texto;
    std::vector<std::string> etiquetas;
  } casos[] = {
      {"", {}},
      {" , ,", {}},
      {"vip", {"vip"}},
      {"  vip ,orçamento,, pós-venda  , vip", {"vip", "orçamento", "pós-venda", "vip"}},
      {"a b, c", {"a b", "c"}},
  };
  for (const auto& c : casos) EXPECT_EQ(cm::etiquetasDoTexto(c.texto), c.etiquetas) << c.texto;
}

TEST_F(RegrasDaConversa, AForwardsNoticeFollowsTheCopysStatus) {
  const auto envio = [](std::optional<std::string> status) {
    zerezi::EnvioDaConversa e;
    if (status) {
      e.mensagem = zerezi::MensagemMsg{};
      e.mensagem->status = *status;
    }
    return e;
  };
  EXPECT_EQ(cm::avisoDoEncaminhamento(envio("uncertain")),
            zerezi::textoEnvioSite("Envio ainda não confirmado. Verifique o estado antes de enviar novamente."));
  EXPECT_EQ(cm::avisoDoEncaminhamento(envio("failed")), zerezi::textoEnvioSite("A mensagem não foi enviada."));
  for (const auto& s : {std::optional<std::string>("sent"), std::optional<std::string>(""), std::optional<std::string>()})
    EXPECT_EQ(cm::avisoDoEncaminhamento(envio(s)), "Cópia enviada.");
}

TEST_F(RegrasDaConversa, ThePickerOffersSixReactionsThenRemoval) {
  EXPECT_EQ(cm::reacoesDaConversa(),
            (std::vector<std::string>{"👍", "\xE2\x9D\xA4\xEF\xB8\x8F", "😂", "😮", "😢", "🙏", ""}));
}

TEST_F(RegrasDaConversa, ANoticesButtonsCarryTheirActionIntoTheLink) {
  const auto acoes = zerezi::avisos_de_mensagens::acoesDoAviso();
  ASSERT_EQ(acoes.size(), 2u);
  EXPECT_EQ(acoes[0].first, "responder");
  EXPECT_EQ(acoes[1].first, "assumir");
  const std::string link = zerezi::avisos_de_mensagens::linkDaConversa("whatsapp:1", "c7");
  struct Caso {
    const char* acao;
    std::string link;
  } casos[] = {{"assumir", link + "?acao=assumir"},
               {"responder", link + "?acao=responder"},
               {"default", link},
               {"apagar", link},
               {"", link}};
  for (const auto& c : casos) EXPECT_EQ(zerezi::avisos_de_mensagens::linkComAcao(link, c.acao), c.link) << c.acao;
}

} // namespace
} // namespace vista_conversa_regras_teste
