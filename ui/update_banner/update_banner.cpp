#include "ui/update_banner/update_banner.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/updater.hpp"
#include "base/fluxo.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kCssDoBanner =
    ".banner-atualizacao { padding: 8px 12px; border-bottom: 1px solid alpha(@theme_fg_color, 0.10);"
    "  background: alpha(@theme_fg_color, 0.04); }"
    ".banner-atualizacao.pronto { background: alpha(#2563EB, 0.12); }"
    ".banner-atualizacao.pronto image.banner-atualizacao-icone { color: #2563EB; }"
    ".banner-atualizacao label.erro { color: @error_color; }"
    ".banner-atualizacao label.comando { font-family: monospace; }"
    ".banner-atualizacao progressbar trough, .banner-atualizacao progressbar progress { min-height: 3px; }"
    ".banner-atualizacao button.banner-atualizacao-textos { padding: 0; }";

// Redraws once per main-loop turn: progress may be told every 100 ms.
struct Banner {
  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr;
  GtkWidget* barra = nullptr;
  std::function<void()> pararDeOuvir;
  unsigned refazer = 0;
  unsigned pulso = 0;
};

bool versaoNova(const Updater& u) { return u.info && Updater::ehMaisNova(u.info->versionCode); }

GtkWidget* rotulo(const char* nome, const std::string& texto, int linhas, const char* classe = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (linhas > 0) {
    gtk_label_set_lines(GTK_LABEL(l), linhas);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  }
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(l), classe);
  return l;
}

bool deveMostrar(const Updater& u) {
  if (u.dispensado || !versaoNova(u)) return false;
  switch (u.fase) {
  case UpdateFase::pronto:
  case UpdateFase::baixando:
  case UpdateFase::verificando:
  case UpdateFase::instalando:
  case UpdateFase::erro: return true;
  case UpdateFase::parado: return u.esperandoDecisao;
  case UpdateFase::checando: return false;
  }
  return false;
}

const char* iconeDaFase(UpdateFase f) {
  switch (f) {
  case UpdateFase::pronto: return "software-update-available-symbolic";
  case UpdateFase::verificando: return "security-high-symbolic";
  case UpdateFase::instalando: return "system-run-symbolic";
  default: return "folder-download-symbolic";
  }
}

void pararPulso(Banner& b) {
  if (b.pulso) g_source_remove(b.pulso);
  b.pulso = 0;
}

GtkWidget* botao(const char* nome, const std::string& texto, bool ativo, std::function<void()> f) {
  GtkWidget* x = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(x, nome);
  gtk_widget_set_valign(x, GTK_ALIGN_CENTER);
  gtk_widget_set_sensitive(x, ativo);
  gtk::aoClicar(x, std::move(f));
  return x;
}

void conferirDeNovo() { base::disparar(Updater::instance().verificarEBaixar(true), "baixar a atualização"); }

void montar(Banner& b) {
  auto& u = Updater::instance();
  gtk::esvaziar(b.conteudo);
  pararPulso(b);
  GtkStyleContext* estilo = gtk_widget_get_style_context(b.raiz);
  gtk_style_context_remove_class(estilo, "pronto");
  if (!deveMostrar(u)) {
    gtk_widget_hide(b.raiz);
    return;
  }
  const std::string& nome = u.info->versionName;
  const bool portatil = Updater::reiniciaAoInstalar();

  GtkWidget* icone = gtk_image_new_from_icon_name(iconeDaFase(u.fase), GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, "banner-atualizacao-icone");
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), "banner-atualizacao-icone");
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(b.conteudo), icone, FALSE, FALSE, 0);

  // The texts are one area that opens the update page.
  GtkWidget* area = gtk_button_new();
  gtk_widget_set_name(area, "banner-atualizacao-textos");
  gtk_style_context_add_class(gtk_widget_get_style_context(area), "banner-atualizacao-textos");
  gtk_button_set_relief(GTK_BUTTON(area), GTK_RELIEF_NONE);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_add(GTK_CONTAINER(area), textos);
  gtk::aoClicar(area, [] { abrirTelaDaAtualizacao(); });
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(coluna), area, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(b.conteudo), coluna, TRUE, TRUE, 0);

  std::string titulo;
  GtkWidget* acao = nullptr;
  bool fechavel = !u.info->obrigatoria;
  bool barra = false;
  switch (u.fase) {
  case UpdateFase::parado:
    titulo = std::string(t("Versão nova disponível")) + ": " + nome;
    acao = botao("banner-atualizacao-acao", t("Baixar"), true, conferirDeNovo);
    break;
  case UpdateFase::baixando:
    titulo = "Baixando a versão " + nome + "... " + u.percentual() + "%";
    if (u.baixado > 0) gtk_box_pack_end(GTK_BOX(textos), rotulo("banner-atualizacao-tamanhos", u.linhaDosTamanhos(), 1), FALSE, FALSE, 0);
    barra = true;
    break;
  case UpdateFase::verificando:
    titulo = std::string(t("Verificando o arquivo baixado")) + " " + u.percentual() + "%";
    barra = true;
    break;
  case UpdateFase::instalando:
    titulo = portatil ? t("Aplicando a atualização e reiniciando...") : t("Instalador do sistema aberto");
    fechavel = false;
    barra = true;
    break;
  case UpdateFase::pronto: {
    gtk_style_context_add_class(estilo, "pronto");
    titulo = u.aguardandoOcioso ? std::string(t("Atualização aguardando a tarefa terminar"))
                                : "Versão " + nome + " pronta para instalar";
    const std::string& notas = u.info->notas;
    // Under the title, in reading order: the notes, then the way to all of them.
    if (!notas.empty())
      gtk_box_pack_start(GTK_BOX(textos), rotulo("banner-atualizacao-notas", notas, 2), FALSE, FALSE, 0);
    if (u.comandoDeInstalacao) {
      // Outside the tap area, so that it can be selected and copied.
      GtkWidget* cmd = rotulo("banner-atualizacao-comando", *u.comandoDeInstalacao, 2, "comando");
      gtk_label_set_selectable(GTK_LABEL(cmd), TRUE);
      gtk_widget_set_margin_start(cmd, 8);
      gtk_box_pack_start(GTK_BOX(coluna), cmd, FALSE, FALSE, 0);
    }
    if (!notas.empty()) {
      GtkWidget* mudou = rotulo("banner-atualizacao-ver-mudancas", t("ver o que mudou"), 1, "dim-label");
      if (u.comandoDeInstalacao)
        gtk_box_pack_start(GTK_BOX(coluna), mudou, FALSE, FALSE, 0);
      else
        gtk_box_pack_start(GTK_BOX(textos), mudou, FALSE, FALSE, 0);
    }
    if (u.aguardandoOcioso)
      acao = botao("banner-atualizacao-acao", t("Aguardando"), false, [] {});
    else
      acao = botao("banner-atualizacao-acao", portatil ? t("Reiniciar para atualizar") : t("Instalar"), true,
                   [] { base::disparar(Updater::instance().instalar(), "instalar a atualização"); });
    break;
  }
  case UpdateFase::erro:
    titulo = u.trocaNaoAplicada ? "A atualização não se aplicou" : "Não consegui baixar a atualização";
    if (u.erro) gtk_box_pack_end(GTK_BOX(textos), rotulo("banner-atualizacao-erro", *u.erro, 2, "erro"), FALSE, FALSE, 0);
    acao = botao("banner-atualizacao-acao", t("Tentar de novo"), true, conferirDeNovo);
    break;
  case UpdateFase::checando: break;
  }
  GtkWidget* principal = rotulo("banner-atualizacao-titulo", titulo, 2);
  PangoAttrList* at = pango_attr_list_new();
  pango_attr_list_insert(at, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD));
  gtk_label_set_attributes(GTK_LABEL(principal), at);
  pango_attr_list_unref(at);
  gtk_box_pack_start(GTK_BOX(textos), principal, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(textos), principal, 0);
  atk_object_set_name(gtk_widget_get_accessible(area), titulo.c_str());

  if (acao) gtk_box_pack_start(GTK_BOX(b.conteudo), acao, FALSE, FALSE, 0);
  if (fechavel) {
    GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "banner-atualizacao-fechar", t("Agora não"));
    gtk_widget_set_valign(fechar, GTK_ALIGN_CENTER);
    gtk::aoClicar(fechar, [] { Updater::instance().dispensar(); });
    gtk_box_pack_start(GTK_BOX(b.conteudo), fechar, FALSE, FALSE, 0);
  }

  // A value while one is known; running without one otherwise.
  gtk_widget_set_visible(b.barra, barra);
  if (barra) {
    if (u.fase != UpdateFase::instalando && u.progresso > 0) {
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(b.barra), std::clamp(u.progresso, 0.0, 1.0));
    } else {
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b.barra));
      b.pulso = g_timeout_add(
          120, +[](gpointer d) -> gboolean {
            gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<Banner*>(d)->barra));
            return G_SOURCE_CONTINUE;
          },
          &b);
    }
  }
  gtk_widget_show_all(b.conteudo);
  gtk_widget_show(b.raiz);
}

void pedirRefazer(Banner& b) {
  if (b.refazer) return;
  b.refazer = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer d) -> gboolean {
        auto* b = static_cast<Banner*>(d);
        b->refazer = 0;
        montar(*b);
        return G_SOURCE_REMOVE;
      },
      &b, nullptr);
}

} // namespace

GtkWidget* UpdateBanner() {
  static bool estilo = false;
  if (!estilo) estilo = gtk::instalarCss(kCssDoBanner);
  auto* b = new Banner;
  b->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(b->raiz, "update_banner");
  gtk_style_context_add_class(gtk_widget_get_style_context(b->raiz), "banner-atualizacao");
  gtk_widget_set_no_show_all(b->raiz, TRUE);
  b->conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_box_pack_start(GTK_BOX(b->raiz), b->conteudo, FALSE, FALSE, 0);
  b->barra = gtk_progress_bar_new();
  gtk_widget_set_name(b->barra, "banner-atualizacao-progresso");
  gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(b->barra), 0.08);
  gtk_widget_set_margin_top(b->barra, 6);
  gtk_box_pack_end(GTK_BOX(b->raiz), b->barra, FALSE, FALSE, 0);
  b->pararDeOuvir = Updater::instance().ouvir([b] { pedirRefazer(*b); });
  g_signal_connect_data(
      b->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* b = static_cast<Banner*>(d);
        if (b->pararDeOuvir) b->pararDeOuvir();
        b->pararDeOuvir = nullptr;
        if (b->refazer) g_source_remove(b->refazer);
        b->refazer = 0;
        pararPulso(*b);
      }),
      b, [](gpointer d, GClosure*) { delete static_cast<Banner*>(d); }, GConnectFlags(0));
  montar(*b);
  return b->raiz;
}

} // namespace zerezi
