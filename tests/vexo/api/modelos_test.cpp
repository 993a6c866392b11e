// The report's records, the account route table and the environment text.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <set>

#include <nlohmann/json.hpp>

#include "tests/comum/arquivos.hpp"
#include "tests/comum/chaves_do_json.hpp"
#include "vexo/nucleo/ambiente.hpp"
#include "vexo/nucleo/api.hpp"
#include "vexo/nucleo/modelos.hpp"

namespace {

using nlohmann::ordered_json;
using zerezi::ErroDeFormatoDoVexo;
using zerezi::VexoAnexo;
using teste::chavesDe;

TEST(VexoAnexoTest, ConstructionAcceptsTheSixTypesWithinOneToEightMebibytes) {
  struct Caso {
    const char* mime;
    std::size_t bytes;
    bool aceito;
  };
  const Caso casos[] = {
      {"image/jpeg", 1, true},       {"image/png", VexoAnexo::kBytesPorAnexo, true},
      {"image/webp", 10, true},      {"video/mp4", 10, true},
      {"video/webm", 10, true},      {"video/quicktime", 10, true},
      {"image/gif", 10, false},      {"IMAGE/PNG", 10, false},
      {"image/png", 0, false},       {"video/mp4", VexoAnexo::kBytesPorAnexo + 1, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.mime) + " " + std::to_string(c.bytes));
    if (c.aceito) {
      EXPECT_NO_THROW(VexoAnexo("a", c.mime, std::string(c.bytes, 'x')));
    } else {
      try {
        VexoAnexo("a", c.mime, std::string(c.bytes, 'x'));
        ADD_FAILURE() << "accepted";
      } catch (const ErroDeFormatoDoVexo& e) {
        EXPECT_STREQ(e.what(), "anexo_invalido");
      }
    }
  }
}

TEST(VexoAnexoTest, DataAddressIsPaddedStandardBase64AndJsonKeepsItsOrder) {
  // 0xfb 0xff encodes to "+/8=" in the standard alphabet, "-_8" in the URL one.
  const VexoAnexo a("captura.png", "image/png", std::string("\xfb\xff", 2));
  EXPECT_EQ(a.dados(), "data:image/png;base64,+/8=");
  const auto j = a.toJson();
  EXPECT_EQ(chavesDe(j), (std::vector<std::string>{"nome", "mime", "dados"}));
  EXPECT_EQ(j["nome"], "captura.png");
  EXPECT_EQ(j["dados"], a.dados());

  // A copy shares the content; the given bytes were copied in.
  std::string bytes = "abc";
  const VexoAnexo b("foto.jpg", "image/jpeg", bytes);
  bytes[0] = 'z';
  const VexoAnexo c = b;
  EXPECT_EQ(c.bytes(), "abc");
  EXPECT_EQ(&c.bytes(), &b.bytes());
}

TEST(VexoAnexoTest, FitsWhileFewerThanFourAndTwelveMebibytesInAll) {
  const std::size_t quatroMiB = 4 * 1024 * 1024;
  auto de = [](std::size_t n) { return VexoAnexo("v", "video/mp4", std::string(n, 'v')); };
  std::vector<VexoAnexo> dois{de(quatroMiB), de(quatroMiB)};
  EXPECT_TRUE(VexoAnexo::cabe(dois, de(quatroMiB))) << "exactly 12 MiB";
  EXPECT_FALSE(VexoAnexo::cabe(dois, de(quatroMiB + 1)));
  std::vector<VexoAnexo> tres{de(1), de(1), de(1)};
  EXPECT_TRUE(VexoAnexo::cabe(tres, de(1)));
  tres.push_back(de(1));
  EXPECT_FALSE(VexoAnexo::cabe(tres, de(1))) << "a fifth";
  EXPECT_TRUE(VexoAnexo::cabe({}, de(VexoAnexo::kBytesPorAnexo)));
}

TEST(VexoRegistrosTest, EnvironmentJsonKeepsItsOrder) {
  zerezi::VexoAmbiente a{"1.2.0+5", "Debian GNU/Linux 12 (bookworm)", "Linux desktop", "pt"};
  const auto j = a.toJson();
  EXPECT_EQ(chavesDe(j), (std::vector<std::string>{"versao", "plataforma", "aparelho", "idioma"}));
  EXPECT_EQ(j.dump(), R"j({"versao":"1.2.0+5","plataforma":"Debian GNU/Linux 12 (bookworm)","aparelho":"Linux desktop","idioma":"pt"})j");
}

TEST(VexoRegistrosTest, IdentifierPattern) {
  for (const auto& ok : std::vector<std::string>{"a", "rl-1", "A_b-9", std::string(100, 'x')})
    EXPECT_TRUE(zerezi::VexoRecibo::idValido(ok)) << ok;
  for (const auto& nao : std::vector<std::string>{"", std::string(101, 'x'), "a b", "a/b", "ção", "a\n", "a.b"})
    EXPECT_FALSE(zerezi::VexoRecibo::idValido(nao)) << nao;
}

TEST(VexoRegistrosTest, ReceiptTakesIdThenTaskThenTaskIdAndRefusesTheRest) {
  struct Caso {
    const char* resposta;
    const char* id; // nullptr: refused
    const char* resumo;
  };
  const Caso casos[] = {
      {R"({"ok":true,"task_id":"t-9"})", "t-9", ""},
      {R"({"ok":true,"id":"a1","task":"b2","task_id":"c3","resumo":"Anexo"})", "a1", "Anexo"},
      {R"({"ok":true,"task":"b2","resumo":7})", "b2", "7"},
      {R"({"ok":true,"id":null,"task_id":"t-1"})", "t-1", ""},
      {R"({"ok":true,"id":12})", nullptr, nullptr},
      // The first present member decides, even when a later one would do.
      {R"({"ok":true,"id":"com espaço","task_id":"ok"})", nullptr, nullptr},
      {R"({"ok":false,"id":"a1"})", nullptr, nullptr},
      {R"({"id":"a1"})", nullptr, nullptr},
      {R"({"ok":"true","id":"a1"})", nullptr, nullptr},
      {R"({"ok":true})", nullptr, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    const auto j = ordered_json::parse(c.resposta);
    if (c.id) {
      const auto r = zerezi::VexoRecibo::fromJson(j);
      EXPECT_EQ(r.id, c.id);
      EXPECT_EQ(r.resumo, c.resumo);
    } else {
      EXPECT_THROW(zerezi::VexoRecibo::fromJson(j), ErroDeFormatoDoVexo);
    }
  }
}

TEST(VexoRegistrosTest, ReportEntryNeedsItsIdAndOneOfTheFiveStates) {
  const auto r = zerezi::VexoRelato::fromJson(
      ordered_json::parse(R"({"id":"rl-1","titulo":"Anexo não abre","estado":"publicado","versao":"1.4.0"})"));
  EXPECT_EQ(r.titulo, "Anexo não abre");
  EXPECT_EQ(r.estado, "publicado");
  EXPECT_EQ(r.retorno, "");
  EXPECT_EQ(r.versao, "1.4.0");
  for (const char* ruim : {R"({"id":"rl-1","estado":"aberto"})", R"({"id":"rl-1"})", R"({"estado":"recebido"})",
                           R"({"id":"","estado":"recebido"})", R"(["rl-1"])"})
    EXPECT_THROW(zerezi::VexoRelato::fromJson(ordered_json::parse(ruim)), ErroDeFormatoDoVexo) << ruim;
}

TEST(VexoApiTest, AccountRoutesGoUnderV1ZuWhateverTheBaseEndsWith) {
  struct Caso {
    const char* base;
    const char* esperado;
  };
  const Caso casos[] = {
      {"https://conta.exemplo/v1/", "https://conta.exemplo/v1/zu/relato"},
      {"https://conta.exemplo/v1", "https://conta.exemplo/v1/zu/relato"},
      {"https://conta.exemplo/", "https://conta.exemplo/v1/zu/relato"},
      {"https://conta.exemplo", "https://conta.exemplo/v1/zu/relato"},
      {"https://conta.exemplo:8443/api/v1", "https://conta.exemplo:8443/api/v1/zu/relato"},
      {"http://127.0.0.1:9/api/", "http://127.0.0.1:9/api/v1/zu/relato"},
      // Only a whole trailing "v1" segment goes.
      {"https://conta.exemplo/apiv1", "https://conta.exemplo/apiv1/v1/zu/relato"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::VexoApi::contaEm(c.base, "relato"), c.esperado) << c.base;
  EXPECT_EQ(zerezi::VexoApi::contaEm("https://conta.exemplo/v1", "meus-relatos"),
            "https://conta.exemplo/v1/zu/meus-relatos");
}

TEST(VexoApiTest, HeadersCarryTheKeyOnlyWithAnAccount) {
  const zerezi::VexoApi semConta(std::nullopt, [] { return true; }, "t", "https://relatos.exemplo");
  EXPECT_EQ(semConta._headers(), (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
  const zerezi::VexoApi comConta(zerezi::VexoConta{"https://conta.exemplo/v1", "chave-x", [] { return true; }},
                                 [] { return true; }, "ignorado", "https://relatos.exemplo");
  EXPECT_EQ(comConta._headers(), (std::vector<std::pair<std::string, std::string>>{
                                     {"Content-Type", "application/json"}, {"Authorization", "Bearer chave-x"}}));
  EXPECT_EQ(comConta._conta("relato"), "https://conta.exemplo/v1/zu/relato");
}

TEST(VexoApiTest, SessionOrAccountChangeFailsTheCheck) {
  bool sessao = true, conta = true;
  const zerezi::VexoApi api(zerezi::VexoConta{"https://c", "k", [&] { return conta; }}, [&] { return sessao; },
                            std::nullopt, "https://r");
  EXPECT_NO_THROW(api.conferirConta());
  conta = false;
  EXPECT_THROW(api.conferirConta(), zerezi::VexoFalha);
  conta = true;
  sessao = false;
  try {
    api.conferirConta();
    ADD_FAILURE();
  } catch (const zerezi::VexoFalha& f) {
    EXPECT_EQ(f.codigo(), "conta_alterada");
  }
}

TEST(VexoIdentificadoresTest, IdempotencyKeysAreFortyEightFreshHexDigits) {
  std::set<std::string> vistas;
  for (int i = 0; i < 20; ++i) {
    const auto k = zerezi::novaChaveDeIdempotencia();
    ASSERT_EQ(k.size(), 48u);
    EXPECT_EQ(k.find_first_not_of("0123456789abcdef"), std::string::npos) << k;
    vistas.insert(k);
  }
  EXPECT_EQ(vistas.size(), 20u);
  EXPECT_TRUE(zerezi::capacidadeValida(std::string(43, 'a')));
  EXPECT_FALSE(zerezi::capacidadeValida(std::string(42, 'a')));
  EXPECT_FALSE(zerezi::capacidadeValida(std::string(42, 'a') + "="));
}

TEST(VexoAmbienteTest, PrettyNameFromOsRelease) {
  struct Caso {
    const char* texto;
    const char* nome;
  };
  const Caso casos[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME=Arch\n", "Arch"},
      {"PRETTY_NAME='Fedora Linux 40'\n", "Fedora Linux 40"},
      {"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
      {"NAME=Foo\n", "Linux"},
      {"PRETTY_NAME=\"\"\n", "Linux"},
      {"", "Linux"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::nomeBonitoDoSistema(c.texto), c.nome) << c.texto;
}

TEST(VexoAmbienteTest, ReadsTheFileAndFallsBackToLinuxOnFailure) {
  gchar* pasta = g_dir_make_tmp("ambiente-XXXXXX", nullptr);
  const std::string arquivo = std::string(pasta) + "/os-release";
  teste::escreverArquivo(arquivo, "ID=teste\nPRETTY_NAME=\"Sistema de Teste 1\"\n");
  const auto lido = base::rodar(zerezi::ambienteDoRelato(arquivo));
  EXPECT_EQ(lido.aparelho, "Linux desktop");
  EXPECT_EQ(lido.sistema, "Sistema de Teste 1");
  const auto falho = base::rodar(zerezi::ambienteDoRelato(std::string(pasta) + "/ausente"));
  EXPECT_EQ(falho.aparelho, "linux");
  EXPECT_EQ(falho.sistema, "linux");
  g_remove(arquivo.c_str());
  g_rmdir(pasta);
  g_free(pasta);
}

} // namespace
