#include "ui/ia_local_page/catalogo_aba.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/previa/previa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/veredito.hpp"
#include "ia_local/vitrine.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/catalogo_cartoes.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

namespace abacat {

constexpr std::int64_t kFolgaDoDisco = 1073741824; // one GiB kept free beyond the model
constexpr const char* kColunas = "ia-local-catalogo-colunas";
constexpr const char* kSubtituloDoCatalogo = "Modelos de código aberto com licença livre, baixados direto do Hugging "
                                             "Face. O selo diz como cada um roda neste PC.";
constexpr const char* kLicencaLivre = "É uma licença livre: pode usar, inclusive no trabalho. O download vem direto "
                                      "do Hugging Face.";

// One sheet for every catalogue tab: a provider per widget would be parsed
// again for each of some fifty cards at every repaint.
void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(".ia-local-cat-data { font-size: 11.5px; color: alpha(@theme_fg_color, 0.6); }\n"
                           ".ia-local-cat-vazio-icone { color: alpha(@theme_fg_color, 0.55); }\n"
                           ".ia-local-cat-vazio-titulo { font-weight: bold; }\n"
                           ".ia-local-cat-vazio-texto { color: alpha(@theme_fg_color, 0.7); }\n"
                           ".ia-local-cat-esqueleto { background-color: alpha(@theme_fg_color, 0.06);"
                           " border-radius: 14px; }\n"
                           ".ia-local-licenca-titulo { font-weight: bold; font-size: 16px; }\n"
                           ".ia-local-licenca-nota { font-size: 13px; }\n");
}

// Keeps a key the piece gave itself; names a stand-in that has none.
void nomearSeSemNome(GtkWidget* w, const std::string& nome) {
  if (std::string(gtk_widget_get_name(w)) == G_OBJECT_TYPE_NAME(w)) gtk_widget_set_name(w, nome.c_str());
}

void classe(GtkWidget* w, const char* nome) { gtk_style_context_add_class(gtk_widget_get_style_context(w), nome); }

GtkWidget* rotulo(const std::string& texto, const char* cls = nullptr, bool quebrar = false) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (quebrar) {
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
  }
  if (cls) classe(l, cls);
  return l;
}

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Only web pages: the licence address comes from the hub and must not open
// a local file or start another program.
bool enderecoDaWeb(const std::string& u) {
  const std::string m = minusculas(u.substr(0, 8));
  return m.rfind("https://", 0) == 0 || m.rfind("http://", 0) == 0;
}

// A centred block: icon, text, then an action when given.
GtkWidget* blocoVazio(const std::string& icone, const std::string& titulo, const std::string& texto, GtkWidget* acao) {
  instalarEstilos();
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_top(caixa, 18);
  gtk_widget_set_margin_bottom(caixa, 18);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  GtkWidget* img = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(img), 36);
  classe(img, "ia-local-cat-vazio-icone");
  gtk_box_pack_start(GTK_BOX(caixa), img, FALSE, FALSE, 0);
  if (!titulo.empty()) {
    GtkWidget* l = rotulo(titulo, "ia-local-cat-vazio-titulo", true);
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_widget_set_margin_top(l, 8);
    gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  }
  if (!texto.empty()) {
    GtkWidget* l = rotulo(texto, "ia-local-cat-vazio-texto", true);
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_widget_set_margin_top(l, titulo.empty() ? 8 : 4);
    gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  }
  if (acao) {
    gtk_widget_set_halign(acao, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(acao, 12);
    gtk_box_pack_start(GTK_BOX(caixa), acao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

GtkWidget* botaoComIcone(const char* nome, const char* icone, const std::string& texto) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_widget_set_name(b, nome);
  return b;
}

// A change of the filter through the frame: it applies and repaints only
// while the page is shown.
void mudarFiltro(const std::weak_ptr<EstadoDaPaginaIaLocal>& fraco, FiltroDoCatalogo::Mudancas m) {
  auto p = fraco.lock();
  if (!p) return;
  EstadoDaPaginaIaLocal* bruto = p.get();
  p->atualizarPainel([bruto, m] { bruto->filtro = bruto->filtro.copiar(m); });
}

GtkWidget* separador() {
  GtkWidget* s = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_size_request(s, 1, 20);
  gtk_widget_set_margin_start(s, 4);
  gtk_widget_set_margin_end(s, 4);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  return s;
}

} // namespace abacat

std::vector<std::string> familiasDoFiltro(const IaLocal& ia) {
  std::vector<std::string> ordem;
  std::set<std::string> vistas, comModelo;
  for (const auto& m : ia.catalogo)
    if (!m.familia.empty()) comModelo.insert(m.familia);
  auto juntar = [&](const std::string& f) {
    if (f.empty() || !comModelo.count(f) || !vistas.insert(f).second) return;
    ordem.push_back(f);
  };
  for (const auto& f : ia.familias) juntar(f.id);
  for (const auto& m : ia.catalogo) juntar(m.familia);
  return ordem;
}

namespace abacat {

GtkWidget* barraDeFiltros(EstadoDaPaginaIaLocal& p) {
  std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
  const FiltroDoCatalogo f = p.filtro;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  for (UsoNoCatalogo u : kUsosNoCatalogo) {
    GtkWidget* pilula = PilulaDeFiltro(
        rotuloDe(u), f.uso == u, [fraco, u] { mudarFiltro(fraco, {.uso = u}); },
        u == UsoNoCatalogo::cabem ? "emblem-ok-symbolic" : nullptr);
    gtk_widget_set_name(pilula, (std::string("ia-local-filtro-") + nomeDe(u)).c_str());
    gtk_box_pack_start(GTK_BOX(linha), pilula, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), separador(), FALSE, FALSE, 0);

  std::vector<std::pair<int, std::string>> tamanhos;
  for (TamanhoNoCatalogo t : kTamanhosNoCatalogo) tamanhos.emplace_back(static_cast<int>(t), rotuloDe(t));
  const bool comTamanho = f.tamanho != TamanhoNoCatalogo::qualquer;
  GtkWidget* tamanho = PilulaComMenu(
      comTamanho ? rotuloDe(f.tamanho) : t("Tamanho"), std::move(tamanhos), static_cast<int>(f.tamanho),
      [fraco](int v) { mudarFiltro(fraco, {.tamanho = static_cast<TamanhoNoCatalogo>(v)}); }, comTamanho,
      "zoom-fit-best-symbolic");
  gtk_widget_set_name(tamanho, "ia-local-filtro-tamanho");
  gtk_box_pack_start(GTK_BOX(linha), tamanho, FALSE, FALSE, 0);

  // The menu's values are positions: 0 is every family, n the n-th name.
  const std::vector<std::string> nomes = familiasDoFiltro(p.ia);
  std::vector<std::pair<int, std::string>> opcoes{{0, t("Todas as famílias")}};
  int escolhida = 0;
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    opcoes.emplace_back(static_cast<int>(i + 1), nomes[i]);
    if (f.familia && *f.familia == nomes[i]) escolhida = static_cast<int>(i + 1);
  }
  GtkWidget* familia = PilulaComMenu(
      f.familia ? *f.familia : t("Família"), std::move(opcoes), escolhida,
      [fraco, nomes](int v) {
        if (v <= 0 || static_cast<std::size_t>(v) > nomes.size())
          mudarFiltro(fraco, {.todasAsFamilias = true});
        else
          mudarFiltro(fraco, {.familia = nomes[static_cast<std::size_t>(v - 1)]});
      },
      f.familia.has_value(), "view-grid-symbolic");
  gtk_widget_set_name(familia, "ia-local-filtro-familia");
  gtk_box_pack_start(GTK_BOX(linha), familia, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), separador(), FALSE, FALSE, 0);

  std::vector<std::pair<int, std::string>> ordens;
  for (OrdemDoCatalogo o : kOrdensDoCatalogo) ordens.emplace_back(static_cast<int>(o), rotuloNoMenu(o));
  GtkWidget* ordem = PilulaComMenu(
      rotuloDe(f.ordem), std::move(ordens), static_cast<int>(f.ordem),
      [fraco](int v) { mudarFiltro(fraco, {.ordem = static_cast<OrdemDoCatalogo>(v)}); }, false,
      "view-sort-descending-symbolic");
  gtk_widget_set_name(ordem, "ia-local-ordem");
  gtk_box_pack_start(GTK_BOX(linha), ordem, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "ia-local-filtros");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), linha);
  gtk_widget_show_all(rolagem);
  return rolagem;
}

// Cards flow in the columns the body's width allows; the count is kept on
// the page's root so a repaint starts from the last one.
GtkWidget* grade(int colunas) {
  GtkWidget* g = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(g), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(g), TRUE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(g), 12);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(g), 12);
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(g), static_cast<guint>(colunas));
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(g), static_cast<guint>(colunas));
  classe(g, "ia-local-cat-grade");
  return g;
}

void porNaGrade(GtkWidget* g, GtkWidget* cartao) {
  gtk_container_add(GTK_CONTAINER(g), cartao);
  // The card's own buttons take the focus, not the cell around them.
  if (GtkWidget* celula = gtk_widget_get_parent(cartao)) gtk_widget_set_can_focus(celula, FALSE);
}

void acertarColunas(GtkWidget* corpo, GdkRectangle* area, gpointer raiz) {
  const int colunas = colunasDoCatalogo(area->width);
  if (raiz) g_object_set_data(G_OBJECT(raiz), kColunas, GINT_TO_POINTER(colunas));
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(corpo));
  for (GList* l = filhos; l; l = l->next) {
    auto* w = static_cast<GtkWidget*>(l->data);
    if (!GTK_IS_FLOW_BOX(w)) continue;
    if (gtk_flow_box_get_max_children_per_line(GTK_FLOW_BOX(w)) == static_cast<guint>(colunas)) continue;
    gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(w), static_cast<guint>(colunas));
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(w), static_cast<guint>(colunas));
  }
  g_list_free(filhos);
}

std::optional<Download> downloadDe(IaLocal& ia, const ModeloParaBaixar& m) {
  for (const auto& d : ia.baixador().downloads)
    if (d && d->modelo.id == m.id && d->estado != EstadoDoDownload::concluido) return *d;
  return std::nullopt;
}

struct Repintura {
  EstadoDaPaginaIaLocal& p;
  std::weak_ptr<EstadoDaPaginaIaLocal> fraco;
  Agora agora = std::chrono::system_clock::now();
  // Each model's verdict once per repaint: filter, order, highlight and card
  // all ask for it.
  std::unordered_map<std::string, std::optional<Veredito>> vereditos;

  explicit Repintura(EstadoDaPaginaIaLocal& pagina) : p(pagina), fraco(pagina.weak_from_this()) {
    const auto contexto = p.ia.config().contexto;
    for (const auto& m : p.ia.catalogo)
      if (!vereditos.count(m.id)) vereditos.emplace(m.id, p.ia.veredito(especificacaoDoCatalogo(m), contexto));
  }
  const std::optional<Veredito>& veredito(const ModeloParaBaixar& m) {
    auto it = vereditos.find(m.id);
    if (it == vereditos.end())
      it = vereditos.emplace(m.id, p.ia.veredito(especificacaoDoCatalogo(m), p.ia.config().contexto)).first;
    return it->second;
  }
  FuncaoDeSelo selo() {
    return [this](const ModeloParaBaixar& m) -> std::optional<Selo> {
      const auto& v = veredito(m);
      return v ? std::optional<Selo>(v->selo) : std::nullopt;
    };
  }
  std::string logo(const ModeloParaBaixar& m) const {
    return m.logo.empty() ? p.ia.logoDe(m.familia, catalogo::autorOuDoRepo(m)) : m.logo;
  }
  GtkWidget* acao(const ModeloParaBaixar& m, bool grande) {
    const auto& v = veredito(m);
    CamposDaAcaoDoModelo c;
    c.modelo = m;
    c.noPc = p.ia.jaBaixado(m).has_value();
    c.download = downloadDe(p.ia, m);
    c.baixador = &p.ia.baixador();
    c.naoCabe = v && v->selo == Selo::naoCabe;
    c.grande = grande;
    auto fraco_ = fraco;
    const std::string id = m.id;
    c.aoBaixar = [fraco_, m] {
      if (auto q = fraco_.lock()) pedirLicencaEBaixar(*q, m);
    };
    c.aoPausar = [fraco_, id] {
      if (auto q = fraco_.lock()) q->ia.baixador().pausar(id);
    };
    c.aoContinuar = [fraco_, id] {
      if (auto q = fraco_.lock()) q->ia.baixador().retomar(id);
    };
    return AcaoDoModelo(std::move(c));
  }
  GtkWidget* cartao(const ModeloParaBaixar& m) {
    CamposDoCartaoDoModelo c;
    c.modelo = m;
    c.veredito = veredito(m);
    c.logo = logo(m);
    c.cor = corDaFamilia(p, m.familia);
    c.acao = acao(m, false);
    c.novo = catalogo::novoEm(m, agora);
    c.noPc = p.ia.jaBaixado(m).has_value();
    c.agora = agora;
    GtkWidget* w = CartaoDoModelo(std::move(c));
    nomearSeSemNome(w, "ia-local-card-" + m.id);
    return w;
  }
};

GtkWidget* esqueleto(int colunas) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(caixa, "ia-local-catalogo-carregando");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* roda = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(roda));
  gtk_box_pack_start(GTK_BOX(linha), roda, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(t("Carregando o catálogo…"), "ia-local-cat-vazio-texto"), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  GtkWidget* g = grade(colunas);
  const int altura = static_cast<int>(alturaDoCartao(1.0));
  for (int i = 0; i < colunas * 2; ++i) {
    GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(bloco, -1, altura);
    classe(bloco, "ia-local-cat-esqueleto");
    porNaGrade(g, bloco);
  }
  gtk_box_pack_start(GTK_BOX(caixa), g, FALSE, FALSE, 0);
  return caixa;
}

// Everything the catalogue card shows, in one string: the card is built
// again only when it changes. A download's bytes and speed stay out; the
// progress blocks follow them themselves.
std::string assinaturaDoCatalogo(Repintura& r) {
  EstadoDaPaginaIaLocal& p = r.p;
  IaLocal& ia = p.ia;
  std::string s;
  auto campo = [&s](const std::string& x) {
    s += x;
    s += '\x1f';
  };
  auto cor = [](std::optional<std::uint32_t> c) { return c ? std::to_string(*c) : std::string("-"); };
  campo(Idioma::atual());
  campo(std::to_string(escalaDoTexto(nullptr)));
  campo(ia.catalogoAtualizadoEm ? std::to_string(ia.catalogoAtualizadoEm->time_since_epoch().count()) : "-");
  campo(ia.carregandoCatalogo ? "carregando" : "-");
  const FiltroDoCatalogo& f = p.filtro;
  campo(std::to_string(static_cast<int>(f.uso)) + "/" + std::to_string(static_cast<int>(f.tamanho)) + "/" +
        std::to_string(static_cast<int>(f.ordem)) + "/" + (f.familia ? "=" + *f.familia : "*"));
  for (const auto& fam : ia.familias) campo(fam.id + "|" + fam.orgNome + "|" + fam.logo + "|" + cor(fam.cor));
  for (const auto& m : ia.catalogo) {
    campo(m.toJson().dump());
    // The record keeps dates to the day; the order may use their hour.
    auto segundos = [](const std::optional<ModeloParaBaixar::Data>& d) {
      return d ? std::to_string(d->time_since_epoch().count()) : std::string("-");
    };
    campo(segundos(m.criadoEm) + "|" + segundos(m.atualizadoEm));
    campo(r.logo(m) + "|" + ia.logoDe(m.familia) + "|" + cor(corDaFamilia(p, m.familia)));
    if (const auto& v = r.veredito(m))
      campo(std::to_string(static_cast<int>(v->selo)) + "|" + v->resumo + "|" + v->explicacao + "|" + v->sugestao);
    else
      campo("?");
    campo(ia.jaBaixado(m) ? "no-pc" : "-");
    const auto d = downloadDe(ia, m);
    campo(d ? nomeDoEstado(d->estado) : "-");
    campo(catalogo::novoEm(m, r.agora) ? "novo" : "-");
    campo(m.atualizadoEm ? haQuanto(*m.atualizadoEm, r.agora) : "-");
  }
  return s;
}

GtkWidget* corpoDoCatalogo(EstadoDaPaginaIaLocal& p, Repintura& r) {
  IaLocal& ia = p.ia;
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  int colunas = 3;
  if (p.raiz)
    if (const int c = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(p.raiz), kColunas)); c > 0) colunas = c;
  g_signal_connect(corpo, "size-allocate", G_CALLBACK(acertarColunas), p.raiz);

  if (ia.carregandoCatalogo && ia.catalogo.empty()) {
    gtk_box_pack_start(GTK_BOX(corpo), esqueleto(colunas), FALSE, FALSE, 0);
    gtk_widget_show_all(corpo);
    return corpo;
  }

  const FuncaoDeSelo selo = r.selo();
  std::vector<ModeloParaBaixar> visiveis;
  for (const auto& m : ia.catalogo)
    if (passaNoFiltro(m, p.filtro, selo)) visiveis.push_back(m);
  visiveis = ordenar(std::move(visiveis), p.filtro.ordem, selo);

  const bool semFiltro =
      p.filtro.uso == UsoNoCatalogo::todos && p.filtro.tamanho == TamanhoNoCatalogo::qualquer && !p.filtro.familia;
  if (semFiltro) {
    if (auto rec = recomendadoPara(ia.catalogo, selo)) {
      CamposDoDestaque d;
      d.modelo = *rec;
      d.veredito = r.veredito(*rec);
      d.logo = r.logo(*rec);
      d.cor = corDaFamilia(p, rec->familia);
      d.acao = r.acao(*rec, true);
      d.agora = r.agora;
      GtkWidget* destaque = DestaqueRecomendado(std::move(d));
      nomearSeSemNome(destaque, "ia-local-recomendado");
      gtk_widget_set_margin_bottom(destaque, 14);
      gtk_box_pack_start(GTK_BOX(corpo), destaque, FALSE, FALSE, 0);
    }
  }

  GtkWidget* barra = barraDeFiltros(p);
  gtk_widget_set_margin_bottom(barra, 16);
  gtk_box_pack_start(GTK_BOX(corpo), barra, FALSE, FALSE, 0);

  if (visiveis.empty()) {
    std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
    GtkWidget* bloco;
    if (ia.catalogo.empty()) {
      GtkWidget* b = botaoComIcone("ia-local-recarregar-catalogo", "view-refresh-symbolic", t("Tentar de novo"));
      gtk::aoClicar(b, [fraco] {
        if (auto q = fraco.lock()) base::disparar(q->ia.carregarCatalogo(), "ia-local: recarregar o catálogo");
      });
      bloco = blocoVazio("action-unavailable-symbolic", {},
                         t("O catálogo não carregou. Confira a internet e tente de novo."), b);
    } else {
      GtkWidget* b = botaoComIcone("ia-local-limpar-filtros", "edit-clear-all-symbolic", t("Limpar filtros"));
      gtk::aoClicar(b, [fraco] {
        mudarFiltro(fraco, {.uso = UsoNoCatalogo::todos, .tamanho = TamanhoNoCatalogo::qualquer,
                            .todasAsFamilias = true});
      });
      bloco = blocoVazio("action-unavailable-symbolic", {}, t("Nenhum modelo com esses filtros."), b);
    }
    gtk_widget_set_name(bloco, "ia-local-catalogo-vazio");
    gtk_box_pack_start(GTK_BOX(corpo), bloco, FALSE, FALSE, 0);
  }

  for (const auto& [familia, modelos] : agruparPorFamilia(visiveis)) {
    std::string org;
    for (const auto& f : ia.familias)
      if (f.id == familia) {
        org = f.orgNome;
        break;
      }
    GtkWidget* cabecalho =
        CabecalhoDaFamilia(familia, org, ia.logoDe(familia), corDaFamilia(p, familia), static_cast<int>(modelos.size()));
    gtk_widget_set_name(cabecalho, ("ia-local-familia-" + (familia.empty() ? std::string("outros") : familia)).c_str());
    gtk_box_pack_start(GTK_BOX(corpo), cabecalho, FALSE, FALSE, 0);
    GtkWidget* g = grade(colunas);
    gtk_widget_set_margin_top(g, 8);
    gtk_widget_set_margin_bottom(g, 18);
    for (const auto& m : modelos) porNaGrade(g, r.cartao(m));
    gtk_box_pack_start(GTK_BOX(corpo), g, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo);
  return corpo;
}

GtkWidget* cartaoDoCatalogo(EstadoDaPaginaIaLocal& p, Repintura& r) {
  instalarEstilos();
  GtkWidget* data = nullptr;
  if (p.ia.catalogoAtualizadoEm) {
    data = rotulo(preencher(t("Atualizado em {data}"), {{"data", dataCurta(*p.ia.catalogoAtualizadoEm, Idioma::atual())}}),
                  "ia-local-cat-data");
    gtk_widget_set_name(data, "ia-local-catalogo-data");
    gtk_widget_show(data);
  }
  return CartaoLocal({.icone = "starred-symbolic",
                      .titulo = t("Catálogo"),
                      .subtitulo = t(kSubtituloDoCatalogo),
                      .acao = data,
                      .filhos = {corpoDoCatalogo(p, r)},
                      .chave = "ia-local-catalogo"});
}

} // namespace abacat

int colunasDoCatalogo(int largura) { return largura >= 940 ? 3 : largura >= 600 ? 2 : 1; }

Secoes secoesDoCatalogo(EstadoDaPaginaIaLocal& p) {
  Secoes s;
  if (temDownloads(p.ia))
    s.push_back(p.guardada("catalogo-downloads", assinaturaDosDownloads(p.ia), [&p] { return cartaoDeDownloads(p); }));
  // The search and the suggestion side by side, kept while neither changed.
  s.push_back(p.guardada("catalogo-busca-e-sugestao", assinaturaDaBuscaHf(p) + "\n" + assinaturaDaSugestao(p),
                         [&p] { return GradeLocal({cartaoDaBuscaHf(p), cartaoDaSugestao(p)}); }));
  abacat::Repintura r(p);
  s.push_back(p.guardada("ia-local-catalogo", abacat::assinaturaDoCatalogo(r), [&] { return abacat::cartaoDoCatalogo(p, r); }));
  return s;
}

std::optional<std::uint32_t> corDaFamilia(EstadoDaPaginaIaLocal& p, const std::string& familia) {
  if (familia.empty()) return std::nullopt;
  if (auto f = p.ia.familia(familia)) return f->cor;
  return std::nullopt;
}

GtkWidget* Vazio(const std::string& icone, const std::string& titulo, const std::string& texto) {
  return abacat::blocoVazio(icone, titulo, texto, nullptr);
}

base::Tarefa<bool> perguntarLicenca(GtkWidget* sobre, ModeloParaBaixar m) {
  abacat::instalarEstilos();
  GtkWidget* topo = sobre ? gtk_widget_get_toplevel(sobre) : nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "ia-local-licenca");
  gtk_window_set_title(GTK_WINDOW(d), t("Licença do modelo"));
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  if (topo && GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 480, -1);
  gtk_window_set_resizable(GTK_WINDOW(d), FALSE);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_set(caixa, "margin", 16, nullptr);
  GtkWidget* titulo = abacat::rotulo(t("Licença do modelo"), "ia-local-licenca-titulo");
  gtk_widget_set_margin_bottom(titulo, 12);
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  const std::string lic = m.licenca.empty() ? t("não informada") : m.licenca;
  GtkWidget* frase = abacat::rotulo(
      preencher(t("{nome} é distribuído por {repo} sob a licença {lic}."), {{"nome", m.nome}, {"repo", m.repo}, {"lic", lic}}),
      nullptr, true);
  gtk_widget_set_name(frase, "ia-local-licenca-texto");
  gtk_label_set_xalign(GTK_LABEL(frase), 0);
  gtk_box_pack_start(GTK_BOX(caixa), frase, FALSE, FALSE, 0);
  GtkWidget* nota = abacat::rotulo(catalogo::licencaPermissiva(m.licenca)
                                       ? t(abacat::kLicencaLivre)
                                       : t("Esta licença pode ter restrições. Leia antes de usar."),
                                   "ia-local-licenca-nota", true);
  gtk_widget_set_name(nota, "ia-local-licenca-nota");
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_widget_set_margin_top(nota, 8);
  gtk_box_pack_start(GTK_BOX(caixa), nota, FALSE, FALSE, 0);
  if (!m.licencaUrl.empty() && abacat::enderecoDaWeb(m.licencaUrl)) {
    GtkWidget* ler = abacat::botaoComIcone("ia-local-ler-licenca", "web-browser-symbolic", t("Ler a licença"));
    gtk_button_set_relief(GTK_BUTTON(ler), GTK_RELIEF_NONE);
    gtk_widget_set_halign(ler, GTK_ALIGN_START);
    gtk_widget_set_margin_top(ler, 8);
    gtk::aoClicar(ler, [url = m.licencaUrl] {
      base::disparar(Previa::abrirUriFora(url, std::nullopt), "ia-local: abrir a licença");
    });
    gtk_box_pack_start(GTK_BOX(caixa), ler, FALSE, FALSE, 0);
  }
  GtkWidget* aceito = gtk_check_button_new_with_label(t("Li e aceito a licença deste modelo"));
  gtk_widget_set_name(aceito, "ia-local-aceito");
  gtk_widget_set_margin_top(aceito, 12);
  gtk_box_pack_start(GTK_BOX(caixa), aceito, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 420);
  gtk_container_add(GTK_CONTAINER(rolagem), caixa);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), rolagem, TRUE, TRUE, 0);

  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "ia-local-licenca-cancelar");
  GtkWidget* baixar = gtk_dialog_add_button(GTK_DIALOG(d), t("Baixar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(baixar, "ia-local-aceitar-e-baixar");
  gtk_style_context_add_class(gtk_widget_get_style_context(baixar), "suggested-action");
  gtk_widget_set_sensitive(baixar, FALSE);
  g_signal_connect(aceito, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer botao) {
                     gtk_widget_set_sensitive(GTK_WIDGET(botao), gtk_toggle_button_get_active(b));
                   }),
                   baixar);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(aceito);

  gtk::RespostaDoDialogo resposta(d);
  const int r = co_await resposta;
  // The answer counts only with the tick set, whatever sent it.
  co_return r == GTK_RESPONSE_ACCEPT;
}

base::Tarefa<bool> pedirLicencaEBaixarEsperando(std::weak_ptr<EstadoDaPaginaIaLocal> fraco, ModeloParaBaixar m,
                                                std::optional<SugestaoLocal> sugestao) {
  auto p = fraco.lock();
  if (!p || !p->mostrada()) co_return false;
  // The local AI outlives the page: a download the person agreed to starts
  // even when the page went away meanwhile.
  IaLocal& ia = p->ia;
  if (!ia.licencaJaAceita(m)) {
    GtkWidget* sobre = p->raiz;
    p.reset();
    auto pergunta = perguntarLicenca(sobre, m);
    if (!co_await std::move(pergunta)) co_return false;
    p = fraco.lock();
  }
  if (const auto& perfil = ia.perfil(); perfil && perfil->discoLivre) {
    const std::int64_t livre = *perfil->discoLivre;
    const std::int64_t precisa = m.tamanho() + abacat::kFolgaDoDisco;
    if (livre < precisa) {
      if (p) p->aviso(preencher(t("Falta espaço no disco: o modelo precisa de mais {n} GB livres nesta pasta."),
                                {{"n", gb(precisa - livre)}}));
      co_return false;
    }
  }
  if (sugestao) {
    p.reset();
    auto aplicar = ia.aplicarSugestao(std::move(*sugestao));
    co_await std::move(aplicar);
    p = fraco.lock();
  } else {
    ia.baixar(m);
  }
  if (p) p->aviso(preencher(t("Baixando {nome} direto do Hugging Face."), {{"nome", m.nome}}));
  co_return true;
}

void pedirLicencaEBaixar(EstadoDaPaginaIaLocal& p, const ModeloParaBaixar& modelo) {
  base::disparar(pedirLicencaEBaixarEsperando(p.weak_from_this(), modelo), "ia-local: pedir licença e baixar");
}

} // namespace zerezi
