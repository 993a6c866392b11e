#include "dazudirs/telas/segundo_plano.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "base/tarefa.hpp"
#include "dazudirs/segundo_plano.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"

namespace zerezi {

namespace {

struct ChavesDoSegundoPlano {
  GtkWidget* raiz = nullptr;
  GtkWidget* inicio = nullptr;
  GtkWidget* fechar = nullptr;
  bool ocupado = false;
  bool mostrando = false; // set while the switches are being filled, not the person's change
  base::EscopoDeTarefas tarefas;

  void atualizar() {
    auto& e = EstadoDoSegundoPlano::instance();
    mostrando = true;
    gtk_switch_set_active(GTK_SWITCH(inicio), e.iniciaComSistema());
    gtk_switch_set_active(GTK_SWITCH(fechar), e.continuaAoFechar());
    mostrando = false;
    gtk_widget_set_sensitive(inicio, !ocupado);
    gtk_widget_set_sensitive(fechar, !ocupado);
  }

  base::Tarefa<void> mudar(std::function<base::Tarefa<void>()> mudanca) {
    ocupado = true;
    atualizar();
    bool falhou = false;
    try {
      auto t = mudanca();
      co_await std::move(t);
    } catch (const std::exception&) {
      falhou = true;
    }
    // Only reached while the switches are shown: they own this task.
    if (falhou) avisarNoTopo(raiz, {.texto = t("Não foi possível mudar agora. Tente novamente.")});
    ocupado = false;
    atualizar();
  }
};

GtkWidget* linhaDaChave(const char* titulo, const char* nome, GtkWidget** chave) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* rotulo = gtk_label_new(t(titulo));
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  GtkWidget* sub = gtk_label_new(t("Só neste computador"));
  gtk_label_set_xalign(GTK_LABEL(sub), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), rotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  *chave = gtk_switch_new();
  gtk_widget_set_name(*chave, nome);
  gtk_widget_set_valign(*chave, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(*chave), t(titulo));
  atk_object_set_description(gtk_widget_get_accessible(*chave), t("Só neste computador"));
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), *chave, FALSE, FALSE, 0);
  return linha;
}

} // namespace

GtkWidget* SegundoPlanoDaDazudir() {
  auto* c = new ChavesDoSegundoPlano();
  c->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(c->raiz, "dazudir-segundo-plano");
  g_object_set_data_full(
      G_OBJECT(c->raiz), "chaves", c, +[](gpointer p) { delete static_cast<ChavesDoSegundoPlano*>(p); });
  gtk_box_pack_start(GTK_BOX(c->raiz), linhaDaChave("Iniciar com o sistema", "dazudir-iniciar-com-sistema", &c->inicio),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c->raiz),
                     linhaDaChave("Continuar rodando em segundo plano ao fechar a janela",
                                  "dazudir-continuar-em-segundo-plano", &c->fechar),
                     FALSE, FALSE, 0);
  c->atualizar();
  g_signal_connect(c->inicio, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean ligado, gpointer p) -> gboolean {
                     auto* c = static_cast<ChavesDoSegundoPlano*>(p);
                     if (c->mostrando) return FALSE;
                     if (c->ocupado) return TRUE;
                     const bool v = ligado;
                     c->tarefas.disparar(
                         c->mudar([v] { return EstadoDoSegundoPlano::instance().definirInicioComSistema(v); }),
                         "início com o sistema");
                     return TRUE; // the switch shows the setting, not the click
                   }),
                   c);
  g_signal_connect(c->fechar, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean ligado, gpointer p) -> gboolean {
                     auto* c = static_cast<ChavesDoSegundoPlano*>(p);
                     if (c->mostrando) return FALSE;
                     if (c->ocupado) return TRUE;
                     const bool v = ligado;
                     c->tarefas.disparar(
                         c->mudar([v] { return EstadoDoSegundoPlano::instance().definirContinuaAoFechar(v); }),
                         "segundo plano ao fechar");
                     return TRUE;
                   }),
                   c);
  dazudir_page::ouvir(c->raiz, EstadoDoSegundoPlano::instance(), [c] { c->atualizar(); });
  base::disparar(EstadoDoSegundoPlano::instance().carregar(), "ler o início com o sistema");
  return c->raiz;
}

} // namespace zerezi
