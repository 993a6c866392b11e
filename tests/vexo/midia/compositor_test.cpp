#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "vexo/midia_do_relato.hpp"
#include "vexo/nucleo/modelos.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/relatar_page.hpp"

namespace fs = std::filesystem;
using namespace zerezi;
using namespace std::chrono_literals;

namespace teste_compositor {

// What the chat did with one paste or drop: the attachments, or the failure.
struct Entrega {
  std::vector<VexoAnexo> anexos;
  std::string falha;
};

base::Tarefa<void> receber(ConversaoDeAnexos converter, std::vector<Entrega>* entregas) {
  Entrega e;
  try {
    auto conversao = converter();
    e.anexos = co_await std::move(conversao);
  } catch (const VexoFalha& f) {
    e.falha = f.codigo();
  }
  entregas->push_back(std::move(e));
}

class SoltarNoRelato : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "vexo-compositor-XXXXXX").string();
    ASSERT_NE(g_mkdtemp(modelo.data()), nullptr);
    pasta = modelo;
    sessao = std::make_unique<VexoSessao>(fonte, [this] { return identidade; });
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* campo = gtk_text_view_new();
    gtk_box_pack_start(GTK_BOX(linha), campo, TRUE, TRUE, 0);
    auto envolver = envolverCompositorDoRelato(*sessao);
    zona = envolver({.child = linha,
                     .foco = campo,
                     .habilitado = [] { return true; },
                     .prepararAnexos = [this](ConversaoDeAnexos c) { return receber(std::move(c), &entregas); }});
    gtk_container_add(GTK_CONTAINER(janela), zona);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([this] { return gtk_widget_get_mapped(zona); }));
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::esvaziar();
    sessao.reset();
    fs::remove_all(pasta);
  }

  std::string video(const std::string& nome, std::size_t tamanho) {
    teste::escreverArquivo(pasta + "/" + nome, std::string(tamanho, 'v'));
    return pasta + "/" + nome;
  }

  // Drops `caminhos` and waits for the chat to get them; false when nothing came.
  bool soltar(const std::vector<std::string>& caminhos) {
    const std::size_t antes = entregas.size();
    EXPECT_TRUE(teste::soltarArquivosEm(zona, caminhos));
    return teste::esperarAte([&] { return entregas.size() > antes; }, 1500ms);
  }

  std::string pasta;
  base::Ouvivel fonte;
  IdentidadeDoRelato identidade{.conta = "conta-1", .contaLocal = "local", .provedor = "zi", .geracao = 1};
  std::unique_ptr<VexoSessao> sessao;
  GtkWidget* janela = nullptr;
  GtkWidget* zona = nullptr;
  std::vector<Entrega> entregas;
};

} // namespace teste_compositor

using namespace teste_compositor;

TEST_F(SoltarNoRelato, ArquivosSoltosViramAnexosDentroDosLimites) {
  ASSERT_TRUE(soltar({video("a.mp4", 1000), video("b.WEBM", 2000)}));
  ASSERT_EQ(entregas.back().falha, "");
  ASSERT_EQ(entregas.back().anexos.size(), 2u);
  EXPECT_EQ(entregas.back().anexos[0].nome(), "video.mp4");
  EXPECT_EQ(entregas.back().anexos[1].mime(), "video/webm");

  // Five at once: none of them.
  std::vector<std::string> cinco;
  for (int i = 0; i < 5; ++i) cinco.push_back(video("c" + std::to_string(i) + ".mp4", 10));
  ASSERT_TRUE(soltar(cinco));
  EXPECT_EQ(entregas.back().falha, "anexo_invalido");
  EXPECT_TRUE(entregas.back().anexos.empty());

  // A text file among videos: refused by its type.
  teste::escreverArquivo(pasta + "/notas.txt", "notas");
  ASSERT_TRUE(soltar({video("d.mp4", 10), pasta + "/notas.txt"}));
  EXPECT_EQ(entregas.back().falha, "tipo_anexo_invalido");
}

TEST_F(SoltarNoRelato, UmaContaQueMudaDuranteAConversaoNaoDeixaNadaEntrar) {
  // The drop starts converting at once; the account changes before the
  // video's read on the worker comes back.
  ASSERT_TRUE(teste::soltarArquivosEm(zona, {video("a.mp4", 1000), video("b.mp4", 1000)}));
  identidade.geracao = 2;
  fonte.notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return !entregas.empty(); }, 1500ms));
  EXPECT_EQ(entregas.back().falha, "conta_alterada");
  EXPECT_TRUE(entregas.back().anexos.empty());
}

namespace teste_compositor {

base::Tarefa<void> anexar(GtkWidget* contexto, std::optional<std::optional<VexoAnexo>>* saida) {
  auto escolha = RelatarPage::_anexar(contexto);
  *saida = co_await std::move(escolha);
}

GtkWidget* seletorAberto() {
  GtkWidget* achado = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* j = janelas; j; j = j->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(j->data) && gtk_widget_get_visible(GTK_WIDGET(j->data))) achado = GTK_WIDGET(j->data);
  g_list_free(janelas);
  return achado;
}

} // namespace teste_compositor

TEST_F(SoltarNoRelato, OSeletorDeArquivosMostraSoFotoEVideoEDevolveOAnexo) {
  const std::string clipe = video("Clipe.MP4", 3000);
  for (const bool escolher : {true, false}) {
    SCOPED_TRACE(escolher ? "chosen" : "cancelled");
    std::optional<std::optional<VexoAnexo>> saida;
    base::EscopoDeTarefas escopo;
    escopo.disparar(anexar(zona, &saida), "anexar");
    ASSERT_TRUE(teste::esperarAte([] { return seletorAberto() != nullptr; }));
    GtkWidget* seletor = seletorAberto();
    GtkFileFilter* filtro = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(seletor));
    ASSERT_NE(filtro, nullptr);
    EXPECT_STREQ(gtk_file_filter_get_name(filtro), "Foto / vídeo");
    // The filter takes the accepted types in any case, and nothing else.
    for (auto [nome, aceito] : {std::pair{"a.jpg", true}, {"B.JPEG", true}, {"c.Png", true}, {"d.webp", true},
                                {"e.mov", true}, {"f.WebM", true}, {"g.txt", false}, {"h.gif", false}}) {
      GtkFileFilterInfo info{};
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = nome;
      EXPECT_EQ(gtk_file_filter_filter(filtro, &info), aceito) << nome;
    }
    if (escolher) {
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(seletor), clipe.c_str());
      ASSERT_TRUE(teste::esperarAte([&] {
        gchar* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(seletor));
        const bool pronto = f && clipe == f;
        g_free(f);
        return pronto;
      }));
      gtk_dialog_response(GTK_DIALOG(seletor), GTK_RESPONSE_ACCEPT);
    } else {
      gtk_dialog_response(GTK_DIALOG(seletor), GTK_RESPONSE_CANCEL);
    }
    ASSERT_TRUE(teste::esperarAte([&] { return saida.has_value(); }));
    if (escolher) {
      ASSERT_TRUE(saida->has_value());
      EXPECT_EQ((*saida)->nome(), "video.mp4");
      EXPECT_EQ((*saida)->bytes(), std::string(3000, 'v'));
    } else {
      EXPECT_FALSE(saida->has_value());
    }
  }
}
