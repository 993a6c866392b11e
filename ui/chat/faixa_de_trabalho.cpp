#include "ui/chat/faixa_de_trabalho.hpp"

#include <gtk/gtk.h>

#include <string>

#include "app/chat/contexto_do_chat.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

const char* nomeDoContexto(ContextoVisual c) {
  switch (c) {
  case ContextoVisual::zuSuporte: return "Suporte ZU";
  case ContextoVisual::vibeCoding: return "Código";
  case ContextoVisual::chatAgent: break;
  }
  return "Chat";
}

GtkWidget* chip(const char* nome) {
  GtkWidget* b = gtk_button_new_with_label("");
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(b, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "chip");
  return b;
}

void rotular(GtkWidget* botao, const std::string& texto) {
  if (texto != gtk_button_get_label(GTK_BUTTON(botao))) gtk_button_set_label(GTK_BUTTON(botao), texto.c_str());
}

} // namespace

FaixaDeTrabalho* FaixaDeTrabalho::criar() { return new FaixaDeTrabalho(); }

FaixaDeTrabalho::FaixaDeTrabalho() {
  raiz_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(raiz_, "faixa-de-trabalho");
  gtk_widget_set_no_show_all(raiz_, TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(raiz_), 2);
  g_object_set_data_full(G_OBJECT(raiz_), "zerezi-faixa-de-trabalho", this,
                         [](gpointer d) { delete static_cast<FaixaDeTrabalho*>(d); });

  contexto_ = gtk_label_new("");
  gtk_widget_set_name(contexto_, "faixa-contexto");
  gtk_style_context_add_class(gtk_widget_get_style_context(contexto_), "titulo");
  gtk_box_pack_start(GTK_BOX(raiz_), contexto_, FALSE, FALSE, 4);

  emCurso_ = gtk_spinner_new();
  gtk_widget_set_name(emCurso_, "faixa-em-curso");
  gtk_widget_set_no_show_all(emCurso_, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz_), emCurso_, FALSE, FALSE, 0);
  etapa_ = gtk_label_new("");
  gtk_widget_set_name(etapa_, "faixa-etapa");
  gtk_label_set_ellipsize(GTK_LABEL(etapa_), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(raiz_), etapa_, FALSE, FALSE, 0);

  mcp_ = chip("faixa-mcp");
  gtk_widget_set_sensitive(mcp_, FALSE);
  gtk_box_pack_start(GTK_BOX(raiz_), mcp_, FALSE, FALSE, 0);

  lugar_ = chip("faixa-lugar");
  g_signal_connect(lugar_, "clicked", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* f = static_cast<FaixaDeTrabalho*>(d);
                     if (f->aoTocarLugar_) f->aoTocarLugar_();
                   }),
                   this);
  gtk_box_pack_end(GTK_BOX(raiz_), lugar_, FALSE, FALSE, 0);

  escolher_ = chip("faixa-escolher-projeto");
  gtk_button_set_image(GTK_BUTTON(escolher_), gtk_image_new_from_icon_name("folder-symbolic", GTK_ICON_SIZE_MENU));
  gtk_button_set_always_show_image(GTK_BUTTON(escolher_), TRUE);
  g_signal_connect(escolher_, "clicked", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* f = static_cast<FaixaDeTrabalho*>(d);
                     if (f->aoEscolherProjeto_) f->aoEscolherProjeto_();
                   }),
                   this);
  gtk_box_pack_end(GTK_BOX(raiz_), escolher_, FALSE, FALSE, 0);
}

void FaixaDeTrabalho::mostrar(const DadosDaFaixa& d, std::function<void()> aoTocarLugar,
                              std::function<void()> aoEscolherProjeto) {
  aoTocarLugar_ = std::move(aoTocarLugar);
  aoEscolherProjeto_ = std::move(aoEscolherProjeto);
  const std::string contexto = t(nomeDoContexto(d.contexto));
  if (contexto != gtk_label_get_text(GTK_LABEL(contexto_))) gtk_label_set_text(GTK_LABEL(contexto_), contexto.c_str());
  gtk_widget_set_visible(contexto_, !d.compacto);
  if (d.etapa != gtk_label_get_text(GTK_LABEL(etapa_))) gtk_label_set_text(GTK_LABEL(etapa_), d.etapa.c_str());
  gtk_widget_set_visible(etapa_, TRUE);
  gtk_widget_set_visible(emCurso_, d.emCurso);
  if (d.emCurso) {
    gtk_spinner_start(GTK_SPINNER(emCurso_));
  } else {
    gtk_spinner_stop(GTK_SPINNER(emCurso_));
  }

  gtk_widget_set_visible(mcp_, d.mcp.has_value());
  if (d.mcp) {
    rotular(mcp_, *d.mcp);
    gtk_button_set_image(GTK_BUTTON(mcp_), d.mcpCravado ? gtk_image_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_MENU)
                                                        : nullptr);
    gtk_button_set_always_show_image(GTK_BUTTON(mcp_), d.mcpCravado);
    gtk_widget_set_tooltip_text(mcp_, d.mcpCravado ? t("Conectores fixados nesta conversa") : nullptr);
  }

  const bool temLugar = d.projeto || d.lugar;
  gtk_widget_set_visible(lugar_, temLugar);
  if (temLugar) {
    std::string texto = d.projeto.value_or("");
    if (d.lugar) texto += (texto.empty() ? "" : " · ") + *d.lugar;
    rotular(lugar_, texto);
    gtk_widget_set_sensitive(lugar_, d.toqueDoLugar != ToqueDoLugar::nenhum && aoTocarLugar_ != nullptr);
  }
  gtk_widget_set_visible(escolher_, d.toqueEscolherProjeto);
  if (d.toqueEscolherProjeto) rotular(escolher_, t("Escolher projeto"));
  gtk_widget_set_visible(raiz_, TRUE);
}

void FaixaDeTrabalho::ocultar() { gtk_widget_set_visible(raiz_, FALSE); }

} // namespace zerezi
