// The profile's identity header: picture, name, e-mail, labels and the live
// badge, with the two edits of the person: the name and the photo.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/perfil/regras_do_perfil.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "novidades/tela.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/profile_page/estado_do_perfil.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

bool largo(const PerfilPtr& p) {
  GtkWidget* topo = gtk_widget_get_toplevel(p->raiz);
  if (!GTK_IS_WINDOW(topo)) return true;
  int largura = 0;
  gtk_window_get_size(GTK_WINDOW(topo), &largura, nullptr);
  return largura <= 1 || tela::ehLargo(largura);
}

base::Tarefa<void> salvarNome(PerfilPtr p, std::string digitado) {
  AppState& e = p->estado;
  const std::string nome = base::aparar(digitado);
  // The name is kept here first, whatever the account says afterwards.
  auto guardar = nucleo(e).store.setLocalName(nome);
  co_await std::move(guardar);
  if (sincronizacaoDaConta(e).syncProvider() && g_utf8_strlen(nome.c_str(), -1) >= 2) {
    try {
      auto criar = clienteDoPerfil(e);
      auto cliente = co_await std::move(criar);
      if (!cliente) throw std::runtime_error("sem conta");
      const InstantaneoDaConta conta = p->guarda.capturar();
      auto envio = cliente->atualizarPerfil(nome);
      co_await std::move(envio);
      p->guarda.conferir(conta);
      auto carga = sincronizacaoDaConta(e).carregarConta(true);
      co_await std::move(carga);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      avisar(p, t("Salvei aqui, mas não consegui atualizar na conta."));
    }
  }
  if (p->vivo) p->agendar();
}

void editarNome(const PerfilPtr& p) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "perfil-nome-dialogo");
  gtk_window_set_title(GTK_WINDOW(d), t("Como quer ser chamado?"));
  GtkWidget* topo = gtk_widget_get_toplevel(p->raiz);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 14);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  gtk_box_pack_start(GTK_BOX(area), textoSimples(t("Como quer ser chamado?"), "titulo"), FALSE, FALSE, 0);
  GtkWidget* campo = gtk_entry_new();
  gtk_widget_set_name(campo, "perfil-nome-campo");
  gtk_entry_set_text(GTK_ENTRY(campo), nucleo(p->estado).store.localName().c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
  gtk_box_pack_start(GTK_BOX(area), campo, FALSE, FALSE, 0);
  gtk_widget_set_name(gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL),
                      "perfil-nome-cancelar");
  GtkWidget* salvar = gtk_dialog_add_button(GTK_DIALOG(d), t("Salvar"), GTK_RESPONSE_OK);
  gtk_widget_set_name(salvar, "perfil-nome-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  auto* fraco = new std::weak_ptr<Perfil>(p);
  g_signal_connect_data(d, "response", G_CALLBACK(+[](GtkDialog* d, int resposta, gpointer dados) {
                          auto q = static_cast<std::weak_ptr<Perfil>*>(dados)->lock();
                          std::string texto;
                          GList* filhos = gtk_container_get_children(
                              GTK_CONTAINER(gtk_dialog_get_content_area(d)));
                          for (GList* l = filhos; l; l = l->next)
                            if (GTK_IS_ENTRY(l->data)) texto = gtk_entry_get_text(GTK_ENTRY(l->data));
                          g_list_free(filhos);
                          gtk_widget_destroy(GTK_WIDGET(d));
                          if (resposta != GTK_RESPONSE_OK || !q || !q->vivo) return;
                          base::disparar(salvarNome(q, texto), "salvar o nome");
                        }),
                        fraco, [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Perfil>*>(d); },
                        GConnectFlags(0));
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campo);
}

// At most 512 pixels wide, as JPEG at quality 82; runs off the main loop.
std::string fotoComoDataUrl(const std::string& caminho) {
  GError* erro = nullptr;
  GdkPixbuf* original = gdk_pixbuf_new_from_file(caminho.c_str(), &erro);
  if (!original) {
    std::string motivo = erro ? erro->message : "imagem";
    g_clear_error(&erro);
    throw std::runtime_error(motivo);
  }
  GdkPixbuf* img = original;
  const int largura = gdk_pixbuf_get_width(original);
  if (largura > 512) {
    const int altura = std::max(1, gdk_pixbuf_get_height(original) * 512 / largura);
    img = gdk_pixbuf_scale_simple(original, 512, altura, GDK_INTERP_BILINEAR);
    g_object_unref(original);
  }
  if (gdk_pixbuf_get_has_alpha(img)) {
    GdkPixbuf* sem = gdk_pixbuf_composite_color_simple(img, gdk_pixbuf_get_width(img), gdk_pixbuf_get_height(img),
                                                       GDK_INTERP_NEAREST, 255, 8, 0xFFFFFF, 0xFFFFFF);
    g_object_unref(img);
    img = sem;
  }
  gchar* bytes = nullptr;
  gsize tamanho = 0;
  const gboolean ok = gdk_pixbuf_save_to_buffer(img, &bytes, &tamanho, "jpeg", &erro, "quality", "82", nullptr);
  g_object_unref(img);
  if (!ok) {
    std::string motivo = erro ? erro->message : "jpeg";
    g_clear_error(&erro);
    throw std::runtime_error(motivo);
  }
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes), tamanho);
  std::string r = std::string("data:image/jpeg;base64,") + b64;
  g_free(b64);
  g_free(bytes);
  return r;
}

base::Tarefa<void> enviarFoto(PerfilPtr p, std::string caminho) {
  AppState& e = p->estado;
  try {
    auto ler = [caminho] { return fotoComoDataUrl(caminho); };
    std::string foto = co_await base::emTrabalhador(std::move(ler));
    if (!sincronizacaoDaConta(e).syncProvider()) {
      avisar(p, t("Entre na sua conta para trocar a foto."));
      co_return;
    }
    auto criar = clienteDoPerfil(e);
    auto cliente = co_await std::move(criar);
    if (!cliente) throw std::runtime_error("sem conta");
    const InstantaneoDaConta conta = p->guarda.capturar();
    auto envio = cliente->atualizarPerfil({}, foto);
    co_await std::move(envio);
    p->guarda.conferir(conta);
    auto carga = sincronizacaoDaConta(e).carregarConta(true);
    co_await std::move(carga);
    if (p->vivo) p->agendar();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    avisar(p, t("Não consegui trocar a foto agora."));
  }
}

void trocarFoto(const PerfilPtr& p) {
  GtkWidget* topo = gtk_widget_get_toplevel(p->raiz);
  GtkFileChooserNative* d =
      gtk_file_chooser_native_new(t("Trocar foto"), GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr,
                                  GTK_FILE_CHOOSER_ACTION_OPEN, t("Abrir"), t("Cancelar"));
  GtkFileFilter* filtro = gtk_file_filter_new();
  gtk_file_filter_add_pixbuf_formats(filtro);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d), filtro);
  auto* fraco = new std::weak_ptr<Perfil>(p);
  g_signal_connect_data(d, "response", G_CALLBACK(+[](GtkNativeDialog* d, int resposta, gpointer dados) {
                          auto q = static_cast<std::weak_ptr<Perfil>*>(dados)->lock();
                          std::string caminho;
                          if (resposta == GTK_RESPONSE_ACCEPT)
                            if (gchar* c = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                              caminho = c;
                              g_free(c);
                            }
                          g_object_unref(d);
                          if (caminho.empty() || !q || !q->vivo) return;
                          base::disparar(enviarFoto(q, caminho), "trocar a foto");
                        }),
                        fraco, [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Perfil>*>(d); },
                        GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
}

} // namespace

// Tests hand the picked file straight in.
base::Tarefa<void> trocarFotoPorArquivo(PerfilPtr p, std::string caminho) { return enviarFoto(std::move(p), std::move(caminho)); }

GtkWidget* cabecalhoDoPerfil(const PerfilPtr& p) {
  AppState& e = p->estado;
  const bool wide = largo(p);
  const ZuAccount* conta = sincronizacaoDaConta(e).conta ? &*sincronizacaoDaConta(e).conta : nullptr;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, wide ? 18 : 13);
  gtk_widget_set_name(caixa, "perfil-cabecalho");
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "perfil-cabecalho");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), wide ? 20 : 14);
  gtk_widget_set_margin_start(caixa, 12);
  gtk_widget_set_margin_end(caixa, 12);
  gtk_widget_set_margin_top(caixa, wide ? 16 : 10);
  atk_object_set_name(gtk_widget_get_accessible(caixa), t("Identidade da conta"));

  GtkWidget* foto = gtk_button_new();
  gtk_widget_set_name(foto, "perfil-trocar-foto");
  gtk_button_set_relief(GTK_BUTTON(foto), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(foto, t("Trocar foto"));
  atk_object_set_name(gtk_widget_get_accessible(foto), t("Trocar foto"));
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), AvatarUsuario(e, wide ? 72 : 56));
  GtkWidget* camera = gtk_image_new_from_icon_name("camera-photo-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_halign(camera, GTK_ALIGN_END);
  gtk_widget_set_valign(camera, GTK_ALIGN_END);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), camera);
  gtk_container_add(GTK_CONTAINER(foto), sobre);
  gtk::aoClicar(foto, [fraco = std::weak_ptr<Perfil>(p)] {
    if (auto q = fraco.lock(); q && q->vivo) trocarFoto(q);
  });
  gtk_widget_set_valign(foto, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), foto, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  GtkWidget* nome = textoSimples(perfil::nomeExibido(conta, nucleo(e).store.localName()), "perfil-nome");
  gtk_widget_set_name(nome, "perfil-nome");
  gtk_label_set_line_wrap(GTK_LABEL(nome), FALSE);
  gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(coluna), nome, FALSE, FALSE, 0);
  GtkWidget* email =
      textoSimples(conta && !conta->email.empty() ? conta->email : std::string(t("modo local, sem conta")), "dim-label");
  gtk_widget_set_name(email, "perfil-email");
  gtk_label_set_line_wrap(GTK_LABEL(email), FALSE);
  gtk_label_set_ellipsize(GTK_LABEL(email), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(coluna), email, FALSE, FALSE, 0);
  if (conta) {
    GtkWidget* selos = gtk_flow_box_new();
    gtk_widget_set_name(selos, "perfil-selos");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(selos), GTK_SELECTION_NONE);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(selos), 6);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(selos), 5);
    gtk_widget_set_margin_top(selos, 8);
    for (const auto& r : conta->rotulos)
      gtk_container_add(GTK_CONTAINER(selos), SeloZerezi({.texto = r.nome(Idioma::atual()),
                                                          .cor = perfil::corDoRotulo(r.cor),
                                                          .icone = "emblem-ok-symbolic"}));
    if (eventosDaConta(e).eventosConectados)
      gtk_container_add(GTK_CONTAINER(selos), SeloZerezi({.texto = t("ao vivo"), .cor = perfil::kTurquesa}));
    gtk_box_pack_start(GTK_BOX(coluna), selos, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), coluna, TRUE, TRUE, 0);

  GtkWidget* editar = wide ? gtk_button_new_with_label(t("Editar nome"))
                           : gtk::botaoDeIcone("document-edit-symbolic", "perfil-editar-nome", t("Editar nome"));
  if (wide) {
    gtk_button_set_image(GTK_BUTTON(editar), gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_MENU));
    gtk_button_set_always_show_image(GTK_BUTTON(editar), TRUE);
  }
  gtk_widget_set_name(editar, "perfil-editar-nome");
  gtk_widget_set_valign(editar, GTK_ALIGN_CENTER);
  gtk::aoClicar(editar, [fraco = std::weak_ptr<Perfil>(p)] {
    if (auto q = fraco.lock(); q && q->vivo) editarNome(q);
  });
  gtk_box_pack_start(GTK_BOX(caixa), editar, FALSE, FALSE, 0);
  return caixa;
}

} // namespace zerezi
