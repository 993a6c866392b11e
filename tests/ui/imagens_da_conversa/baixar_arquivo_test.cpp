#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include "app/midias/arquivos_da_midia.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"

namespace fs = std::filesystem;
using namespace zerezi;

namespace {

TEST(NomeSugerido, UltimoSegmentoAparadoOuCarimboComExtensao) {
  struct Caso {
    const char* fonte;
    const char* mime;
    const char* nome;
    const char* esperado;
  };
  const Caso casos[] = {
      {"https://e.com/x.png", "image/png", "  pasta/sub/relatorio final.pdf  ", "relatorio final.pdf"},
      {"https://e.com/x.png", "image/png", "", "zerezi-1700000000123.png"},
      {"https://e.com/arquivo", "application/octet-stream", "   ", "zerezi-1700000000123.jpg"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(nomeSugeridoParaSalvar(c.fonte, c.mime, c.nome, 1700000000123LL), c.esperado) << c.nome;
}

class BaixarArquivo : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    g_setenv("XDG_CACHE_HOME", (raiz_ + "/cache").c_str(), TRUE);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobreposicao), gtk_label_new(""));
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
    original = escolhaDeOndeSalvar();
    escolhaDeOndeSalvar() = [this](GtkWidget*, std::string sugestao,
                                   std::function<void(std::optional<std::string>)> pronto) {
      sugerido = sugestao;
      // The dialog answers later, as a real one does; meanwhile the made file must exist.
      arquivosDuranteODialogo = contarNaPastaPrivada();
      g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer d) -> gboolean {
        auto* f = static_cast<std::function<void()>*>(d);
        (*f)();
        delete f;
        return G_SOURCE_REMOVE;
      }, new std::function<void()>([pronto, d = destino] { pronto(d); }), nullptr);
    };
  }
  void TearDown() override {
    escolhaDeOndeSalvar() = original;
    gtk_widget_destroy(janela);
    teste::EstadoTeste::TearDown();
  }
  int contarNaPastaPrivada() {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(midias::pastaPrivadaDasMidias())) ++n;
    return n;
  }
  std::string aviso() {
    GtkWidget* t = teste::achar(janela, "aviso_texto");
    return t ? teste::textoDe(t) : std::string();
  }

  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  EscolhaDeOndeSalvar original;
  std::optional<std::string> destino;
  std::string sugerido;
  int arquivosDuranteODialogo = -1;
};

TEST_F(BaixarArquivo, ArquivoLocalEhCopiadoSemArquivoTemporario) {
  const std::string origem = raiz_ + "/foto.jpg";
  std::ofstream(origem) << "conteudo";
  destino = raiz_ + "/salva.jpg";
  base::rodar(baixarArquivo(*estado, sobreposicao, origem, "image/jpeg", " fotos/ferias.jpg "));
  EXPECT_EQ(sugerido, "ferias.jpg");
  EXPECT_EQ(arquivosDuranteODialogo, 0);
  std::ifstream f(*destino);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "conteudo");
  EXPECT_EQ(aviso(), "Arquivo salvo: " + *destino);
}

TEST_F(BaixarArquivo, DadosSalvosEArquivoPrivadoApagadoDepois) {
  destino = raiz_ + "/salva.png";
  base::rodar(baixarArquivo(*estado, sobreposicao, "data:image/png;base64,AAEC", "image/png"));
  EXPECT_TRUE(sugerido.starts_with("zerezi-")) << sugerido;
  EXPECT_TRUE(sugerido.ends_with(".png")) << sugerido;
  EXPECT_EQ(arquivosDuranteODialogo, 1);
  EXPECT_EQ(fs::file_size(*destino), 3u);
  EXPECT_EQ(contarNaPastaPrivada(), 0);
}

TEST_F(BaixarArquivo, CancelarNaoAvisaNadaEFalhaAvisa) {
  destino.reset();
  base::rodar(baixarArquivo(*estado, sobreposicao, "data:image/png;base64,AAEC", "image/png"));
  EXPECT_EQ(aviso(), "");
  EXPECT_EQ(contarNaPastaPrivada(), 0);

  base::rodar(baixarArquivo(*estado, sobreposicao, raiz_ + "/nao-existe.png", "image/png"));
  EXPECT_EQ(aviso(), "Não consegui salvar o arquivo");
}

} // namespace
