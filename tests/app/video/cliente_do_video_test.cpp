// The video job client against the fake account service.
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "app/estado/familias/provedores.hpp"
#include "app/video/cliente_do_video.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/videos_falsos.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

using fakes::RespostaDoServico;
using Json = nlohmann::ordered_json;

const std::string kId = "0123456789abcdef0123456789abcdef";
const std::string kNuvem = "fedcba9876543210fedcba9876543210";

std::string ler(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class ClienteDoVideoTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    const char* h = std::getenv("HOME");
    homeAntigo_ = h ? std::optional<std::string>(h) : std::nullopt;
    g_setenv("HOME", (fs::path(raiz_) / "casa").c_str(), TRUE);
    fs::create_directories(fs::path(raiz_) / "casa");
  }
  void TearDown() override {
    if (homeAntigo_) g_setenv("HOME", homeAntigo_->c_str(), TRUE);
    else g_unsetenv("HOME");
    EstadoTeste::TearDown();
  }
  void entrar(const std::string& chave = "chave-1") {
    ProviderProfile casa("conta-zerezi");
    casa.baseUrl = servico.endereco() + "//";
    casa.presetId = "zerezi";
    provedoresEMotores(*estado).providers.push_back(casa);
    if (!chave.empty()) base::rodar(store->writeKey(casa.id(), chave));
  }
  std::optional<ClienteDoVideo> cliente_;
  const ClienteDoVideo& cliente() { return cliente_ ? *cliente_ : cliente_.emplace(*estado); }
  fakes::ServicoDeConta servico;
  fakes::VideosFalsos videos{servico};
  std::optional<std::string> homeAntigo_;
};

TEST_F(ClienteDoVideoTest, StatusCancelAndRepeatCarryTheHeadersAndTheReplies) {
  entrar();
  videos.trabalho(kId, {{"id", kId}, {"estado", "gerando"}, {"progresso", 40}});
  auto r = base::rodar(cliente().estado(kId));
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["progresso"], 40);
  EXPECT_EQ((*base::rodar(cliente().cancelar(kId)))["estado"], "cancelado");
  EXPECT_EQ((*base::rodar(cliente().repetir(kId)))["estado"], "fila");

  const auto& pedidos = servico.pedidos();
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_EQ(pedidos[0].caminho, "/zu/video/" + kId);
  EXPECT_EQ(pedidos[1].metodo, "POST");
  EXPECT_EQ(pedidos[1].caminho, "/zu/video/" + kId + "/cancelar");
  EXPECT_EQ(pedidos[1].corpo, "{}");
  EXPECT_EQ(pedidos[1].cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(pedidos[2].caminho, "/zu/video/" + kId + "/repetir");
  for (const auto& p : pedidos) {
    EXPECT_EQ(p.cabecalho("Authorization"), "Bearer chave-1");
    EXPECT_EQ(p.cabecalho("X-Zerezi-Client"), "varnoque-zu");
  }
}

TEST_F(ClienteDoVideoTest, FailureRepliesBecomeFailureObjects) {
  entrar("");
  struct Caso {
    unsigned status;
    std::string corpo;
    std::string falha;
  };
  const Caso casos[] = {
      {404, R"({"error":{"message":"não existe"}})", "não existe"},
      {409, R"({"error":"já terminou"})", "já terminou"},
      {500, R"({"error":{}})", ""},
      {500, R"({})", ""},
  };
  for (const auto& c : casos) {
    videos.responderEstado(kId, RespostaDoServico{c.status, c.corpo});
    auto r = base::rodar(cliente().estado(kId));
    ASSERT_TRUE(r) << c.corpo;
    EXPECT_EQ(*r, Json({{"falha", c.falha}, {"status", c.status}})) << c.corpo;
  }
  EXPECT_FALSE(servico.pedidos().back().cabecalho("Authorization")) << "no key, no bearer";

  videos.responderEstado(kId, RespostaDoServico{200, "[1, 2]"});
  EXPECT_FALSE(base::rodar(cliente().estado(kId))) << "not an object";
  videos.responderEstado(kId, RespostaDoServico{200, "não é json"});
  EXPECT_ANY_THROW(base::rodar(cliente().estado(kId)));
}

TEST_F(ClienteDoVideoTest, TheVideoAndItsCoverAreDownloadedOncePrivatelyAndAtomically) {
  entrar();
  videos.trabalho(kId, {{"id", kId}, {"estado", "pronto"}}, "MP4BYTES", "WEBP");
  auto caminho = base::rodar(cliente().baixar(kId, std::nullopt));
  ASSERT_TRUE(caminho);
  const fs::path pasta = fs::path(raiz_) / "casa" / ".zerezi" / "biblioteca" / "videos" / "gerados";
  EXPECT_EQ(fs::path(*caminho), pasta / (kId + ".mp4"));
  EXPECT_EQ(ler(*caminho), "MP4BYTES");
  EXPECT_EQ(ler((pasta / (kId + ".webp")).string()), "WEBP");
  struct stat info{};
  ASSERT_EQ(stat(caminho->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0111, 0u) << "never executable";
  ASSERT_EQ(stat(pasta.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  int ficheiros = 0;
  for (const auto& e : fs::directory_iterator(pasta)) ficheiros += e.is_regular_file();
  EXPECT_EQ(ficheiros, 2) << "no temporary left behind";

  servico.esquecerPedidos();
  EXPECT_EQ(base::rodar(cliente().baixar(kId, std::nullopt)), caminho);
  EXPECT_EQ(base::rodar(cliente().capa(kId)), (pasta / (kId + ".webp")).string());
  EXPECT_TRUE(servico.pedidos().empty()) << "a second call does not fetch again";

  // An empty file is no finished video.
  std::ofstream(*caminho, std::ios::trunc).close();
  EXPECT_EQ(base::rodar(cliente().baixar(kId, std::nullopt)), caminho);
  EXPECT_EQ(ler(*caminho), "MP4BYTES");
}

TEST_F(ClienteDoVideoTest, AnEmptyVideoReplyFallsBackOnTheFileLibrary) {
  entrar();
  videos.trabalho(kId, {{"id", kId}, {"estado", "pronto"}});
  EXPECT_FALSE(base::rodar(cliente().baixar(kId, std::nullopt)));
  videos.arquivoNaBiblioteca(kNuvem, "DA-NUVEM");
  auto caminho = base::rodar(cliente().baixar(kId, kNuvem));
  ASSERT_TRUE(caminho);
  EXPECT_EQ(ler(*caminho), "DA-NUVEM");
  EXPECT_EQ(videos.pedidosEm("/zu/library/files/" + kNuvem), 1);
}

TEST_F(ClienteDoVideoTest, WithoutTheMakersProfileOnlyAKeptCoverIsReturned) {
  const fs::path pasta = pastaDosVideosGerados();
  std::ofstream(pasta / (kId + ".mp4")) << "v";
  EXPECT_FALSE(base::rodar(cliente().baixar(kId, std::nullopt)));
  EXPECT_FALSE(base::rodar(cliente().estado(kId)));
  EXPECT_FALSE(base::rodar(cliente().capa(kId)));
  std::ofstream(pasta / (kId + ".webp")) << "c";
  EXPECT_EQ(base::rodar(cliente().capa(kId)), (pasta / (kId + ".webp")).string());
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(ClienteDoVideoTest, IdsOutsideTheServicesFormAreRefusedBeforeAnyRequest) {
  entrar();
  const std::string recusados[] = {"../x", std::string(31, 'a'), std::string(33, 'a'),
                                   "0123456789ABCDEF0123456789ABCDEF", "%2e%2e", "",
                                   "0123456789abcdef0123456789abcde/", "0123456789abcdef0123456789abcdeg"};
  for (const auto& id : recusados) {
    EXPECT_FALSE(idDeVideoValido(id)) << id;
    EXPECT_THROW(base::rodar(cliente().estado(id)), std::invalid_argument) << id;
    EXPECT_THROW(base::rodar(cliente().baixar(id, std::nullopt)), std::invalid_argument) << id;
    EXPECT_THROW(base::rodar(cliente().baixar(kId, id.empty() ? "x" : id)), std::invalid_argument) << id;
    EXPECT_FALSE(base::rodar(cliente().capa(id))) << id;
  }
  EXPECT_TRUE(servico.pedidos().empty());
  EXPECT_TRUE(idDeVideoValido(kId));
}

TEST(FuncoesDoVideoTest, PhaseTitles) {
  struct Caso {
    Json info;
    std::string titulo;
  };
  const Caso casos[] = {
      {Json::object(), "Aguardando informação da fila"},
      {{{"posicao", 3}}, "3º na fila"},
      {{{"posicao", 1}}, "Próximo da fila"},
      {{{"posicao", 0}, {"estado", "fila"}}, "Aguardando informação da fila"},
      {{{"estado", "gerando"}, {"fase", "esperando_placa"}}, "Esperando a placa"},
      {{{"fase", "finalizando"}}, "Finalizando o vídeo"},
      {{{"estado", "pronto"}}, "Vídeo pronto"},
      {{{"estado", "erro"}}, "O vídeo não saiu"},
      {{{"estado", "expirado"}}, "Vídeo expirado"},
      {{{"estado", "cancelado"}}, "Vídeo cancelado"},
      {{{"fase", "algo-novo"}}, "Gerando o vídeo"},
  };
  for (const auto& c : casos) EXPECT_EQ(tituloDaFaseDoVideo(c.info), c.titulo) << c.info.dump();
}

TEST(FuncoesDoVideoTest, FinishedRatioNamesAndLengths) {
  for (const char* e : {"pronto", "erro", "cancelado", "expirado"}) EXPECT_TRUE(videoTerminou({{"estado", e}})) << e;
  for (const char* e : {"fila", "gerando", ""}) EXPECT_FALSE(videoTerminou({{"estado", e}})) << e;
  EXPECT_FALSE(videoTerminou(Json::object()));

  EXPECT_DOUBLE_EQ(proporcaoDoVideo({{"formato", "9:16"}}), 0.5625);
  EXPECT_DOUBLE_EQ(proporcaoDoVideo({{"formato", "1:1"}}), 1.0);
  EXPECT_DOUBLE_EQ(proporcaoDoVideo({{"formato", "4:3"}}), 16.0 / 9.0);
  EXPECT_DOUBLE_EQ(proporcaoDoVideo(Json::object()), 16.0 / 9.0);

  EXPECT_EQ(nomeDoVideoGerado(kId), "video-gerado-01234567.mp4");
  EXPECT_EQ(nomeDoVideoGerado("abcde"), "video-gerado-abcde.mp4");

  const std::pair<double, const char*> duracoes[] = {{5, "0:05"}, {89.6, "1:30"}, {35999, "599:59"},
                                                     {1e9, "599:59"}, {-3, "0:00"}, {0.4, "0:00"}};
  for (const auto& [s, texto] : duracoes) EXPECT_EQ(duracaoDoVideoCurta(s), texto) << s;
}

} // namespace
} // namespace zerezi
