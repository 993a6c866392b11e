#include "ui/ia_local_page/catalogo_cartoes.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ia_local/vitrine.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace catalogo_cartoes {

constexpr std::uint32_t kVerdeDoCartao = 0x16A34A;
constexpr double kBaseDoCartao = 226;
constexpr int kMarcasPorCartao = 3;

std::string hexDoCartao(std::uint32_t cor) {
  char t[16];
  std::snprintf(t, sizeof t, "#%06X", cor & 0xFFFFFF);
  return t;
}

// One decimal with a point in every language.
std::string umaDecimal(double v) {
  char t[G_ASCII_DTOSTR_BUF_SIZE];
  return g_ascii_formatd(t, sizeof t, "%.1f", v);
}

std::string preencherN(const char* fonte, long long n) { return preencher(t(fonte), {{"n", std::to_string(n)}}); }

GtkWidget* caixa(GtkOrientation o, int espaco) { return gtk_box_new(o, espaco); }

GtkWidget* apagado(const std::string& texto, const std::string& extra = {}) {
  return rotuloEstilizado(texto, "color: alpha(@theme_fg_color, 0.62); font-size: 12px; " + extra);
}

// The accent when the family gives none: the theme's selection colour.
std::string acento(std::optional<std::uint32_t> cor) { return cor ? hexDoCartao(*cor) : "@theme_selected_bg_color"; }
std::string acentoA(std::optional<std::uint32_t> cor, double opacidade) {
  return cor ? rgba(*cor & 0xFFFFFF, opacidade)
             : "alpha(@theme_selected_bg_color, " + umaDecimal(opacidade) + ")";
}

std::string nomeDoLogo(const ModeloParaBaixar& m) { return m.familia.empty() ? (m.nome.empty() ? m.id : m.nome) : m.familia; }
std::string nomeDoModelo(const ModeloParaBaixar& m) { return m.nome.empty() ? m.id : m.nome; }

std::string textoDoVeredito(const Veredito& v) { return v.resumo.empty() ? v.explicacao : v.resumo; }
std::string dicaDoVeredito(const Veredito& v) {
  return v.sugestao.empty() ? v.explicacao : v.explicacao + "\n" + v.sugestao;
}

std::string rotuloDoDownload(const Download& d) {
  switch (d.estado) {
  case EstadoDoDownload::naFila: return t("Na fila");
  case EstadoDoDownload::conferindo: return t("Conferindo…");
  case EstadoDoDownload::pausado: return t("Pausado");
  case EstadoDoDownload::erro: return t("Parou com erro");
  case EstadoDoDownload::baixando:
  case EstadoDoDownload::concluido: break;
  }
  std::string r = std::to_string(std::llround(std::clamp(d.progresso(), 0.0, 1.0) * 100)) + "%";
  if (d.velocidade > 0) r += " · " + umaDecimal(d.velocidade / (1024.0 * 1024.0)) + " MB/s";
  return r;
}

// The queued bar runs while it is on screen; the tick stops with the widget.
gboolean pulsar(GtkWidget* w, GdkFrameClock* relogio, gpointer) {
  const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
  auto* ultimo = static_cast<gint64*>(g_object_get_data(G_OBJECT(w), "zerezi-pulso"));
  if (ultimo && agora - *ultimo >= 120000) {
    *ultimo = agora;
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(w));
  }
  return G_SOURCE_CONTINUE;
}

// The bar and the status line of one model's record, kept up to date from
// the downloader until the block goes.
struct SeguidorDoDownload {
  Baixador* baixador = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  bool ouvindo = false;
  std::string id;
  GtkWidget* barra = nullptr;
  GtkWidget* linha = nullptr;
  bool pulsando = false;

  void atualizar() const {
    const auto d = baixador->porId(id);
    // A change of state rebuilds the block; only the figures move here.
    if (!d || d->estado == EstadoDoDownload::concluido) return;
    if (!pulsando) {
      const double f = std::clamp(d->progresso(), 0.0, 1.0);
      if (gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)) != f)
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), f);
    }
    const std::string texto = rotuloDoDownload(*d);
    if (texto != gtk_label_get_text(GTK_LABEL(linha))) gtk_label_set_text(GTK_LABEL(linha), texto.c_str());
  }
};

void seguirDownload(GtkWidget* bloco, Baixador& baixador, const std::string& id, GtkWidget* barra, GtkWidget* linha,
                    bool pulsando) {
  auto* s = new SeguidorDoDownload{&baixador, 0, false, id, barra, linha, pulsando};
  g_object_set_data_full(G_OBJECT(bloco), "zerezi-seguidor-do-download", s,
                         [](gpointer d) { delete static_cast<SeguidorDoDownload*>(d); });
  s->ouvinte = baixador.adicionarOuvinte([s] { s->atualizar(); });
  s->ouvindo = true;
  g_signal_connect(bloco, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* seguidor = static_cast<SeguidorDoDownload*>(d);
                     if (seguidor->ouvindo) seguidor->baixador->removerOuvinte(seguidor->ouvinte);
                     seguidor->ouvindo = false;
                   }),
                   s);
}

void comAcao(GtkWidget* b, std::function<void()> f) {
  if (f) gtk::aoClicar(b, std::move(f));
}

} // namespace catalogo_cartoes

double escalaDoTexto(GtkWidget* w) {
  gint dpi = 0;
  GtkSettings* s = w && gtk_widget_has_screen(w) ? gtk_widget_get_settings(w) : gtk_settings_get_default();
  if (s) g_object_get(s, "gtk-xft-dpi", &dpi, nullptr);
  return dpi > 0 ? dpi / 1024.0 / 96.0 : 1.0;
}

GtkWidget* AcaoDoModelo(CamposDaAcaoDoModelo c) {
  using namespace catalogo_cartoes;
  const std::string& id = c.modelo.id;
  if (c.noPc) {
    GtkWidget* marca = caixa(GTK_ORIENTATION_HORIZONTAL, 5);
    gtk_widget_set_name(marca, ("ia-local-no-pc-" + id).c_str());
    estilizar(marca, "box { border-radius: 8px; padding: 5px 10px; background-color: " + rgba(kVerdeDoCartao, 0.12) +
                         "; }");
    gtk_box_pack_start(GTK_BOX(marca), iconeColorido("object-select-symbolic", 14, hexDoCartao(kVerdeDoCartao)), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(marca),
                       rotuloEstilizado(t("No seu PC"), "font-weight: bold; font-size: 12.5px; color: " +
                                                            hexDoCartao(kVerdeDoCartao) + ";"),
                       FALSE, FALSE, 0);
    gtk_widget_set_valign(marca, GTK_ALIGN_CENTER);
    gtk_widget_set_halign(marca, GTK_ALIGN_END);
    gtk_widget_show_all(marca);
    return marca;
  }
  if (!c.download) {
    const std::string texto =
        c.grande ? std::string(t("Baixar")) + " · " + gb(c.modelo.tamanho()) + " GB" : std::string(t("Baixar"));
    GtkWidget* b = gtk_button_new();
    gtk_widget_set_name(b, ("ia-local-baixar-" + id).c_str());
    GtkWidget* linha = caixa(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("folder-download-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(texto.c_str());
    gtk_widget_set_name(rotulo, ("ia-local-baixar-rotulo-" + id).c_str());
    gtk_box_pack_start(GTK_BOX(linha), rotulo, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    atk_object_set_name(gtk_widget_get_accessible(b), (texto + " " + nomeDoModelo(c.modelo)).c_str());
    // Tonal: the accent at a light tint rather than the theme's plain button.
    std::string css = "button { border-radius: 10px; border: none; box-shadow: none; background-image: none;"
                      " background-color: alpha(@theme_selected_bg_color, 0.16); color: @theme_fg_color;"
                      " font-weight: 600; padding: ";
    css.append(c.grande ? "8px 18px" : "4px 12px");
    css.append("; } button:disabled { background-color: alpha(@theme_fg_color, 0.06); }");
    estilizar(b, css);
    if (c.grande) gtk_widget_set_size_request(b, 180, -1);
    gtk_widget_set_sensitive(b, !c.naoCabe);
    if (!c.naoCabe) comAcao(b, std::move(c.aoBaixar));
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk_widget_set_halign(b, GTK_ALIGN_END);
    gtk_widget_show_all(b);
    return b;
  }

  const Download& d = *c.download;
  const bool erro = d.estado == EstadoDoDownload::erro;
  GtkWidget* bloco = caixa(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(bloco, ("ia-local-progresso-" + id).c_str());
  gtk_widget_set_size_request(bloco, c.grande ? 260 : 170, -1);
  gtk_widget_set_valign(bloco, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(bloco, GTK_ALIGN_END);
  GtkWidget* esquerda = caixa(GTK_ORIENTATION_VERTICAL, 3);
  gtk_widget_set_valign(esquerda, GTK_ALIGN_CENTER);
  GtkWidget* barra = gtk_progress_bar_new();
  gtk_widget_set_name(barra, ("ia-local-progresso-barra-" + id).c_str());
  if (d.estado == EstadoDoDownload::naFila) {
    gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(barra), 0.08);
    g_object_set_data_full(G_OBJECT(barra), "zerezi-pulso", new gint64(0), [](gpointer p) { delete static_cast<gint64*>(p); });
    gtk_widget_add_tick_callback(barra, pulsar, nullptr, nullptr);
  } else {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), std::clamp(d.progresso(), 0.0, 1.0));
  }
  if (erro) estilizar(barra, "progressbar progress { background-color: @error_color; border-color: @error_color; }");
  const std::string status = rotuloDoDownload(d);
  GtkWidget* linha = rotuloEstilizado(status, std::string("font-size: 11.5px; color: ") +
                                                  (erro ? "@error_color" : "alpha(@theme_fg_color, 0.68)") + ";");
  gtk_widget_set_name(linha, ("ia-local-progresso-status-" + id).c_str());
  gtk_box_pack_start(GTK_BOX(esquerda), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(esquerda), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bloco), esquerda, TRUE, TRUE, 0);

  const bool retomar = d.estado == EstadoDoDownload::pausado || erro;
  GtkWidget* botao =
      retomar ? gtk::botaoDeIcone("media-playback-start-symbolic", ("ia-local-card-continuar-" + id).c_str(),
                                  t("Continuar"))
              : gtk::botaoDeIcone("media-playback-pause-symbolic", ("ia-local-card-pausar-" + id).c_str(), t("Pausar"));
  gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
  comAcao(botao, retomar ? std::move(c.aoContinuar) : std::move(c.aoPausar));
  gtk_box_pack_start(GTK_BOX(bloco), botao, FALSE, FALSE, 0);
  if (c.baixador) seguirDownload(bloco, *c.baixador, id, barra, linha, d.estado == EstadoDoDownload::naFila);
  gtk_widget_show_all(bloco);
  return bloco;
}

GtkWidget* NumerosDoHf(const ModeloParaBaixar& m, Agora agora) {
  using namespace catalogo_cartoes;
  GtkWidget* linha = caixa(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(linha, ("ia-local-numeros-" + m.id).c_str());
  struct Item {
    const char* icone;
    std::string curto, longo;
  };
  std::vector<Item> itens;
  const std::string idioma = Idioma::atual();
  if (m.downloads)
    itens.push_back({"folder-download-symbolic", numeroCurto(*m.downloads, idioma),
                     preencherN("{n} downloads no último mês", *m.downloads)});
  if (m.curtidas)
    itens.push_back({"emblem-favorite-symbolic", numeroCurto(*m.curtidas, idioma),
                     preencherN("{n} curtidas no Hugging Face", *m.curtidas)});
  if (m.atualizadoEm)
    itens.push_back({"view-refresh-symbolic", haQuanto(*m.atualizadoEm, agora),
                     preencher(t("Atualizado em {data}"), {{"data", dataCurta(*m.atualizadoEm, idioma)}})});
  if (itens.empty()) {
    // Takes no room.
    gtk_widget_set_no_show_all(linha, TRUE);
    gtk_widget_hide(linha);
    return linha;
  }
  std::string dica;
  for (std::size_t i = 0; i < itens.size(); ++i) {
    GtkWidget* icone = iconeColorido(itens[i].icone, 13, "alpha(@theme_fg_color, 0.62)");
    if (i > 0) gtk_widget_set_margin_start(icone, 10);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* texto = apagado(itens[i].curto, "margin-left: 3px;");
    // The last item gives way first when the line is short of room.
    gtk_box_pack_start(GTK_BOX(linha), texto, i + 1 == itens.size(), i + 1 == itens.size(), 0);
    dica += (i ? "\n" : "") + itens[i].longo;
  }
  gtk_widget_set_tooltip_text(linha, dica.c_str());
  gtk_widget_show_all(linha);
  return linha;
}

GtkWidget* MarcaDoModelo(const std::string& texto, std::uint32_t cor, const char* icone) {
  using namespace catalogo_cartoes;
  GtkWidget* m = caixa(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(m, "ia-local-marca");
  estilizar(m, "box { border-radius: 6px; padding: 1px 7px; background-color: " + rgba(cor & 0xFFFFFF, 0.10) + "; }");
  if (icone) gtk_box_pack_start(GTK_BOX(m), iconeColorido(icone, 12, hexDoCartao(cor)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(m),
                     rotuloEstilizado(texto, "font-size: 11px; font-weight: 600; color: " + hexDoCartao(cor) + ";", false),
                     FALSE, FALSE, 0);
  gtk_widget_set_valign(m, GTK_ALIGN_CENTER);
  gtk_widget_show_all(m);
  return m;
}

GtkWidget* CartaoDoModelo(CamposDoCartaoDoModelo c) {
  using namespace catalogo_cartoes;
  const ModeloParaBaixar& m = c.modelo;
  const double escala = escalaDoTexto(nullptr);
  GtkWidget* cartao = caixa(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(cartao, ("ia-local-card-" + m.id).c_str());
  gtk_widget_set_size_request(cartao, -1, static_cast<int>(std::lround(alturaDoCartao(escala))));
  estilizar(cartao, "box { border-radius: 14px; padding: 14px; background-color: @theme_base_color; border: 1px solid " +
                        (c.noPc ? rgba(kVerdeDoCartao, 0.45) : std::string("@borders")) + "; }");

  // Head: logo, name with the new mark, the muted facts line.
  GtkWidget* cabeca = caixa(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* logo = LogoDoModelo(nomeDoLogo(m), c.logo, c.cor, 48);
  gtk_widget_set_name(logo, ("ia-local-logo-" + m.id).c_str());
  gtk_box_pack_start(GTK_BOX(cabeca), logo, FALSE, FALSE, 0);
  GtkWidget* textos = caixa(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* linhaDoNome = caixa(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* nome = rotuloEstilizado(nomeDoModelo(m), "font-weight: bold; font-size: 14.5px;");
  gtk_widget_set_name(nome, ("ia-local-nome-" + m.id).c_str());
  gtk_box_pack_start(GTK_BOX(linhaDoNome), nome, FALSE, TRUE, 0);
  if (c.novo) {
    GtkWidget* novo = MarcaDeNovo();
    gtk_widget_set_name(novo, ("ia-local-novo-" + m.id).c_str());
    gtk_box_pack_start(GTK_BOX(linhaDoNome), novo, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(textos), linhaDoNome, FALSE, FALSE, 0);
  std::string fatos;
  if (!m.familia.empty()) fatos = m.familia + " · ";
  fatos += gb(m.tamanho()) + " GB";
  if (!m.licenca.empty()) fatos += " · " + m.licenca;
  gtk_box_pack_start(GTK_BOX(textos), apagado(fatos), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), cabeca, FALSE, FALSE, 0);

  // Two lines of description, the same height whatever the text.
  GtkWidget* descricao = gtk_label_new(m.descricaoNoIdioma(Idioma::atual()).c_str());
  gtk_widget_set_name(descricao, ("ia-local-descricao-" + m.id).c_str());
  gtk_label_set_xalign(GTK_LABEL(descricao), 0);
  gtk_label_set_yalign(GTK_LABEL(descricao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(descricao), TRUE);
  gtk_label_set_lines(GTK_LABEL(descricao), 2);
  gtk_label_set_ellipsize(GTK_LABEL(descricao), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(descricao), 30);
  gtk_widget_set_size_request(descricao, -1, static_cast<int>(std::lround(36 * escala)));
  estilizar(descricao, "label { font-size: 12.5px; color: alpha(@theme_fg_color, 0.80); }");
  gtk_box_pack_start(GTK_BOX(cartao), descricao, FALSE, FALSE, 0);

  // The verdict line.
  GtkWidget* veredito = caixa(GTK_ORIENTATION_HORIZONTAL, 8);
  if (!c.veredito) {
    gtk_box_pack_start(GTK_BOX(veredito), iconeColorido("content-loading-symbolic", 14, "alpha(@theme_fg_color, 0.62)"),
                       FALSE, FALSE, 0);
    GtkWidget* analisando = apagado(t("Analisando este PC…"));
    gtk_widget_set_name(analisando, ("ia-local-analisando-" + m.id).c_str());
    gtk_box_pack_start(GTK_BOX(veredito), analisando, TRUE, TRUE, 0);
  } else {
    GtkWidget* selo = SeloDoCatalogo(c.veredito);
    gtk_widget_set_name(selo, ("ia-local-selo-" + m.id).c_str());
    gtk_box_pack_start(GTK_BOX(veredito), selo, FALSE, FALSE, 0);
    GtkWidget* porque = apagado(textoDoVeredito(*c.veredito));
    gtk_widget_set_name(porque, ("ia-local-porque-" + m.id).c_str());
    gtk_box_pack_start(GTK_BOX(veredito), porque, TRUE, TRUE, 0);
    gtk_widget_set_tooltip_text(veredito, dicaDoVeredito(*c.veredito).c_str());
  }
  gtk_box_pack_start(GTK_BOX(cartao), veredito, FALSE, FALSE, 0);

  // Tag marks: at most three, on one row.
  GtkWidget* marcas = caixa(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(marcas, ("ia-local-marcas-" + m.id).c_str());
  gtk_widget_set_size_request(marcas, -1, static_cast<int>(std::lround(20 * escala)));
  int postas = 0;
  for (const auto& tag : m.tags) {
    if (postas == kMarcasPorCartao) break;
    if (const auto e = etiquetaDoModelo(tag)) {
      gtk_box_pack_start(GTK_BOX(marcas), MarcaDoModelo(t(e->rotulo), e->cor, e->icone), FALSE, FALSE, 0);
      ++postas;
    }
  }
  gtk_box_pack_start(GTK_BOX(cartao), marcas, FALSE, FALSE, 0);

  // The foot sits at the bottom of the fixed height.
  GtkWidget* pe = caixa(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_valign(pe, GTK_ALIGN_END);
  GtkWidget* numeros = NumerosDoHf(m, c.agora);
  gtk_widget_set_valign(numeros, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(pe), numeros, TRUE, TRUE, 0);
  if (c.acao) gtk_box_pack_end(GTK_BOX(pe), c.acao, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(cartao), pe, TRUE, TRUE, 0);
  gtk_widget_show_all(cartao);
  return cartao;
}

GtkWidget* DestaqueRecomendado(CamposDoDestaque c) {
  using namespace catalogo_cartoes;
  const ModeloParaBaixar& m = c.modelo;
  GtkWidget* destaque = caixa(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(destaque, "ia-local-recomendado");
  estilizar(destaque, "box { border-radius: 16px; padding: 18px; border: 1px solid " + acentoA(c.cor, 0.55) +
                          "; background-image: linear-gradient(135deg, " + acentoA(c.cor, 0.14) + ", " +
                          acentoA(c.cor, 0.03) + "); }");

  GtkWidget* conteudo = caixa(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* topo = caixa(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(topo), iconeColorido("starred-symbolic", 14, acento(c.cor)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo),
                     rotuloEstilizado(t("Recomendado para o seu PC"),
                                      "font-weight: bold; font-size: 12px; color: " + acento(c.cor) + ";"),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), topo, FALSE, FALSE, 0);
  // Name and pill wrap onto the next line when short of room.
  GtkWidget* nomeESelo = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(nomeESelo), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(nomeESelo), FALSE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(nomeESelo), 2);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(nomeESelo), 10);
  // As wide as its content: the pill right after the name.
  gtk_widget_set_halign(nomeESelo, GTK_ALIGN_START);
  GtkWidget* nome = rotuloEstilizado(nomeDoModelo(m), "font-weight: 800; font-size: 20px;", false);
  gtk_widget_set_name(nome, "ia-local-recomendado-nome");
  gtk_container_add(GTK_CONTAINER(nomeESelo), nome);
  if (c.veredito) gtk_container_add(GTK_CONTAINER(nomeESelo), SeloDoCatalogo(c.veredito));
  // The flow box's children are layout only, never a focus stop.
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(nomeESelo));
  for (GList* l = filhos; l; l = l->next) gtk_widget_set_can_focus(GTK_WIDGET(l->data), FALSE);
  g_list_free(filhos);
  gtk_box_pack_start(GTK_BOX(conteudo), nomeESelo, FALSE, FALSE, 0);
  std::string texto = m.descricaoNoIdioma(Idioma::atual());
  if (c.veredito) texto += (texto.empty() ? "" : " ") + textoDoVeredito(*c.veredito);
  GtkWidget* descricao = gtk_label_new(texto.c_str());
  gtk_widget_set_name(descricao, "ia-local-recomendado-texto");
  gtk_label_set_xalign(GTK_LABEL(descricao), 0);
  gtk_label_set_line_wrap(GTK_LABEL(descricao), TRUE);
  gtk_label_set_lines(GTK_LABEL(descricao), 2);
  gtk_label_set_ellipsize(GTK_LABEL(descricao), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(descricao), 40);
  estilizar(descricao, "label { font-size: 12.5px; color: alpha(@theme_fg_color, 0.68); }");
  gtk_box_pack_start(GTK_BOX(conteudo), descricao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), NumerosDoHf(m, c.agora), FALSE, FALSE, 0);

  GtkWidget* linha = caixa(GTK_ORIENTATION_HORIZONTAL, 16);
  GtkWidget* logo = LogoDoModelo(nomeDoLogo(m), c.logo, c.cor, 64);
  gtk_widget_set_valign(logo, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), logo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), conteudo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(destaque), linha, FALSE, FALSE, 0);
  GtkWidget* baixo = caixa(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(destaque), baixo, FALSE, FALSE, 0);
  if (c.acao) {
    gtk_widget_set_valign(c.acao, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(linha), c.acao, FALSE, FALSE, 0);
    // From 560 px the action sits in the row; narrower, below it at the end.
    struct Lugar {
      GtkWidget *acao, *linha, *baixo;
      bool naLinha = true;
    };
    auto* lugar = new Lugar{c.acao, linha, baixo};
    g_object_set_data_full(G_OBJECT(destaque), "zerezi-lugar-da-acao", lugar,
                           [](gpointer p) { delete static_cast<Lugar*>(p); });
    g_signal_connect(destaque, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer p) {
                       auto* l = static_cast<Lugar*>(p);
                       const bool naLinha = a->width >= 560;
                       if (naLinha == l->naLinha) return;
                       l->naLinha = naLinha;
                       g_object_ref(l->acao);
                       gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(l->acao)), l->acao);
                       gtk_box_pack_end(GTK_BOX(naLinha ? l->linha : l->baixo), l->acao, FALSE, FALSE, 0);
                       g_object_unref(l->acao);
                     }),
                     lugar);
  }
  gtk_widget_show_all(destaque);
  return destaque;
}

GtkWidget* CabecalhoDaFamilia(const std::string& familia, const std::string& org, const std::string& logo,
                              std::optional<std::uint32_t> cor, int quantidade) {
  using namespace catalogo_cartoes;
  const std::string mostrado = familia.empty() ? std::string(t("Outros")) : familia;
  GtkWidget* linha = caixa(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(linha, ("ia-local-familia-" + familia).c_str());
  gtk_box_pack_start(GTK_BOX(linha), LogoDoModelo(mostrado, logo, cor, 30), FALSE, FALSE, 0);
  GtkWidget* nome = rotuloEstilizado(mostrado, "font-weight: bold; font-size: 15px;", false);
  gtk_widget_set_name(nome, "ia-local-cabecalho-nome");
  gtk_box_pack_start(GTK_BOX(linha), nome, FALSE, FALSE, 0);
  auto baixo = [](const std::string& s) {
    gchar* b = g_utf8_strdown(s.c_str(), -1);
    std::string r = b ? b : "";
    g_free(b);
    return r;
  };
  if (!org.empty() && baixo(org) != baixo(mostrado)) {
    GtkWidget* por = apagado(preencher(t("por {org}"), {{"org", org}}));
    gtk_widget_set_name(por, "ia-local-cabecalho-org");
    gtk_box_pack_start(GTK_BOX(linha), por, FALSE, TRUE, 0);
  }
  GtkWidget* conta = rotuloEstilizado(std::to_string(quantidade),
                                      "font-size: 11px; font-weight: bold; border-radius: 999px; padding: 0 7px;"
                                      " color: " + acento(cor) + "; background-color: " + acentoA(cor, 0.14) + ";",
                                      false);
  gtk_widget_set_name(conta, "ia-local-cabecalho-quantidade");
  gtk_widget_set_valign(conta, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), conta, FALSE, FALSE, 0);
  GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_valign(divisor, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), divisor, TRUE, TRUE, 4);
  gtk_widget_show_all(linha);
  return linha;
}

GtkWidget* PilulaDeFiltro(const std::string& rotulo, bool selecionada, std::function<void()> aoTocar,
                          const char* icone, bool comSeta) {
  using namespace catalogo_cartoes;
  GtkWidget* conteudo = caixa(GTK_ORIENTATION_HORIZONTAL, 5);
  if (icone) gtk_box_pack_start(GTK_BOX(conteudo), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(rotulo.c_str());
  gtk_widget_set_name(texto, "ia-local-pilula-rotulo");
  gtk_box_pack_start(GTK_BOX(conteudo), texto, FALSE, FALSE, 0);
  if (comSeta) gtk_box_pack_start(GTK_BOX(conteudo), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  const std::string aparencia =
      selecionada ? "background-image: none; background-color: alpha(@theme_selected_bg_color, 0.22);"
                    " border: 1px solid alpha(@theme_selected_bg_color, 0.45); font-weight: bold;"
                  : "background-image: none; background-color: @theme_base_color; border: 1px solid @borders;"
                    " font-weight: normal;";
  GtkWidget* pilula;
  if (aoTocar) {
    pilula = gtk_button_new();
    gtk_container_add(GTK_CONTAINER(pilula), conteudo);
    estilizar(pilula, "button { border-radius: 999px; padding: 3px 12px; min-height: 0; box-shadow: none; " +
                          aparencia + " }");
    atk_object_set_name(gtk_widget_get_accessible(pilula), rotulo.c_str());
    gtk::aoClicar(pilula, std::move(aoTocar));
  } else {
    pilula = conteudo;
    estilizar(pilula, "box { border-radius: 999px; padding: 3px 12px; " + aparencia + " }");
  }
  gtk_widget_set_name(pilula, "ia-local-pilula");
  gtk_widget_set_valign(pilula, GTK_ALIGN_CENTER);
  gtk_widget_show_all(pilula);
  return pilula;
}

GtkWidget* PilulaComMenu(const std::string& rotulo, std::vector<std::pair<int, std::string>> opcoes, int valor,
                         std::function<void(int)> aoEscolher, bool ativa, const char* icone) {
  // The pill opens its menu; the menu is built at each opening from the values
  // given at this build.
  struct Menu {
    std::vector<std::pair<int, std::string>> opcoes;
    int valor;
    std::function<void(int)> aoEscolher;
  };
  auto menu = std::make_shared<Menu>(Menu{std::move(opcoes), valor, std::move(aoEscolher)});
  GtkWidget* pilula = PilulaDeFiltro(rotulo, ativa, [] {}, icone, true);
  gtk_widget_set_tooltip_text(pilula, rotulo.c_str());
  GtkWidget* ancora = pilula;
  gtk::aoClicar(pilula, [ancora, menu] {
    GtkWidget* pop = gtk_popover_new(ancora);
    gtk_widget_set_name(pop, "ia-local-pilula-menu");
    gtk_popover_set_position(GTK_POPOVER(pop), GTK_POS_BOTTOM);
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(lista), 4);
    for (std::size_t i = 0; i < menu->opcoes.size(); ++i) {
      const auto& [v, texto] = menu->opcoes[i];
      GtkWidget* b = gtk_button_new();
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      gtk_widget_set_name(b, ("ia-local-pilula-opcao-" + std::to_string(i)).c_str());
      atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      GtkWidget* marca = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
      gtk_widget_set_name(marca, "ia-local-pilula-marcada");
      // The tick keeps its room when hidden so the labels line up.
      gtk_widget_set_opacity(marca, v == menu->valor ? 1.0 : 0.0);
      if (v != menu->valor) gtk_widget_set_name(marca, "ia-local-pilula-desmarcada");
      gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);
      GtkWidget* l = gtk_label_new(texto.c_str());
      gtk_label_set_xalign(GTK_LABEL(l), 0);
      gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(b), linha);
      const int escolhido = v;
      gtk::aoClicar(b, [pop, menu, escolhido] {
        gtk_popover_popdown(GTK_POPOVER(pop));
        if (menu->aoEscolher) menu->aoEscolher(escolhido);
      });
      gtk_box_pack_start(GTK_BOX(lista), b, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(pop), lista);
    g_signal_connect(pop, "closed", G_CALLBACK(+[](GtkPopover* p, gpointer) {
                       // Gone once closed: the next opening builds a fresh one.
                       g_idle_add(+[](gpointer w) -> gboolean {
                         gtk_widget_destroy(GTK_WIDGET(w));
                         return G_SOURCE_REMOVE;
                       }, p);
                     }),
                     nullptr);
    gtk_widget_show_all(lista);
    gtk_popover_popup(GTK_POPOVER(pop));
  });
  return pilula;
}

double alturaDoCartao(double escala) {
  if (!std::isfinite(escala) || escala <= 0) escala = 1;
  return std::clamp(catalogo_cartoes::kBaseDoCartao * escala, catalogo_cartoes::kBaseDoCartao,
                    catalogo_cartoes::kBaseDoCartao * 2.2);
}

std::optional<EtiquetaDoModelo> etiquetaDoModelo(std::string_view tag) {
  if (tag == "codigo") return EtiquetaDoModelo{"Programação", "utilities-terminal-symbolic", 0xFF2563EB};
  if (tag == "raciocinio") return EtiquetaDoModelo{"Raciocínio", "dialog-question-symbolic", 0xFF7C3AED};
  if (tag == "leve") return EtiquetaDoModelo{"Leve", "weather-windy-symbolic", 0xFF0F766E};
  if (tag == "visao") return EtiquetaDoModelo{"Visão", "view-reveal-symbolic", 0xFFDB2777};
  return std::nullopt;
}

std::string dataCurta(ModeloParaBaixar::Data data, std::string_view idioma) {
  const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(data)};
  char dia[4], mes[4];
  std::snprintf(dia, sizeof dia, "%02u", static_cast<unsigned>(d.day()));
  std::snprintf(mes, sizeof mes, "%02u", static_cast<unsigned>(d.month()));
  const std::string ano = std::to_string(static_cast<int>(d.year()));
  if (idioma == "en") return std::string(mes) + "/" + dia + "/" + ano;
  if (idioma == "ja") return ano + "/" + mes + "/" + dia;
  return std::string(dia) + "/" + mes + "/" + ano;
}

std::string haQuanto(ModeloParaBaixar::Data data, Agora agora) {
  using catalogo_cartoes::preencherN;
  // Whole days; a part day is dropped, a date ahead gives 0 or less.
  const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(agora - data).count();
  const long long d = segundos / 86400;
  if (d < 1) return t("hoje");
  if (d == 1) return t("ontem");
  if (d <= 29) return preencherN("há {n} dias", d);
  const long long m = d / 30;
  if (m == 1) return t("há 1 mês");
  if (m <= 11) return preencherN("há {n} meses", m);
  const long long y = d / 365;
  if (y <= 1) return t("há 1 ano");
  return preencherN("há {n} anos", y);
}

} // namespace zerezi
