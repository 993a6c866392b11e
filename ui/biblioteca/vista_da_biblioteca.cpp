// The library page's widgets: header, chips or selection bar, body and
// footer, redrawn from the page state.
#include "ui/biblioteca/vista_da_biblioteca.hpp"

#include <atk/atk.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "textos/idioma.hpp"
#include "ui/biblioteca/dialogos_da_biblioteca.hpp"
#include "ui/biblioteca/estado_da_biblioteca.hpp"
#include "ui/biblioteca_pecas/pecas_biblioteca.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/aparencia.hpp"

namespace zerezi::biblioteca_ui {

bool cabecalhoLargo(int largura, double escalaDoTexto) { return largura >= 560 + 140 * escalaDoTexto; }

GradeDaBiblioteca gradeParaLargura(int largura) {
  largura = std::max(largura, 1);
  if (largura < 600) return {3, std::max((largura - 2 * 4) / 3, 1), 4};
  const int colunas = std::max(1, static_cast<int>(std::ceil((largura + 6) / 166.0)));
  return {colunas, std::max((largura - (colunas - 1) * 6) / colunas, 1), 6};
}

namespace vista_da_pagina {

constexpr int kLarguraMaxima = 1280;

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(".biblioteca-titulo { font-weight: bold; font-size: 20px; }"
                           " .biblioteca-titulo.estreito { font-size: 16px; }"
                           " .biblioteca-barra-selecao { border-radius: 14px; padding: 4px 8px;"
                           " background-color: alpha(@theme_selected_bg_color, 0.18); }"
                           " .biblioteca-fim { font-size: 11px; }"
                           " #biblioteca-grade flowboxchild { padding: 0; }");
}

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel = {}) {
  gtk_widget_set_name(w, nome.c_str());
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* divisor() {
  GtkWidget* s = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_margin_top(s, 6);
  gtk_widget_set_margin_bottom(s, 6);
  return s;
}

std::string rotuloDoChipDeData(PeriodoBiblioteca p) {
  return p == PeriodoBiblioteca::personalizado ? t("Período escolhido") : rotuloDoPeriodo(p);
}

void repintar(EstadoDaBiblioteca& e);

base::Tarefa<void> escolherConversa(Fraca pagina, GtkWidget* chip) {
  auto e = pagina.lock();
  if (!e || !e->raiz) co_return;
  SecaoDoMenu<std::string> secao;
  secao.itens.push_back({.rotulo = t("Todas as conversas"), .icone = "view-list-symbolic", .valor = "",
                         .perigo = false, .marcado = !e->conversaEscolhida, .chave = "biblioteca-conversa-todas",
                         .dica = std::nullopt});
  for (const auto& c : listaDeConversas(e->app).conversations)
    secao.itens.push_back({.rotulo = c.title.empty() ? t("Nova conversa") : c.title, .icone = "user-available-symbolic",
                           .valor = c.id(), .perigo = false, .marcado = e->conversaEscolhida == c.id(),
                           .chave = "biblioteca-conversa-" + c.id(), .dica = std::nullopt});
  const std::int64_t g = e->geracao;
  e.reset();
  std::vector<SecaoDoMenu<std::string>> secoes{std::move(secao)};
  auto menu = menuNoControle<std::string>(chip, std::move(secoes));
  std::optional<std::string> escolha = co_await std::move(menu);
  e = pagina.lock();
  if (!escolha || !e || !e->vigente(g)) co_return;
  e->escolherConversa(escolha->empty() ? std::nullopt : escolha);
}

base::Tarefa<void> escolherPeriodo(Fraca pagina, GtkWidget* chip) {
  auto e = pagina.lock();
  if (!e || !e->raiz) co_return;
  SecaoDoMenu<PeriodoBiblioteca> secao;
  static const char* const kNomes[] = {"todas", "hoje", "sete-dias", "trinta-dias", "personalizado"};
  for (int i = 0; i < 5; ++i) {
    auto p = static_cast<PeriodoBiblioteca>(i);
    secao.itens.push_back({.rotulo = rotuloDoPeriodo(p), .icone = "x-office-calendar-symbolic", .valor = p,
                           .perigo = false, .marcado = e->periodo == p,
                           .chave = std::string("biblioteca-periodo-") + kNomes[i], .dica = std::nullopt});
  }
  const std::int64_t g = e->geracao;
  std::optional<std::pair<Dia, Dia>> atual;
  if (e->inicioDoPeriodo && e->fimDoPeriodo)
    atual = std::pair{diaDe(*e->inicioDoPeriodo), diaDe(*e->fimDoPeriodo - 24LL * 3600 * 1000)};
  GtkWidget* tela = e->raiz;
  e.reset();
  std::vector<SecaoDoMenu<PeriodoBiblioteca>> secoes{std::move(secao)};
  auto menu = menuNoControle<PeriodoBiblioteca>(chip, std::move(secoes));
  std::optional<PeriodoBiblioteca> escolha = co_await std::move(menu);
  e = pagina.lock();
  if (!escolha || !e || !e->vigente(g)) co_return;
  if (*escolha != PeriodoBiblioteca::personalizado) {
    e->adotarPeriodo(*escolha, limitesDoPeriodo(*escolha, NucleoDoEstado::nowMs()));
    co_return;
  }
  e.reset();
  const Dia hoje = diaDe(NucleoDoEstado::nowMs());
  auto dialogo = escolherIntervalo(tela, Dia{2020, 1, 1}, hoje, atual);
  auto dias = co_await std::move(dialogo);
  e = pagina.lock();
  if (!dias || !e || !e->vigente(g)) co_return;
  e->adotarPeriodo(PeriodoBiblioteca::personalizado,
                   {meiaNoiteDe(dias->first), meiaNoiteDe(dias->second) + 24LL * 3600 * 1000});
}

GtkWidget* pastilhas(EstadoDaBiblioteca& e) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  Fraca pagina = e.weak_from_this();
  if (!e.vinculada()) {
    // The menu hangs from the chip, known once the chip exists.
    auto ancora = std::make_shared<GtkWidget*>(nullptr);
    GtkWidget* chip = _Pastilha("biblioteca-filtro-chat",
                                e.conversaEscolhida ? t("Conversa selecionada") : t("Todas as conversas"),
                                "user-available-symbolic", CorDaPeca{.doTema = "theme_selected_bg_color"},
                                e.conversaEscolhida.has_value(),
                                [pagina, ancora] {
                                  base::disparar(escolherConversa(pagina, *ancora), "conversa da biblioteca");
                                },
                                true);
    *ancora = chip;
    gtk_widget_set_tooltip_text(chip, t("Filtrar por conversa"));
    gtk_box_pack_start(GTK_BOX(linha), chip, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), divisor(), FALSE, FALSE, 0);
  }
  for (TipoDoArquivo tipo : {TipoDoArquivo::imagem, TipoDoArquivo::video, TipoDoArquivo::documento,
                             TipoDoArquivo::codigo, TipoDoArquivo::modelo3d, TipoDoArquivo::audio}) {
    GtkWidget* chip = _Pastilha("biblioteca-tipo-" + std::string(biblioteca::nomeDoTipo(tipo)), _rotuloDoTipo(tipo),
                                _iconeDoTipo(tipo), _corDoTipo(tipo), e.filtro.tipos.contains(tipo),
                                [pagina, tipo] {
                                  if (auto s = pagina.lock()) s->alternarTipo(tipo);
                                });
    gtk_box_pack_start(GTK_BOX(linha), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), divisor(), FALSE, FALSE, 0);
  struct Origem {
    OrigemDoFiltro valor;
    const char* rotulo;
    const char* icone;
  };
  for (const Origem& o : {Origem{OrigemDoFiltro::geradas, "Gerados pela IA", "starred-symbolic"},
                          Origem{OrigemDoFiltro::enviadas, "Enviados", "go-up-symbolic"},
                          Origem{OrigemDoFiltro::recebidas, "Recebidos", "go-down-symbolic"}}) {
    const OrigemDoFiltro v = o.valor;
    GtkWidget* chip = _Pastilha("biblioteca-origem-" + std::string(biblioteca::nomeDaOrigem(v)), t(o.rotulo), o.icone,
                                CorDaPeca{.doTema = "theme_selected_bg_color"}, e.filtro.origem == v,
                                [pagina, v] {
                                  if (auto s = pagina.lock()) s->escolherOrigem(v);
                                });
    gtk_box_pack_start(GTK_BOX(linha), chip, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), divisor(), FALSE, FALSE, 0);
  auto ancoraDaData = std::make_shared<GtkWidget*>(nullptr);
  GtkWidget* data = _Pastilha("biblioteca-data-rotulo", rotuloDoChipDeData(e.periodo), "x-office-calendar-symbolic",
                              CorDaPeca{.r = 0.48, .g = 0.31, .b = 0.63, .a = 1, .doTema = {}},
                              e.periodo != PeriodoBiblioteca::todas,
                              [pagina, ancoraDaData] {
                                base::disparar(escolherPeriodo(pagina, *ancoraDaData), "período da biblioteca");
                              },
                              true);
  *ancoraDaData = data;
  gtk_widget_set_tooltip_text(data, t("Filtrar por data"));
  gtk_box_pack_start(GTK_BOX(linha), data, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  nomear(rolagem, "biblioteca-pastilhas");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), linha);
  return rolagem;
}

GtkWidget* barraDeSelecao(EstadoDaBiblioteca& e) {
  Fraca pagina = e.weak_from_this();
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  nomear(barra, "biblioteca-barra-selecao");
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "biblioteca-barra-selecao");
  GtkWidget* contagem = gtk_label_new((std::to_string(e.selecionados.size()) + " " + t("selecionada(s)")).c_str());
  nomear(contagem, "biblioteca-contagem-selecao");
  gtk_box_pack_start(GTK_BOX(barra), contagem, FALSE, FALSE, 6);

  const bool tudo = e.selecionados.size() == e.itens.size();
  GtkWidget* todas = gtk::botaoDeLinha("biblioteca-selecionar-tudo",
                                       tudo ? "edit-clear-all-symbolic" : "edit-select-all-symbolic",
                                       tudo ? t("Limpar seleção") : t("Selecionar carregadas"));
  gtk::aoClicar(todas, [pagina] {
    if (auto s = pagina.lock()) s->_selecionarTudoCarregado();
  });
  gtk_box_pack_start(GTK_BOX(barra), todas, FALSE, FALSE, 0);

  const auto escolhidas = e.selecionadasCarregadas();
  const bool podeBaixar = std::any_of(escolhidas.begin(), escolhidas.end(), [](const auto& i) { return !i.sensivel; });
  const bool podeExcluir =
      std::any_of(escolhidas.begin(), escolhidas.end(), [](const auto& i) { return !i.soLeitura(); });
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "biblioteca-cancelar-selecao", t("Cancelar"));
  gtk::aoClicar(fechar, [pagina] {
    if (auto s = pagina.lock()) s->_encerrarSelecao();
  });
  gtk_box_pack_end(GTK_BOX(barra), fechar, FALSE, FALSE, 0);
  GtkWidget* excluir = gtk::botaoDeIcone("user-trash-symbolic", "biblioteca-excluir-selecionadas", t("Excluir"));
  gtk_widget_set_sensitive(excluir, podeExcluir);
  gtk::aoClicar(excluir, [pagina] {
    auto s = pagina.lock();
    if (!s) return;
    std::vector<ItemDaBiblioteca> lista;
    for (auto& i : s->selecionadasCarregadas())
      if (!i.soLeitura()) lista.push_back(std::move(i));
    base::disparar(_excluir(pagina, std::move(lista)), "excluir da biblioteca");
  });
  gtk_box_pack_end(GTK_BOX(barra), excluir, FALSE, FALSE, 0);
  GtkWidget* baixar = gtk::botaoDeIcone("document-save-symbolic", "biblioteca-baixar-selecionadas", t("Baixar"));
  gtk_widget_set_sensitive(baixar, podeBaixar);
  gtk::aoClicar(baixar, [pagina] { base::disparar(_baixarSelecionadas(pagina), "baixar da biblioteca"); });
  gtk_box_pack_end(GTK_BOX(barra), baixar, FALSE, FALSE, 0);
  return barra;
}

ToquesDoItem toques(Fraca pagina, const ItemDaBiblioteca& item) {
  return {
      .aoTocar = [pagina, item] { _tocar(pagina, item); },
      .aoPressionarLongo =
          [pagina, id = item.id] {
            if (auto s = pagina.lock()) s->_comecarSelecao(id);
          },
      .aoMenu = [pagina, item](int x, int y) {
        base::disparar(_abrirMenuNoPonto(pagina, item, x, y), "menu da biblioteca");
      },
  };
}

GtkWidget* botaoDeMenu(Fraca pagina, const ItemDaBiblioteca& item) {
  GtkWidget* b = gtk::botaoDeIcone("view-more-symbolic", ("menu-imagem-" + item.id).c_str(), t("Mais opções"));
  gtk::aoClicar(b, [b, pagina, item] {
    // The menu opens under the button, in its window's coordinates.
    GtkWidget* topo = gtk_widget_get_toplevel(b);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(b, topo, 0, gtk_widget_get_allocated_height(b), &x, &y);
    base::disparar(_abrirMenuNoPonto(pagina, item, x, y), "menu da biblioteca");
  });
  return b;
}

void ajustarGrade(EstadoDaBiblioteca& e, int largura) {
  VistaDaBiblioteca& v = *e.vista;
  if (!v.grade) return;
  const GradeDaBiblioteca g = gradeParaLargura(std::min(largura, kLarguraMaxima));
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(v.grade), static_cast<guint>(g.colunas));
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(v.grade), static_cast<guint>(g.colunas));
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(v.grade), static_cast<guint>(g.espaco));
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(v.grade), static_cast<guint>(g.espaco));
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(v.grade));
  for (GList* l = filhos; l; l = l->next) {
    GtkWidget* filho = gtk_bin_get_child(GTK_BIN(l->data));
    if (filho) gtk_widget_set_size_request(filho, g.lado, g.lado);
  }
  g_list_free(filhos);
}

GtkWidget* botaoCarregarMais(EstadoDaBiblioteca& e) {
  Fraca pagina = e.weak_from_this();
  GtkWidget* mais = gtk_button_new();
  nomear(mais, "biblioteca-carregar-mais", t("Carregar mais"));
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (e.carregando) {
    GtkWidget* s = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(s));
    gtk_box_pack_start(GTK_BOX(dentro), s, FALSE, FALSE, 0);
    gtk_widget_set_sensitive(mais, FALSE);
  } else {
    gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(t("Carregar mais")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(mais), dentro);
  gtk_widget_set_halign(mais, GTK_ALIGN_CENTER);
  gtk::aoClicar(mais, [pagina] {
    if (auto s = pagina.lock()) s->carregarMais();
  });
  return mais;
}

GtkWidget* corpo(EstadoDaBiblioteca& e) {
  Fraca pagina = e.weak_from_this();
  VistaDaBiblioteca& v = *e.vista;
  v.grade = nullptr;
  if (e.itens.empty()) {
    if (e.carregando) {
      GtkWidget* s = gtk_spinner_new();
      nomear(s, "biblioteca-carregando", t("Carregando"));
      gtk_spinner_start(GTK_SPINNER(s));
      gtk_widget_set_size_request(s, 32, 32);
      gtk_widget_set_margin_top(s, 64);
      gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
      return s;
    }
    if (e.erro)
      return _Estado("network-offline-symbolic", t("Não consegui carregar a biblioteca"),
                     t("Confira a conexão e tente novamente."), [pagina] {
                       if (auto s = pagina.lock()) s->recarregar();
                     });
    const bool vazio = e.filtro.vazio() && e.periodo == PeriodoBiblioteca::todas;
    GtkWidget* estado = _Estado("folder-pictures-symbolic", vazio ? t("Nenhum arquivo por aqui") : t("Nada neste filtro"),
                                e.vinculada() ? t("Imagens, documentos e arquivos desta conversa aparecem aqui.")
                                              : t("Imagens, documentos e códigos das conversas aparecerão aqui."),
                                {});
    if (!e.temMais) return estado;
    // A narrow filter can read a whole load without a match while older
    // rows remain: they must stay reachable.
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_pack_start(GTK_BOX(caixa), estado, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), botaoCarregarMais(e), FALSE, FALSE, 8);
    return caixa;
  }
  const auto visiveis = e._visiveis();
  if (visiveis.empty())
    return _Estado("edit-find-symbolic", t("Nada encontrado"), t("Tente outro nome de arquivo ou de conversa."), {});

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  if (e.visualizacao == VisualizacaoBiblioteca::grade) {
    v.grade = gtk_flow_box_new();
    nomear(v.grade, "biblioteca-grade");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(v.grade), GTK_SELECTION_NONE);
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(v.grade), TRUE);
    for (const auto& item : visiveis) {
      GtkWidget* m = _Miniatura(e.app, item, e.selecionando, e.selecionados.contains(item.id), toques(pagina, item));
      nomear(m, "imagem-biblioteca-" + item.id, _tituloDoItem(item));
      gtk_container_add(GTK_CONTAINER(v.grade), m);
    }
    // Tiles never stretch the grid down the page.
    gtk_widget_set_vexpand(v.grade, FALSE);
    gtk_widget_set_valign(v.grade, GTK_ALIGN_START);
    GtkWidget* faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_pack_start(GTK_BOX(faixa), v.grade, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), Miolo(faixa, kLarguraMaxima), FALSE, FALSE, 0);
    ajustarGrade(e, v.larguraDaGrade > 0 ? v.larguraDaGrade : 600);
  } else {
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    nomear(lista, "biblioteca-lista");
    for (const auto& item : visiveis) {
      GtkWidget* l = _Linha(e.app, item, e.vinculada(), e.selecionando, e.selecionados.contains(item.id),
                            toques(pagina, item), e.selecionando ? nullptr : botaoDeMenu(pagina, item));
      nomear(l, "linha-biblioteca-" + item.id, _tituloDoItem(item));
      gtk_box_pack_start(GTK_BOX(lista), l, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(caixa), Miolo(lista, kLarguraMaxima), FALSE, FALSE, 0);
  }
  if (e.temMais) {
    gtk_box_pack_start(GTK_BOX(caixa), botaoCarregarMais(e), FALSE, FALSE, 8);
  } else {
    GtkWidget* fim = gtk_label_new(t("Fim da biblioteca"));
    nomear(fim, "biblioteca-fim");
    gtk_style_context_add_class(gtk_widget_get_style_context(fim), "dim-label");
    gtk_style_context_add_class(gtk_widget_get_style_context(fim), "biblioteca-fim");
    gtk_box_pack_start(GTK_BOX(caixa), fim, FALSE, FALSE, 12);
  }
  return caixa;
}

void colocar(GtkWidget* vaga, GtkWidget* filho) {
  gtk::esvaziar(vaga);
  gtk_box_pack_start(GTK_BOX(vaga), filho, TRUE, TRUE, 0);
  gtk_widget_show_all(vaga);
}

void arrumarCabecalho(EstadoDaBiblioteca& e) {
  VistaDaBiblioteca& v = *e.vista;
  auto mover = [](GtkWidget* w, GtkWidget* para, bool expandir) {
    g_object_ref(w);
    if (GtkWidget* pai = gtk_widget_get_parent(w)) gtk_container_remove(GTK_CONTAINER(pai), w);
    gtk_box_pack_start(GTK_BOX(para), w, expandir, expandir, 0);
    g_object_unref(w);
  };
  GtkStyleContext* ct = gtk_widget_get_style_context(v.titulo);
  if (v.largo) {
    gtk_style_context_remove_class(ct, "estreito");
    mover(v.titulo, v.linhaLarga, TRUE);
    mover(v.busca, v.linhaLarga, FALSE);
    mover(v.vagaDoArmazenamento, v.linhaLarga, FALSE);
    mover(v.vagaDoAlternador, v.linhaLarga, FALSE);
    mover(v.selecionar, v.linhaLarga, FALSE);
    mover(v.subtitulo, v.vagaDoSubtitulo, TRUE);
    gtk_widget_set_size_request(v.busca, 260, -1);
  } else {
    gtk_style_context_add_class(ct, "estreito");
    mover(v.titulo, v.linhaEstreita1, TRUE);
    mover(v.subtitulo, v.linhaEstreita2, TRUE);
    mover(v.vagaDoArmazenamento, v.linhaEstreita2, FALSE);
    mover(v.busca, v.linhaEstreita3, TRUE);
    mover(v.vagaDoAlternador, v.linhaEstreita3, FALSE);
    mover(v.selecionar, v.linhaEstreita3, FALSE);
    gtk_widget_set_size_request(v.busca, -1, -1);
  }
  gtk_widget_set_visible(v.linhaEstreita1, !v.largo);
  gtk_widget_set_visible(v.linhaEstreita2, !v.largo);
  gtk_widget_set_visible(v.linhaEstreita3, !v.largo);
  gtk_widget_set_visible(v.vagaDoSubtitulo, v.largo);
  gtk_widget_set_visible(v.linhaLarga, TRUE);
  // The rows skip a window's show-all, so what moved in is shown here.
  for (GtkWidget* w : {v.titulo, v.subtitulo, v.busca, v.vagaDoArmazenamento, v.vagaDoAlternador, v.selecionar})
    gtk_widget_show_all(w);
}

void repintar(EstadoDaBiblioteca& e) {
  if (!e.raiz || !e.vista) return;
  VistaDaBiblioteca& v = *e.vista;
  const std::string sub = e.vinculada() ? t("Só o que nasceu nesta conversa, em todos os seus aparelhos.")
                                        : t("Tudo o que você criou, enviou e recebeu nas conversas.");
  gtk_label_set_text(GTK_LABEL(v.subtitulo), (sub + contagemDoSubtitulo(e.itens.size(), e.temMais)).c_str());
  if (gtk::textoDoCampo(v.busca) != e.busca) {
    v.trocandoBusca = true;
    gtk_entry_set_text(GTK_ENTRY(v.busca), e.busca.c_str());
    v.trocandoBusca = false;
  }
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(v.busca), GTK_ENTRY_ICON_SECONDARY,
                                    e.busca.empty() ? nullptr : "edit-clear-symbolic");
  gtk_entry_set_icon_tooltip_text(GTK_ENTRY(v.busca), GTK_ENTRY_ICON_SECONDARY, e.busca.empty() ? nullptr : t("Limpar"));
  colocar(v.vagaDoArmazenamento, _ArmazenamentoCompacto(e.uso, e.armazenamentoIndisponivel));
  Fraca pagina = e.weak_from_this();
  colocar(v.vagaDoAlternador, _AlternadorVisualizacao(e.visualizacao, [pagina](VisualizacaoBiblioteca vv) {
            auto s = pagina.lock();
            if (!s || s->visualizacao == vv) return;
            s->visualizacao = vv;
            s->pedirRepintura();
          }));
  gtk_widget_set_sensitive(v.selecionar, !e.itens.empty());
  g_signal_handlers_block_matched(v.selecionar, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &e);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(v.selecionar), e.selecionando);
  g_signal_handlers_unblock_matched(v.selecionar, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &e);
  // Rebuilt only when what they show changed: a menu hangs from a chip.
  std::string marca = e.selecionando ? "s" : "f";
  if (e.selecionando) {
    for (const auto& i : e.selecionadasCarregadas()) marca += i.id + "\n";
    marca += std::to_string(e.itens.size());
  } else {
    for (auto tipo : e.filtro.tipos) marca += std::to_string(static_cast<int>(tipo));
    marca += "|" + std::to_string(static_cast<int>(e.filtro.origem)) + "|" +
             std::to_string(static_cast<int>(e.periodo)) + "|" + e.conversaEscolhida.value_or("-");
  }
  if (marca != v.marcaDasPastilhas) {
    v.marcaDasPastilhas = marca;
    colocar(v.vagaDasPastilhas, e.selecionando ? barraDeSelecao(e) : pastilhas(e));
  }
  colocar(v.vagaDoCorpo, corpo(e));
}

void aoMedirCorpo(GtkWidget*, GdkRectangle* r, gpointer d) {
  auto* e = static_cast<EstadoDaBiblioteca*>(d);
  if (!e->vista || e->vista->larguraDaGrade == r->width) return;
  e->vista->larguraDaGrade = r->width;
  // Not inside the allocation that reported the width.
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer d) -> gboolean {
        auto* fraca = static_cast<Fraca*>(d);
        if (auto s = fraca->lock(); s && s->raiz && s->vista) ajustarGrade(*s, s->vista->larguraDaGrade);
        return G_SOURCE_REMOVE;
      },
      new Fraca(e->weak_from_this()), +[](gpointer d) { delete static_cast<Fraca*>(d); });
}

void aoMedirCabecalho(GtkWidget*, GdkRectangle* r, gpointer d) {
  auto* e = static_cast<EstadoDaBiblioteca*>(d);
  if (!e->vista) return;
  const bool largo = cabecalhoLargo(r->width, _Aparencia::de(e->app).escalaDoTexto);
  if (largo == e->vista->largo) return;
  e->vista->largo = largo;
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer d) -> gboolean {
        auto* fraca = static_cast<Fraca*>(d);
        if (auto s = fraca->lock(); s && s->raiz && s->vista) arrumarCabecalho(*s);
        return G_SOURCE_REMOVE;
      },
      new Fraca(e->weak_from_this()), +[](gpointer d) { delete static_cast<Fraca*>(d); });
}

} // namespace vista_da_pagina

GtkWidget* montarPagina(std::shared_ptr<EstadoDaBiblioteca> e) {
  using namespace vista_da_pagina;
  instalarEstilos();
  e->vista = std::make_unique<VistaDaBiblioteca>();
  VistaDaBiblioteca& v = *e->vista;
  EstadoDaBiblioteca* pe = e.get();

  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  nomear(raiz, "pagina-biblioteca", t("Biblioteca"));
  v.barraDeTitulo = conta_extra::cabecalho(t("Biblioteca"), e->embutida);
  gtk_widget_show_all(v.barraDeTitulo);
  gtk_widget_set_no_show_all(v.barraDeTitulo, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), v.barraDeTitulo, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_margin_start(coluna, 16);
  gtk_widget_set_margin_end(coluna, 16);
  gtk_widget_set_margin_top(coluna, 12);
  gtk_widget_set_margin_bottom(coluna, 16);

  v.titulo = gtk_label_new(e->vinculada() ? t("Arquivos desta conversa") : t("Todas as conversas"));
  nomear(v.titulo, "biblioteca-escopo");
  gtk_label_set_xalign(GTK_LABEL(v.titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(v.titulo), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(v.titulo), "biblioteca-titulo");
  atk_object_set_role(gtk_widget_get_accessible(v.titulo), ATK_ROLE_HEADING);
  v.subtitulo = gtk_label_new("");
  nomear(v.subtitulo, "biblioteca-subtitulo");
  gtk_label_set_xalign(GTK_LABEL(v.subtitulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(v.subtitulo), TRUE);
  gtk_label_set_lines(GTK_LABEL(v.subtitulo), 2);
  gtk_label_set_ellipsize(GTK_LABEL(v.subtitulo), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(v.subtitulo), "dim-label");
  v.busca = gtk_entry_new();
  nomear(v.busca, "biblioteca-busca", t("Buscar na biblioteca"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(v.busca), t("Buscar na biblioteca"));
  gtk_entry_set_icon_from_icon_name(GTK_ENTRY(v.busca), GTK_ENTRY_ICON_PRIMARY, "edit-find-symbolic");
  g_signal_connect(v.busca, "changed", G_CALLBACK(+[](GtkEditable* c, gpointer d) {
                     auto* e = static_cast<EstadoDaBiblioteca*>(d);
                     if (!e->vista || e->vista->trocandoBusca) return;
                     e->busca = gtk_entry_get_text(GTK_ENTRY(c));
                     e->pedirRepintura();
                   }),
                   pe);
  g_signal_connect(v.busca, "icon-press", G_CALLBACK(+[](GtkEntry* c, GtkEntryIconPosition p, GdkEvent*, gpointer) {
                     if (p == GTK_ENTRY_ICON_SECONDARY) gtk_entry_set_text(c, "");
                   }),
                   nullptr);
  v.vagaDoArmazenamento = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  v.vagaDoAlternador = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  v.selecionar = gtk_toggle_button_new();
  nomear(v.selecionar, "biblioteca-selecionar", t("Selecionar"));
  gtk_widget_set_tooltip_text(v.selecionar, t("Selecionar"));
  gtk_button_set_image(GTK_BUTTON(v.selecionar),
                       gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_BUTTON));
  g_signal_connect(v.selecionar, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) {
                     static_cast<EstadoDaBiblioteca*>(d)->alternarModoDeSelecao();
                   }),
                   pe);
  for (GtkWidget* w : {v.vagaDoArmazenamento, v.vagaDoAlternador, v.selecionar})
    gtk_widget_set_valign(w, GTK_ALIGN_CENTER);

  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  v.linhaLarga = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  v.vagaDoSubtitulo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  v.linhaEstreita1 = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  v.linhaEstreita2 = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  v.linhaEstreita3 = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  for (GtkWidget* w : {v.linhaLarga, v.vagaDoSubtitulo, v.linhaEstreita1, v.linhaEstreita2, v.linhaEstreita3}) {
    gtk_widget_set_no_show_all(w, w != v.linhaLarga);
    gtk_box_pack_start(GTK_BOX(cabecalho), w, FALSE, FALSE, 0);
  }
  v.vagaDasPastilhas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho), v.vagaDasPastilhas, FALSE, FALSE, 0);
  g_signal_connect(cabecalho, "size-allocate", G_CALLBACK(aoMedirCabecalho), pe);
  gtk_box_pack_start(GTK_BOX(coluna), Miolo(cabecalho, kLarguraMaxima), FALSE, FALSE, 0);

  v.vagaDoCorpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_signal_connect(v.vagaDoCorpo, "size-allocate", G_CALLBACK(aoMedirCorpo), pe);
  gtk_box_pack_start(GTK_BOX(coluna), v.vagaDoCorpo, TRUE, TRUE, 0);

  v.rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  nomear(v.rolagem, "biblioteca-rolagem");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(v.rolagem), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
  gtk_widget_set_vexpand(v.rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(v.rolagem), coluna);
  gtk_box_pack_start(GTK_BOX(raiz), v.rolagem, TRUE, TRUE, 0);
  // Pulling past the top reloads, as a touch list's pull does.
  g_signal_connect(v.rolagem, "edge-overshot", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType p, gpointer d) {
                     if (p == GTK_POS_TOP) static_cast<EstadoDaBiblioteca*>(d)->recarregar();
                   }),
                   pe);
  g_signal_connect(raiz, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* k, gpointer d) -> gboolean {
                     if (k->keyval != GDK_KEY_F5) return FALSE;
                     static_cast<EstadoDaBiblioteca*>(d)->recarregar();
                     return TRUE;
                   }),
                   pe);
  // Whether a frame already holds the page is known only once it is placed.
  g_signal_connect(raiz, "hierarchy-changed", G_CALLBACK(+[](GtkWidget* w, GtkWidget*, gpointer d) {
                     auto* e = static_cast<EstadoDaBiblioteca*>(d);
                     if (!e->vista) return;
                     gtk_widget_set_visible(e->vista->barraDeTitulo, !largura::embutidaComMoldura(w, e->embutida));
                   }),
                   pe);

  e->raiz = raiz;
  // One repaint per turn of the loop, after the tap that asked for it: the
  // chip or button tapped is among the widgets a repaint replaces.
  e->repintar = [pe] {
    if (!pe->vista || pe->vista->repinturaAgendada) return;
    pe->vista->repinturaAgendada = true;
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer d) -> gboolean {
          if (auto s = static_cast<Fraca*>(d)->lock(); s && s->vista) {
            s->vista->repinturaAgendada = false;
            repintar(*s);
          }
          return G_SOURCE_REMOVE;
        },
        new Fraca(pe->weak_from_this()), +[](gpointer d) { delete static_cast<Fraca*>(d); });
  };
  arrumarCabecalho(*e);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-estado-biblioteca", new std::shared_ptr<EstadoDaBiblioteca>(e),
                         [](gpointer d) { delete static_cast<std::shared_ptr<EstadoDaBiblioteca>*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<EstadoDaBiblioteca*>(d)->raiz = nullptr;
                   }),
                   pe);
  return raiz;
}

EstadoDaBiblioteca* estadoDaBiblioteca(GtkWidget* pagina) {
  auto* p = static_cast<std::shared_ptr<EstadoDaBiblioteca>*>(
      pagina ? g_object_get_data(G_OBJECT(pagina), "zerezi-estado-biblioteca") : nullptr);
  return p ? p->get() : nullptr;
}

} // namespace zerezi::biblioteca_ui
