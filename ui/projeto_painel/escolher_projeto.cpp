#include "ui/projeto_painel/escolher_projeto.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"
#include "ui/moldura/avisos/aviso_no_topo.hpp"
#include "ui/moldura/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

// Makes `nome` current, or opens the folder as a new local project, then
// closes the picker; `escolheu` is set once the project is current.
base::Tarefa<void> escolher(std::optional<std::string> nome, std::optional<std::string> pasta,
                            std::function<void()> fechar, std::shared_ptr<bool> escolheu) {
  try {
    auto& projetos = Projetos::instance();
    if (nome) {
      auto ir = projetos.irPara(*nome);
      co_await std::move(ir);
    } else if (pasta) {
      Projeto p;
      char* base = g_path_get_basename(pasta->c_str());
      p.nome = projetos.nomeDisponivel(base);
      g_free(base);
      p.caminho = *pasta;
      p.onde = OndeMora::local;
      auto abrir = projetos.abrir(std::move(p));
      co_await std::move(abrir);
    }
    *escolheu = true;
  } catch (const std::exception& e) {
    avisarNoTopo(AvisoNoTopo{.texto = std::string(t("Não consegui abrir o projeto")) + ": " + e.what()});
  }
  fechar();
}

// The choice ends after awaits, when the picker may already be closed.
std::function<void()> fecharQuandoVivo(GtkWidget* conteudo) {
  std::shared_ptr<GtkWidget*> vivo(new GtkWidget*(conteudo), [](GtkWidget** w) {
    if (*w) g_object_remove_weak_pointer(G_OBJECT(*w), reinterpret_cast<gpointer*>(w));
    delete w;
  });
  g_object_add_weak_pointer(G_OBJECT(conteudo), reinterpret_cast<gpointer*>(vivo.get()));
  return [vivo] {
    if (*vivo) gtk_widget_destroy(gtk_widget_get_toplevel(*vivo));
  };
}

} // namespace

void escolherProjeto(std::function<void(bool escolheu)> aoFechar) {
  auto escolheu = std::make_shared<bool>(false);
  largura::abrirPainel(
      [escolheu](std::function<void()>) {
        GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        gtk_widget_set_name(coluna, "escolher-projeto");
        const auto fechar = fecharQuandoVivo(coluna);
        gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
        GtkWidget* titulo = gtk_label_new(t("Escolher projeto"));
        gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
        gtk_label_set_xalign(GTK_LABEL(titulo), 0);
        gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
        GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        for (const auto& p : Projetos::instance().recentes) {
          GtkWidget* b = gtk_button_new_with_label(p.nomeVisivel().c_str());
          gtk_widget_set_name(b, ("projeto-" + p.nome).c_str());
          gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
          const std::string nome = p.nome;
          gtk::aoClicar(b, [nome, fechar, escolheu] {
            base::disparar(escolher(nome, std::nullopt, fechar, escolheu), "escolher projeto");
          });
          gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
        }
        gtk_container_add(GTK_CONTAINER(rolagem), lista);
        gtk_box_pack_start(GTK_BOX(coluna), rolagem, TRUE, TRUE, 0);
        GtkWidget* pasta = gtk_button_new_with_label(t("Escolher pasta"));
        gtk_widget_set_name(pasta, "escolher-pasta");
        gtk::aoClicar(pasta, [coluna, fechar, escolheu] {
          GtkWidget* janela = gtk_widget_get_toplevel(coluna);
          GtkFileChooserNative* dialogo = gtk_file_chooser_native_new(
              t("Escolher pasta"), GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr,
              GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
          // Answered on the main loop, without a nested loop of its own.
          auto* aoEscolher = new std::function<void(std::string)>([fechar, escolheu](std::string escolhida) {
            base::disparar(escolher(std::nullopt, std::move(escolhida), fechar, escolheu), "abrir pasta como projeto");
          });
          g_signal_connect_data(
              dialogo, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint resposta, gpointer dados) {
                std::optional<std::string> escolhida;
                if (resposta == GTK_RESPONSE_ACCEPT) {
                  if (char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                    escolhida = f;
                    g_free(f);
                  }
                }
                if (escolhida) (*static_cast<std::function<void(std::string)>*>(dados))(std::move(*escolhida));
                g_object_unref(d);
              }),
              aoEscolher, [](gpointer d, GClosure*) { delete static_cast<std::function<void(std::string)>*>(d); },
              static_cast<GConnectFlags>(0));
          gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogo));
        });
        gtk_box_pack_start(GTK_BOX(coluna), pasta, FALSE, FALSE, 0);
        gtk_widget_show_all(coluna);
        return coluna;
      },
      largura::OpcoesDoPainel{.largura = 420, .altura = 480, .dispensavel = true, .nome = "painel-escolher-projeto"},
      [escolheu, f = std::move(aoFechar)] {
        if (f) f(*escolheu);
      });
}

} // namespace zerezi
