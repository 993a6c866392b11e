#include "equipe/telas/abas_conteudo.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "equipe/equipe_api.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

using nlohmann::json;

namespace abas_conteudo_detalhe {

using Viva = std::shared_ptr<bool>;

void soltarViva(gpointer dados, GClosure*) { delete static_cast<Viva*>(dados); }

void soltarAcao(gpointer dados, GClosure*) { delete static_cast<std::function<void()>*>(dados); }

} // namespace abas_conteudo_detalhe

namespace acd = abas_conteudo_detalhe;

struct VidaDaAbaSinal {
  static void aoDestruir(GtkWidget*, gpointer dados) { **static_cast<acd::Viva*>(dados) = false; }
};

AbaViva::AbaViva(GtkWidget* aba) : aba_(aba), viva_(std::make_shared<bool>(aba != nullptr)) {
  if (!aba_) return;
  g_object_add_weak_pointer(G_OBJECT(aba_), reinterpret_cast<gpointer*>(&aba_));
  g_signal_connect_data(aba_, "destroy", G_CALLBACK(VidaDaAbaSinal::aoDestruir), new acd::Viva(viva_), acd::soltarViva,
                        G_CONNECT_DEFAULT);
}

AbaViva::~AbaViva() {
  if (aba_) g_object_remove_weak_pointer(G_OBJECT(aba_), reinterpret_cast<gpointer*>(&aba_));
}

// Destroyed but still referenced elsewhere counts as gone.
bool AbaViva::viva() const { return aba_ && *viva_ && !gtk_widget_in_destruction(aba_); }

void prenderAoWidget(GtkWidget* widget, std::shared_ptr<void> estado) {
  auto* guardado = new std::shared_ptr<void>(std::move(estado));
  // One key per holder, so a second state never frees the first.
  const std::string chave = "zerezi-aba-estado-" + std::to_string(reinterpret_cast<std::uintptr_t>(guardado));
  g_object_set_data_full(G_OBJECT(widget), chave.c_str(), guardado,
                         [](gpointer d) { delete static_cast<std::shared_ptr<void>*>(d); });
}

base::Tarefa<std::optional<json>> pedirDaAba(std::shared_ptr<AbaViva> vida, std::string metodo, std::string caminho,
                                             json corpo) {
  const InstantaneoDaConta conta = EquipeApi::guarda().capturar();
  std::exception_ptr erro;
  std::optional<json> resposta;
  try {
    auto pedido = EquipeApi::pedir(std::move(metodo), std::move(caminho), std::move(corpo));
    resposta = co_await std::move(pedido);
  } catch (...) {
    erro = std::current_exception();
  }
  if (!vida->viva() || !EquipeApi::guarda().atual(conta)) co_return std::nullopt;
  if (erro) {
    avisarEquipe(vida->aba(), textoDoErroDaEquipe(erro));
    co_return std::nullopt;
  }
  co_return resposta;
}

void nomearControle(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* molduraDaAba(const char* nome, GtkWidget* conteudo, std::function<base::Tarefa<void>()> recarregar,
                        GtkWidget* flutuante) {
  // The frame keeps 40 at its end; the floating button needs 96 clear so it
  // never covers the last row.
  if (flutuante) gtk_widget_set_margin_bottom(conteudo, 56);
  GtkWidget* centro = CentroDaEquipe({conteudo}, std::move(recarregar));
  GtkWidget* sobre = gtk_overlay_new();
  gtk_widget_set_name(sobre, nome);
  gtk_container_add(GTK_CONTAINER(sobre), centro);
  if (flutuante) {
    gtk_widget_set_halign(flutuante, GTK_ALIGN_END);
    gtk_widget_set_valign(flutuante, GTK_ALIGN_END);
    gtk_widget_set_margin_end(flutuante, 20);
    gtk_widget_set_margin_bottom(flutuante, 20);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), flutuante);
  }
  return sobre;
}

GtkWidget* botaoFlutuanteDaAba(const char* nome, const char* icone, const std::string& texto) {
  GtkWidget* b = gtk_button_new();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(imagem), 20);
  gtk_box_pack_start(GTK_BOX(linha), imagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), gtk_label_new(texto.c_str()), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
  estiloLocal(b, "border-radius: 16px; padding: 10px 18px; font-weight: 600; "
                 "box-shadow: 0 2px 6px alpha(black, 0.25);");
  nomearControle(b, nome, texto);
  return b;
}

GtkWidget* menuDaLinha(const std::string& nome, const std::string& acessivel, std::vector<ItemDoMenuDaLinha> itens) {
  GtkWidget* botao = gtk_menu_button_new();
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name("view-more-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
  gtk_widget_set_tooltip_text(botao, acessivel.c_str());
  nomearControle(botao, nome, acessivel);
  GtkWidget* menu = gtk_menu_new();
  for (auto& item : itens) {
    GtkWidget* m = gtk_menu_item_new_with_label(item.texto.c_str());
    gtk_widget_set_name(m, item.nome.c_str());
    g_signal_connect_data(m, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) {
                            // A copy: the choice may rebuild the row and its menu.
                            auto f = *static_cast<std::function<void()>*>(d);
                            if (f) f();
                          }),
                          new std::function<void()>(std::move(item.escolher)), acd::soltarAcao, G_CONNECT_DEFAULT);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), m);
  }
  gtk_widget_show_all(menu);
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(botao), menu);
  return botao;
}

GtkWidget* dialogoDaAba(GtkWidget* contexto, const char* nome, const std::string& titulo, const std::string& confirmar,
                        const char* nomeDoConfirmar) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 440, -1);
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  GtkWidget* nao = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  nomearControle(nao, std::string(nome) + "-cancelar", t("Cancelar"));
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), confirmar.c_str(), GTK_RESPONSE_OK);
  nomearControle(sim, nomeDoConfirmar, confirmar);
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 16);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  return d;
}

base::Tarefa<bool> responderDialogoDaAba(GtkWidget* dialogo, GtkWidget* foco, std::function<void()> ler) {
  // Runs before the answer destroys the dialog with its fields.
  g_signal_connect_data(dialogo, "response", G_CALLBACK(+[](GtkDialog*, int r, gpointer p) {
                          auto& f = *static_cast<std::function<void()>*>(p);
                          if (r == GTK_RESPONSE_OK && f) f();
                        }),
                        new std::function<void()>(std::move(ler)), acd::soltarAcao, G_CONNECT_DEFAULT);
  gtk_widget_show_all(dialogo);
  if (foco) gtk_widget_grab_focus(foco);
  gtk::RespostaDoDialogo resposta(dialogo);
  const int r = co_await resposta;
  co_return r == GTK_RESPONSE_OK;
}

} // namespace zerezi
