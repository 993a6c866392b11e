#include "ui/chat/compositor/chip_de_politica.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/governanca/publico/permissoes_page.hpp"
#include "ui/menus/largura.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct Chip {
  GtkWidget* botao = nullptr;
  GtkWidget* icone = nullptr;
  GtkWidget* rotulo = nullptr;
  bool compacta = false;
  const char* mostrado = nullptr; // the face's icon, to redraw only on change
  base::Ouvivel::Id ouvinte = 0;
};

const char* classeDoTom(TomDaPolitica t) {
  switch (t) {
  case TomDaPolitica::apagado: return "politica-apagada";
  case TomDaPolitica::primario: return "politica-primaria";
  case TomDaPolitica::laranja: return "politica-laranja";
  }
  return "politica-apagada";
}

void instalarCss() {
  static bool feito = false;
  if (feito) return;
  // The orange of full access is #EA580C.
  static const char* const css = ".chip-de-politica.politica-apagada { color: alpha(@theme_fg_color, 0.6); }\n"
                                 ".chip-de-politica.politica-primaria { color: @theme_selected_bg_color; }\n"
                                 "#seletor-de-politica .marcada { color: @theme_selected_bg_color; }\n"
                                 ".chip-de-politica.politica-laranja, .politica-opcao-laranja,"
                                 " #seletor-de-politica .marcada.politica-opcao-laranja { color: #EA580C; }\n";
  feito = gtk::instalarCss(css);
}

void redesenhar(Chip& c) {
  const FaceDaPolitica f = faceDaPolitica(politicaAtual());
  if (c.mostrado == f.icone) return;
  c.mostrado = f.icone;
  gtk_image_set_from_icon_name(GTK_IMAGE(c.icone), f.icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(c.icone), c.compacta ? 16 : 18);
  gtk_label_set_text(GTK_LABEL(c.rotulo), t(f.rotulo));
  GtkStyleContext* ec = gtk_widget_get_style_context(c.botao);
  for (TomDaPolitica tom : {TomDaPolitica::apagado, TomDaPolitica::primario, TomDaPolitica::laranja})
    gtk_style_context_remove_class(ec, classeDoTom(tom));
  gtk_style_context_add_class(ec, classeDoTom(f.tom));
}

GtkWidget* linhaDaOpcao(Politica p, bool marcada, const char* titulo, const char* descricao,
                        std::function<void()> aoEscolher) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, (std::string("politica-") + nomeDe(p)).c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* marca = gtk_image_new_from_icon_name(marcada ? "radio-checked-symbolic" : "radio-symbolic",
                                                  GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(marca, (std::string("politica-marca-") + nomeDe(p)).c_str());
  GtkStyleContext* em = gtk_widget_get_style_context(marca);
  if (marcada) gtk_style_context_add_class(em, "marcada");
  gtk_widget_set_valign(marca, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = gtk_label_new(t(titulo));
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD));
  gtk_label_set_attributes(GTK_LABEL(t1), a);
  pango_attr_list_unref(a);
  GtkWidget* t2 = gtk_label_new(t(descricao));
  gtk_label_set_xalign(GTK_LABEL(t2), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(t2), 44);
  gtk_style_context_add_class(gtk_widget_get_style_context(t2), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  // Full access is always drawn in its warning colour.
  if (p == Politica::acessoCompleto) {
    gtk_style_context_add_class(gtk_widget_get_style_context(t1), "politica-opcao-laranja");
    gtk_style_context_add_class(em, "politica-opcao-laranja");
  }
  gtk::aoClicar(b, std::move(aoEscolher));
  return b;
}

// Asks before opening every door at once; only a yes applies.
void confirmarAcessoCompleto(GtkWidget* origem, std::function<void()> aoConfirmar) {
  GtkWidget* janela = gtk_widget_get_toplevel(origem);
  const std::string texto = std::string(t(subtituloDaPolitica(kNomesDasPoliticas[2]))) + "\n\n" +
                            t("Isto libera todas as portas de uma vez, inclusive rodar comando. Você pode voltar "
                              "atrás aqui a qualquer momento.") +
                            "\n\n" + t(kAvisoDoAcessoCompletoNosRuntimes);
  GtkWidget* d = gtk_message_dialog_new(GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr,
                                        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", t("Acesso completo"));
  gtk_widget_set_name(d, "confirmar-acesso-completo");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", texto.c_str());
  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Liberar tudo"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(sim, "confirmar-acesso-completo-sim");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  auto* f = new std::function<void()>(std::move(aoConfirmar));
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkDialog* d, gint resposta, gpointer dado) {
        auto* f = static_cast<std::function<void()>*>(dado);
        if (resposta == GTK_RESPONSE_ACCEPT && *f) std::exchange(*f, nullptr)();
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      f, [](gpointer dado, GClosure*) { delete static_cast<std::function<void()>*>(dado); },
      static_cast<GConnectFlags>(0));
  gtk_widget_show_all(d);
}

void aplicar(Politica p) { base::disparar(aplicarPolitica(p), "política de aprovação"); }

void abrirAjusteFino() {
  if (Navegador* n = Navegador::raiz())
    abrirTela("permissoes", [] { return PermissoesPage(); }, *n, DestinoDoTrilho::ajustes);
}

void escolherPolitica(GtkWidget* chip) {
  const std::optional<Politica> atual = politicaAtual();
  // What the picker closed with; acted on once it is gone.
  auto escolha = std::make_shared<std::optional<Politica>>();
  auto ajusteFino = std::make_shared<bool>(false);
  largura::mostrarDropdown(
      chip,
      [=](std::function<void()> fechar) {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
        gtk_widget_set_name(caixa, "seletor-de-politica");
        gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
        GtkWidget* titulo = gtk_label_new(t("Política de aprovação"));
        gtk_label_set_xalign(GTK_LABEL(titulo), 0);
        PangoAttrList* a = pango_attr_list_new();
        pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
        gtk_label_set_attributes(GTK_LABEL(titulo), a);
        pango_attr_list_unref(a);
        gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
        GtkWidget* sub = gtk_label_new(t("O que a IA pode fazer sem parar para te perguntar."));
        gtk_label_set_xalign(GTK_LABEL(sub), 0);
        gtk_label_set_line_wrap(GTK_LABEL(sub), TRUE);
        gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
        gtk_box_pack_start(GTK_BOX(caixa), sub, FALSE, FALSE, 4);
        for (const NomeDaPolitica& o : kNomesDasPoliticas) {
          GtkWidget* opcao = linhaDaOpcao(o.politica, atual == o.politica, o.titulo, subtituloDaPolitica(o), [=] {
            *escolha = o.politica;
            fechar();
          });
          gtk_box_pack_start(GTK_BOX(caixa), opcao, FALSE, FALSE, 0);
        }
        if (!atual) {
          GtkWidget* propria = gtk_label_new(t("Personalizado — as portas abaixo não seguem nenhum atalho."));
          gtk_widget_set_name(propria, "politica-personalizada");
          gtk_label_set_xalign(GTK_LABEL(propria), 0);
          gtk_label_set_line_wrap(GTK_LABEL(propria), TRUE);
          gtk_style_context_add_class(gtk_widget_get_style_context(propria), "dim-label");
          gtk_box_pack_start(GTK_BOX(caixa), propria, FALSE, FALSE, 4);
        }
        gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
        GtkWidget* fino = gtk_button_new();
        gtk_widget_set_name(fino, "politica-ajuste-fino");
        gtk_button_set_relief(GTK_BUTTON(fino), GTK_RELIEF_NONE);
        GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        GtkWidget* f1 = gtk_label_new(t("Ajuste fino"));
        gtk_label_set_xalign(GTK_LABEL(f1), 0);
        GtkWidget* f2 = gtk_label_new(t("Abrir cada porta por conta própria: terminal, arquivos, navegador."));
        gtk_label_set_xalign(GTK_LABEL(f2), 0);
        gtk_label_set_line_wrap(GTK_LABEL(f2), TRUE);
        gtk_style_context_add_class(gtk_widget_get_style_context(f2), "dim-label");
        gtk_box_pack_start(GTK_BOX(textos), f1, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(textos), f2, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
        gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                         FALSE, 0);
        gtk_container_add(GTK_CONTAINER(fino), linha);
        gtk::aoClicar(fino, [=] {
          *ajusteFino = true;
          fechar();
        });
        gtk_box_pack_start(GTK_BOX(caixa), fino, FALSE, FALSE, 0);
        gtk_widget_show_all(caixa);
        return caixa;
      },
      {},
      [escolha, ajusteFino, vivo = WidgetVivo(chip)] {
        if (*ajusteFino) {
          abrirAjusteFino();
          return;
        }
        // Dismissed, or the chip went while the picker was open.
        GtkWidget* chip = vivo.get();
        if (!*escolha || !chip) return;
        const Politica p = **escolha;
        if (p == Politica::acessoCompleto) confirmarAcessoCompleto(chip, [] { aplicar(Politica::acessoCompleto); });
        else aplicar(p);
      });
}

} // namespace

FaceDaPolitica faceDaPolitica(std::optional<Politica> politica) {
  if (!politica) return {"preferences-other-symbolic", "Personalizado", TomDaPolitica::apagado};
  switch (*politica) {
  case Politica::solicitar: return {"security-high-symbolic", "Solicitar", TomDaPolitica::apagado};
  case Politica::aprovarPorMim: return {"security-medium-symbolic", "Aprovar", TomDaPolitica::primario};
  case Politica::acessoCompleto: return {"changes-allow-symbolic", "Acesso completo", TomDaPolitica::laranja};
  }
  return {"preferences-other-symbolic", "Personalizado", TomDaPolitica::apagado};
}

GtkWidget* ChipDePolitica(bool compacta) {
  instalarCss();
  auto* c = new Chip();
  c->compacta = compacta;
  c->botao = gtk_button_new();
  gtk_widget_set_name(c->botao, "chip-de-politica");
  gtk_button_set_relief(GTK_BUTTON(c->botao), GTK_RELIEF_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(c->botao), "chip-de-politica");
  const std::string dica = std::string(t("Política de aprovação")) + "\n" + t("(o que a IA pode fazer sem perguntar)");
  gtk_widget_set_tooltip_text(c->botao, dica.c_str());
  gtk_widget_set_size_request(c->botao, -1, compacta ? 32 : 36);
  gtk_widget_set_valign(c->botao, GTK_ALIGN_CENTER);
  GtkWidget* face = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  c->icone = gtk_image_new();
  c->rotulo = gtk_label_new("");
  gtk_widget_set_name(c->rotulo, "chip-de-politica-rotulo");
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD));
  pango_attr_list_insert(a, pango_attr_size_new_absolute(static_cast<int>((compacta ? 10.5 : 11.0) * PANGO_SCALE)));
  gtk_label_set_attributes(GTK_LABEL(c->rotulo), a);
  pango_attr_list_unref(a);
  gtk_box_pack_start(GTK_BOX(face), c->icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(face), c->rotulo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(c->botao), face);
  gtk_widget_show_all(c->botao);
  gtk_widget_set_no_show_all(c->rotulo, TRUE);
  gtk_widget_set_visible(c->rotulo, !compacta);
  redesenhar(*c);
  c->ouvinte = avisosDaPolitica().adicionarOuvinte([c] { redesenhar(*c); });
  g_signal_connect(c->botao, "clicked", G_CALLBACK(+[](GtkWidget* b, gpointer) { escolherPolitica(b); }), nullptr);
  g_signal_connect(c->botao, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* c = static_cast<Chip*>(d);
                     if (c->ouvinte) avisosDaPolitica().removerOuvinte(c->ouvinte);
                     c->ouvinte = 0;
                   }),
                   c);
  g_object_set_data_full(G_OBJECT(c->botao), "zerezi-chip-de-politica", c,
                         [](gpointer d) { delete static_cast<Chip*>(d); });
  return c->botao;
}

void redesenharChipDePolitica(GtkWidget* chip) {
  if (auto* c = chip ? static_cast<Chip*>(g_object_get_data(G_OBJECT(chip), "zerezi-chip-de-politica")) : nullptr)
    redesenhar(*c);
}

} // namespace zerezi
