// The display-free rules of a conversation's header, actions bar and service
// chips: which actions and menu entries a role, a channel and a state give,
// the status line, the AI modes and the chips.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/barra_acoes_conversa.hpp"
#include "mensagens/telas/cabecalho_da_conversa.hpp"
#include "mensagens/telas/chips_de_atendimento.hpp"
#include "textos/idioma.hpp"

namespace regras_da_conversa_teste {
namespace {

using nlohmann::ordered_json;
using zerezi::SituacaoDasAcoes;
using Lista = std::vector<std::string>;

class RegrasDoCabecalhoEDaBarra : public ::testing::Test {
protected:
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
};

SituacaoDasAcoes situacao(const std::string& papel, const std::string& caixa, const std::string& estado,
                          bool precisa = false, const std::string& modo = "padrao", bool conhecida = true) {
  SituacaoDasAcoes s;
  s.contaConhecida = conhecida;
  s.papel = papel;
  s.site = caixa.starts_with("site:");
  s.estado = estado;
  s.precisa = precisa;
  s.modoEscolhido = modo;
  return s;
}

TEST_F(RegrasDoCabecalhoEDaBarra, TheBarOffersItsActionsByRoleChannelAndState) {
  const std::string wa = "whatsapp:1", proprio = "site:w0123456789abcdef", ponte = "site:cw.2.3";
  const Lista abertaAssumir = {"assumir", "transferir", "etiquetas"};
  const Lista abertaDevolver = {"devolver", "transferir", "etiquetas"};
  const Lista siteAssumir = {"assumir", "transferir", "concluir", "etiquetas", "bloquear"};
  const Lista siteDevolver = {"devolver", "transferir", "concluir", "etiquetas", "bloquear"};
  struct Caso {
    SituacaoDasAcoes s;
    Lista esperadas;
  } casos[] = {
      // Reply roles on each channel, with the AI serving.
      {situacao("dono", wa, "ia"), abertaAssumir},
      {situacao("administrar", wa, "aberta"), abertaAssumir},
      {situacao("responder", wa, ""), abertaAssumir},
      {situacao("dono", proprio, "ia"), siteAssumir},
      {situacao("responder", proprio, "aguardando"), siteAssumir},
      // A bridged website chat gets the bar too; its controller refuses what it cannot do.
      {situacao("administrar", ponte, "ia"), siteAssumir},
      // Read-only, or an inbox the inbox state no longer has: no bar at all.
      {situacao("ver", wa, "ia"), {}},
      {situacao("ver", proprio, "concluida"), {}},
      {situacao("", wa, "ia"), {}},
      {situacao("dono", wa, "ia", false, "padrao", false), {}},
      // A person handles it: by state, by the AI's request while the state still says "ia", or by the mode.
      {situacao("dono", wa, "pessoa"), abertaDevolver},
      {situacao("responder", wa, "ia", true), abertaDevolver},
      {situacao("dono", wa, "ia", false, "desligado"), abertaDevolver},
      {situacao("dono", proprio, "pessoa"), siteDevolver},
      {situacao("dono", wa, "ia", false, "sugerir"), abertaAssumir},
      // Concluded: only reopen and labels, and block on a website chat.
      {situacao("dono", wa, "concluida"), {"reabrir", "etiquetas"}},
      {situacao("responder", proprio, "concluida", true), {"reabrir", "etiquetas", "bloquear"}},
      {situacao("dono", ponte, "concluida"), {"reabrir", "etiquetas", "bloquear"}},
      // Spam is not concluded.
      {situacao("dono", proprio, "spam"), siteAssumir},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::acoesVisiveis(c.s), c.esperadas)
        << c.s.papel << " " << (c.s.site ? "site" : "canal") << " " << c.s.estado << " precisa=" << c.s.precisa
        << " modo=" << c.s.modoEscolhido;
}

Lista valores(const std::vector<zerezi::ItemDoMenuDoCabecalho>& itens) {
  Lista r;
  for (const auto& i : itens) r.push_back(i.valor);
  return r;
}

TEST_F(RegrasDoCabecalhoEDaBarra, TheHeaderMenuFollowsRoleSharingBridgeAndMode) {
  struct Caso {
    std::string papel;
    bool compartilhada, ponte;
    std::string modo;
    Lista esperados;
  } casos[] = {
      {"dono", false, false, "desligado", {"atendente", "etiquetas", "resumir"}},
      {"dono", false, false, "automatico", {"atendente", "assumir", "etiquetas", "resumir"}},
      {"responder", true, false, "sugerir", {"atendente", "etiquetas", "resumir", "atribuir", "nota"}},
      {"administrar", true, false, "automatico", {"atendente", "assumir", "etiquetas", "resumir", "atribuir", "nota"}},
      {"ver", false, false, "automatico", {"resumir"}},
      {"ver", true, false, "automatico", {"resumir"}},
      {"dono", false, true, "automatico", {}},
      {"dono", true, true, "desligado", {"nota"}},
      {"ver", true, true, "desligado", {}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(valores(zerezi::itensDoMenuDoCabecalho(c.papel, c.compartilhada, c.ponte, c.modo)), c.esperados)
        << c.papel << " compartilhada=" << c.compartilhada << " ponte=" << c.ponte << " " << c.modo;

  // Keys and labels; the attendant entry carries the mode in force.
  const auto itens = zerezi::itensDoMenuDoCabecalho("dono", true, false, "automatico");
  ASSERT_EQ(itens.size(), 6u);
  EXPECT_EQ(itens[0], (zerezi::ItemDoMenuDoCabecalho{"atendente", "mensagens-menu-atendente",
                                                     "Atendente IA nesta conversa", "Automático"}));
  EXPECT_EQ(itens[1].rotulo, "Eu assumo esta conversa");
  EXPECT_EQ(itens[1].chave, "mensagens-menu-assumir");
  EXPECT_EQ(itens[3].chave, "") << "the summary entry has no key";
  EXPECT_EQ(itens[4].chave, "mensagens-menu-atribuir");
  EXPECT_EQ(itens[5].chave, "mensagens-menu-nota");
}

TEST_F(RegrasDoCabecalhoEDaBarra, OnlyAnAdministeringRoleMayChooseTheAutomaticMode) {
  struct Caso {
    std::optional<std::string> papel;
    bool automatico;
  } casos[] = {{"dono", true}, {"administrar", true}, {"responder", false}, {"ver", false}, {std::nullopt, false}};
  for (const auto& c : casos) {
    const auto entradas = zerezi::entradasDoModoIa(c.papel);
    ASSERT_EQ(entradas.size(), 4u);
    EXPECT_EQ((Lista{entradas[0].valor, entradas[1].valor, entradas[2].valor, entradas[3].valor}),
              (Lista{"padrao", "desligado", "sugerir", "automatico"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(entradas[i].habilitada) << entradas[i].valor;
    EXPECT_EQ(entradas[3].habilitada, c.automatico) << c.papel.value_or("(sem caixa)");
  }
  const auto e = zerezi::entradasDoModoIa("dono");
  EXPECT_EQ(e[0].rotulo, "Padrão da caixa");
  EXPECT_EQ(e[1].descricao, "A IA não lê nem responde esta conversa.");
  EXPECT_EQ(e[2].rotulo, "Sugerir");
}

TEST_F(RegrasDoCabecalhoEDaBarra, TheStateLabelsAndTheStatusLine) {
  const std::pair<const char*, const char*> rotulos[] = {
      {"ia", "Com IA"},   {"pessoa", "Com pessoa"}, {"aguardando", "Aguardando atendimento"}, {"concluida", "Concluída"},
      {"spam", "Aberta"}, {"", "Aberta"},           {"aberta", "Aberta"}};
  for (const auto& [estado, rotulo] : rotulos) EXPECT_EQ(zerezi::rotuloDoEstadoDaConversa(estado), rotulo) << estado;

  zerezi::EstadoOperacionalConversa vazio;
  // Before the first load: the messenger, and the origin once the inbox is known.
  EXPECT_EQ(zerezi::partesDaLinhaDeEstado("WhatsApp", std::nullopt, nullptr, "", vazio), Lista{"WhatsApp"});
  EXPECT_EQ(zerezi::partesDaLinhaDeEstado("WhatsApp", "Loja", nullptr, "", vazio), (Lista{"WhatsApp", "Loja"}));

  zerezi::ConversaMsg c;
  c.estado = "pessoa";
  zerezi::EstadoOperacionalConversa op;
  op.atribuida = zerezi::ValorJson(ordered_json{{"id", "u2"}, {"nome", "Bia"}});
  op.modoEfetivo.modo = "sugerir";
  op.etiquetas = {"vip", "frete"};
  EXPECT_EQ(zerezi::partesDaLinhaDeEstado("WhatsApp", "Loja", &c, "Ana digitando…", op),
            (Lista{"WhatsApp", "Loja", "Com pessoa", "Ana digitando…", "Atribuída a Bia", "IA: Sugerir", "vip, frete"}));

  // An assignment without a name, and the mode off: no AI part.
  op.atribuida = zerezi::ValorJson(ordered_json{{"id", "u2"}});
  op.modoEfetivo.modo = "desligado";
  op.etiquetas.clear();
  EXPECT_EQ(zerezi::partesDaLinhaDeEstado("WhatsApp", "Loja", &c, "", op),
            (Lista{"WhatsApp", "Loja", "Com pessoa", "Atribuída a "}));
  op.atribuida.reset();
  op.modoEfetivo.modo = "automatico";
  EXPECT_EQ(zerezi::partesDaLinhaDeEstado("Chat do site", "loja.com", &c, "", op),
            (Lista{"Chat do site", "loja.com", "Com pessoa", "IA: Automático"}));
}

zerezi::ValorJson j(const char* texto) { return zerezi::ValorJson(ordered_json::parse(texto)); }

TEST_F(RegrasDoCabecalhoEDaBarra, TheChipsShowTheStatusesFirstThenTheCatalogueLabelsInItsOrder) {
  const auto catalogo = j(R"([{"id":"e1","nome":"VIP","cor":"#25d366"},{"id":"e2","nome":"Frete","cor":"#ABCDEF"},
                              {"id":"e3","nome":"Sem cor"},{"id":"e4","nome":"Curta","cor":"#12345"},
                              {"id":"e5","nome":"Sem jogo da velha","cor":"25D366"},{"id":7,"nome":42,"cor":"#000000"}])");
  using zerezi::ChipDeAtendimento;
  const auto chips = zerezi::chipsDoResumo(
      j(R"({"atrasada":true,"adiada":true,"estado":"resolvida","etiquetas":["e2","x9","e1","e3","e4","e5","7"]})"),
      catalogo, "pt");
  const std::vector<ChipDeAtendimento> esperados = {
      {"atrasada", "SLA atrasado", std::nullopt},
      {"adiada", "Conversa adiada", std::nullopt},
      {"resolvida", "Conversa resolvida", std::nullopt},
      {"etiqueta", "VIP", 0xFF25D366},
      {"etiqueta", "Frete", 0xFFABCDEF},
      {"etiqueta", "Sem cor", std::nullopt},
      {"etiqueta", "Curta", std::nullopt},
      {"etiqueta", "Sem jogo da velha", std::nullopt},
      {"etiqueta", "42", 0xFF000000},
  };
  EXPECT_EQ(chips, esperados);

  struct Caso {
    const char* conversa;
    std::vector<std::string> textos;
  } casos[] = {
      {R"({})", {}},
      {R"({"atrasada":"true","adiada":1,"estado":"aberta"})", {}},
      {R"({"etiquetas":"e1"})", {}},
      {R"({"etiquetas":["x1"]})", {}},
      {R"({"adiada":true,"etiquetas":["e1"]})", {"Conversa adiada", "VIP"}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> textos;
    for (const auto& chip : zerezi::chipsDoResumo(j(c.conversa), catalogo, "pt")) textos.push_back(chip.texto);
    EXPECT_EQ(textos, c.textos) << c.conversa;
  }
}

TEST_F(RegrasDoCabecalhoEDaBarra, TheChipTextsHaveEnglishAndJapaneseOnly) {
  const auto conversa = j(R"({"atrasada":true,"adiada":true,"estado":"resolvida"})");
  const auto catalogo = j("[]");
  struct Caso {
    const char* idioma;
    std::vector<std::string> textos;
  } casos[] = {
      {"pt", {"SLA atrasado", "Conversa adiada", "Conversa resolvida"}},
      {"es", {"SLA atrasado", "Conversa adiada", "Conversa resolvida"}},
      {"en", {"SLA overdue", "Conversation snoozed", "Conversation resolved"}},
      {"ja", {"SLA超過", "保留中の会話", "解決済みの会話"}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> textos;
    for (const auto& chip : zerezi::chipsDoResumo(conversa, catalogo, c.idioma)) textos.push_back(chip.texto);
    EXPECT_EQ(textos, c.textos) << c.idioma;
  }
  EXPECT_EQ(zerezi::textoAtendimento("Outro texto", "en"), "Outro texto");
}

TEST_F(RegrasDoCabecalhoEDaBarra, ALabelColourIsAHashAndSixHexDigits) {
  const std::pair<const char*, std::optional<std::uint32_t>> casos[] = {
      {"#4F46E5", 0xFF4F46E5}, {"#4f46e5", 0xFF4F46E5}, {"#000000", 0xFF000000},         {"4F46E5", std::nullopt},
      {"#4F46E", std::nullopt}, {"#4F46E5F", std::nullopt}, {"#GGGGGG", std::nullopt}, {"", std::nullopt}};
  for (const auto& [cor, esperada] : casos) EXPECT_EQ(zerezi::corDeEtiqueta(cor), esperada) << cor;
}

} // namespace
} // namespace regras_da_conversa_teste
