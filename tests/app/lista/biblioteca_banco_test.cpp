// The media library read out of the stored message parts, on a real database.
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/documentos/documentos.hpp"
#include "data/ligacao/acoes_banco_ipc.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "tests/comum/estado_teste.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

using nlohmann::ordered_json;

ContentPart imagem(const std::string& caminho, std::optional<std::int64_t> remoto = std::nullopt) {
  return ContentPart::image("image/png", caminho, std::nullopt, std::nullopt, std::nullopt, remoto);
}

ContentPart doc(const std::string& caminho, const std::string& nome) {
  ContentPart::Campos c;
  c.type = "doc";
  c.path = caminho;
  c.mime = "application/pdf";
  c.nome = nome;
  c.tamanho = 1234;
  return ContentPart(std::move(c));
}

ContentPart apagada() {
  ContentPart::Campos c;
  c.type = "media_deleted";
  return ContentPart(std::move(c));
}

ContentPart remoto(const std::string& endereco, std::optional<std::string> nome = std::nullopt) {
  ContentPart::Campos c;
  c.type = "arquivo_remoto";
  c.text = endereco;
  c.nome = nome;
  c.storage = "remoto";
  return ContentPart(std::move(c));
}

class BibliotecaBancoTest : public teste::EstadoTeste {
protected:
  Conversation conversa(const std::string& conta, const std::string& titulo = "Conversa") {
    Conversation c(NucleoDoEstado::newId(), conta, "", "", titulo, 1, 1);
    base::rodar(db->upsertConversation(c));
    return c;
  }
  Message mensagem(const Conversation& c, const std::string& papel, std::vector<ContentPart> partes,
                   std::int64_t quando) {
    Message m(NucleoDoEstado::newId(), c.id(), papel, std::move(partes), quando, quando);
    base::rodar(db->upsertMessage(m));
    return m;
  }
  PaginaDaBiblioteca listar(const std::string& conta, std::optional<std::string> conversa = std::nullopt,
                            int n = 24, OpcoesDaBiblioteca o = {}) {
    return base::rodar(db->listarImagensDaBiblioteca(conta, std::move(conversa), n, o));
  }
  Message relida(const Message& m) {
    for (auto& x : base::rodar(db->listMessages(m.conversationId)))
      if (x.id() == m.id()) return x;
    throw std::runtime_error("sem mensagem");
  }
};

TEST_F(BibliotecaBancoTest, TheAccountKeySeesItsOwnAndUnownedConversations) {
  auto minha = conversa("ANA@Exemplo.com", "Minha");
  auto semDono = conversa("", "Sem dono");
  auto alheia = conversa("bia@exemplo.com", "Alheia");
  for (const auto* c : {&minha, &semDono, &alheia}) mensagem(*c, "user", {imagem("/x/" + c->title + ".png")}, 10);

  struct Caso {
    std::string conta;
    std::set<std::string> titulos;
  };
  for (const auto& caso : {Caso{"", {"Sem dono"}}, Caso{"  Ana@exemplo.COM ", {"Minha", "Sem dono"}},
                           Caso{"bia@exemplo.com", {"Alheia", "Sem dono"}}}) {
    std::set<std::string> vistos;
    for (const auto& it : listar(caso.conta).itens) vistos.insert(it.tituloDaConversa);
    EXPECT_EQ(vistos, caso.titulos) << caso.conta;
  }
}

TEST_F(BibliotecaBancoTest, PagesCountRowsNotItems) {
  auto c = conversa("", "  ");
  for (int i = 0; i < 24; ++i) mensagem(c, "user", {imagem("/x/" + std::to_string(i) + ".png")}, 100 + i);
  auto tres = mensagem(c, "assistant", {imagem("/a.png"), ContentPart::text("oi"), imagem("/b.png"), imagem("/c.png")}, 1);

  auto p = listar("");
  EXPECT_TRUE(p.temMais);
  EXPECT_EQ(p.proximoOffset, 24);
  EXPECT_EQ(p.itens.size(), 24u);
  EXPECT_EQ(p.itens.front().caminho, "/x/23.png"); // newest first
  EXPECT_EQ(p.itens.front().tituloDaConversa, "Nova conversa");

  OpcoesDaBiblioteca o;
  o.offset = 24;
  auto resto = listar("", std::nullopt, 24, o);
  EXPECT_FALSE(resto.temMais);
  EXPECT_EQ(resto.proximoOffset, 25);
  ASSERT_EQ(resto.itens.size(), 3u);
  EXPECT_EQ(resto.itens[0].id, tres.id() + ":0");
  EXPECT_EQ(resto.itens[1].indice, 2);
  EXPECT_EQ(resto.itens[2].indiceRemoto, 2);
}

TEST_F(BibliotecaBancoTest, FiltersByAuthorTimeAndConversation) {
  auto a = conversa("");
  auto b = conversa("");
  mensagem(a, "user", {imagem("/enviada.png")}, 100);
  mensagem(a, "assistant", {imagem("/recebida.png")}, 200);
  mensagem(b, "assistant", {imagem("/outra.png")}, 300);
  mensagem(a, "system", {imagem("/sistema.png")}, 400);

  auto caminhos = [](const PaginaDaBiblioteca& p) {
    std::vector<std::string> r;
    for (const auto& it : p.itens) r.push_back(it.caminho);
    return r;
  };
  OpcoesDaBiblioteca enviadas{FiltroBiblioteca::enviadas};
  OpcoesDaBiblioteca recebidas{FiltroBiblioteca::recebidas};
  OpcoesDaBiblioteca janela;
  janela.inicio = 200;
  janela.fimExclusivo = 300;
  EXPECT_EQ(caminhos(listar("", std::nullopt, 24, enviadas)), std::vector<std::string>{"/enviada.png"});
  EXPECT_EQ(caminhos(listar("", std::nullopt, 24, recebidas)), (std::vector<std::string>{"/outra.png", "/recebida.png"}));
  EXPECT_EQ(caminhos(listar("", std::nullopt, 24, janela)), std::vector<std::string>{"/recebida.png"});
  EXPECT_EQ(caminhos(listar("", " " + a.id() + " ")), (std::vector<std::string>{"/recebida.png", "/enviada.png"}));
}

TEST_F(BibliotecaBancoTest, ItemsOfEachKindOfPart) {
  auto pasta = fs::path(raiz_) / "midias";
  fs::create_directories(pasta);
  const auto arquivo = (pasta / "foto.png").string();
  std::ofstream(arquivo) << "12345";
  const auto video = (pasta / "v.mp4").string();
  std::ofstream(video) << "1234567";

  auto c = conversa("");
  auto m = mensagem(c, "assistant",
                    {apagada(), imagem(" " + arquivo + " "), doc("/docs/contrato.pdf", "contrato.pdf"),
                     remoto("https://h.example/pasta/relatorio.csv?x=1", ""), remoto("  /srv/dados.txt ", " dados "),
                     ContentPart::videoGerado(ordered_json{{"id", "abc"}, {"estado", "pronto"}, {"bytes", 999},
                                                           {"duracao", 4.5}, {"cloud_id", "nv1"}}),
                     ContentPart::videoGerado(ordered_json{{"id", "sumiu"}, {"estado", "gerando"}}, "/nao/existe.mp4"),
                     ContentPart::videoGerado(ordered_json{{"id", "local-123456"}, {"sensivel", true}}, video)},
                    50);

  auto p = listar("");
  ASSERT_EQ(p.itens.size(), 6u);
  const auto& img = p.itens[0];
  EXPECT_EQ(img.caminho, arquivo);
  EXPECT_EQ(img.nome, "foto.png");
  EXPECT_EQ(img.tamanho, 5); // from the file, the part carried none
  EXPECT_EQ(img.indiceRemoto, 1); // after a deleted medium
  EXPECT_EQ(img.origem, OrigemImagem::recebida);
  EXPECT_EQ(img.criadoEm, 50);
  const auto& d = p.itens[1];
  EXPECT_EQ(d.tamanho, 1234);
  EXPECT_EQ(d.indiceRemoto, 2);
  EXPECT_EQ(d.mime, "application/pdf");
  const auto& r1 = p.itens[2];
  EXPECT_EQ(r1.nome, "relatorio.csv");
  EXPECT_EQ(r1.storage, "remoto");
  EXPECT_TRUE(r1.soLeitura());
  EXPECT_EQ(r1.indiceRemoto, -1);
  EXPECT_EQ(r1.origem, OrigemImagem::gerada);
  EXPECT_EQ(p.itens[3].nome, "dados");
  EXPECT_EQ(p.itens[3].caminho, "/srv/dados.txt");
  const auto& v = p.itens[4];
  EXPECT_EQ(v.caminho, "");
  EXPECT_EQ(v.tamanho, 999);
  EXPECT_EQ(v.nome, "video-gerado-abc     .mp4");
  EXPECT_EQ(v.cloudId, std::optional<std::string>("nv1"));
  EXPECT_EQ(v.storage, "video");
  EXPECT_DOUBLE_EQ(v.duracao, 4.5);
  EXPECT_EQ(v.videoId, "abc");
  const auto& v2 = p.itens[5];
  EXPECT_EQ(v2.caminho, video);
  EXPECT_EQ(v2.tamanho, 7);
  EXPECT_TRUE(v2.sensivel);
  EXPECT_EQ(v2.nome, "video-gerado-local-12.mp4");
  EXPECT_EQ(v2.id, m.id() + ":7");
}

TEST_F(BibliotecaBancoTest, OriginOfParts) {
  Message user("u", "c", "user", {}, 1, 1);
  Message ia("a", "c", "assistant", {}, 1, 1);
  Message geradora("g", "c", "assistant", {}, 1, 1);
  AcaoDaIa::Campos acao;
  acao.ferramenta = "gerar_imagem";
  geradora.acoes.push_back(AcaoDaIa(acao));
  ContentPart::Campos nomeGerado;
  nomeGerado.type = "image";
  nomeGerado.nome = "0123456789ABCDEF0123456789abcdef.PNG";
  struct Caso {
    const Message* m;
    ContentPart p;
    OrigemImagem esperada;
  };
  const Caso casos[] = {
      {&user, ContentPart::image("image/png", "/x/imagens/geradas/a.png"), OrigemImagem::enviada},
      {&ia, remoto("https://x/y"), OrigemImagem::gerada},
      {&ia, ContentPart::image("image/png", "/a.png", std::nullopt, "https://fonte"), OrigemImagem::gerada},
      {&ia, ContentPart(nomeGerado), OrigemImagem::gerada},
      {&ia, ContentPart::image("image/png", "C:\\u\\imagens\\privadas\\a.png"), OrigemImagem::gerada},
      {&ia, ContentPart::image("image/png", "/a.png"), OrigemImagem::recebida},
      {&geradora, ContentPart::image("image/png", "/a.png"), OrigemImagem::gerada},
  };
  for (const auto& caso : casos) EXPECT_EQ(biblioteca::origemDaParte(*caso.m, caso.p), caso.esperada) << caso.p.path().value_or("");
}

TEST_F(BibliotecaBancoTest, DeletionLeavesMarkersInPlaceAndAnswersFreedPaths) {
  auto c = conversa("");
  auto um = mensagem(c, "user", {imagem("/comum.png"), imagem("/so-um.png", 7), ContentPart::text("x"),
                                 remoto("https://r/arq"), ContentPart::videoGerado(ordered_json{{"id", "v"}, {"estado", "pronto"}})},
                     10);
  auto dois = mensagem(c, "user", {imagem("/comum.png")}, 20);

  auto itens = listar("").itens;
  std::vector<ItemDaBiblioteca> doPrimeiro;
  for (const auto& it : itens)
    if (it.mensagemId == um.id()) doPrimeiro.push_back(it);
  ASSERT_EQ(doPrimeiro.size(), 4u);
  auto soltos = base::rodar(db->excluirMidiasDaBiblioteca(doPrimeiro));
  EXPECT_EQ(soltos, std::vector<std::string>{"/so-um.png"}); // the other message still shows /comum.png

  auto depois = relida(um);
  ASSERT_EQ(depois.parts.size(), 5u);
  EXPECT_EQ(depois.parts[0].type(), "media_deleted");
  EXPECT_EQ(depois.parts[0].remoteIndex(), std::optional<std::int64_t>(0));
  EXPECT_EQ(depois.parts[1].remoteIndex(), std::optional<std::int64_t>(7));
  EXPECT_EQ(depois.parts[2].type(), "text");
  EXPECT_EQ(depois.parts[3].type(), "arquivo_remoto"); // read-only parts are left alone
  EXPECT_EQ(depois.parts[4].type(), "video_gerado");
  EXPECT_GT(depois.updatedAt, 10);

  auto restantes = listar("").itens;
  std::vector<ItemDaBiblioteca> doSegundo;
  for (const auto& it : restantes)
    if (it.mensagemId == dois.id()) doSegundo.push_back(it);
  EXPECT_EQ(base::rodar(db->excluirMidiasDaBiblioteca(doSegundo)), std::vector<std::string>{"/comum.png"});
  EXPECT_TRUE(base::rodar(db->excluirMidiasDaBiblioteca({})).empty());
}

TEST_F(BibliotecaBancoTest, APathThatJsonEscapesIsStillFoundReferenced) {
  auto c = conversa("");
  for (std::string caminho : {std::string("/fotos/\"aspas\".png"), std::string("C:\\fotos\\a_b%.png"),
                              std::string("/fotos/linha\nquebrada.png"), std::string("/fotos/café.png")}) {
    auto um = mensagem(c, "user", {imagem(caminho)}, 10);
    auto outro = mensagem(c, "user", {imagem(caminho)}, 20);
    ItemDaBiblioteca it;
    it.mensagemId = um.id();
    it.indice = 0;
    EXPECT_TRUE(base::rodar(db->excluirMidiasDaBiblioteca({it})).empty()) << caminho;
    it.mensagemId = outro.id();
    EXPECT_EQ(base::rodar(db->excluirMidiasDaBiblioteca({it})), std::vector<std::string>{caminho});
  }
}

TEST_F(BibliotecaBancoTest, RecordingStorageKeepsSourceAndSensitivity) {
  auto c = conversa("");
  auto m = mensagem(c, "assistant",
                    {ContentPart::image("image/png", "/a.png", std::nullopt, "https://fonte/a.png", "a.png", 3, true),
                     doc("/d.pdf", "d.pdf")},
                    10);
  auto itens = listar("").itens;
  ASSERT_EQ(itens.size(), 2u);

  base::rodar(db->atualizarStorageDaBiblioteca(itens[0], std::nullopt, "cloud", std::string("nv-1")));
  auto p = relida(m).parts[0];
  EXPECT_EQ(p.storage(), "cloud");
  EXPECT_EQ(p.cloudId(), std::optional<std::string>("nv-1"));
  EXPECT_EQ(p.fonte(), std::optional<std::string>("https://fonte/a.png"));
  EXPECT_TRUE(p.sensitive());
  EXPECT_EQ(p.remoteIndex(), std::optional<std::int64_t>(3));
  EXPECT_TRUE(p.naNuvem());

  base::rodar(db->atualizarStorageDaBiblioteca(itens[0], 5, "local"));
  p = relida(m).parts[0];
  EXPECT_EQ(p.storage(), "local");
  EXPECT_FALSE(p.cloudId());
  EXPECT_EQ(p.remoteIndex(), std::optional<std::int64_t>(5));

  base::rodar(db->atualizarStorageDaBiblioteca(itens[1], std::nullopt, "cloud", std::string("nv-2")));
  auto d = relida(m).parts[1];
  EXPECT_EQ(d.type(), "doc");
  EXPECT_EQ(d.nome(), std::optional<std::string>("d.pdf"));
  EXPECT_EQ(d.tamanho(), std::optional<std::int64_t>(1234));
  EXPECT_EQ(d.remoteIndex(), std::optional<std::int64_t>(1));
  EXPECT_EQ(d.cloudId(), std::optional<std::string>("nv-2"));

  auto fora = itens[0];
  fora.indice = 9; // outside the parts: nothing written
  base::rodar(db->atualizarStorageDaBiblioteca(fora, std::nullopt, "cloud", std::string("x")));
  EXPECT_EQ(relida(m).parts.size(), 2u);
}

// A child window's database that hands its writes to this process's database.
class EscritorDireto : public EscritorRemoto {
public:
  explicit EscritorDireto(Db& principal) : principal_(principal) {}
  base::Tarefa<nlohmann::json> enviar(std::string acao, nlohmann::json dados) override {
    auto ida = principal_.executarIpc(std::move(acao), nlohmann::json::parse(dados.dump()));
    auto r = co_await std::move(ida);
    co_return nlohmann::json::parse(r.dump());
  }

private:
  Db& principal_;
};

TEST_F(BibliotecaBancoTest, ChildWindowsWriteThroughTheLink) {
  auto c = conversa("");
  auto m = mensagem(c, "user", {imagem("/so.png"), doc("/d.pdf", "d.pdf")}, 10);
  auto itens = listar("").itens;
  ASSERT_EQ(itens.size(), 2u);

  Db filho;
  filho.usarEscritorRemoto(std::make_shared<EscritorDireto>(*db));
  base::rodar(filho.atualizarStorageDaBiblioteca(itens[1], 4, "cloud", std::string("nv")));
  auto d = relida(m).parts[1];
  EXPECT_EQ(d.cloudId(), std::optional<std::string>("nv"));
  EXPECT_EQ(d.remoteIndex(), std::optional<std::int64_t>(4));

  EXPECT_EQ(base::rodar(filho.excluirMidiasDaBiblioteca({itens[0]})), std::vector<std::string>{"/so.png"});
  EXPECT_EQ(relida(m).parts[0].type(), "media_deleted");
  base::rodar(filho.fechar());

  // Missing lists and foreign entries are tolerated by the main process.
  EXPECT_EQ(base::rodar(db->executarIpc("excluir_midias", nlohmann::json::object())), nlohmann::json::array());
  EXPECT_EQ(base::rodar(db->executarIpc("excluir_midias", {{"itens", {1, "x"}}})), nlohmann::json::array());
}

TEST_F(BibliotecaBancoTest, NamesAndIndexesOfEntriesFollowTheirParts) {
  auto c = conversa("");
  ContentPart::Campos comNome;
  comNome.type = "image";
  comNome.path = "/f/x.png";
  comNome.nome = "  retrato.png ";
  mensagem(c, "assistant",
           {apagada(), doc("/d/a.pdf", "a.pdf"), ContentPart(comNome), remoto("https://h.example", ""),
            remoto("https://h.example?ir=/a/b.txt", " "), remoto("https://h.example/pasta/relat%C3%B3rio%20final.pdf#p2", ""),
            remoto("https://h.example/a%2Fb.txt", ""),
            ContentPart::videoGerado(ordered_json{{"id", "z"}, {"estado", "pronto"}, {"bytes", 1e30}, {"cloud_id", 77}})},
           10);
  auto itens = listar("").itens;
  ASSERT_EQ(itens.size(), 7u);
  EXPECT_EQ(itens[1].nome, "retrato.png");
  EXPECT_EQ(itens[1].indiceRemoto, 2); // after a deleted medium and a document
  // A blank name falls back to the address; a missing one is read as "arquivo".
  EXPECT_EQ(itens[2].nome, "");        // an address without a path
  EXPECT_EQ(itens[3].nome, "");        // a slash of the query is no path
  EXPECT_EQ(itens[4].nome, "relatório final.pdf");
  EXPECT_EQ(itens[5].nome, "a%2Fb.txt"); // an escaped slash stays escaped
  EXPECT_EQ(itens[6].cloudId, std::optional<std::string>("77"));
  EXPECT_EQ(itens[6].tamanho, std::numeric_limits<std::int64_t>::max()); // clamped, not overflowed
}

TEST_F(BibliotecaBancoTest, AGeneratedVideoWithoutItsFileStaysListedWhileReady) {
  auto pasta = fs::path(raiz_) / "videos";
  fs::create_directories(pasta);
  const auto arquivo = (pasta / "v.mp4").string();
  std::ofstream(arquivo) << "123";
  auto c = conversa("");
  mensagem(c, "assistant",
           {ContentPart::videoGerado(ordered_json{{"id", "pronto1"}, {"estado", "pronto"}, {"bytes", 42}}, arquivo),
            ContentPart::videoGerado(ordered_json{{"id", "gerando"}, {"estado", "gerando"}}, arquivo + ".outro")},
           10);
  auto antes = listar("").itens;
  ASSERT_EQ(antes.size(), 1u);
  EXPECT_EQ(antes[0].tamanho, 3);
  EXPECT_FALSE(antes[0].videoSemArquivo());

  fs::remove(arquivo);
  EXPECT_TRUE(antes[0].videoSemArquivo()); // looked up on each call
  auto depois = listar("").itens;
  ASSERT_EQ(depois.size(), 1u);
  EXPECT_EQ(depois[0].caminho, "");
  EXPECT_EQ(depois[0].tamanho, 42);
  EXPECT_TRUE(depois[0].videoSemArquivo());
  EXPECT_TRUE(depois[0].soLeitura());
  ItemDaBiblioteca naoVideo;
  EXPECT_FALSE(naoVideo.videoSemArquivo());
}

TEST(TipoDoArquivo, ByExtensionFirstThenByMime) {
  struct Caso {
    const char* nome;
    const char* mime;
    TipoDoArquivo doArquivo; // biblioteca::tipoDoArquivo
    TipoDoArquivo doItem;    // ItemDaBiblioteca::tipo
    bool raster;
  };
  using T = TipoDoArquivo;
  const Caso casos[] = {
      {"photo.JPG", "", T::imagem, T::imagem, true},
      {"/x/anim.gif", "application/octet-stream", T::imagem, T::imagem, true},
      {"scan.heic", "image/heic", T::documento, T::documento, false},
      {"scan", "image/png", T::imagem, T::imagem, true},
      {"foto.bin", " IMAGE/PNG ", T::documento, T::imagem, true}, // a raster MIME overrides a document name
      {"Dockerfile", "", T::documento, T::documento, false},
      {"/src/Makefile", "text/x-makefile", T::documento, T::documento, false},
      {"sem-extensao", "application/octet-stream", T::outro, T::outro, false},
      {"sem-extensao", "", T::outro, T::outro, false},
      {".bashrc", "", T::outro, T::outro, false},
      {"notes", "text/plain", T::documento, T::documento, false},
      {"clip", "video/webm", T::video, T::video, false},
      {"clip.MKV", "", T::video, T::video, false},
      {"voz", "audio/ogg", T::audio, T::audio, false},
      {"musica.opus", "", T::audio, T::audio, false},
      {"peca", "model/gltf-binary", T::modelo3d, T::modelo3d, false},
      {"peca.3mf", "", T::modelo3d, T::modelo3d, false},
      {"app.svelte", "", T::codigo, T::codigo, false},
      {"r.R", "", T::codigo, T::codigo, false},
      {"install.ps1", "", T::codigo, T::codigo, false},
      {"C:\\docs\\plan.xlsx", "", T::documento, T::documento, false},
      {"imagem.svg", "image/svg+xml", T::documento, T::documento, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(biblioteca::tipoDoArquivo(c.nome, c.mime), c.doArquivo) << c.nome << " " << c.mime;
    ItemDaBiblioteca it;
    it.nome = c.nome;
    it.mime = c.mime;
    EXPECT_EQ(it.tipo(), c.doItem) << c.nome << " " << c.mime;
    EXPECT_EQ(it.ehImagemRaster(), c.raster) << c.nome << " " << c.mime;
  }
  // A blank name falls back to the path.
  ItemDaBiblioteca semNome;
  semNome.nome = "  ";
  semNome.caminho = "/x/clipe.mov";
  EXPECT_EQ(semNome.tipo(), TipoDoArquivo::video);
}

TEST(FiltroDaBiblioteca, TypesOriginsAndCopies) {
  auto item = [](const char* nome, const char* mime, OrigemImagem origem) {
    ItemDaBiblioteca it;
    it.nome = nome;
    it.mime = mime;
    it.origem = origem;
    return it;
  };
  const auto foto = item("a.png", "", OrigemImagem::gerada);
  const auto solto = item("sem", "", OrigemImagem::enviada);
  const auto texto = item("a.txt", "", OrigemImagem::recebida);
  const auto& padrao = FiltroDaBiblioteca::padrao();
  EXPECT_TRUE(padrao.vazio());
  for (const auto* it : {&foto, &solto, &texto}) EXPECT_TRUE(padrao.aceita(*it));

  auto docs = padrao.copiar(std::set{TipoDoArquivo::documento});
  EXPECT_FALSE(docs.vazio());
  EXPECT_TRUE(docs.aceita(solto)); // "Documentos" admits files of no known type
  EXPECT_TRUE(docs.aceita(texto));
  EXPECT_FALSE(docs.aceita(foto));
  auto imagens = padrao.copiar(std::set{TipoDoArquivo::imagem});
  EXPECT_FALSE(imagens.aceita(solto));
  EXPECT_TRUE(imagens.aceita(foto));

  auto geradas = imagens.copiar(std::nullopt, OrigemDoFiltro::geradas);
  EXPECT_EQ(geradas.tipos, imagens.tipos); // kept when not given
  EXPECT_TRUE(geradas.aceita(foto));
  EXPECT_FALSE(padrao.copiar(std::nullopt, OrigemDoFiltro::enviadas).aceita(foto));
  EXPECT_TRUE(padrao.copiar(std::nullopt, OrigemDoFiltro::enviadas).aceita(solto));
  EXPECT_TRUE(padrao.copiar(std::nullopt, OrigemDoFiltro::recebidas).aceita(texto));
  EXPECT_FALSE(padrao.copiar(std::nullopt, OrigemDoFiltro::recebidas).aceita(solto));
  EXPECT_EQ(geradas.copiar(std::set<TipoDoArquivo>{}, OrigemDoFiltro::todas), padrao);
  EXPECT_TRUE(FiltroDaBiblioteca::padrao().vazio()); // the shared constant is untouched
}

TEST(TipoDoArquivo, DocumentFactsUseTheSameExtension) {
  for (const char* nome : {"a.TAR.GZ", "Makefile", ".bashrc", "ponto.", "/p.d/sem", "C:\\x\\Foto.JpG", "gitignore"})
    EXPECT_EQ(Documentos::extensaoDe(nome), documentos::extensaoDe(nome)) << nome;
  EXPECT_EQ(documentos::extensaoDe("/p.d/sem"), "");
  EXPECT_EQ(documentos::extensaoDe("C:\\x\\Foto.JpG"), "jpg");
}

TEST(PermitidoNaBiblioteca, RefusesExecutablesPackagesAndNamesWithoutExtension) {
  for (const char* nome : {"instalar.sh", "pacote.zip", "sem-extensao", "a.tar.gz", "App.AppImage", ".bashrc"})
    EXPECT_FALSE(documentos::permitidoNaBiblioteca(nome)) << nome;
  for (const char* nome : {"foto.png", "contrato.pdf", "Makefile", "planilha.XLSX"})
    EXPECT_TRUE(documentos::permitidoNaBiblioteca(nome)) << nome;
}

} // namespace
} // namespace zerezi
