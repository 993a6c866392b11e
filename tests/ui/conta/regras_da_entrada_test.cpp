// The sign-in page's decisions: the address as sent, what the form refuses,
// what a failure reads as, and who counts as a guest.
#include "ui/conta/publico/regras_da_entrada.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "textos/idioma.hpp"

namespace {

using zerezi::LlmException;

TEST(RegrasDaEntrada, TheAddressLosesEveryBlankAndItsCapitals) {
  const struct {
    const char* digitado;
    const char* limpo;
  } casos[] = {
      {"  Ana@X.com ", "ana@x.com"},
      {"a na@\tx .c\nom", "ana@x.com"},
      {"ÉRIKA@Exemplo.COM\u00A0", "érika@exemplo.com"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::emailLimpo(c.digitado), c.limpo) << c.digitado;
}

TEST(RegrasDaEntrada, TheFormRefusesWhatTheServiceWouldAndNothingElse) {
  const std::string email = "Informe um e-mail válido.";
  const std::string senha = "A senha precisa de pelo menos 8 caracteres.";
  const std::string termos = "Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.";
  const struct {
    const char* email;
    const char* senha;
    bool criando, aceitou;
    std::optional<std::string> recusa;
  } casos[] = {
      {"a@b.c", "senha-boa", false, false, email},   // 5 characters, even with "@"
      {"a@b.co", "abc", false, false, std::nullopt}, // sign-in sends any password
      {"semarroba.com", "abc", false, false, email},
      {"ana@x.com", "", false, false, senha},
      {"ana@x.com", "1234567", true, true, senha},
      {"ana@x.com", "12345678", true, false, termos},
      {"ana@x.com", "12345678", true, true, std::nullopt},
      {"ana@x.com", "        ", true, true, std::nullopt}, // taken as typed
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.email) + " / '" + c.senha + "'");
    EXPECT_EQ(zerezi::recusaDoFormulario(c.email, c.senha, {.criando = c.criando, .aceitouOsTermos = c.aceitou}),
              c.recusa);
  }
}

TEST(RegrasDaEntrada, AFailureReadsByItsStatusAndKeepsTheServiceOwnWords) {
  const std::string rede = "Não consegui falar com o servidor. Confira a internet e tente de novo.";
  const auto http = [](int status, const char* texto, std::optional<std::string> tipo = std::nullopt) {
    return std::make_exception_ptr(LlmException(texto, {status, std::move(tipo), nullptr}));
  };
  const struct {
    const char* oque;
    std::exception_ptr falha;
    std::string texto;
  } casos[] = {
      {"401", http(401, "nao"), "E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas."},
      {"invalid_credentials", http(400, "x", "invalid_credentials"),
       "E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas."},
      {"429", http(429, "x"), "Muitas tentativas seguidas. Espere alguns minutos e tente de novo."},
      {"409", http(409, "Esse e-mail já tem conta."), "Esse e-mail já tem conta."},
      {"503", http(503, "x"), "O servidor de contas não respondeu agora. Tente de novo em instantes."},
      {"422", http(422, "Nome grande demais."), "Nome grande demais."},
      {"no status", std::make_exception_ptr(LlmException("Sem conexão com api")), rede + "\n(Sem conexão com api)"},
      {"not a service failure", std::make_exception_ptr(std::runtime_error("quebrou")), rede + "\n(quebrou)"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::mensagemDeFalha(c.falha), c.texto) << c.oque;
}

TEST(RegrasDaEntrada, OnlyTheFixedTextsAreTranslated) {
  zerezi::Idioma::aplicar("en");
  EXPECT_EQ(zerezi::mensagemDeFalha(std::make_exception_ptr(LlmException("Texto do serviço", {409, {}, nullptr}))),
            "Texto do serviço");
  EXPECT_EQ(zerezi::mensagemDeFalha(std::make_exception_ptr(LlmException("sem rede"))),
            "I couldn't reach the server. Check your internet and try again.\n(sem rede)");
  zerezi::Idioma::aplicar("pt");
}

struct Convidado : teste::EstadoTeste {};

TEST_F(Convidado, AGuestHasNoAccountProfileNoAccountAndNoneLoading) {
  EXPECT_TRUE(zerezi::ehConvidado(*estado));
  sincronizacaoDaConta(*estado).restaurandoConta = true;
  EXPECT_FALSE(zerezi::ehConvidado(*estado));
  sincronizacaoDaConta(*estado).restaurandoConta = false;
  zerezi::ProviderProfile p("conta");
  p.ziVidu = true;
  provedoresEMotores(*estado).providers.push_back(p);
  EXPECT_FALSE(zerezi::ehConvidado(*estado));
  provedoresEMotores(*estado).providers.clear();
  sincronizacaoDaConta(*estado).conta = zerezi::ZuAccount{};
  EXPECT_FALSE(zerezi::ehConvidado(*estado));
}

} // namespace
