// Pasted, dropped and chosen files become attachments stored in the library:
// images compacted, documents copied with their text, everything read and
// extracted off the main loop.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <filesystem>

#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "ui/anexos/anexos.hpp"
#include "ui/anexos/anexos_privado.hpp"

namespace fs = std::filesystem;
using namespace zerezi;

namespace {

std::string png(int lado) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, lado, lado);
  gdk_pixbuf_fill(p, 0x3366ccff);
  gchar* saida = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &saida, &n, "png", nullptr, nullptr);
  g_object_unref(p);
  std::string r(saida, n);
  g_free(saida);
  return r;
}

class GuardarAnexosTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    if (const char* h = g_getenv("HOME")) antigo_ = h;
    casa_ = raiz_ + "/casa";
    fs::create_directories(casa_);
    g_setenv("HOME", casa_.c_str(), TRUE);
    entrada_ = raiz_ + "/entrada";
    fs::create_directories(entrada_);
  }
  void TearDown() override {
    g_setenv("HOME", antigo_.c_str(), TRUE);
    EstadoTeste::TearDown();
  }

  ArquivoDeEntrada arquivo(const std::string& nome, const std::string& bytes) {
    const std::string caminho = entrada_ + "/" + nome;
    teste::escreverArquivo(caminho, bytes);
    return ArquivoDeEntrada{.caminho = caminho, .nome = nome};
  }

  std::vector<ContentPart> guardar(std::vector<ArquivoDeEntrada> arquivos, std::function<bool()> valido = {}) {
    return base::rodar(separarEGuardar(*estado, std::move(arquivos), aviso(), std::move(valido)));
  }
  AvisoDosAnexos aviso() {
    return [this](const std::string& t, bool erro) {
      avisos.push_back(t);
      erros.push_back(erro);
    };
  }
  std::string documentos() const { return casa_ + "/.zerezi/biblioteca/documentos"; }

  std::vector<std::string> avisos;
  std::vector<bool> erros;
  std::string casa_, entrada_, antigo_;
};


TEST_F(GuardarAnexosTest, AnImageAndADocumentAreStoredInTheLibrary) {
  const std::string imagem = png(40);
  auto partes = guardar({arquivo("notas.md", "# Oi\nconteúdo"), arquivo("FOTO.PNG", imagem),
                         ArquivoDeEntrada{.nome = "clipboard.png",
                                          .tamanho = static_cast<std::int64_t>(imagem.size()),
                                          .bytes = std::vector<std::uint8_t>(imagem.begin(), imagem.end()),
                                          .mime = "image/png"}});
  ASSERT_EQ(partes.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(partes[i].type(), "image");
    EXPECT_EQ(partes[i].mime(), std::optional<std::string>("image/jpeg"));
    EXPECT_EQ(partes[i].storage(), "local");
    EXPECT_EQ(fs::path(*partes[i].path()).parent_path(), fs::path(casa_) / ".zerezi" / "biblioteca" / "imagens");
  }
  const ContentPart& doc = partes[2];
  EXPECT_EQ(doc.type(), "doc");
  EXPECT_EQ(doc.nome(), std::optional<std::string>("notas.md"));
  EXPECT_EQ(doc.mime(), std::optional<std::string>("text/plain"));
  EXPECT_EQ(doc.tamanho(), std::optional<std::int64_t>(14));
  EXPECT_TRUE(doc.lido());
  EXPECT_FALSE(doc.motivo());
  EXPECT_EQ(fs::path(*doc.path()).parent_path(), fs::path(documentos()));
  EXPECT_EQ(fs::path(*doc.path()).extension(), ".md");
  EXPECT_EQ(teste::lerArquivo(*doc.path()), "# Oi\nconteúdo");
  EXPECT_EQ(teste::lerArquivo(doc.caminhoDoTexto()), "# Oi\nconteúdo");
  EXPECT_TRUE(avisos.empty());
}

TEST_F(GuardarAnexosTest, RefusedKindsAndFilesAboveTheCapAreSkippedWithANotice) {
  const std::string noTeto(20971520, 'a');
  auto partes = guardar({arquivo("pacote.zip", "PK"), arquivo("LEIAME", "x"), arquivo("grande.txt", noTeto + "a"),
                         arquivo("justo.txt", noTeto), arquivo("setup.EXE", "MZ")});
  ASSERT_EQ(partes.size(), 1u);
  EXPECT_EQ(partes[0].nome(), std::optional<std::string>("justo.txt"));
  EXPECT_EQ(avisos, (std::vector<std::string>{"pacote.zip: tipo de arquivo não suportado.",
                                              "LEIAME: tipo de arquivo não suportado.",
                                              "grande.txt: passa do teto de 20 MB.",
                                              "setup.EXE: tipo de arquivo não suportado."}));
  EXPECT_EQ(erros, std::vector<bool>(4, true));
}

TEST_F(GuardarAnexosTest, AnUnreadDocumentTravelsMarkedUnreadWithItsReason) {
  auto partes = guardar({arquivo("slides.ppt", "\xD0\xCF\x11\xE0"), arquivo("vazio.txt", "  \n"),
                         arquivo("relatorio.pdf", "%PDF-1.4")});
  ASSERT_EQ(partes.size(), 3u);
  for (const auto& p : partes) {
    EXPECT_FALSE(p.lido()) << *p.nome();
    EXPECT_FALSE(fs::exists(p.caminhoDoTexto())) << *p.nome();
    EXPECT_TRUE(fs::exists(*p.path())) << *p.nome();
  }
  EXPECT_EQ(partes[0].motivo()->rfind("formato antigo do Office", 0), 0u);
  EXPECT_EQ(partes[1].motivo(), std::optional<std::string>("o arquivo não tem texto dentro"));
  EXPECT_EQ(partes[2].motivo(), std::optional<std::string>("não consegui abrir o miolo do arquivo"));
  ASSERT_EQ(avisos.size(), 3u);
  EXPECT_EQ(avisos[1], "vazio.txt: o arquivo não tem texto dentro");
  EXPECT_EQ(erros, std::vector<bool>(3, false)) << "an unread document is no failure";
}

TEST_F(GuardarAnexosTest, AScannedPdfIsReadOnTheMakersServiceWhenThereIsOne) {
  fakes::ServicoDeConta servico;
  servico.responder("POST", "/zu/extrair", fakes::RespostaDoServico{200, R"({"ok": true, "texto": "Texto do scan"})"});
  ProviderProfile casa("conta-zerezi");
  casa.baseUrl = servico.endereco();
  casa.presetId = "zerezi";
  provedoresEMotores(*estado).providers.push_back(casa);
  base::rodar(store->writeKey(casa.id(), "chave-1"));

  auto partes = guardar({arquivo("scan.pdf", "%PDF-1.4 sem texto"), arquivo("slides.ppt", "\xD0\xCF")});
  ASSERT_EQ(partes.size(), 2u);
  EXPECT_TRUE(partes[0].lido());
  EXPECT_EQ(partes[0].motivo(), std::optional<std::string>("lido no servidor"));
  EXPECT_EQ(teste::lerArquivo(partes[0].caminhoDoTexto()), "Texto do scan");
  // Old PowerPoint never goes to the service.
  EXPECT_FALSE(partes[1].lido());
  EXPECT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(avisos.front(), "scan.pdf: lendo no servidor...");
}

TEST_F(GuardarAnexosTest, AnUndecodableImageFailsTheWholeBatch) {
  EXPECT_THROW(guardar({arquivo("boa.png", png(8)), arquivo("quebrada.png", "não é png"), arquivo("a.txt", "oi")}),
               std::invalid_argument);
}

TEST_F(GuardarAnexosTest, ATargetThatChangesDiscardsTheBatch) {
  EXPECT_TRUE(guardar({arquivo("a.txt", "oi")}, [] { return false; }).empty());
  // Valid at the start, changed once the first document was read.
  int consultas = 0;
  auto partes = guardar({arquivo("a.txt", "um"), arquivo("b.txt", "dois")}, [&] { return ++consultas < 3; });
  EXPECT_TRUE(partes.empty());
}

// The document half reads, copies and extracts on workers: the main loop
// keeps turning while a large file is stored.
TEST_F(GuardarAnexosTest, StoringALargeDocumentLeavesTheMainLoopFree) {
  std::string texto;
  texto.reserve(20000000);
  while (texto.size() < 19000000) texto += "uma linha de texto para o documento grande\n";
  auto grande = arquivo("grande.txt", texto);
  gint64 maiorIntervalo = 0, ultimo = g_get_monotonic_time();
  guint fonte = g_timeout_add(
      1,
      +[](gpointer d) -> gboolean {
        auto* par = static_cast<std::pair<gint64*, gint64*>*>(d);
        const gint64 agora = g_get_monotonic_time();
        *par->first = std::max(*par->first, agora - *par->second);
        *par->second = agora;
        return G_SOURCE_CONTINUE;
      },
      new std::pair<gint64*, gint64*>(&maiorIntervalo, &ultimo));
  auto partes = guardar({grande});
  g_source_remove(fonte);
  ASSERT_EQ(partes.size(), 1u);
  EXPECT_TRUE(partes[0].lido());
  EXPECT_LT(maiorIntervalo, 250000) << "µs without the loop turning";
}

} // namespace
