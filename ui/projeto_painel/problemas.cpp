// The editor's problems: their analysis, the status bar's chip and the list.
#include "ui/projeto_painel/projeto_painel_privado.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/texto.hpp"
#include "core/area_trabalho/problemas_do_editor.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::projeto_painel {

namespace {

const char* iconeDoProblema(SeveridadeProblema s) {
  switch (s) {
  case SeveridadeProblema::erro: return "dialog-error-symbolic";
  case SeveridadeProblema::aviso: return "dialog-warning-symbolic";
  case SeveridadeProblema::informacao: return "dialog-information-symbolic";
  }
  return "";
}

} // namespace

// Only when asked, only for a local project, only over the saved file.
base::Tarefa<void> PainelDoProjeto::analisarProblemas() {
  auto p = projeto();
  if (!p || !arquivoAberto || p->onde != OndeMora::local || analisando) co_return;
  if (alterado()) {
    avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Salve o arquivo antes de analisar.")});
    co_return;
  }
  const std::string caminho = arquivoAberto->caminho;
  analisando = true;
  reconstruir();
  VivoDoPainel vivo{this};
  try {
    auto diagnosticar = DiagnosticosLsp::instance().doArquivo(caminho, Projetos::instance().pastaDeTrabalhoDe(*p));
    auto novos = co_await std::move(diagnosticar);
    if (!vivo.naTela()) co_return;
    problemas = std::move(novos);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (!vivo.naTela()) co_return;
    std::string texto = e.what();
    for (std::size_t i; (i = texto.find("Bad state: ")) != std::string::npos;) texto.erase(i, 11);
    avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
    analisando = false;
    reconstruir();
    co_return;
  }
  analisando = false;
  reconstruir();
  largura::ConstrutorDeEscolha<ProblemaCodigo> construtor =
      [lista = problemas](std::function<void(ProblemaCodigo)> escolher, std::function<void()>) {
        return painelDeProblemas(lista, std::move(escolher));
      };
  largura::OpcoesDoPainel opcoes{.largura = 560, .altura = 560, .nome = "painel-problemas"};
  auto mostrar = largura::escolherNoPainel<ProblemaCodigo>(std::move(construtor), std::move(opcoes));
  auto escolha = co_await std::move(mostrar);
  if (escolha && vivo.naTela() && arquivoAberto && arquivoAberto->caminho == caminho)
    irParaPosicao(escolha->linha, escolha->coluna);
}

// A ring while the analysis runs; a green check with no problems, the
// error sign with some.
void PainelDoProjeto::preencherChipDeProblemas() {
  GtkWidget* imagem = nullptr;
  if (analisando) {
    imagem = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(imagem));
  } else {
    imagem = gtk_image_new_from_icon_name(problemas.empty() ? "emblem-ok-symbolic" : "dialog-error-symbolic",
                                          GTK_ICON_SIZE_MENU);
    gtk_style_context_add_class(gtk_widget_get_style_context(imagem),
                                problemas.empty() ? "editor-sem-problemas" : "editor-com-problemas");
  }
  gtk_widget_set_name(imagem, analisando ? "editor-problemas-analisando" : "editor-problemas-icone");
  gtk_button_set_image(GTK_BUTTON(botaoProblemas), imagem);
}

GtkWidget* PainelDoProjeto::painelDeProblemas(std::vector<ProblemaCodigo> todos,
                                              std::function<void(ProblemaCodigo)> escolher) {
  struct Filtro {
    std::vector<ProblemaCodigo> todos;
    std::function<void(ProblemaCodigo)> escolher;
    std::optional<SeveridadeProblema> severidade;
    GtkWidget* lista = nullptr;
    std::vector<std::pair<GtkWidget*, std::optional<SeveridadeProblema>>> chips;
    void desenhar() {
      for (auto& [chip, s] : chips) {
        GtkStyleContext* c = gtk_widget_get_style_context(chip);
        if (s == severidade) gtk_style_context_add_class(c, "suggested-action");
        else gtk_style_context_remove_class(c, "suggested-action");
      }
      gtk::esvaziar(lista);
      const auto mostrados = area_trabalho::problemasFiltrados(todos, severidade);
      if (mostrados.empty()) {
        GtkWidget* vazio = gtk_label_new(t("Nenhum problema encontrado."));
        gtk_widget_set_name(vazio, "problemas-vazio");
        gtk_widget_set_vexpand(vazio, TRUE);
        gtk_box_pack_start(GTK_BOX(lista), vazio, TRUE, TRUE, 0);
      }
      for (std::size_t i = 0; i < mostrados.size(); ++i) {
        const ProblemaCodigo& pr = mostrados[i];
        std::string sub = std::filesystem::path(pr.caminho).filename().string() + " · " + t("Linha") + " " +
                          std::to_string(pr.linha) + ", " + base::minusculas(t("Coluna")) + " " + std::to_string(pr.coluna);
        if (!pr.codigo.empty()) sub += " · " + pr.codigo;
        GtkWidget* linha = gtk_button_new();
        gtk_widget_set_name(linha, ("problema-" + std::to_string(i)).c_str());
        gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
        GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        GtkWidget* titulo = gtk_label_new(pr.mensagem.c_str());
        gtk_label_set_xalign(GTK_LABEL(titulo), 0);
        gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
        GtkWidget* subtitulo = gtk_label_new(sub.c_str());
        gtk_label_set_xalign(GTK_LABEL(subtitulo), 0);
        gtk_style_context_add_class(gtk_widget_get_style_context(subtitulo), "dim-label");
        gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(textos), subtitulo, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name(iconeDoProblema(pr.severidade), GTK_ICON_SIZE_MENU),
                           FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(linha), caixa);
        // Choosing closes the panel and destroys this button: after this click.
        gtk::aoClicar(linha, [esc = escolher, pr] {
          auto* adiado = new std::pair<std::function<void(ProblemaCodigo)>, ProblemaCodigo>(esc, pr);
          g_idle_add(
              +[](gpointer d) -> gboolean {
                std::unique_ptr<std::pair<std::function<void(ProblemaCodigo)>, ProblemaCodigo>> a(
                    static_cast<std::pair<std::function<void(ProblemaCodigo)>, ProblemaCodigo>*>(d));
                a->first(a->second);
                return G_SOURCE_REMOVE;
              },
              adiado);
        });
        gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
      }
      gtk_widget_show_all(lista);
    }
  };
  auto* f = new Filtro{.todos = std::move(todos), .escolher = std::move(escolher)};
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "problemas");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-problemas", f, [](gpointer d) { delete static_cast<Filtro*>(d); });
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cabecalho), gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Problemas"));
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "bancada-titulo");
  gtk_box_pack_start(GTK_BOX(cabecalho), titulo, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cabecalho), gtk_label_new(std::to_string(f->todos.size()).c_str()), FALSE, FALSE, 0);
  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  auto quantos = [f](std::optional<SeveridadeProblema> s) {
    return std::to_string(area_trabalho::problemasFiltrados(f->todos, s).size());
  };
  const std::pair<const char*, std::optional<SeveridadeProblema>> kinds[] = {
      {"Todos", std::nullopt},
      {"Erros", SeveridadeProblema::erro},
      {"Avisos", SeveridadeProblema::aviso},
      {"Informações", SeveridadeProblema::informacao}};
  const char* nomes[] = {"problemas-todos", "problemas-erros", "problemas-avisos", "problemas-informacoes"};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto s = kinds[i].second;
    GtkWidget* chip = gtk_button_new_with_label((std::string(t(kinds[i].first)) + " " + quantos(s)).c_str());
    gtk_widget_set_name(chip, nomes[i]);
    gtk::aoClicar(chip, [f, s] {
      f->severidade = s;
      f->desenhar();
    });
    f->chips.emplace_back(chip, s);
    gtk_box_pack_start(GTK_BOX(chips), chip, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_vexpand(rolagem, TRUE);
  f->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(f->lista, "problemas-lista");
  gtk_container_add(GTK_CONTAINER(rolagem), f->lista);
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), chips, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  f->desenhar();
  gtk_widget_show_all(raiz);
  return raiz;
}

} // namespace zerezi::projeto_painel
