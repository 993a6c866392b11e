#include <atk/atk.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/planejamento.hpp"
#include "ia_local/veredito.hpp"
#include "ia_local/vitrine.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/catalogo_aba.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace contexto_d {

// The card under its key whatever the shared card does with it: tests and
// the frame find the sections by name.
GtkWidget* cartaoComChave(CamposDoCartaoLocal campos) {
  const std::string chave = campos.chave;
  GtkWidget* c = CartaoLocal(std::move(campos));
  if (!chave.empty()) gtk_widget_set_name(c, chave.c_str());
  return c;
}

GtkWidget* rotulo(const std::string& nome, const std::string& texto, const std::string& css = {}) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  if (!nome.empty()) gtk_widget_set_name(r, nome.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (!css.empty()) estilizar(r, "label { " + css + " }");
  return r;
}

void apagado(GtkWidget* w) { gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label"); }

std::string corDoSelo(Selo s) {
  const bool escuro = gtk::temaEscuro();
  switch (s) {
  case Selo::liso: return escuro ? "rgb(74, 222, 128)" : "rgb(22, 101, 52)";
  case Selo::lento: return escuro ? "rgb(251, 191, 36)" : "rgb(146, 64, 14)";
  case Selo::naoCabe: return "@error_color";
  }
  return "@theme_fg_color";
}

std::string kDe(std::int64_t tokens) { return std::to_string(tokens / 1024) + "K"; }

// Stores the size and restarts the engine with it when local AI is on; the
// page stays busy meanwhile so no other restart can start.
base::Tarefa<void> aplicarContexto(std::weak_ptr<EstadoDaPaginaIaLocal> fraco, OpcaoDeContexto opcao) {
  auto p = fraco.lock();
  if (!p || !p->mostrada()) co_return;
  if (opcao.veredito.selo == Selo::naoCabe || p->ocupado) co_return;
  IaLocal& ia = p->ia;
  p->atualizarPainel([&] { p->ocupado = true; });
  p.reset();
  auto terminar = [&fraco] {
    if (auto q = fraco.lock(); q && q->mostrada()) q->atualizarPainel([&] { q->ocupado = false; });
  };
  try {
    ia.config().contexto = opcao.contexto;
    auto salvar = ia.salvar();
    co_await std::move(salvar);
    if (ia.config().ativo) {
      auto ligar = ia.ligarMotor();
      co_await std::move(ligar);
    }
  } catch (const base::TarefaCancelada&) {
    terminar();
    throw;
  } catch (const std::exception& e) {
    // The engine panel shows the engine's own state and error.
    g_debug("[ia-local] contexto %lld: %s", static_cast<long long>(opcao.contexto), e.what());
  }
  terminar();
}

GtkWidget* OpcaoContexto(EstadoDaPaginaIaLocal& p, const OpcaoDeContexto& o, std::optional<std::int64_t> maximo,
                         bool selecionada) {
  const std::string chave = "ia-local-contexto-" + std::to_string(o.contexto);
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, chave.c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  if (selecionada) gtk_style_context_add_class(gtk_widget_get_style_context(botao), "selecionado");
  estilizar(botao, selecionada ? "button { border-radius: 12px; padding: 8px 10px; border: 1px solid "
                                 "alpha(@theme_selected_bg_color, 0.5); background: alpha(@theme_selected_bg_color, 0.12); }"
                               : "button { border-radius: 12px; padding: 8px 10px; border: 1px solid alpha(@borders, 0.6); }");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* marca = rotulo(chave + "-marca", selecionada ? "◉" : "○", "font-size: 16px;");
  gtk_widget_set_valign(marca, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(linha), marca, FALSE, FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);

  std::string titulo = kDe(o.contexto);
  if (maximo && o.contexto == *maximo) titulo += " · " + std::string(t("Máximo do modelo"));
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), rotulo(chave + "-titulo", titulo, "font-weight: bold;"), FALSE, FALSE, 0);
  const std::string carga = rotuloDeCarga(o.veredito.selo);
  gtk_box_pack_start(GTK_BOX(topo),
                     rotulo(chave + "-carga", carga, "font-weight: 600; color: " + corDoSelo(o.veredito.selo) + ";"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  GtkWidget* memoria = rotulo(chave + "-memoria", preencher(t("{total} GB estimados · cache {kv} GB"),
                                                            {{"total", gb(o.veredito.bytesNecessarios)},
                                                             {"kv", gb(o.veredito.bytesDoKv)}}));
  gtk_box_pack_start(GTK_BOX(coluna), memoria, FALSE, FALSE, 0);
  const std::string velocidade =
      o.tokensPorSegundo ? velocidadeLegivel(*o.tokensPorSegundo) : std::string(t("Velocidade: teste para medir"));
  GtkWidget* vel = rotulo(chave + "-velocidade", velocidade);
  apagado(vel);
  gtk_box_pack_start(GTK_BOX(coluna), vel, FALSE, FALSE, 0);
  if (!o.veredito.explicacao.empty()) {
    GtkWidget* ex = rotulo(chave + "-explicacao", o.veredito.explicacao, "font-size: 12px;");
    apagado(ex);
    gtk_box_pack_start(GTK_BOX(coluna), ex, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(botao), linha);
  atk_object_set_name(gtk_widget_get_accessible(botao), (titulo + " · " + carga).c_str());
  gtk_widget_set_sensitive(botao, !p.ocupado && o.veredito.selo != Selo::naoCabe);
  std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
  gtk::aoClicar(botao, [fraco, o] { base::disparar(aplicarContexto(fraco, o), "aplicar o contexto"); });
  return botao;
}

// Applies a suggestion whose model is here; one not here yet is recorded and
// its download requested, and the suggestion completes when it ends.
base::Tarefa<void> usarSugestao(std::weak_ptr<EstadoDaPaginaIaLocal> fraco, SugestaoLocal sugestao) {
  auto p = fraco.lock();
  if (!p || !p->mostrada() || p->ocupado) co_return;
  IaLocal& ia = p->ia;
  if (!ia.jaBaixado(sugestao.modelo)) {
    // Its licence and the free disk come first, as for any download; the
    // suggestion is recorded only once the download is agreed to.
    const ModeloParaBaixar modelo = sugestao.modelo;
    p.reset();
    auto pedido = pedirLicencaEBaixarEsperando(fraco, modelo, std::move(sugestao));
    co_await std::move(pedido);
    co_return;
  }
  p->atualizarPainel([&] { p->ocupado = true; });
  p.reset();
  auto terminar = [&fraco] {
    if (auto q = fraco.lock(); q && q->mostrada()) q->atualizarPainel([&] { q->ocupado = false; });
  };
  try {
    auto aplicar = ia.aplicarSugestao(std::move(sugestao));
    co_await std::move(aplicar);
  } catch (const base::TarefaCancelada&) {
    terminar();
    throw;
  } catch (const std::exception& e) {
    // The outcome shows as the suggestion's status text.
    g_debug("[ia-local] sugestão: %s", e.what());
  }
  terminar();
}

const char* nomeDaIntencao(IntencaoLocal i) {
  switch (i) {
  case IntencaoLocal::programar: return "programar";
  case IntencaoLocal::papear: return "papear";
  case IntencaoLocal::agente: return "agente";
  case IntencaoLocal::documentos: return "documentos";
  }
  return "";
}

GtkWidget* chipsDeIntencao(EstadoDaPaginaIaLocal& p) {
  GtkWidget* f = gtk_flow_box_new();
  gtk_widget_set_name(f, "ia-local-intencoes");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(f), 6);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(f), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f), 8);
  std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
  for (IntencaoLocal i : intencoesLocais()) {
    const bool escolhida = i == p.intencao;
    GtkWidget* chip = gtk_toggle_button_new_with_label(rotuloDe(i));
    gtk_widget_set_name(chip, (std::string("ia-local-intencao-") + nomeDaIntencao(i)).c_str());
    // Set before the handler: setting it emits "clicked".
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), escolhida);
    if (escolhida) gtk_style_context_add_class(gtk_widget_get_style_context(chip), "selecionado");
    estilizar(chip, "button { border-radius: 999px; padding: 4px 12px; }");
    gtk::aoClicar(chip, [fraco, i] {
      if (auto q = fraco.lock()) q->atualizarPainel([&] { q->intencao = i; });
    });
    gtk_container_add(GTK_CONTAINER(f), chip);
    gtk_widget_set_can_focus(gtk_widget_get_parent(chip), FALSE);
  }
  return f;
}

} // namespace contexto_d

// Everything the context selector shows and its options apply.
std::string assinaturaDoSeletorDeContexto(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  nlohmann::ordered_json a = {Idioma::atual(), gtk::temaEscuro(), p.ocupado, ia.config().contexto};
  const auto ativo = ia.modeloAtivo();
  const auto perfil = ia.perfilParaPlanejar();
  if (!ativo || !perfil) return a.dump();
  const EspecificacaoDoModelo espec = ia.especificacaoDe(*ativo);
  std::optional<std::int64_t> rodando;
  const MotorLocal& m = ia.motor();
  if (m.estado() == EstadoDoMotor::ligado && m.pedido() && m.pedido()->caminhoDoModelo == ativo->caminho)
    rodando = m.pedido()->contexto;
  a.push_back(espec.contextoMaximo ? *espec.contextoMaximo : std::int64_t{-1});
  for (const auto& o : avaliarContextos(espec, *perfil, rodando, m.tokensPorSegundo()))
    a.push_back({o.contexto, static_cast<int>(o.veredito.selo), o.veredito.bytesNecessarios, o.veredito.bytesDoKv,
                 o.tokensPorSegundo ? *o.tokensPorSegundo : -1.0, o.veredito.explicacao});
  return a.dump();
}

GtkWidget* seletorDeContexto(EstadoDaPaginaIaLocal& p) {
  using namespace contexto_d;
  IaLocal& ia = p.ia;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "ia-local-seletor-contexto");
  const auto ativo = ia.modeloAtivo();
  const auto perfil = ia.perfilParaPlanejar();
  if (!ativo || !perfil) {
    GtkWidget* r = rotulo("ia-local-contexto-sem-modelo", t("Escolha um modelo e analise o PC para configurar o contexto."));
    apagado(r);
    gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
    gtk_widget_show_all(caixa);
    return caixa;
  }
  const EspecificacaoDoModelo espec = ia.especificacaoDe(*ativo);
  std::optional<std::int64_t> rodando;
  const MotorLocal& m = ia.motor();
  if (m.estado() == EstadoDoMotor::ligado && m.pedido() && m.pedido()->caminhoDoModelo == ativo->caminho)
    rodando = m.pedido()->contexto;
  const auto opcoes = avaliarContextos(espec, *perfil, rodando, m.tokensPorSegundo());

  if (!espec.contextoMaximo) {
    GtkWidget* r = rotulo("ia-local-contexto-sem-maximo", t("Máximo não informado; opções limitadas a 8K por segurança."));
    apagado(r);
    gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  }
  GtkWidget* dica = rotulo({}, t("Tokens/s dependem do modelo e do PC. Teste o motor para medir."));
  apagado(dica);
  gtk_box_pack_start(GTK_BOX(caixa), dica, FALSE, FALSE, 0);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(lista, 10);
  for (const auto& o : opcoes)
    gtk_box_pack_start(GTK_BOX(lista), OpcaoContexto(p, o, espec.contextoMaximo, o.contexto == ia.config().contexto),
                       FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), lista, FALSE, FALSE, 0);
  gtk_widget_show_all(caixa);
  return caixa;
}

namespace contexto_d {

std::optional<SugestaoLocal> sugestaoPara(EstadoDaPaginaIaLocal& p, const std::optional<PerfilDoComputador>& perfil) {
  if (!perfil) return std::nullopt;
  return sugerirUsoLocal(p.ia.catalogo, *perfil, p.intencao, p.cudaInstalado);
}

} // namespace contexto_d

// Everything the suggestion card shows and its button applies; a running
// download's progress is none of it.
std::string assinaturaDaSugestao(EstadoDaPaginaIaLocal& p) {
  IaLocal& ia = p.ia;
  const auto perfil = ia.perfilParaPlanejar();
  const auto sugestao = contexto_d::sugestaoPara(p, perfil);
  nlohmann::ordered_json a = {Idioma::atual(), static_cast<int>(p.intencao), p.ocupado, perfil.has_value(),
                              ia.carregandoCatalogo, ia.sugestaoEmDownload().value_or(""), ia.avisoDaSugestao()};
  if (sugestao) {
    const auto cor = corDaFamilia(p, sugestao->modelo.familia);
    a.push_back(sugestao->modelo.toJson());
    a.push_back({sugestao->contexto, sugestao->motor, static_cast<int>(sugestao->veredito.selo),
                 sugestao->veredito.bytesNecessarios, sugestao->veredito.camadasNaGpu, sugestao->veredito.explicacao,
                 static_cast<int>(sugestao->intencao), cor ? static_cast<std::int64_t>(*cor) : -1});
  }
  return a.dump();
}

GtkWidget* cartaoDaSugestao(EstadoDaPaginaIaLocal& p) {
  using namespace contexto_d;
  IaLocal& ia = p.ia;
  const auto perfil = ia.perfilParaPlanejar();
  const auto sugestao = sugestaoPara(p, perfil);

  std::vector<GtkWidget*> corpo;
  corpo.push_back(chipsDeIntencao(p));
  GtkWidget* estado = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(estado, 12);
  if (ia.sugestaoEmDownload())
    gtk_box_pack_start(GTK_BOX(estado), rotulo("ia-local-sugestao-baixando", t("Baixando; a sugestão será aplicada ao terminar.")),
                       FALSE, FALSE, 0);
  if (!ia.avisoDaSugestao().empty())
    gtk_box_pack_start(GTK_BOX(estado), rotulo("ia-local-sugestao-aviso", ia.avisoDaSugestao(), "font-weight: 600;"),
                       FALSE, FALSE, 0);
  if (!perfil || ia.carregandoCatalogo) {
    GtkWidget* r = rotulo("ia-local-sugestao-analisando", t("Analisando…"));
    apagado(r);
    gtk_box_pack_start(GTK_BOX(estado), r, FALSE, FALSE, 0);
  } else if (!sugestao) {
    GtkWidget* r = rotulo("ia-local-sugestao-nenhuma",
                          p.intencao == IntencaoLocal::agente
                              ? t("Nenhum modelo com ferramentas declaradas cabe com folga agora.")
                              : t("Nenhuma sugestão segura neste momento. Feche programas ou confira o catálogo."));
    apagado(r);
    gtk_box_pack_start(GTK_BOX(estado), r, FALSE, FALSE, 0);
  } else {
    const SugestaoLocal& s = *sugestao;
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(topo), LogoDoModelo(s.modelo.nome, s.modelo.logo, corDaFamilia(p, s.modelo.familia), 36),
                       FALSE, FALSE, 0);
    GtkWidget* nome = rotulo("ia-local-sugestao-nome", s.modelo.nome, "font-weight: bold;");
    gtk_widget_set_valign(nome, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(topo), nome, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(estado), topo, FALSE, FALSE, 0);
    const std::string detalhe = quantizacaoDe(s) + " · " + kDe(s.contexto) + " · " + s.motor + " · " +
                                rotuloDeCarga(s.veredito.selo);
    GtkWidget* d = rotulo("ia-local-sugestao-detalhe", detalhe);
    gtk_widget_set_margin_top(d, 8);
    gtk_box_pack_start(GTK_BOX(estado), d, FALSE, FALSE, 0);
    GtkWidget* porque = rotulo("ia-local-sugestao-porque", porqueDe(s.intencao));
    apagado(porque);
    gtk_box_pack_start(GTK_BOX(estado), porque, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(estado),
                       rotulo("ia-local-sugestao-estimativa",
                              preencher(t("Estimativa: {n} GB de memória"), {{"n", gb(s.veredito.bytesNecessarios)}})),
                       FALSE, FALSE, 0);
    GtkWidget* usar = gtk_button_new_with_label(t("Usar sugestão"));
    gtk_button_set_image(GTK_BUTTON(usar), gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(usar), TRUE);
    gtk_widget_set_name(usar, "ia-local-usar-sugestao");
    gtk_widget_set_halign(usar, GTK_ALIGN_START);
    gtk_widget_set_margin_top(usar, 10);
    gtk_widget_set_sensitive(usar, !p.ocupado);
    gtk_style_context_add_class(gtk_widget_get_style_context(usar), "suggested-action");
    std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
    gtk::aoClicar(usar, [fraco, s] { base::disparar(usarSugestao(fraco, s), "usar a sugestão"); });
    gtk_box_pack_start(GTK_BOX(estado), usar, FALSE, FALSE, 0);
  }
  corpo.push_back(estado);
  return cartaoComChave({.icone = "starred-symbolic",
                      .titulo = t("Recomendado para você"),
                      .subtitulo = std::string(t("O que você quer fazer?")),
                      .filhos = corpo,
                      .chave = "ia-local-sugestao"});
}

} // namespace zerezi
