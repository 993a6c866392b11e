// The room page's header: back arrow, the room's avatar, name and who is
// here, the members button, the kind pill and the room's menu.
#include "equipe/telas/acoes_da_conversa.hpp"
#include "equipe/telas/sala/comeco_do_canal.hpp"
#include "equipe/telas/sala/sala_page_privado.hpp"
#include "equipe/telas/sala/sala_page_regras.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/pecas/pastilhas_compositor.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::sala_page {

namespace sala_page_cabecalho_detalhe {

using nlohmann::json;

OpcoesDaFoto fotoDaSala(const json& sala) {
  OpcoesDaFoto o;
  o.nome = textoDe(sala, "nome");
  o.foto = textoDe(sala, "foto");
  o.tamanho = 36;
  const json contato = sala.is_object() && sala.contains("contato") && sala["contato"].is_object() ? sala["contato"] : json();
  std::string semente = contato.is_object() && contato.contains("id") ? (contato["id"].is_string() ? contato["id"].get<std::string>() : contato["id"].dump()) : std::string();
  o.semente = semente.empty() ? textoDe(sala, "id") : semente;
  o.online = verdadeiro(contato, "online");
  const std::string tipo = textoDe(sala, "tipo");
  o.icone = tipo == "direta" ? "" : tipo == "canal" ? "user-available-symbolic" : "system-users-symbolic";
  return o;
}

std::string assinatura(const OpcoesDaFoto& o) {
  return o.nome + '\x1f' + o.foto + '\x1f' + o.semente + '\x1f' + (o.online ? "1" : "0") + '\x1f' + o.icone;
}

largura::Ponto cantoInferiorEsquerdo(GtkWidget* w) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(w, topo, 0, gtk_widget_get_allocated_height(w), &x, &y);
  return {static_cast<double>(x), static_cast<double>(y)};
}

} // namespace sala_page_cabecalho_detalhe

using namespace sala_page_cabecalho_detalhe;

GtkWidget* montarCabecalho(Tela& p) {
  EstadoDaSala& e = *p.estado;
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(barra, "equipe-sala-cabecalho");
  gtk_container_set_border_width(GTK_CONTAINER(barra), 6);
  if (!e.embutida) {
    p.voltar = gtk::botaoDeIcone("go-previous-symbolic", "equipe-sala-voltar", t("Voltar"));
    gtk_button_set_relief(GTK_BUTTON(p.voltar), GTK_RELIEF_NONE);
    Tela* tp = &p;
    gtk::aoClicar(p.voltar, [tp] { tp->estado->_fechar(); });
    gtk_box_pack_start(GTK_BOX(barra), p.voltar, FALSE, FALSE, 0);
  } else {
    gtk_widget_set_margin_start(barra, 12);
  }

  p.perfil = gtk_button_new();
  gtk_widget_set_name(p.perfil, "equipe-sala-perfil");
  gtk_button_set_relief(GTK_BUTTON(p.perfil), GTK_RELIEF_NONE);
  atk_object_set_name(gtk_widget_get_accessible(p.perfil), t("Dados da conversa"));
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  p.foto = FotoDaPessoa(OpcoesDaFoto{{}, {}, {}, {}, 36});
  gtk_box_pack_start(GTK_BOX(dentro), p.foto, FALSE, FALSE, 0);
  GtkWidget* linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_valign(linhas, GTK_ALIGN_CENTER);
  p.titulo = gtk_label_new("");
  gtk_widget_set_name(p.titulo, "equipe-sala-titulo");
  gtk_label_set_xalign(GTK_LABEL(p.titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(p.titulo), PANGO_ELLIPSIZE_END);
  estilizar(p.titulo, "label { font-weight: 600; font-size: 15px; }");
  p.subtitulo = gtk_label_new("");
  gtk_widget_set_name(p.subtitulo, "equipe-sala-subtitulo");
  gtk_label_set_xalign(GTK_LABEL(p.subtitulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(p.subtitulo), PANGO_ELLIPSIZE_END);
  gtk_widget_set_no_show_all(p.subtitulo, TRUE);
  gtk_box_pack_start(GTK_BOX(linhas), p.titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhas), p.subtitulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), linhas, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(p.perfil), dentro);
  gtk::aoClicar(p.perfil, [&e] { e._abrirPerfil(); });
  gtk_box_pack_start(GTK_BOX(barra), p.perfil, TRUE, TRUE, 0);

  p.membros = gtk::botaoDeIcone("system-users-symbolic", "equipe-canal-membros", t("Membros"));
  gtk_button_set_relief(GTK_BUTTON(p.membros), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(p.membros, TRUE);
  gtk::aoClicar(p.membros, [&e] {
    OpcoesDaAcao o;
    o.aoSair = [&e] { e._fechar(); };
    e.disparar(executarAcaoDaConversa(e.ganchos().contexto ? e.ganchos().contexto() : nullptr, "pessoas", e._sala,
                                      std::move(o)),
               "pessoas da sala");
  });
  gtk_box_pack_start(GTK_BOX(barra), p.membros, FALSE, FALSE, 0);

  p.lugarDaPastilha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_margin_end(p.lugarDaPastilha, 4);
  gtk_widget_set_valign(p.lugarDaPastilha, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(p.lugarDaPastilha, TRUE);
  gtk_box_pack_start(GTK_BOX(barra), p.lugarDaPastilha, FALSE, FALSE, 0);

  p.mais = gtk::botaoDeIcone("view-more-symbolic", "equipe-sala-acoes", t("Mais opções"));
  gtk_button_set_relief(GTK_BUTTON(p.mais), GTK_RELIEF_NONE);
  gtk_widget_set_no_show_all(p.mais, TRUE);
  Tela* tp = &p;
  gtk::aoClicar(p.mais, [tp] {
    EstadoDaSala& e = *tp->estado;
    OpcoesDoMenuDaConversa o;
    o.aoMudar = [&e] { e.disparar([](EstadoDaSala& e) -> base::Tarefa<void> {
                                    auto r = e._recarregarSala();
                                    co_await std::move(r);
                                  }(e),
                                  "recarregar a sala"); };
    o.aoSair = [&e] { e._fechar(); };
    e.disparar(mostrarMenuDaConversa(tp->raiz, cantoInferiorEsquerdo(tp->mais), e._sala, [&e] { e._mostrarDados(); },
                                     std::move(o)),
               "menu da sala");
  });
  gtk_box_pack_start(GTK_BOX(barra), p.mais, FALSE, FALSE, 0);
  return barra;
}

void atualizarCabecalho(Tela& p) {
  const EstadoDaSala& e = *p.estado;
  const json& sala = e._sala;
  const bool temSala = sala.is_object() && !sala.empty();
  const std::string eu = e.pessoa().first;

  gtk_widget_set_sensitive(p.perfil, temSala);
  const auto foto = fotoDaSala(sala);
  if (const std::string a = assinatura(foto); a != p.assinaturaDaFoto) {
    p.assinaturaDaFoto = a;
    atualizarFotoDaPessoa(p.foto, foto);
  }
  gtk::definirTexto(p.titulo, temSala ? tituloDaSala(sala) : std::string());

  std::vector<const json*> doServico;
  doServico.reserve(e._mensagens.size());
  for (const auto& [id, m] : e._mensagens) doServico.push_back(&m.dados());
  const auto atividade = atividadeAoVivo(doServico, e._presenca, eu);
  const std::string sub = temSala ? subtituloDaSala(sala, quemEsta(sala, e._presenca, eu, atividade.texto)) : std::string();
  gtk::definirTexto(p.subtitulo, sub);
  gtk_widget_set_visible(p.subtitulo, !sub.empty());
  const bool digitando = sub.find(t("digitando…")) != std::string::npos;
  GtkStyleContext* ctx = gtk_widget_get_style_context(p.subtitulo);
  const bool era = gtk_style_context_has_class(ctx, "equipe-sala-digitando");
  if (digitando != era || !g_object_get_data(G_OBJECT(p.subtitulo), "zerezi-css")) {
    if (digitando)
      gtk_style_context_add_class(ctx, "equipe-sala-digitando");
    else
      gtk_style_context_remove_class(ctx, "equipe-sala-digitando");
    estilizar(p.subtitulo, digitando ? "label { color: @theme_selected_bg_color; font-size: 12px; }"
                                     : "label { color: alpha(@theme_fg_color, 0.65); font-size: 12px; }");
  }

  gtk_widget_set_visible(p.membros, temSala && textoDe(sala, "tipo") == "canal" && !e._semAcesso);
  if (temSala) {
    const int tipo = static_cast<int>(tipoNoTopo(sala));
    if (tipo != p.pastilha) {
      p.pastilha = tipo;
      gtk::esvaziar(p.lugarDaPastilha);
      GtkWidget* pilula = PastilhaDoTipo(static_cast<TipoDaConversa>(tipo), false);
      gtk_box_pack_start(GTK_BOX(p.lugarDaPastilha), pilula, FALSE, FALSE, 0);
      gtk_widget_show_all(pilula);
    }
  }
  gtk_widget_set_visible(p.lugarDaPastilha, temSala);
  gtk_widget_set_visible(p.mais, temSala && !e._semAcesso);
}

} // namespace zerezi::sala_page
