// The section "Aparência" and its segmented preference control.
#include <gtk/gtk.h>

#include <cmath>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "textos/numero_curto.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/settings_page/linhas_dos_ajustes.hpp"
#include "ui/settings_page/preferencia_segmentada.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr double kEscalaMinima = 0.85;
constexpr double kEscalaMaxima = 1.4;
constexpr double kPasso = 0.05;

// With the interface language's decimal separator, as every figure of the app.
std::string comDuasCasas(double v) { return formatos::numeroCurto(v, 2); }

GtkWidget* linhaDoTema(EstadoDosAjustes& e) {
  struct Modo {
    ModoDoTema modo;
    const char* rotulo;
    const char* nome;
  };
  static constexpr Modo kModos[] = {{ModoDoTema::system, "Auto", "aparencia-tema-system"},
                                    {ModoDoTema::light, "Claro", "aparencia-tema-light"},
                                    {ModoDoTema::dark, "Escuro", "aparencia-tema-dark"}};
  GtkWidget* grupo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(grupo), "linked");
  const ModoDoTema atual = nucleo(e.app).store.themeMode();
  for (const auto& m : kModos) {
    GtkWidget* b = gtk_toggle_button_new_with_label(t(m.rotulo));
    gtk_widget_set_name(b, m.nome);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), m.modo == atual);
    // A single choice: pressing the chosen one keeps it chosen.
    gtk::aoClicar(b, [&e, modo = m.modo] { salvarAjuste(e, modosDaConversa(e.app).setTheme(modo), false); });
    gtk_box_pack_start(GTK_BOX(grupo), b, FALSE, FALSE, 0);
  }
  return linhaComControle("weather-few-clouds-symbolic", t("Tema"), grupo);
}

GtkWidget* linhaDoTamanhoDoTexto(EstadoDosAjustes& e) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
  GtkWidget* cima = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = gtk_label_new(t("Tamanho do texto"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(cima), titulo, TRUE, TRUE, 0);
  const double atual = nucleo(e.app).store.fontScale();
  GtkWidget* valor = gtk_label_new(comDuasCasas(atual).c_str());
  gtk_widget_set_name(valor, "aparencia-tamanho-texto-valor");
  gtk_box_pack_end(GTK_BOX(cima), valor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), cima, FALSE, FALSE, 0);
  GtkWidget* escala = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, kEscalaMinima, kEscalaMaxima, kPasso);
  gtk_widget_set_name(escala, "aparencia-tamanho-texto");
  atk_object_set_name(gtk_widget_get_accessible(escala), t("Tamanho do texto"));
  gtk_scale_set_draw_value(GTK_SCALE(escala), FALSE);
  gtk_range_set_value(GTK_RANGE(escala), atual);
  g_object_set_data(G_OBJECT(escala), "zerezi-valor", valor);
  struct Dado {
    EstadoDosAjustes* e;
  };
  g_signal_connect_data(
      escala, "value-changed", G_CALLBACK(+[](GtkRange* r, gpointer d) {
        auto* e = static_cast<Dado*>(d)->e;
        // Steps of 0.05: the slider may stop between two while dragged.
        const double v = std::round(gtk_range_get_value(r) / kPasso) * kPasso;
        if (std::abs(v - nucleo(e->app).store.fontScale()) < 1e-9) return;
        gtk::definirTexto(static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(r), "zerezi-valor")), comDuasCasas(v));
        salvarAjuste(*e, nucleo(e->app).store.setFontScale(v), true);
      }),
      new Dado{&e}, [](gpointer d, GClosure*) { delete static_cast<Dado*>(d); }, GConnectFlags(0));
  // Drawing the section again under the pointer would end the drag.
  g_signal_connect(escala, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                     static_cast<EstadoDosAjustes*>(d)->arrastando = true;
                     return FALSE;
                   }),
                   &e);
  g_signal_connect(escala, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                     auto* e = static_cast<EstadoDosAjustes*>(d);
                     e->arrastando = false;
                     e->refazer();
                     return FALSE;
                   }),
                   &e);
  gtk_box_pack_start(GTK_BOX(coluna), escala, FALSE, FALSE, 0);
  return coluna;
}

using Leitura = std::string (Store::*)() const;
using Escrita = base::Tarefa<void> (Store::*)(const std::string&);

GtkWidget* preferencia(EstadoDosAjustes& e, const char* chave, const char* icone, const char* titulo,
                       const char* descricao, std::vector<OpcaoSegmentada> opcoes, Leitura ler, Escrita gravar) {
  for (auto& o : opcoes) o.rotulo = t(o.rotulo);
  return PreferenciaSegmentada(
      chave, icone, t(titulo), t(descricao), opcoes, (nucleo(e.app).store.*ler)(),
      [&e, gravar](const std::string& v) { salvarAjuste(e, (nucleo(e.app).store.*gravar)(v), true); });
}

bool temServicoDaCasa(const AppState& app) {
  for (const auto& p : provedoresEMotores(app).providers)
    if (p.presetId == "zerezi") return true;
  return false;
}

} // namespace

void secaoDaAparencia(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora) {
  fora.push_back({"Aparência", [&e](GtkWidget* c) {
                    Store& s = nucleo(e.app).store;
                    juntar(c, linhaDoTema(e));
                    juntar(c, linhaDoTamanhoDoTexto(e));
                    juntar(c, preferencia(e, "aparencia-conversa-layout", "view-dual-symbolic", "Largura das respostas",
                                          "Em caixa facilita a leitura em telas grandes; largura total preserva um "
                                          "respiro nas bordas.",
                                          {{"Em caixa", "boxed"}, {"Largura total", "full"}}, &Store::layoutDaConversa,
                                          &Store::setLayoutDaConversa));
                    juntar(c, preferencia(e, "aparencia-conversa-densidade", "format-line-spacing-symbolic",
                                          "Densidade da resposta",
                                          "Ajusta corpo, títulos e espaçamento sem alterar o restante do aplicativo.",
                                          {{"Compacta", "compact"}, {"Confortável", "comfortable"}},
                                          &Store::densidadeDaConversa, &Store::setDensidadeDaConversa));
                    juntar(c, preferencia(e, "aparencia-conversa-links", "insert-link-symbolic", "Visual dos links",
                                          "Discreto acompanha o texto; etiqueta destaca downloads e endereços "
                                          "importantes.",
                                          {{"Discreto", "subtle"}, {"Etiqueta", "tag"}},
                                          &Store::estiloDosLinksDaConversa, &Store::setEstiloDosLinksDaConversa));
                    juntar(c, linhaDeChave("aparencia-conversa-fontes", t("Mostrar cartões de fontes"),
                                           t("Exibe imagem, publicação e resumo quando a pesquisa devolver esses "
                                             "dados."),
                                           "view-paged-symbolic", s.mostrarCartoesDeFontes(), [&e](bool v) {
                                             salvarAjuste(e, nucleo(e.app).store.setMostrarCartoesDeFontes(v), true);
                                           }));
                    if (s.mostrarCartoesDeFontes())
                      juntar(c, preferencia(e, "aparencia-conversa-tamanho-fontes", "image-x-generic-symbolic",
                                            "Tamanho dos cartões de fontes",
                                            "Compactos mostram o essencial; médios reservam mais espaço para imagem "
                                            "e descrição.",
                                            {{"Pequenos", "small"}, {"Médios", "medium"}},
                                            &Store::tamanhoDosCartoesDeFontes, &Store::setTamanhoDosCartoesDeFontes));
                    juntar(c, divisorDaSecao());
                    if (temServicoDaCasa(e.app) && PaginasDosAjustes::tem("importar"))
                      juntar(c, linhaDeNavegacao("ajustes-importar-historico", t("Importar histórico"),
                                                 t("Encontre e traga chats de outros aplicativos de IA."),
                                                 "mail-inbox-symbolic", [&e] {
                                                   if (GtkWidget* p = e.construirPagina("importar"))
                                                     e.abrir(p, std::nullopt);
                                                 }));
                  }});
}

} // namespace zerezi
