// Which entries the customer conversation menu offers, which inboxes are
// website chats the messaging service serves itself, and the report's figures.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/perfil_visitante_site.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/equipe_da_caixa.hpp"
#include "mensagens/telas/menu_conversa_cliente.hpp"
#include "mensagens/telas/relatorio_de_mensagens.hpp"
#include "textos/idioma.hpp"

namespace menu_regras_teste {
namespace {

using nlohmann::json;

TEST(SiteGerenciavel, SoOIdDoProprioServicoComDezesseisHexMinusculos) {
  const struct {
    const char* id;
    bool gerenciado;
  } casos[] = {
      {"site:w0123456789abcdef", true},
      {"site:wffffffffffffffff", true},
      {"site:w0123456789abcde", false},   // 15 digits
      {"site:w0123456789abcdef0", false}, // 17 digits
      {"site:w0123456789ABCDEF", false},  // upper case
      {"site:w0123456789abcdeg", false},
      {"site:x0123456789abcdef", false},
      {"site:cw.2.3", false}, // bridged
      {"whatsapp:w0123456789abcdef", false},
      {"site:w", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::siteGerenciavel(c.id), c.gerenciado) << c.id;
}

struct Caso {
  const char* nome;
  const char* conta;                  // the account id
  std::optional<std::string> papel;   // none: the account is unknown
  const char* conversa = "c1";
  std::int64_t naoLidas = 0;
  const char* estado = "aberta";
  const char* email = "";
  const char* telefone = "";
  bool naJanela = false;
  std::vector<std::string> esperadas;
};

std::vector<std::string> valores(const Caso& c) {
  zerezi::ConversaMsg conversa;
  conversa.contaId = c.conta;
  conversa.id = c.conversa;
  conversa.naoLidas = c.naoLidas;
  conversa.estado = c.estado;
  if (*c.email || *c.telefone) {
    zerezi::PerfilVisitanteSite p;
    p.email = c.email;
    p.telefone = c.telefone;
    conversa.perfilVisitante = p;
  }
  std::optional<zerezi::ContaMensageiro> conta;
  if (c.papel) {
    const std::string canal = std::string(c.conta).substr(0, std::string(c.conta).find(':'));
    conta = zerezi::ContaMensageiro(json{{"id", c.conta}, {"canal", canal}, {"papel", *c.papel}});
  }
  std::vector<std::string> r;
  for (const auto& i : zerezi::acoesDaConversaCliente(conversa, conta ? &*conta : nullptr, c.naJanela)) {
    r.push_back(i.valor);
    EXPECT_EQ(i.chave.value_or(""), "cliente-menu-" + i.valor) << c.nome;
  }
  return r;
}

TEST(AcoesDaConversaCliente, EntradasPorPapelCanalEEstado) {
  zerezi::Idioma::aplicar("pt");
  const std::string site = "site:w0123456789abcdef";
  const Caso casos[] = {
      {.nome = "dono no WhatsApp, número longo",
       .conta = "whatsapp:1",
       .papel = "dono",
       .conversa = "5511987654321",
       .esperadas = {"abrir", "janela", "nao-lida", "atribuir", "etiquetas", "telefone"}},
      {.nome = "quem só vê",
       .conta = "whatsapp:1",
       .papel = "ver",
       .conversa = "5511987654321",
       .naoLidas = 3,
       .esperadas = {"abrir", "janela", "lida", "telefone"}},
      {.nome = "papel desconhecido lê apenas", .conta = "whatsapp:1", .papel = "", .esperadas = {"abrir", "janela", "nao-lida"}},
      {.nome = "id de cinco dígitos",
       .conta = "whatsapp:1",
       .papel = "responder",
       .conversa = "55119",
       .esperadas = {"abrir", "janela", "nao-lida", "atribuir", "etiquetas"}},
      {.nome = "id com letras",
       .conta = "whatsapp:1",
       .papel = "responder",
       .conversa = "5511abc87654",
       .esperadas = {"abrir", "janela", "nao-lida", "atribuir", "etiquetas"}},
      {.nome = "id de dezesseis dígitos",
       .conta = "whatsapp:1",
       .papel = "ver",
       .conversa = "1234567890123456",
       .esperadas = {"abrir", "janela", "nao-lida"}},
      {.nome = "telegram não copia o id",
       .conta = "telegram:1",
       .papel = "administrar",
       .conversa = "5511987654321",
       .esperadas = {"abrir", "janela", "nao-lida", "atribuir", "etiquetas"}},
      {.nome = "site gerenciado aberto",
       .conta = site.c_str(),
       .papel = "responder",
       .naoLidas = 1,
       .esperadas = {"abrir", "janela", "lida", "atribuir", "transferir", "etiquetas", "concluir", "spam"}},
      {.nome = "site gerenciado concluído",
       .conta = site.c_str(),
       .papel = "dono",
       .estado = "concluida",
       .esperadas = {"abrir", "janela", "nao-lida", "atribuir", "transferir", "etiquetas", "reabrir", "spam"}},
      {.nome = "site gerenciado, quem só vê",
       .conta = site.c_str(),
       .papel = "ver",
       .esperadas = {"abrir", "janela", "nao-lida"}},
      {.nome = "site pela ponte: nenhuma ação de atendimento",
       .conta = "site:cw.2.3",
       .papel = "dono",
       .email = "ana@exemplo.com",
       .telefone = "+55 11 9999",
       .esperadas = {"abrir", "janela", "nao-lida", "email", "telefone"}},
      {.nome = "perfil só com telefone",
       .conta = "site:cw.2.6",
       .papel = "ver",
       .telefone = "+55 11 9999",
       .esperadas = {"abrir", "janela", "nao-lida", "telefone"}},
      {.nome = "na janela de mensagens",
       .conta = "whatsapp:1",
       .papel = "dono",
       .naJanela = true,
       .esperadas = {"abrir", "nao-lida", "atribuir", "etiquetas"}},
      {.nome = "conta desconhecida", .conta = "whatsapp:9", .papel = std::nullopt, .esperadas = {"abrir", "nao-lida"}},
  };
  for (const auto& c : casos) EXPECT_EQ(valores(c), c.esperadas) << c.nome;
}

TEST(AcoesDaConversaCliente, RotulosDicaEPerigo) {
  zerezi::Idioma::aplicar("pt");
  zerezi::ConversaMsg conversa;
  conversa.contaId = "site:w0123456789abcdef";
  conversa.id = "v1";
  zerezi::ContaMensageiro conta(json{{"id", conversa.contaId}, {"canal", "site"}, {"papel", "dono"}});
  const auto itens = zerezi::acoesDaConversaCliente(conversa, &conta, false);
  ASSERT_FALSE(itens.empty());
  EXPECT_EQ(itens.front().rotulo, "Abrir");
  EXPECT_EQ(itens.front().dica.value_or(""), "Enter");
  for (const auto& i : itens) EXPECT_EQ(i.perigo, i.valor == "spam") << i.valor;
  EXPECT_EQ(itens.back().rotulo, "Spam / Bloquear");
}

TEST(FigurasDoRelatorio, LeOTotalComPadraoECortaParaInteiro) {
  const struct {
    const char* resposta;
    zerezi::FigurasDoRelatorio esperado;
    std::int64_t parteDaIa;
  } casos[] = {
      {R"({"total":{"recebidas":10,"enviadas":3,"enviadas_ia":1,"enviadas_equipe":2}})", {10, 3, 1, 2}, 33},
      {R"({"total":{"enviadas":3,"enviadas_ia":2}})", {0, 3, 2, 0}, 67},
      {R"({"total":{"enviadas":8,"enviadas_ia":1}})", {0, 8, 1, 0}, 13},
      {R"({"total":{"enviadas":2,"enviadas_ia":1}})", {0, 2, 1, 0}, 50},
      {R"({"total":{"enviadas":0,"enviadas_ia":5}})", {0, 0, 5, 0}, 0},
      {R"({"total":{"recebidas":12.7,"enviadas":-3.9,"enviadas_equipe":"4"}})", {12, -3, 0, 0}, 0},
      {R"({"total":{"recebidas":null}})", {}, 0},
      {R"({"outro":{"recebidas":9}})", {}, 0},
      {R"({"total":[1,2]})", {}, 0},
      {R"([])", {}, 0},
  };
  for (const auto& c : casos) {
    const auto f = zerezi::FigurasDoRelatorio::de(json::parse(c.resposta));
    EXPECT_EQ(f.recebidas, c.esperado.recebidas) << c.resposta;
    EXPECT_EQ(f.enviadas, c.esperado.enviadas) << c.resposta;
    EXPECT_EQ(f.enviadasIa, c.esperado.enviadasIa) << c.resposta;
    EXPECT_EQ(f.enviadasEquipe, c.esperado.enviadasEquipe) << c.resposta;
    EXPECT_EQ(f.parteDaIa(), c.parteDaIa) << c.resposta;
  }
}

TEST(RotuloDoPapel, QualquerOutroPapelSoVe) {
  zerezi::Idioma::aplicar("pt");
  EXPECT_EQ(zerezi::rotuloDoPapel("dono"), "Dona da caixa");
  EXPECT_EQ(zerezi::rotuloDoPapel("administrar"), "Administra");
  EXPECT_EQ(zerezi::rotuloDoPapel("responder"), "Vê e responde");
  EXPECT_EQ(zerezi::rotuloDoPapel("ver"), "Só vê");
  EXPECT_EQ(zerezi::rotuloDoPapel("Dono"), "Só vê");
  EXPECT_EQ(zerezi::rotuloDoPapel(""), "Só vê");
}

} // namespace
} // namespace menu_regras_teste
