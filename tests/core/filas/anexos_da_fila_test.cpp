#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/filas/anexos_da_fila.hpp"

using namespace zerezi;
using nlohmann::json;

namespace {

std::string codigoDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

std::string base64(const std::string& bytes) {
  gchar* t = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(t);
  g_free(t);
  return r;
}

// Files by path, read as the sender's reader would.
struct Arquivos {
  std::map<std::string, std::string> conteudo;
  LeitorDeAnexo leitor() {
    return [this](std::string caminho) -> base::Tarefa<std::string> { co_return conteudo.at(caminho); };
  }
};

// What the opener wrote: (index, bytes, extension) per call.
struct Gravados {
  std::vector<std::tuple<std::size_t, std::string, std::string>> chamadas;
  GravadorDeAnexo gravador() {
    return [this](std::size_t i, std::string bytes, std::string ext) -> base::Tarefa<std::string> {
      chamadas.emplace_back(i, bytes, ext);
      co_return "/gravado/" + std::to_string(i) + ext;
    };
  }
};

std::vector<json> preparar(Arquivos& a, bool executor, std::vector<json> partes) {
  return base::rodar(prepararAnexosDaFila(a.leitor(), executor, std::move(partes)));
}

std::vector<json> abrir(Gravados& g, bool executor, std::vector<json> partes, AutorizadorDeAnexo autorizado = nullptr) {
  if (!autorizado) autorizado = [](const json&) { return false; };
  return base::rodar(abrirAnexosDaFila("aviso remoto", executor, g.gravador(), std::move(partes), autorizado));
}

json imagem(const std::string& caminho) { return json{{"type", "image"}, {"path", caminho}, {"mime", "image/png"}}; }

} // namespace

TEST(AnexosDaFila, TheSenderPacksFileBytesUpToTheItemLimit) {
  Arquivos a;
  a.conteudo["/a.png"] = std::string(90'000, 'a');
  a.conteudo["/b.png"] = std::string(90'000, 'b');
  a.conteudo["/c.png"] = std::string(90'001, 'c');
  const auto partes = preparar(a, false, {json{{"type", "text"}, {"text", "oi"}}, imagem("/a.png"), imagem("/b.png")});
  ASSERT_EQ(partes.size(), 3u);
  EXPECT_EQ(partes[0], (json{{"type", "text"}, {"text", "oi"}}));
  EXPECT_FALSE(partes[1].contains("path"));
  EXPECT_EQ(partes[1]["queue_bytes"], base64(a.conteudo["/a.png"]));
  EXPECT_EQ(partes[2]["mime"], "image/png");

  EXPECT_EQ(codigoDe([&] { preparar(a, false, {imagem("/a.png"), imagem("/c.png")}); }), "queue_attachment_too_large");
  EXPECT_EQ(codigoDe([&] { preparar(a, false, {json{{"type", "doc"}}}); }), "queue_attachment_unavailable");
  EXPECT_EQ(codigoDe([&] { preparar(a, false, {json{{"type", "doc"}, {"path", ""}}}); }),
            "queue_attachment_unavailable");
  EXPECT_EQ(codigoDe([&] { preparar(a, false, {json{{"type", "arquivo_remoto"}, {"text", "https://x.org/a"}}}); }),
            "queue_remote_requires_local_approval");
}

TEST(AnexosDaFila, TheExecutorSendsItsPartsUnchanged) {
  Arquivos a; // nothing readable: the executor never reads
  const std::vector<json> partes{imagem("/local.png"), json{{"type", "arquivo_remoto"}, {"text", "https://x.org/a"}}};
  EXPECT_EQ(preparar(a, true, partes), partes);
}

TEST(AnexosDaFila, OpeningWritesTheBytesWithTheNamesExtension) {
  struct Caso {
    json nome;
    std::string extensao;
  };
  const std::vector<Caso> casos{{"foto.JPEG", ".JPEG"}, {"relatorio.pdf", ".pdf"}, {"sem_extensao", ".bin"},
                                {"x.abcdefghijk", ".bin"}, {"x.abcdefghij", ".abcdefghij"}, {nullptr, ".bin"},
                                {"nome.tar.gz", ".gz"},   {"a.b-c", ".bin"}};
  for (const auto& c : casos) {
    Gravados g;
    json parte{{"type", "image"}, {"queue_bytes", base64("PNG")}};
    if (!c.nome.is_null()) parte["nome"] = c.nome;
    const auto abertas = abrir(g, false, {json{{"type", "text"}, {"text", "t"}}, parte});
    ASSERT_EQ(g.chamadas.size(), 1u) << c.nome;
    EXPECT_EQ(std::get<0>(g.chamadas[0]), 1u);
    EXPECT_EQ(std::get<1>(g.chamadas[0]), "PNG");
    EXPECT_EQ(std::get<2>(g.chamadas[0]), c.extensao) << c.nome;
    EXPECT_EQ(abertas[1]["path"], "/gravado/1" + c.extensao);
    EXPECT_FALSE(abertas[1].contains("queue_bytes"));
  }
}

TEST(AnexosDaFila, OpeningLimitsTheTextAndTheItemsBytes) {
  Gravados g;
  // 180,000 bytes are exactly 240,000 base64 characters.
  const std::string grande = base64(std::string(180'000, 'x'));
  ASSERT_EQ(grande.size(), 240'000u);
  EXPECT_NO_THROW(abrir(g, false, {json{{"type", "doc"}, {"queue_bytes", grande}}}));
  EXPECT_EQ(codigoDe([&] { abrir(g, false, {json{{"type", "doc"}, {"queue_bytes", grande + "A"}}}); }),
            "queue_attachment_too_large");
  const std::string metade = base64(std::string(90'000, 'y'));
  const std::string metadeMaisUm = base64(std::string(90'001, 'y'));
  EXPECT_NO_THROW(abrir(g, false, {json{{"type", "doc"}, {"queue_bytes", metade}},
                                   json{{"type", "image"}, {"queue_bytes", metade}}}));
  EXPECT_EQ(codigoDe([&] {
              abrir(g, false, {json{{"type", "doc"}, {"queue_bytes", metade}},
                               json{{"type", "image"}, {"queue_bytes", metadeMaisUm}}});
            }),
            "queue_attachment_too_large");
  EXPECT_EQ(codigoDe([&] { abrir(g, false, {json{{"type", "doc"}, {"queue_bytes", "não é base64"}}}); }),
            "queue_attachment_unavailable");
}

TEST(AnexosDaFila, RemoteFilesOpenOnlyOnTheExecutorThatSealedThem) {
  Gravados g;
  const json remoto{{"type", "arquivo_remoto"}, {"text", "https://arquivos.exemplo.org/a.pdf"}, {"nome", "a.pdf"}};
  const auto fora = abrir(g, false, {remoto});
  EXPECT_EQ(fora[0], (json{{"type", "arquivo_remoto"}, {"text", ""}, {"nome", "aviso remoto"}}));

  EXPECT_EQ(codigoDe([&] { abrir(g, true, {remoto}); }), "queue_remote_requires_local_approval");
  const std::string impressao = _fingerprintDoAnexoDaFila(remoto);
  auto autorizado = [&](const json& p) { return _fingerprintDoAnexoDaFila(p) == impressao; };
  EXPECT_EQ(abrir(g, true, {remoto}, autorizado)[0], remoto);

  const std::vector<std::pair<std::string, std::string>> enderecos{
      {"http://x.org/a", ""},
      {"HTTPS://x.org/a", ""},
      {"ftp://x.org/a", "queue_remote_url_invalid"},
      {"https:///a", "queue_remote_url_invalid"},
      {"https://eu:senha@x.org/a", "queue_remote_url_invalid"},
      {"file:///etc/passwd", "queue_remote_url_invalid"},
      {"não é endereço", "queue_remote_url_invalid"},
  };
  for (const auto& [endereco, codigo] : enderecos) {
    json parte = remoto;
    parte["text"] = endereco;
    auto todos = [](const json&) { return true; };
    EXPECT_EQ(codigoDe([&] { abrir(g, true, {parte}, todos); }), codigo) << endereco;
  }
}

TEST(AnexosDaFila, LocalPathsOpenOnlyWhereAuthorised) {
  Gravados g;
  const json local = imagem("/home/eu/foto.png");
  // Elsewhere the path means nothing: it is emptied.
  EXPECT_EQ(abrir(g, false, {local})[0]["path"], "");
  EXPECT_EQ(codigoDe([&] { abrir(g, true, {local}); }), "queue_attachment_unavailable");
  const json texto{{"type", "text"}, {"text", "t"}, {"path", "/etc/shadow"}};
  EXPECT_EQ(codigoDe([&] { abrir(g, true, {texto}); }), "queue_attachment_unavailable");
  auto todos = [](const json&) { return true; };
  EXPECT_EQ(abrir(g, true, {local}, todos)[0], local);
  // A part without a file passes everywhere.
  const json simples{{"type", "text"}, {"text", "t"}};
  EXPECT_EQ(abrir(g, true, {simples})[0], simples);
}

TEST(AnexosDaFila, CloudAndVideoIdsMustBeHexIds) {
  Gravados g;
  const std::string hex(32, 'a');
  const std::vector<std::pair<json, std::string>> casos{
      {json{{"type", "image"}, {"cloud_id", hex}}, ""},
      {json{{"type", "image"}, {"cloud_id", ""}}, ""},
      {json{{"type", "doc"}, {"cloud_id", "../../x"}}, "queue_cloud_id_invalid"},
      {json{{"type", "doc"}, {"cloud_id", std::string(32, 'A')}}, "queue_cloud_id_invalid"},
      {json{{"type", "video_gerado"}, {"text", hex}}, ""},
      {json{{"type", "video_gerado"}, {"text", "x"}}, "queue_video_id_invalid"},
      {json{{"type", "video_gerado"}, {"text", hex}, {"motivo", json{{"cloud_id", "x"}}.dump()}},
       "queue_cloud_id_invalid"},
      {json{{"type", "video_gerado"}, {"text", hex}, {"motivo", json{{"cloud_id", hex}}.dump()}}, ""},
  };
  for (const auto& [parte, codigo] : casos) {
    EXPECT_EQ(codigoDe([&] { abrir(g, false, {parte}); }), codigo) << parte.dump();
  }
}

TEST(AnexosDaFila, TheFingerprintIgnoresKeyOrder) {
  const auto a = json::parse(R"({"type":"doc","path":"/a","nome":"a"})");
  const auto b = json::parse(R"({"nome":"a","path":"/a","type":"doc"})");
  EXPECT_EQ(_fingerprintDoAnexoDaFila(a), _fingerprintDoAnexoDaFila(b));
  EXPECT_EQ(_fingerprintDoAnexoDaFila(a).size(), 64u);
  EXPECT_NE(_fingerprintDoAnexoDaFila(a), _fingerprintDoAnexoDaFila(json{{"type", "doc"}, {"path", "/b"}}));
}
