// Secrets in texts, messages and diagnostics become the marker; everything
// that only looks near a secret stays as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/segredos/redator_de_segredos.hpp"

namespace {

using zerezi::RedatorDeSegredos;

const std::string M = RedatorDeSegredos::kMarcador;

TEST(Redator, TrocaCadaFormaDeSegredoPeloMarcador) {
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N";
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"-----BEGIN RSA PRIVATE KEY-----\nMIIEow\n-----END RSA PRIVATE KEY-----\nresto", M + "\nresto"},
      {"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----", M},
      {"antes\n-----BEGIN PRIVATE KEY-----\nMIIEv sem fim\nmais", "antes\n" + M},
      {"Authorization: Bearer abcdefghijklmnop", "Authorization: Bearer " + M},
      {"curl -H 'basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=='", "curl -H 'basic " + M + "'"},
      {"chave sk-abcdefghijklmnopqrst fim", "chave " + M + " fim"},
      {"GH ghp_abcdefghijklmnopqrstuvwxyz0123", "GH " + M},
      {"github_pat_11ABCDEFG_abcdefghijklmnop", M},
      {"slack xoxb-1234567890-abcdefghij", "slack " + M},
      {"AKIAIOSFODNN7EXAMPLE", M},
      {"maps AIzaSyA-abcdefghijklmnopqrstu", "maps " + M},
      {"jwt " + jwt + " ok", "jwt " + M + " ok"},
      {"api_key=abc123\nproxima linha", "api_key=" + M + "\nproxima linha"},
      {R"({"user": "ana", "password": "a\"b;c"})", R"({"user": "ana", "password": ")" + M + R"("})"},
      {"DB_PASSWORD='s3cr3t'", "DB_PASSWORD='" + M + "'"},
      {"x-auth-token: abc, outro: 1", "x-auth-token: " + M + ", outro: 1"},
      {"client_secret: |\n  linha um\n  linha dois\nnome: app", "client_secret: " + M + "\nnome: app"},
      {"postgres://admin:segredo@db.local/app", "postgres://admin:" + M + "@db.local/app"},
      {"senha = \"aberta\nsegunda linha", "senha = \"" + M + "\"\nsegunda linha"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(RedatorDeSegredos::redigir(entrada), esperado) << entrada;
}

TEST(Redator, DeixaOQueNaoESegredo) {
  const std::vector<std::string> casos = {
      "",
      "nada aqui",
      "cabeçalho Bearer curto",
      "https://ab:xy@host/caminho",
      "passwords = 3 e tokenizer = bpe",
      "sk-curto",
      "AKIA123",
      "O arquivo tem 12 linhas e a função soma(a, b).",
      "-----BEGIN PUBLIC KEY-----\nMFkw\n-----END PUBLIC KEY-----",
  };
  for (const auto& c : casos) EXPECT_EQ(RedatorDeSegredos::redigir(c), c) << c;
}

TEST(Redator, MensagensCopiamSemSegredosEResultadosSemMidias) {
  std::vector<zerezi::OutMessage> lista;
  lista.emplace_back("user", "minha senha=hunter22");
  zerezi::OutMessage a("assistant", "");
  a.pedidos.push_back({"p1", "rodar_comando",
                       zerezi::ValorJson(nlohmann::ordered_json{{"comando", "export API_KEY=abc"},
                                                                {"lista", {"Bearer abcdefghijklmnop", 3}}}),
                       false, {}});
  lista.push_back(std::move(a));
  zerezi::OutMessage t("tool", "");
  zerezi::RespostaFerramenta r;
  r.id = "p1";
  r.nome = "rodar_comando";
  r.ok = true;
  r.rotulo = "Rodou";
  r.texto = "token: xyz123";
  r.detalhe = "postgres://u:senhalonga@h/db";
  r.imagens = {{"aGk=", "image/png"}};
  for (int i = 0; i < 3; ++i) r.midias.emplace_back("/tmp/" + std::to_string(i) + ".png", "image/png", "m");
  t.respostas.push_back(r);
  lista.push_back(std::move(t));

  const auto limpas = RedatorDeSegredos::mensagens(lista);
  ASSERT_EQ(limpas.size(), 3u);
  EXPECT_EQ(limpas[0].content, "minha senha=" + M);
  const auto& args = limpas[1].pedidos[0].argumentos.json();
  EXPECT_EQ(args["comando"], "export API_KEY=" + M);
  EXPECT_EQ(args["lista"][0], "Bearer " + M);
  EXPECT_EQ(args["lista"][1], 3);
  const auto& res = limpas[2].respostas[0];
  EXPECT_EQ(res.texto, "token: " + M);
  EXPECT_EQ(res.detalhe, "postgres://u:" + M + "@h/db");
  EXPECT_EQ(res.imagens.size(), 1u);
  EXPECT_TRUE(res.midias.empty());
  EXPECT_EQ(res.rotulo, "Rodou");
  // The caller's list is kept as it was.
  EXPECT_EQ(lista[0].content, "minha senha=hunter22");
  EXPECT_EQ(lista[2].respostas[0].midias.size(), 3u);
}

TEST(Redator, DiagnosticoTiraTambemEmailTelefoneEPastaDoUsuario) {
  const nlohmann::ordered_json mapa = {
      {"contato", "ana@exemplo.com.br"},
      {"fone", "+55 (11) 98765-4321"},
      {"log", "/home/ana/projeto e C:\\Users\\Bruno\\x"},
      {"config", {{"api_key", "api_key=abc"}}},
      {"linhas", 12}};
  const auto seguro = RedatorDeSegredos::jsonSeguro(mapa);
  EXPECT_EQ(seguro["contato"], "[E-MAIL REDIGIDO]");
  EXPECT_EQ(seguro["fone"], "[TELEFONE REDIGIDO]");
  EXPECT_EQ(seguro["log"], "[PASTA DO USUÁRIO]/projeto e [PASTA DO USUÁRIO]\\x");
  EXPECT_EQ(seguro["config"]["api_key"], "api_key=" + M);
  EXPECT_EQ(seguro["linhas"], 12);
  EXPECT_EQ(RedatorDeSegredos::codificarDiagnostico({{"a", 1}}), "{\n  \"a\": 1\n}");
}

TEST(Redator, ADiagnosticLosesTheHomeFolderAndContactsButKeepsShortNumbers) {
  const std::pair<const char*, const char*> casos[] = {
      {"at /home/ana/proj/app.ts:12", "at [PASTA DO USUÁRIO]/proj/app.ts:12"},
      {"/HOME/ana/x", "[PASTA DO USUÁRIO]/x"},
      {"em c:\\users\\ana\\app\\main.cs", "em [PASTA DO USUÁRIO]\\app\\main.cs"},
      {"Error: falhou para joao.silva@empresa.com.br\n  at f (a.js:3)",
       "Error: falhou para [E-MAIL REDIGIDO]\n  at f (a.js:3)"},
      {"pedido 1234567 recusado", "pedido 1234567 recusado"},
      {"ligue 11 98765-4321", "ligue [TELEFONE REDIGIDO]"},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(RedatorDeSegredos::sanitizarDiagnostico(texto), esperado);
}

TEST(Redator, TheDiagnosticFileKeepsDaysButNotNumbersThatOnlyLookLikeOne) {
  const std::pair<const char*, const char*> casos[] = {
      {"2026-12-19", "2026-12-19"},
      {"2026-13-19", "[TELEFONE REDIGIDO]"},   // no such month
      {"2026-12-19\n", "[TELEFONE REDIGIDO]\n"}, // more than a day
      {"visto em 2026-12-19", "visto em [TELEFONE REDIGIDO]"},
      {"/home/ana/2026-12-19", "[PASTA DO USUÁRIO]/[TELEFONE REDIGIDO]"},
  };
  for (const auto& [texto, esperado] : casos) {
    const auto lido =
        nlohmann::ordered_json::parse(RedatorDeSegredos::codificarDiagnostico({{"eventos", {{{"dia", texto}}}}}));
    EXPECT_EQ(lido["eventos"][0]["dia"], esperado) << texto;
  }
  EXPECT_EQ(RedatorDeSegredos::jsonSeguro("2026-12-19"), "[TELEFONE REDIGIDO]") << "only the file keeps days";
}

} // namespace
