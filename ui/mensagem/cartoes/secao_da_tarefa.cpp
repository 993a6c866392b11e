#include "ui/mensagem/cartoes/caixas.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa_privado.hpp"

#include <gtk/gtk.h>

#include "app/chat/cartoes/conteudo_da_tarefa.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"
#include "ui/mensagem/cartoes/icone_de_atividade.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

using cartoes::CorDoCartao;

struct Secao {
  GtkWidget* raiz = nullptr;
  cartoes::SecaoDaTarefa dados;
  bool aberta = true;
};

const char* papelDoTom(TomDaLinha tom) {
  switch (tom) {
  case TomDaLinha::sucesso: return "check-circle";
  case TomDaLinha::atencao: return "error-outline";
  case TomDaLinha::falha: return "cancel";
  case TomDaLinha::neutro: break;
  }
  return "radio";
}

CorDoCartao adminToneColor(TomDaLinha tom) {
  switch (tom) {
  case TomDaLinha::sucesso: return CorDoCartao::fixa(cartoes::kVerde);
  case TomDaLinha::atencao: return CorDoCartao::fixa(cartoes::kAmbar);
  case TomDaLinha::falha: return CorDoCartao::erro();
  case TomDaLinha::neutro: break;
  }
  return CorDoCartao::mudo();
}

void desenharSecao(Secao* s) {
  limparCaixa(s->raiz);
  const auto& d = s->dados;
  const std::string titulo = d.recolhida ? d.titulo + " · " + std::to_string(d.linhas.size()) : d.titulo;
  GtkWidget* rotulo = gtk_label_new(nullptr);
  char* mk = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(rotulo), mk);
  g_free(mk);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_widget_set_name(rotulo, "titulo-da-secao");
  if (d.recolhida) {
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, "alternar-secao");
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha),
                       gtk_image_new_from_icon_name(s->aberta ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    gtk_widget_set_halign(botao, GTK_ALIGN_START);
    g_signal_connect(botao, "clicked", G_CALLBACK(+[](GtkButton*, gpointer p) {
                       auto* s = static_cast<Secao*>(p);
                       s->aberta = !s->aberta;
                       EstadoDasSanfonas::instance().definir(s->dados.identidade, s->aberta);
                       desenharSecao(s);
                     }),
                     s);
    gtk_box_pack_start(GTK_BOX(s->raiz), botao, FALSE, FALSE, 0);
  } else {
    gtk_box_pack_start(GTK_BOX(s->raiz), rotulo, FALSE, FALSE, 0);
  }
  if (s->aberta) {
    for (std::size_t i = 0; i < d.linhas.size(); ++i) {
      const auto& l = d.linhas[i];
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_name(linha, "linha-da-secao");
      GtkWidget* icone = imagemDoCartao(i < d.icones.size() ? d.icones[i] : papelDoTom(l.tom),
                                        i < d.cores.size() ? d.cores[i] : adminToneColor(l.tom), 14);
      gtk_widget_set_valign(icone, GTK_ALIGN_START);
      // The mark's state ("cumprido", ...) is read by screen readers as well.
      if (i < d.dicas.size()) {
        gtk_widget_set_tooltip_text(icone, d.dicas[i].c_str());
        atk_object_set_name(gtk_widget_get_accessible(icone), d.dicas[i].c_str());
      }
      gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
      GtkWidget* texto = gtk_label_new(l.texto.c_str());
      gtk_widget_set_name(texto, "texto-da-linha");
      gtk_label_set_xalign(GTK_LABEL(texto), 0);
      gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
      gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
      adicionarClasse(texto, l.tom == TomDaLinha::falha ? "texto-com-erro" : "texto-esmaecido");
      gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(s->raiz), linha, FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(s->raiz);
}

} // namespace

GtkWidget* imagemDoCartao(const std::string& papel, const CorDoCartao& cor, int tamanho) {
  if (cor.papel == CorDoCartao::Papel::textoMudo) {
    GtkWidget* i = gtk_image_new_from_icon_name(nomeDoIcone(papel), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(i), tamanho);
    adicionarClasse(i, "dim-label");
    g_object_set_data(G_OBJECT(i), "cor", GUINT_TO_POINTER(0u));
    g_object_set_data(G_OBJECT(i), "icone", const_cast<char*>(nomeDoIcone(papel)));
    return i;
  }
  const std::uint32_t argb = cor.papel == CorDoCartao::Papel::erro ? corDeErro(gtk::temaEscuro()) : cor.argb;
  const GdkRGBA rgba = rgbaDe(argb, 1.0);
  GtkWidget* i = nullptr;
  if (GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), nomeDoIcone(papel), tamanho,
                                                     GTK_ICON_LOOKUP_FORCE_SIZE)) {
    if (GdkPixbuf* p = gtk_icon_info_load_symbolic(info, &rgba, nullptr, nullptr, nullptr, nullptr, nullptr)) {
      i = gtk_image_new_from_pixbuf(p);
      g_object_unref(p);
    }
    g_object_unref(info);
  }
  if (!i) i = gtk_image_new_from_icon_name(nomeDoIcone(papel), GTK_ICON_SIZE_MENU);
  g_object_set_data(G_OBJECT(i), "cor", GUINT_TO_POINTER(argb));
  // The theme icon drawn, since a coloured one keeps only its pixels.
  g_object_set_data(G_OBJECT(i), "icone", const_cast<char*>(nomeDoIcone(papel)));
  return i;
}

GtkWidget* SecaoDaTarefa(const cartoes::SecaoDaTarefa& secao) {
  auto* s = new Secao;
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(s->raiz, secao.nome.empty() ? "secao-da-tarefa" : secao.nome.c_str());
  g_object_set_data_full(G_OBJECT(s->raiz), "secao-da-tarefa", s, [](gpointer d) { delete static_cast<Secao*>(d); });
  s->dados = secao;
  s->aberta = EstadoDasSanfonas::instance().aberta(secao.identidade, !secao.recolhida);
  desenharSecao(s);
  return s->raiz;
}

} // namespace zerezi
