#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/veredito.hpp"
#include "ia_local/vitrine.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace computador_d {

// The card under its key whatever the shared card does with it: tests and
// the frame find the sections by name.
GtkWidget* cartaoComChave(CamposDoCartaoLocal campos) {
  const std::string chave = campos.chave;
  GtkWidget* c = CartaoLocal(std::move(campos));
  if (!chave.empty()) gtk_widget_set_name(c, chave.c_str());
  return c;
}

constexpr std::uint32_t kAzul = 0xFF2563EB;
constexpr std::uint32_t kRoxo = 0xFF7C3AED;
constexpr std::uint32_t kAmbar = 0xFFD97706;
constexpr std::uint32_t kPetroleo = 0xFF0F766E;
constexpr std::uint32_t kVerde = 0xFF16A34A;

GtkWidget* rotulo(const std::string& nome, const std::string& texto, const std::string& css) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  if (!nome.empty()) gtk_widget_set_name(r, nome.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (!css.empty()) estilizar(r, "label { " + css + " }");
  return r;
}

GtkWidget* icone(const char* nome, std::uint32_t cor) {
  return iconeColorido(nome, 18, rgba(cor & 0xFFFFFF, 1.0));
}

// The percentage in use, halves away from zero; 0 without a total.
long long porcentoEmUso(std::int64_t total, std::int64_t livre) {
  if (total <= 0) return 0;
  return std::llround(static_cast<double>(total - livre) * 100.0 / static_cast<double>(total));
}

// The bar's colour class: the error colour above 0.9, amber above 0.75.
const char* nivelDaBarra(double fracao) {
  if (fracao > 0.9) return "nivel-critico";
  if (fracao > 0.75) return "nivel-alto";
  return "nivel-normal";
}

// A rounded tile: icon, title and caption, the value, and an optional level bar.
GtkWidget* Medidor(const std::string& chave, const char* nomeDoIcone, std::uint32_t cor, const std::string& titulo,
                   const std::string& texto, std::optional<double> fracao, std::optional<std::string> legenda) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, chave.c_str());
  gtk_widget_set_size_request(caixa, 300, -1);
  estilizar(caixa, "box { border-radius: 14px; padding: 14px; background-color: alpha(@theme_fg_color, 0.03);"
                   " border: 1px solid alpha(@borders, 0.6); }");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), icone(nomeDoIcone, cor), FALSE, FALSE, 0);
  GtkWidget* t1 = rotulo(chave + "-titulo", titulo, "font-weight: 600;");
  gtk_style_context_add_class(gtk_widget_get_style_context(t1), "dim-label");
  gtk_box_pack_start(GTK_BOX(topo), t1, TRUE, TRUE, 0);
  if (legenda) {
    GtkWidget* l = rotulo(chave + "-legenda", *legenda, "font-size: 12px;");
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
    gtk_box_pack_end(GTK_BOX(topo), l, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  GtkWidget* valor = rotulo(chave + "-texto", texto, "font-size: 13.5px;");
  gtk_label_set_selectable(GTK_LABEL(valor), TRUE);
  // Copied with the pointer; taking the focus would select it all.
  gtk_widget_set_can_focus(valor, FALSE);
  gtk_widget_set_margin_top(valor, 8);
  gtk_box_pack_start(GTK_BOX(caixa), valor, FALSE, FALSE, 0);
  if (fracao) {
    const double f = std::clamp(*fracao, 0.0, 1.0);
    const char* nivel = nivelDaBarra(f);
    const std::string corDaBarra = f > 0.9   ? std::string("@error_color")
                                   : f > 0.75 ? rgba(kAmbar & 0xFFFFFF, 1.0)
                                              : rgba(cor & 0xFFFFFF, 1.0);
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, (chave + "-barra").c_str());
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), f);
    gtk_style_context_add_class(gtk_widget_get_style_context(barra), nivel);
    atk_object_set_name(gtk_widget_get_accessible(barra), titulo.c_str());
    estilizar(barra, "progressbar trough, progressbar progress { min-height: 7px; border-radius: 4px; }"
                     " progressbar trough { background-color: alpha(" + corDaBarra + ", 0.15); border: none; }"
                     " progressbar progress { background-color: " + corDaBarra + "; border: none; }");
    gtk_widget_set_margin_top(barra, 10);
    gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  }
  return caixa;
}

// A tinted strip with an icon and a sentence.
GtkWidget* Faixa(const char* nomeDoIcone, const std::string& cor, const std::string& texto, const std::string& chave) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  estilizar(caixa, "box { border-radius: 12px; padding: 12px; background-color: alpha(" + cor + ", 0.08); }");
  gtk_box_pack_start(GTK_BOX(caixa), iconeColorido(nomeDoIcone, 18, cor), FALSE, FALSE, 0);
  GtkWidget* r = rotulo(chave, texto, "font-size: 12.5px;");
  gtk_box_pack_start(GTK_BOX(caixa), r, TRUE, TRUE, 0);
  return caixa;
}

std::string textoDaPlaca(const PerfilDoComputador& p) {
  if (p.appleSilicon)
    return preencher(t("Memória unificada do chip Apple: até {n} GB para a IA (Metal)"), {{"n", gb(orcamentoMetal(p.ramTotal))}});
  if (p.gpus.empty()) return t("nenhuma placa encontrada (roda no processador)");
  std::string texto;
  for (const auto& g : p.gpus) {
    if (!texto.empty()) texto += "\n";
    if (!g.integrada && g.vram != 0)
      texto += g.nome + " · " + gb(g.vram) + " GB";
    else
      texto += g.nome + " (" + t("integrada") + ")";
  }
  return texto;
}

std::string resumoDoPc(const PerfilDoComputador& p) {
  if (p.appleSilicon) return t("Macs com chip Apple rodam bem modelos até cerca de 2/3 da memória total.");
  const GpuDetectada* g = p.melhorGpu();
  if (!g) return t("Sem placa de vídeo dedicada: prefira modelos leves (até 4B), que rodam bem no processador.");
  return preencher(t("Os modelos que cabem nos {n} GB da placa respondem rápido; os maiores dividem o trabalho com o processador."),
                   {{"n", gb(g->vram)}});
}

std::string textoDoProcessador(const PerfilDoComputador& p) {
  std::vector<std::string> partes;
  if (!p.cpu.empty()) partes.push_back(p.cpu);
  partes.push_back(preencher(t("{n} núcleos"), {{"n", std::to_string(p.nucleosFisicos)}}));
  if (p.appleSilicon) partes.emplace_back("Apple Silicon");
  if (p.avx512) partes.emplace_back("AVX-512");
  else if (p.avx2) partes.emplace_back("AVX2");
  std::string r;
  for (const auto& s : partes) r += (r.empty() ? "" : " · ") + s;
  return r;
}

std::vector<GtkWidget*> medidores(const PerfilDoComputador& p) {
  std::vector<GtkWidget*> m;
  {
    std::optional<double> fracao;
    if (p.ramTotal > 0) fracao = static_cast<double>(p.ramTotal - p.ramLivre) / static_cast<double>(p.ramTotal);
    m.push_back(Medidor("ia-local-medidor-ram", "media-flash-symbolic", kAzul, t("Memória (RAM)"),
                        preencher(t("{n} GB no total · {m} GB livres agora"), {{"n", gb(p.ramTotal)}, {"m", gb(p.ramLivre)}}),
                        fracao,
                        preencher(t("{p}% em uso"), {{"p", std::to_string(porcentoEmUso(p.ramTotal, p.ramLivre))}})));
  }
  {
    std::optional<double> fracao;
    std::optional<std::string> legenda;
    if (const GpuDetectada* g = p.melhorGpu(); g && g->vramLivre) {
      if (g->vram > 0) fracao = 1.0 - static_cast<double>(*g->vramLivre) / static_cast<double>(g->vram);
      legenda = preencher(t("{n} GB livres"), {{"n", gb(*g->vramLivre)}});
    }
    m.push_back(Medidor("ia-local-medidor-placa", "input-gaming-symbolic", kRoxo, t("Placa de vídeo"), textoDaPlaca(p),
                        fracao, legenda));
  }
  m.push_back(Medidor("ia-local-medidor-cpu", "power-profile-performance-symbolic", kAmbar, t("Processador"),
                      textoDoProcessador(p), std::nullopt, std::nullopt));
  m.push_back(Medidor("ia-local-medidor-disco", "drive-harddisk-symbolic", kPetroleo, t("Disco livre"),
                      p.discoLivre ? preencher(t("{n} GB livres na pasta de modelos"), {{"n", gb(*p.discoLivre)}})
                                   : t("não deu para medir"),
                      std::nullopt, std::nullopt));
  return m;
}

// Tiles flow two to a row from about 640 px, else one.
GtkWidget* fluxo(const std::vector<GtkWidget*>& filhos, int espaco, int maximo) {
  GtkWidget* f = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(f), TRUE);
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(f), 1);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f), static_cast<guint>(maximo));
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(f), static_cast<guint>(espaco));
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(f), static_cast<guint>(espaco));
  for (GtkWidget* w : filhos) {
    gtk_container_add(GTK_CONTAINER(f), w);
    // The flow box's own child wrapper need not take the focus: the tiles hold no control.
    gtk_widget_set_can_focus(gtk_widget_get_parent(w), FALSE);
  }
  return f;
}

struct ClasseDoSelo {
  Selo selo;
  const char* emoji;
  const char* chave;
};
constexpr ClasseDoSelo kClasses[] = {
    {Selo::liso, "🟢", "ia-local-cabe-liso"},
    {Selo::lento, "🟡", "ia-local-cabe-lento"},
    {Selo::naoCabe, "🔴", "ia-local-cabe-nao"},
};

std::string corDaClasse(Selo s) {
  switch (s) {
  case Selo::liso: return rgba(kVerde & 0xFFFFFF, 1.0);
  case Selo::lento: return rgba(kAmbar & 0xFFFFFF, 1.0);
  case Selo::naoCabe: return "@error_color";
  }
  return "@theme_fg_color";
}

GtkWidget* oQueCabe(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const auto perfil = ia.perfilParaPlanejar();
  int contagem[3] = {0, 0, 0};
  const ModeloParaBaixar* maior = nullptr;
  if (perfil) {
    for (const auto& m : ia.catalogo) {
      const Veredito v = avaliarCabimento(catalogo::especificacao(m), *perfil, ia.config().contexto);
      ++contagem[static_cast<int>(v.selo)];
      if (v.selo == Selo::liso && (!maior || m.tamanho() > maior->tamanho())) maior = &m;
    }
  }
  std::vector<GtkWidget*> corpo;
  std::vector<GtkWidget*> tiles;
  for (const auto& c : kClasses) {
    const std::string cor = corDaClasse(c.selo);
    GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(tile, c.chave);
    estilizar(tile, "box { border-radius: 12px; padding: 10px 14px; background-color: alpha(" + cor +
                        ", 0.08); border: 1px solid alpha(" + cor + ", 0.3); }");
    gtk_box_pack_start(GTK_BOX(tile),
                       rotulo(std::string(c.chave) + "-n", std::to_string(contagem[static_cast<int>(c.selo)]),
                              "font-size: 20px; font-weight: 800; color: " + cor + ";"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(tile), rotulo({}, std::string(c.emoji) + " " + rotuloDe(c.selo), "font-size: 12.5px;"),
                       FALSE, FALSE, 0);
    tiles.push_back(tile);
  }
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  for (GtkWidget* tl : tiles) gtk_box_pack_start(GTK_BOX(linha), tl, FALSE, FALSE, 0);
  corpo.push_back(linha);
  if (maior) {
    GtkWidget* r = rotulo("ia-local-maior-liso",
                          preencher(t("O maior que roda liso aqui: {nome} ({n} GB)."),
                                    {{"nome", maior->nome}, {"n", gb(maior->tamanho())}}),
                          "font-size: 12.5px;");
    gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
    gtk_widget_set_margin_top(r, 10);
    corpo.push_back(r);
  }
  GtkWidget* ver = gtk_button_new_with_label(t("Ver os que rodam liso"));
  gtk_button_set_image(GTK_BUTTON(ver), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(ver), TRUE);
  gtk_button_set_relief(GTK_BUTTON(ver), GTK_RELIEF_NONE);
  gtk_widget_set_name(ver, "ia-local-ver-lisos");
  gtk_widget_set_halign(ver, GTK_ALIGN_START);
  gtk_widget_set_margin_top(ver, 6);
  std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
  gtk::aoClicar(ver, [fraco] {
    auto pp = fraco.lock();
    if (!pp || !pp->mostrada()) return;
    pp->filtro = FiltroDoCatalogo{UsoNoCatalogo::cabem, TamanhoNoCatalogo::qualquer, std::nullopt,
                                  OrdemDoCatalogo::recomendados};
    pp->irPara(AbaDaIaLocal::catalogo);
  });
  corpo.push_back(ver);
  return cartaoComChave({.icone = "emblem-ok-symbolic",
                      .titulo = t("O que cabe neste PC"),
                      .subtitulo = preencher(t("Os modelos do catálogo, medidos com o contexto de {n}k tokens."),
                                             {{"n", std::to_string(ia.config().contexto / 1024)}}),
                      .filhos = corpo,
                      .chave = "ia-local-o-que-cabe"});
}

} // namespace computador_d

namespace computador_d {

// What the analysis card shows: the profile read, temperatures too.
std::string assinaturaDaAnalise(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  nlohmann::ordered_json a = {Idioma::atual(), gtk::temaEscuro(), ia.analisando()};
  if (const auto& pc = ia.perfil()) {
    a.push_back(pc->toJson());
    for (const auto& g : pc->gpus) a.push_back(g.temperatura ? *g.temperatura : -1000.0);
  }
  return a.dump();
}

// What the fit card shows: the counts per class, the largest that runs well, the context.
std::string assinaturaDoQueCabe(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  nlohmann::ordered_json a = {Idioma::atual(), gtk::temaEscuro(), ia.config().contexto};
  if (const auto perfil = ia.perfilParaPlanejar()) {
    int contagem[3] = {0, 0, 0};
    const ModeloParaBaixar* maior = nullptr;
    for (const auto& m : ia.catalogo) {
      const Veredito v = avaliarCabimento(catalogo::especificacao(m), *perfil, ia.config().contexto);
      ++contagem[static_cast<int>(v.selo)];
      if (v.selo == Selo::liso && (!maior || m.tamanho() > maior->tamanho())) maior = &m;
    }
    a.push_back({contagem[0], contagem[1], contagem[2]});
    if (maior) a.push_back({maior->nome, maior->tamanho()});
  }
  return a.dump();
}

GtkWidget* cartaoDaAnalise(EstadoDaPaginaIaLocal& p);

} // namespace computador_d

Secoes secoesDoComputador(EstadoDaPaginaIaLocal& p) {
  using namespace computador_d;
  Secoes s;
  s.push_back(p.guardada("computador-analise", assinaturaDaAnalise(p), [&p] { return cartaoDaAnalise(p); }));
  if (p.ia.perfil()) s.push_back(p.guardada("computador-o-que-cabe", assinaturaDoQueCabe(p), [&p] { return oQueCabe(p); }));
  return s;
}

GtkWidget* computador_d::cartaoDaAnalise(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const auto& perfil = ia.perfil();

  GtkWidget* analisar = gtk_button_new_with_label(t("Analisar de novo"));
  gtk_button_set_image(GTK_BUTTON(analisar), gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(analisar), TRUE);
  gtk_button_set_relief(GTK_BUTTON(analisar), GTK_RELIEF_NONE);
  gtk_widget_set_name(analisar, "ia-local-analisar");
  gtk_widget_set_sensitive(analisar, !ia.analisando());
  IaLocal* iap = &ia;
  gtk::aoClicar(analisar, [iap] { base::disparar(iap->analisar(), "analisar o computador"); });

  std::vector<GtkWidget*> corpo;
  if (!perfil) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_widget_set_name(linha, "ia-local-analisando");
    gtk_widget_set_margin_top(linha, 12);
    gtk_widget_set_margin_bottom(linha, 12);
    GtkWidget* roda = gtk_spinner_new();
    gtk_widget_set_size_request(roda, 16, 16);
    gtk_spinner_start(GTK_SPINNER(roda));
    gtk_box_pack_start(GTK_BOX(linha), roda, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo({}, t("Analisando memória, placa de vídeo e processador…"), {}), TRUE,
                       TRUE, 0);
    corpo.push_back(linha);
  } else {
    corpo.push_back(fluxo(medidores(*perfil), 12, 2));
    GtkWidget* faixa = Faixa("dialog-information-symbolic", "@theme_selected_bg_color", resumoDoPc(*perfil),
                             "ia-local-resumo-pc");
    gtk_widget_set_margin_top(faixa, 12);
    corpo.push_back(faixa);
  }
  return cartaoComChave({.icone = "computer-symbolic",
                      .titulo = t("Seu computador"),
                      .acao = analisar,
                      .filhos = corpo,
                      .chave = "ia-local-analise"});
}

} // namespace zerezi
