// The room page's body: the error line, the paused-queue banner, the pinned
// bar, the timeline, the reply preview, the waiting attachments and the
// composer; the side panel beside them on a wide window; the access-lost
// view in place of all of it.
#include "base/sinal.hpp"
#include "equipe/telas/painel_da_conversa.hpp"
#include "equipe/telas/sala/compositor_da_sala.hpp"
#include "equipe/telas/sala/sala_page_privado.hpp"
#include "equipe/telas/sala/sala_page_regras.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/texto_da_conversa.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::sala_page {

namespace sala_page_corpo_detalhe {

using nlohmann::json;

constexpr int kLarguraDoPainel = 860;

GtkWidget* rotuloDeUmaLinha(const char* nome) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* vistaSemAcesso(Tela& p) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(c, "equipe-sala-sem-acesso-vista");
  gtk_widget_set_halign(c, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(c, GTK_ALIGN_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(c), 28);
  GtkWidget* i = gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(i), 44);
  gtk_box_pack_start(GTK_BOX(c), i, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Você não está mais nesta conversa."));
  gtk_widget_set_name(titulo, "equipe-sala-sem-acesso");
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_label_set_justify(GTK_LABEL(titulo), GTK_JUSTIFY_CENTER);
  estilizar(titulo, "label { font-size: 16px; font-weight: 600; }");
  gtk_box_pack_start(GTK_BOX(c), titulo, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(t("Ela foi excluída, saiu da equipe ou você foi tirado dela."));
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(c), texto, FALSE, FALSE, 0);
  GtkWidget* fechar = gtk_button_new_with_label(t("Fechar"));
  gtk_widget_set_name(fechar, "equipe-sala-sem-acesso-fechar");
  gtk_style_context_add_class(gtk_widget_get_style_context(fechar), "suggested-action");
  gtk_widget_set_halign(fechar, GTK_ALIGN_CENTER);
  EstadoDaSala* e = p.estado.get();
  gtk::aoClicar(fechar, [e] { e->_fechar(); });
  gtk_box_pack_start(GTK_BOX(c), fechar, FALSE, FALSE, 0);
  return c;
}

GtkWidget* faixaPausada(Tela& p) {
  p.pausada = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(p.pausada, "equipe-fila-pausada");
  gtk_widget_set_no_show_all(p.pausada, TRUE);
  estilizar(p.pausada, "box { background-color: alpha(#D97706, 0.12); padding: 8px 12px; }");
  GtkWidget* i = gtk_image_new_from_icon_name("media-playback-pause-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_show(i);
  gtk_box_pack_start(GTK_BOX(p.pausada), i, FALSE, FALSE, 0);
  p.pausadaTexto = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(p.pausadaTexto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(p.pausadaTexto), TRUE);
  gtk_widget_show(p.pausadaTexto);
  gtk_box_pack_start(GTK_BOX(p.pausada), p.pausadaTexto, TRUE, TRUE, 0);
  p.pausadaNuvem = gtk_button_new_with_label(t("Usar a nuvem"));
  gtk_widget_set_name(p.pausadaNuvem, "equipe-fila-usar-nuvem");
  gtk_widget_set_no_show_all(p.pausadaNuvem, TRUE);
  EstadoDaSala* e = p.estado.get();
  gtk::aoClicar(p.pausadaNuvem, [e] { e->disparar(e->_configurar(json{{"onde", "nuvem"}, {"retomar", true}}), "usar a nuvem"); });
  gtk_box_pack_start(GTK_BOX(p.pausada), p.pausadaNuvem, FALSE, FALSE, 0);
  return p.pausada;
}

base::Tarefa<void> mostrarFixada(GtkWidget* contexto, std::string texto) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  GtkWidget* d = gtk_dialog_new_with_buttons(t("Mensagem fixada"), GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr,
                                             GTK_DIALOG_MODAL, t("Fechar"), GTK_RESPONSE_CLOSE, nullptr);
  gtk_widget_set_name(d, "equipe-fixada-dialogo");
  gtk_window_set_default_size(GTK_WINDOW(d), 480, 360);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);
  GtkWidget* corpo = TextoDaConversa(texto);
  gtk_container_set_border_width(GTK_CONTAINER(rolagem), 12);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(d);
  auto fim = std::make_shared<base::Sinal>();
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(d)); }),
                   nullptr);
  g_signal_connect_data(d, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer f) {
                          (*static_cast<std::shared_ptr<base::Sinal>*>(f))->disparar();
                        }),
                        new std::shared_ptr<base::Sinal>(fim),
                        +[](gpointer f, GClosure*) { delete static_cast<std::shared_ptr<base::Sinal>*>(f); },
                        GConnectFlags(0));
  co_await fim->esperar();
}

GtkWidget* barraFixada(Tela& p) {
  p.fixada = gtk_button_new();
  gtk_widget_set_name(p.fixada, "equipe-sala-fixada");
  gtk_button_set_relief(GTK_BUTTON(p.fixada), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(p.fixada, TRUE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(t("Mensagem fixada"));
  estilizar(rotulo, "label { font-weight: 600; }");
  gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
  p.fixadaTexto = rotuloDeUmaLinha("equipe-sala-fixada-texto");
  gtk_box_pack_start(GTK_BOX(linha), p.fixadaTexto, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(p.fixada), linha);
  gtk_widget_show_all(linha);
  Tela* tp = &p;
  gtk::aoClicar(p.fixada, [tp] {
    auto it = tp->estado->_mensagens.find(tp->idDaFixada);
    if (it == tp->estado->_mensagens.end()) return;
    tp->estado->disparar(mostrarFixada(tp->raiz, it->second.texto()), "mensagem fixada");
  });
  return p.fixada;
}

GtkWidget* previaDaResposta(Tela& p) {
  p.resposta = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(p.resposta, "equipe-sala-resposta");
  gtk_widget_set_no_show_all(p.resposta, TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(p.resposta), 6);
  estilizar(p.resposta, "box { border-left: 3px solid @theme_selected_bg_color; margin: 0 8px; }");
  gtk_box_pack_start(GTK_BOX(p.resposta), gtk_image_new_from_icon_name("mail-reply-sender-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  p.respostaTexto = rotuloDeUmaLinha("equipe-sala-resposta-texto");
  gtk_box_pack_start(GTK_BOX(p.resposta), p.respostaTexto, TRUE, TRUE, 0);
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "equipe-sala-resposta-fechar", t("Cancelar resposta"));
  gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
  EstadoDaSala* e = p.estado.get();
  gtk::aoClicar(fechar, [e] {
    e->_respondeA.reset();
    e->mudar();
  });
  gtk_box_pack_start(GTK_BOX(p.resposta), fechar, FALSE, FALSE, 0);
  GList* f = gtk_container_get_children(GTK_CONTAINER(p.resposta));
  for (GList* l = f; l; l = l->next) gtk_widget_show(GTK_WIDGET(l->data));
  g_list_free(f);
  return p.resposta;
}

GtkWidget* miniatura(const json& anexo) {
  const std::string tipo = textoDe(anexo, "tipo");
  if (tipo.rfind("image/", 0) == 0) {
    const std::string b64 = textoDe(anexo, "base64");
    gsize n = 0;
    guchar* bytes = g_base64_decode(b64.c_str(), &n);
    GdkPixbuf* pb = nullptr;
    if (bytes && n > 0) {
      GdkPixbufLoader* l = gdk_pixbuf_loader_new();
      // Decoded at a small width, not at the picture's full size.
      g_signal_connect(l, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, gint w, gint h, gpointer) {
                         if (w > 112) gdk_pixbuf_loader_set_size(l, 112, std::max(1, h * 112 / w));
                       }),
                       nullptr);
      if (gdk_pixbuf_loader_write(l, bytes, n, nullptr) && gdk_pixbuf_loader_close(l, nullptr)) {
        if (GdkPixbuf* cheia = gdk_pixbuf_loader_get_pixbuf(l))
          pb = gdk_pixbuf_scale_simple(cheia, 28, 28, GDK_INTERP_BILINEAR);
      } else {
        gdk_pixbuf_loader_close(l, nullptr);
      }
      g_object_unref(l);
    }
    g_free(bytes);
    if (pb) {
      GtkWidget* i = gtk_image_new_from_pixbuf(pb);
      g_object_unref(pb);
      return i;
    }
    return gtk_image_new_from_icon_name("image-x-generic-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  }
  return gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
}

void atualizarAnexos(Tela& p) {
  const auto& anexos = p.estado->_anexos;
  std::string assinatura;
  for (const auto& a : anexos) assinatura += textoDe(a, "nome") + '\x1f' + std::to_string(textoDe(a, "base64").size()) + '\x1e';
  if (assinatura == p.assinaturaDosAnexos) return;
  p.assinaturaDosAnexos = assinatura;
  gtk::esvaziar(p.anexos);
  EstadoDaSala* e = p.estado.get();
  for (std::size_t i = 0; i < anexos.size(); ++i) {
    GtkWidget* chip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(chip, ("equipe-anexo-espera-" + std::to_string(i)).c_str());
    estilizar(chip, "box { border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 8px; padding: 2px 4px 2px 6px; }");
    GtkWidget* m = miniatura(anexos[i]);
    gtk_widget_set_size_request(m, 28, 28);
    gtk_box_pack_start(GTK_BOX(chip), m, FALSE, FALSE, 0);
    GtkWidget* nome = gtk_label_new(textoDe(anexos[i], "nome").c_str());
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(nome), 20);
    gtk_box_pack_start(GTK_BOX(chip), nome, FALSE, FALSE, 0);
    GtkWidget* tirar = gtk::botaoDeIcone("window-close-symbolic", ("equipe-anexo-tirar-" + std::to_string(i)).c_str(),
                                         t("Tirar anexo"));
    gtk_button_set_relief(GTK_BUTTON(tirar), GTK_RELIEF_NONE);
    const std::string chave = textoDe(anexos[i], "nome");
    gtk::aoClicar(tirar, [e, i, chave] {
      if (i < e->_anexos.size() && textoDe(e->_anexos[i], "nome") == chave) {
        e->_anexos.erase(e->_anexos.begin() + static_cast<std::ptrdiff_t>(i));
        e->mudar();
      }
    });
    gtk_box_pack_start(GTK_BOX(chip), tirar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(p.anexos), chip, FALSE, FALSE, 0);
    gtk_widget_show_all(chip);
  }
}

void atualizarPainel(Tela& p) {
  EstadoDaSala& e = *p.estado;
  const bool temSala = e._sala.is_object() && !e._sala.empty();
  const bool mostra = !e._semAcesso && e._largura >= kLarguraDoPainel && e._painelAberto && temSala;
  if (!mostra) {
    gtk_widget_hide(p.divisor);
    gtk_widget_hide(p.lugarDoPainel);
    return;
  }
  const std::string assinatura = e._sala.dump();
  if (!p.painel) {
    EstadoDaSala* pe = &e;
    p.painel = PainelDaConversa(
        e._sala, e._midias(),
        [pe] {
          pe->_painelAberto = false;
          pe->mudar();
        },
        [pe] {
          pe->disparar([](EstadoDaSala& e) -> base::Tarefa<void> {
            auto r = e._recarregarSala();
            co_await std::move(r);
          }(*pe),
                       "recarregar a sala");
        },
        [pe] { pe->_fechar(); }, "painel-" + e.salaId);
    gtk_box_pack_start(GTK_BOX(p.lugarDoPainel), p.painel, TRUE, TRUE, 0);
    p.salaDoPainel = assinatura;
  } else if (assinatura != p.salaDoPainel) {
    p.salaDoPainel = assinatura;
    atualizarPainelDaConversa(p.painel, e._sala, e._midias());
  }
  gtk_widget_set_size_request(p.lugarDoPainel, larguraDoPainel(static_cast<int>(e._largura)), -1);
  gtk_widget_show(p.divisor);
  gtk_widget_show_all(p.painel);
  gtk_widget_show(p.lugarDoPainel);
}

} // namespace sala_page_corpo_detalhe

using namespace sala_page_corpo_detalhe;

GtkWidget* montarCorpo(Tela& p) {
  GtkWidget* lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p.semAcesso = vistaSemAcesso(p);
  gtk_widget_show_all(p.semAcesso);
  gtk_widget_hide(p.semAcesso);
  gtk_widget_set_no_show_all(p.semAcesso, TRUE);
  gtk_box_pack_start(GTK_BOX(lugar), p.semAcesso, TRUE, TRUE, 0);

  p.fileira = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(p.fileira, "equipe-sala-corpo");
  Tela* tp = &p;
  g_signal_connect(p.fileira, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer d) {
                     auto* tp = static_cast<Tela*>(d);
                     EstadoDaSala& e = *tp->estado;
                     const double antes = e._largura;
                     if (static_cast<double>(r->width) == antes) return;
                     e._largura = r->width;
                     // Only the side panel follows the width: a redraw for
                     // every pixel would lay the page out again and again.
                     const bool cabia = antes >= kLarguraDoPainel;
                     const bool cabe = r->width >= kLarguraDoPainel;
                     if (cabia != cabe || (cabe && e._painelAberto)) agendarRepintura(*tp);
                   }),
                   tp);
  p.coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(p.fileira), p.coluna, TRUE, TRUE, 0);
  p.divisor = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_no_show_all(p.divisor, TRUE);
  gtk_box_pack_start(GTK_BOX(p.fileira), p.divisor, FALSE, FALSE, 0);
  p.lugarDoPainel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_no_show_all(p.lugarDoPainel, TRUE);
  gtk_box_pack_start(GTK_BOX(p.fileira), p.lugarDoPainel, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugar), p.fileira, TRUE, TRUE, 0);

  p.erro = gtk_label_new("");
  gtk_widget_set_name(p.erro, "equipe-sala-erro");
  gtk_label_set_line_wrap(GTK_LABEL(p.erro), TRUE);
  gtk_widget_set_margin_start(p.erro, 16);
  gtk_widget_set_margin_end(p.erro, 16);
  gtk_widget_set_margin_top(p.erro, 16);
  gtk_widget_set_no_show_all(p.erro, TRUE);
  gtk_box_pack_start(GTK_BOX(p.coluna), p.erro, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p.coluna), faixaPausada(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p.coluna), barraFixada(p), FALSE, FALSE, 0);

  p.carregando = gtk_spinner_new();
  gtk_widget_set_name(p.carregando, "equipe-sala-carregando");
  gtk_widget_set_size_request(p.carregando, 32, 32);
  gtk_widget_set_halign(p.carregando, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(p.carregando, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(p.carregando, TRUE);
  gtk_widget_set_no_show_all(p.carregando, TRUE);
  gtk_box_pack_start(GTK_BOX(p.coluna), p.carregando, TRUE, TRUE, 0);
  // The timeline goes here once the first answer is merged (sala_page_linha.cpp).

  gtk_box_pack_end(GTK_BOX(p.coluna), (p.compositor = CompositorDaSala(*p.estado)), FALSE, FALSE, 0);
  p.anexos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(p.anexos, "equipe-sala-anexos");
  gtk_widget_set_size_request(p.anexos, -1, 40);
  gtk_widget_set_margin_start(p.anexos, 8);
  gtk_widget_set_no_show_all(p.anexos, TRUE);
  gtk_box_pack_end(GTK_BOX(p.coluna), p.anexos, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(p.coluna), previaDaResposta(p), FALSE, FALSE, 0);
  return lugar;
}

void atualizarCorpo(Tela& p) {
  EstadoDaSala& e = *p.estado;
  if (e._semAcesso) {
    gtk_widget_hide(p.fileira);
    gtk_widget_show(p.semAcesso);
    return;
  }
  gtk_widget_hide(p.semAcesso);
  gtk_widget_show(p.fileira);
  gtk_widget_show(p.coluna);

  const bool erro = e._erro && !e._carregada;
  if (erro) gtk::definirTexto(p.erro, *e._erro);
  gtk_widget_set_visible(p.erro, erro);

  const std::string pausada = textoDe(e._sala, "pausada");
  if (!pausada.empty()) gtk::definirTexto(p.pausadaTexto, pausada);
  gtk_widget_set_visible(p.pausada, !pausada.empty());
  gtk_widget_set_visible(p.pausadaNuvem, verdadeiro(e._sala, "pode_configurar"));

  gtk_widget_set_visible(p.carregando, !e._carregada);
  if (e._carregada)
    gtk_spinner_stop(GTK_SPINNER(p.carregando));
  else
    gtk_spinner_start(GTK_SPINNER(p.carregando));
  atualizarLinha(p);

  if (e._respondeA) {
    auto it = e._mensagens.find(*e._respondeA);
    gtk::definirTexto(p.respostaTexto, it == e._mensagens.end() ? std::string() : it->second.texto());
  }
  gtk_widget_set_visible(p.resposta, e._respondeA.has_value());
  atualizarAnexos(p);
  gtk_widget_set_visible(p.anexos, !e._anexos.empty());
  gtk_widget_show(p.compositor);
  atualizarCompositorDaSala(p.compositor);
  atualizarPainel(p);
}

} // namespace zerezi::sala_page
