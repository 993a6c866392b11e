// Visitor profiles as they arrive: sealed "perfil" events in the inbox queue,
// merged into the conversation the store keeps and read back from it, and
// carried to a messages window.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "mensagens/estado/perfil_visitante_site.hpp"
#include "mensagens/ligacao/codec_janela_conversa.hpp"
#include "tests/mensagens/estado/apoio_estado.hpp"

namespace perfil_na_fila_teste {

using nlohmann::json;

constexpr const char* kPonte = "site:cw.2.3";
constexpr const char* kProprio = "site:w0123456789abcdef";
const std::string kFonte(64, 'e');

json perfilDoSite(const std::string& kind, std::int64_t asof) {
  const bool comDados = kind != "unverified";
  return json{{"nome", comDados ? "Rita Souza" : ""},
              {"email", comDados ? "rita@loja.exemplo" : ""},
              {"telefone", ""},
              {"id_cliente", comDados ? "c-7" : ""},
              {"cadastro_url", comDados ? "https://loja.exemplo/clientes/7" : ""},
              {"kind", kind},
              {"asof", asof},
              {"source_ref", kFonte}};
}

json evento(const std::string& conta, const std::string& conversa, int mensagem, json perfil) {
  const std::string caixa = conta.substr(conta.rfind('.') + 1);
  return json{{"t", "perfil"},
              {"conta", conta},
              {"conversa", conversa},
              {"id", "perfil.cw.2." + caixa + "." + conversa + "." + std::to_string(mensagem)},
              {"perfil_visitante", std::move(perfil)}};
}

class PerfilNaFila : public teste_estado::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    respostaDasContas = json{{"contas", json::array({
                                            {{"id", kPonte}, {"canal", "site"}, {"bridge_chatwoot", true}, {"papel", "responder"}},
                                            {{"id", kProprio}, {"canal", "site"}, {"papel", "responder"}},
                                        })}};
  }

  void entregar(const std::vector<json>& eventos) {
    const auto antes = servico.confirmadosNaFila().size();
    std::int64_t id = 100 + static_cast<std::int64_t>(antes);
    for (const auto& e : eventos) empurrar(json{{"id", id++}, {"envelope", selar(e)}});
    // Between batches the loop waits on the test's clock.
    ASSERT_TRUE(teste::esperarAte([&] {
      if (relogio.espera(250)) relogio.avancar(0.25);
      return servico.confirmadosNaFila().size() == antes + eventos.size();
    }));
    teste::esvaziar();
  }
};

TEST_F(PerfilNaFila, SealedProfilesOfTheBridgedInboxAreMergedIntoTheStoredConversationAndReadBack) {
  entrar();
  entregar({
      evento(kPonte, "41", 5, perfilDoSite("site_login", 100)),
      // Same source, no identity confirmed now: the identity stays, its clock moves.
      evento(kPonte, "41", 6, perfilDoSite("unverified", 200)),
      // Older than what is kept.
      evento(kPonte, "41", 4, perfilDoSite("guest_informado", 50)),
      // Only the bridged inboxes carry profiles.
      evento(kProprio, "41", 1, perfilDoSite("site_login", 100)),
  });

  auto b = banco();
  ASSERT_TRUE(b);
  const auto c = base::rodar(b->conversa(kPonte, "41"));
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->perfilVisitante);
  const auto& p = *c->perfilVisitante;
  EXPECT_EQ(p.nome, "Rita Souza");
  EXPECT_EQ(p.kind, "site_login");
  EXPECT_EQ(p.asof, 200);
  EXPECT_EQ(p.mensagem, 6);
  EXPECT_EQ(p.identificadoEm, 100);
  EXPECT_EQ(c->nome(), "Rita Souza");
  EXPECT_FALSE(base::rodar(b->conversa(kProprio, "41")));

  // A later profile without a name replaces the identity but keeps the
  // name the conversation already had.
  json outraFonte = perfilDoSite("unverified", 300);
  outraFonte["source_ref"] = std::string(64, 'f');
  entregar({evento(kPonte, "41", 7, outraFonte)});
  const auto depois = base::rodar(b->conversa(kPonte, "41"));
  ASSERT_TRUE(depois && depois->perfilVisitante);
  EXPECT_EQ(depois->perfilVisitante->kind, "unverified");
  EXPECT_EQ(depois->perfilVisitante->identificadoEm, 0);
  EXPECT_EQ(depois->nome(), "Rita Souza");
}

TEST_F(PerfilNaFila, AStoredProfileIsCheckedAgainWhenReadAndTheWindowLinkChecksItToo) {
  entrar();
  entregar({evento(kPonte, "41", 5, perfilDoSite("site_login", 100))});
  auto b = banco();
  ASSERT_TRUE(b);
  auto c = base::rodar(b->conversa(kPonte, "41"));
  ASSERT_TRUE(c && c->perfilVisitante);

  // The window reads back exactly what the main process holds.
  const zerezi::AlvoConversaMensagens alvo{"dono-1", kPonte, "41"};
  const auto naJanela = zerezi::CodecJanelaConversa::lerConversa(zerezi::CodecJanelaConversa::conversa(*c), alvo);
  EXPECT_EQ(naJanela.perfilVisitante, c->perfilVisitante);
  auto adulterada = zerezi::CodecJanelaConversa::conversa(*c);
  adulterada["meta"]["perfil_visitante"]["cadastro_url"] = "file:///etc/passwd";
  EXPECT_FALSE(zerezi::CodecJanelaConversa::lerConversa(adulterada, alvo).perfilVisitante);

  // A newer profile that would not pass the checks is written, then dropped
  // at the next reading.
  auto estragado = c->perfilVisitante->_com(400, 500, 9); // identified after asof
  c->perfilVisitante = estragado;
  base::rodar(b->gravarConversa(*c));
  const auto lida = base::rodar(b->conversa(kPonte, "41"));
  ASSERT_TRUE(lida);
  EXPECT_FALSE(lida->perfilVisitante);
}

} // namespace perfil_na_fila_teste
